// Writes the seed corpus of every fuzz harness, made with the project's own
// writers, into OUT_DIR/<harness>/ (files named after what they hold):
//
//   gc_fuzz_seeds OUT_DIR        (scripts/fuzz.sh --seeds writes fuzz/corpus)
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "common/Utils.h"
#include "fuzz/fuzz_support.h"

namespace {

std::filesystem::path g_out_dir;
int g_written = 0;

void Seed(const std::string &harness, const std::string &name, const std::string &bytes)
{
    const std::filesystem::path dir = g_out_dir / harness;
    std::filesystem::create_directories(dir);
    std::string file_name;
    for (char c : name)
        file_name.push_back(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' ? c : '_');
    fuzz::WriteFile(dir / file_name, bytes.data(), bytes.size());
    g_written++;
}

std::string PrintXml(const TiXmlDocument &document)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

void seed_common()
{
    for (const char *text : {"0", "42", "0x1F", "-17", "00", "012", "4294967295", "18446744073709551616",
                             "  +9", "true", "FALSE", "1e+010", "-inf", "nan", "-nan(0xffc00000)", "3.5e-45"})
        Seed("numbers", text, text);
    Seed("numbers", "float_max", Utils::FloatToString(3.4028235e38f));
    Seed("numbers", "version", Utils::UnsignedToString(Utils::GetLongVersion(1234)));

    const float values[] = {0.0f, -1.5f, 1e10f, 3.25f, -0.0f, 7.0f, 1e-40f, 2.0f, 100.0f, -3.0f, 0.5f, 9.0f};
    Seed("float_lists", "vectors2", Utils::Vectors2DToString(values, 6));
    Seed("float_lists", "vectors3", Utils::Vectors3DToString(values, 4));
    Seed("float_lists", "vectors4", Utils::Vectors4DToString(values, 3));
    Seed("float_lists", "trailing_comma", Utils::Vectors3DToString(values, 1) + ",");
    Seed("float_lists", "unclosed", "{ 1.0, 2.0");

    const std::u16string units = {u'A', 0x00E9, 0x20AC, 0x4E2D, 0xFFFD, u'z'};
    const std::string utf8 = Utils::Ucs2ToUtf8(units);
    Seed("ucs2", "bmp", utf8);
    std::string unit_bytes;
    for (char16_t unit : units) {
        unit_bytes.push_back(static_cast<char>(unit & 0xFF));
        unit_bytes.push_back(static_cast<char>(unit >> 8));
    }
    Seed("ucs2", "bmp_units", unit_bytes);
    Seed("ucs2", "overlong_nul", std::string("a\xC0\x80" "b", 4));
    Seed("ucs2", "surrogate", "\xED\xA0\x80");

    const uint8_t guid[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    Seed("texts", "guid", Utils::GUID2String(guid));
    Seed("texts", "dump_plain", Utils::BinaryString(guid, 16, false, false));
    Seed("texts", "dump_spaced_prefixed", Utils::BinaryString(guid, 7, true, true));

    const std::string bytes = "\x00\x01\xFE\xFF some bytes to encode, long enough to wrap a line of Base64 text"
                              " written in lines of seventy-six characters";
    const auto *raw = reinterpret_cast<const uint8_t *>(bytes.data());
    Seed("base64", "wrapped", Utils::Base64Encode(raw, bytes.size(), true));
    Seed("base64", "one_byte", Utils::Base64Encode(raw + 2, 1, false));
    Seed("base64", "two_bytes", Utils::Base64Encode(raw + 2, 2, false));
    Seed("base64", "empty", "");

    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto *root = new TiXmlElement("Root");
    document.LinkEndChild(root);
    auto *object = new TiXmlElement("Object");
    object->SetAttribute("name", "thing");
    object->SetAttribute("id", "0x1F");
    object->SetAttribute("list", "1, 2, NULL, 3");
    object->SetAttribute("floats", "1.0, -2.5, 1e+010");
    root->LinkEndChild(object);
    Utils::WriteParamString(object, "Name", "a & b < c");
    Utils::WriteParamUnsigned(object, "Count", 300, true);
    Utils::WriteParamSigned(object, "Offset", -5);
    Utils::WriteParamFloat(object, "Scale", 0.25f);
    Utils::WriteParamMultipleFloats(object, "Position", {1.0f, 2.0f, 3.0f});
    Utils::WriteParamMultipleUnsigned(object, "Ids", std::vector<uint32_t>{1, 2, 0xFFFFFFFF});
    Utils::WriteParamMultipleStrings(object, "Tags", {"a", "", "c"});
    Utils::WriteParamGUID(object, "Guid", guid);
    Utils::WriteParamBoolean(object, "Visible", true);
    Utils::WriteParamBlob(object, "Data", raw, bytes.size());
    Utils::WriteComment(object, "a comment");
    Seed("xml", "params", PrintXml(document));
    std::string nested;
    for (int level = 0; level < 60; level++)
        nested += "<a n=\"" + std::to_string(level) + "\">";
    for (int level = 0; level < 60; level++)
        nested += "</a>";
    Seed("xml", "nesting", nested);
    Seed("xml", "cdata_and_comments", "<?xml version=\"1.0\"?><!-- c --><R><B><![CDATA[AAEC]]></B><!DOCTYPE x></R>");
}

} // namespace


int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    g_out_dir = argv[1];
    seed_common();
    std::printf("%d seed files written\n", g_written);
    return 0;
}
