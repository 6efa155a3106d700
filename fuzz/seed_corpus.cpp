// Writes the seed corpus of every fuzz harness, made with the project's own
// writers, into OUT_DIR/<harness>/ (files named after what they hold):
//
//   gc_fuzz_seeds OUT_DIR        (scripts/fuzz.sh --seeds writes fuzz/corpus)
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "common/Utils.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KtidFile.h"
#include "converters/MtlFile.h"
#include "converters/name_hash.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/bytes.h"

namespace {

using testing_support::U16;
using testing_support::U32;

// Folder that every seed goes under; main sets it once from the command line before any Seed call.
std::filesystem::path g_out_dir;
// Count of seed files written, printed when main ends.
int g_written = 0;

// Writes bytes as OUT_DIR/harness/name, with name made safe as a file name.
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

// The document as TinyXML prints it.
std::string PrintXml(const TiXmlDocument &document)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

// A uint8 column holding bytes.
KidsODBColumn ByteColumn(uint32_t name, const std::string &bytes)
{
    KidsODBColumn column;
    column.name = name;
    column.type = KIDSODB_UINT8;
    for (char c : bytes)
        column.values8.push_back({static_cast<uint8_t>(c)});
    return column;
}

// One object of every column type, one read from a parent entry with the
// byte column forms (string, string list, blob, plain bytes), and an empty one.
std::vector<KidsODBObject> SampleObjects()
{
    KidsODBObject plain;
    plain.name = name_hash("Object");
    plain.type = 0x1234;
    plain.version = 3;
    // One object gets a column of each of these ten types.
    const uint32_t types[] = {KIDSODB_INT8,    KIDSODB_UINT8,  KIDSODB_INT16, KIDSODB_UINT16,
                              KIDSODB_INT32,   KIDSODB_UINT32, KIDSODB_FLOAT, KIDSODB_VECTOR2,
                              KIDSODB_VECTOR3, KIDSODB_VECTOR4};
    for (uint32_t type : types) {
        KidsODBColumn column;
        // Adding the type to one hash keeps the ten column names distinct within the object.
        column.name = name_hash("Column") + type;
        column.type = type;
        for (uint32_t row = 0; row < 2; row++) {
            // Rows 0 and 1 give -1.5 and -0.5, so vector columns hold a negative and a fractional
            // value.
            const float v = static_cast<float>(row) - 1.5f;
            switch (type) {
            case KIDSODB_INT8:
            case KIDSODB_UINT8:
                // 0xFE and 0xFF are the two highest byte values, negative when read as INT8.
                column.values8.push_back({static_cast<uint8_t>(0xFE + row)});
                break;
            case KIDSODB_INT16:
            case KIDSODB_UINT16:
                // 0xFFFE and 0xFFFF are the two highest 16-bit values, negative when read as
                // INT16.
                column.values16.push_back({static_cast<uint16_t>(0xFFFE + row)});
                break;
            case KIDSODB_VECTOR2:
                column.values64.push_back({{v, 2.0f}});
                break;
            case KIDSODB_VECTOR3:
                // Negative zero keeps its sign bit only if the writers and readers keep float bits
                // exactly.
                column.values96.push_back({{v, 2.0f, -0.0f}});
                break;
            case KIDSODB_VECTOR4:
                column.values128.push_back({{v, 2.0f, 1e10f, 0.25f}});
                break;
            default:
                // Every 32-bit type, FLOAT included, gets the same two raw words one apart.
                column.values32.push_back({0x3FC00000u + row});
            }
        }
        plain.columns.push_back(column);
    }
    // The explicit length keeps the trailing NUL, which a string built from the literal alone
    // would lose.
    plain.columns.push_back(ByteColumn(name_hash("Name"), std::string("hello\0", 6)));

    KidsODBObject child;
    child.name = name_hash("Position");
    child.has_parent = true;
    child.parent_object_file = 0xABCDEF01;
    child.parent_object = name_hash("Object");
    child.version = 1234;
    // Explicit lengths keep the embedded and repeated NULs in these byte columns.
    child.columns.push_back(ByteColumn(0x4D269345, std::string("a\0bc\0\0d\0", 8)));
    child.columns.push_back(ByteColumn(0x39A84A47, std::string("xy\0", 3)));
    std::string blob;
    // 200 bytes from i*7, wrapping in char, so the blob holds many different byte values.
    for (int i = 0; i < 200; i++)
        blob.push_back(static_cast<char>(i * 7));
    child.columns.push_back(ByteColumn(name_hash("Data"), blob));

    KidsODBObject empty;
    // A name with all bits set, no parent and no columns.
    empty.name = 0xFFFFFFFF;
    empty.type = 0;
    return {plain, child, empty};
}

// The binary form Save gives, or "" for none.
std::string Saved(KidsObjDBFile &file)
{
    size_t size = 0;
    std::unique_ptr<uint8_t[]> bytes(file.Save(&size));
    // An empty string when Save fails, so the seed is then an empty file.
    return bytes ? std::string(reinterpret_cast<const char *>(bytes.get()), size) : std::string();
}

void seed_objdb()
{
    const std::vector<KidsODBObject> objects = SampleObjects();
    std::vector<std::pair<std::string, KidsObjDBFile>> files;
    KidsObjDBFile all;
    // The files are "all" with every sample object, "none" with the defaults, and "object0" to
    // "object2" with one object each.
    all.objects = objects;
    all.name_file = name_hash("master");
    all.version = 100;
    files.emplace_back("all", all);
    files.emplace_back("none", KidsObjDBFile());
    for (size_t i = 0; i < objects.size(); i++) {
        KidsObjDBFile one;
        one.objects = {objects[i]};
        files.emplace_back("object" + std::to_string(i), one);
    }

    const std::filesystem::path scratch = fuzz::ScratchDir();
    for (auto &[name, file] : files) {
        Seed("objdb_load", name + ".kidsobjdb", Saved(file));

        // The XML form, with its one blob file (if any) renamed "blob.bin"
        // and appended after a NUL, as the compile harness reads it.
        std::filesystem::remove_all(scratch / "seed");
        const std::filesystem::path xml = scratch / "seed.kidsobjdb.xml";
        if (!file.DecompileToFile(xml.string(), true, false))
            continue;
        std::string text = fuzz::ReadFile(xml);
        std::smatch match;
        std::string blob;
        // Only the first binary attribute is found and renamed; without one, no NUL and no blob
        // are appended, and the compile harness then gets no blob file.
        if (std::regex_search(text, match, std::regex("binary=\"([^\"]+)\""))) {
            blob = fuzz::ReadFile(scratch / "seed" / match[1].str());
            text = match.prefix().str() + "binary=\"blob.bin\"" + match.suffix().str();
            text += '\0';
            text += blob;
        }
        Seed("objdb_compile", name + ".kidsobjdb.xml", text);
    }
}

void seed_oid()
{
    // Four bytes only: by the oid harness's count of 4 + (size - 4) / 12 lines, this holds no
    // entries.
    Seed("oid", "empty.oid", U32(7));
    // 28 bytes, so (28 - 4) / 12 gives two twelve-byte entries after the first word.
    Seed("oid", "entries.oid",
         U32(1) + U32(10) + U32(0xf4596a3a) + U32(0) + U32(11) + U32(name_hash("Unknown")) + U32(5));
    // Two bytes, shorter than the first word.
    Seed("oid", "short.oid", "ab");
}

void seed_names()
{
    // A count of 2, then two entries, each a hash and a NUL-terminated name.
    Seed("names_bin", "two.bin",
         U32(2) + U32(0x1f) + std::string("Bone01\0", 7) + U32(name_hash("Name")) + std::string("Name\0", 5));
    // The count claims five entries but the data stops inside the first name, with no NUL after
    // it.
    Seed("names_bin", "cut.bin", U32(5) + U32(0x1f) + "Bone");
    Seed("names_bin", "empty_name.bin", U32(1) + U32(0) + std::string(1, '\0'));
    // Mixes lines starting with '#' and ';', spaces around the comma, a CR LF ending, a hash with
    // no name, a hash with a dot, an upper-case 0X and a last line with no line feed.
    Seed("names_text", "names.txt",
         "0x1f,Bone01\n# a comment\n; another\n0xABCDEF01 , Name With Spaces\r\n0x00000002\n0x3.5,x\n0X4,y");
    Seed("names_text", "bad_hash.txt", "0x1f,a\nzz,b\n");
}

// The binary form of a table, and its text form as written under text_name.
template <typename Table>
void SeedTable(const std::string &kind, const std::string &name, Table &table, const std::string &text_name)
{
    // The binary seed is written even when Save fails, as an empty file, while the text seed is
    // written only when SaveToTextFile succeeds.
    size_t size = 0;
    std::unique_ptr<uint8_t[]> bytes(table.Save(&size));
    Seed(kind + "_load", name + "." + kind,
         bytes ? std::string(reinterpret_cast<const char *>(bytes.get()), size) : std::string());
    const std::filesystem::path text = fuzz::ScratchDir() / text_name;
    bool all_resolved = false;
    if (table.SaveToTextFile(text.string(), &all_resolved, false))
        Seed(kind + "_text", name + "." + kind + ".txt", fuzz::ReadFile(text));
}

void seed_tables()
{
    MtlFile materials;
    for (const char *name : {"c0101_body", "Body", "face_01", "pl0a01_skin"})
        materials.material_hashes.push_back(name_hash(name));
    materials.material_hashes.push_back(0xDEADBEEF);
    // Five id lists, one for each of the five material hashes, including an empty one.
    materials.matpal_ids = {{0, 1}, {}, {7}, {2, 3, 4}, {0xFFFFFFFF}};
    materials.cloth_pairs = {{1, 2}, {3, 4}};
    materials.ponytail_pairs = {{5, 6}};
    SeedTable("mtl", "table", materials, "c0101.mtl.txt");
    MtlFile no_materials;
    // A table with nothing added gives the smallest forms of both files.
    SeedTable("mtl", "empty", no_materials, "c0101.mtl.txt");
    // Hand-written text with a comment line, a HASH_ form, a NULL entry and two three-field lines
    // after the '#' line.
    Seed("mtl_text", "by_hand.mtl.txt",
         "; materials\r\nBody, 1, 2\r\nHASH_0x1f\r\nNULL,3\r\n#\r\n1,2,0\r\n3,4,1\r\n");
    Seed("mtl_text", "bad_cloth.mtl.txt", "Body\n#\n1,2\n");

    KtidFile textures;
    for (uint32_t i = 0; i < 4; i++)
        textures.texture_entries.push_back({i, name_hash("MPR_Muscle_Character_c0101_" + std::to_string(i))});
    textures.texture_entries.push_back({0xFFFFFFFF, 0x12345678});
    SeedTable("ktid", "table", textures, "MPR_Muscle_Character_c0101_00.ktid.txt");
    // The same table written under both names the ktid text harness picks from, since the file
    // name guides how hashes are named.
    SeedTable("ktid", "plain", textures, "c0101.ktid.txt");
    // Starts with the UTF-8 byte order mark and mixes a name, a HASH_ form, a hexadecimal id and
    // NULL.
    Seed("ktid_text", "by_hand.ktid.txt", "\xEF\xBB\xBF;\r\n0,tex_a\r\n1, HASH_0x1f\r\n0x2,NULL\r\n");
    // A line with three fields.
    Seed("ktid_text", "bad_line.ktid.txt", "0,a,b\n");
}

void seed_common()
{
    for (const char *text : {"0", "42", "0x1F", "-17", "00", "012", "4294967295", "18446744073709551616",
                             "  +9", "true", "FALSE", "1e+010", "-inf", "nan", "-nan(0xffc00000)", "3.5e-45"})
        Seed("numbers", text, text);
    // The largest finite float, as the project's own writer prints it.
    Seed("numbers", "float_max", Utils::FloatToString(3.4028235e38f));
    Seed("numbers", "version", Utils::UnsignedToString(Utils::GetLongVersion(1234)));

    // Twelve values fill exactly six 2D, four 3D or three 4D vectors; they include negative zero
    // and 1e-40, which is subnormal.
    const float values[] = {0.0f, -1.5f, 1e10f, 3.25f, -0.0f, 7.0f, 1e-40f, 2.0f, 100.0f, -3.0f, 0.5f, 9.0f};
    Seed("float_lists", "vectors2", Utils::Vectors2DToString(values, 6));
    Seed("float_lists", "vectors3", Utils::Vectors3DToString(values, 4));
    Seed("float_lists", "vectors4", Utils::Vectors4DToString(values, 3));
    // Only the first three values, as one 3D vector, with a comma after it.
    Seed("float_lists", "trailing_comma", Utils::Vectors3DToString(values, 1) + ",");
    Seed("float_lists", "unclosed", "{ 1.0, 2.0");

    // All six units lie in the Basic Multilingual Plane, none a surrogate.
    const std::u16string units = {u'A', 0x00E9, 0x20AC, 0x4E2D, 0xFFFD, u'z'};
    const std::string utf8 = Utils::Ucs2ToUtf8(units);
    Seed("ucs2", "bmp", utf8);
    std::string unit_bytes;
    for (char16_t unit : units)
        unit_bytes += U16(unit);
    Seed("ucs2", "bmp_units", unit_bytes);
    // Split into two literals so that "b" is not read into the \x80 escape; C0 80 is an overlong
    // encoding of NUL.
    Seed("ucs2", "overlong_nul",
         std::string("a\xC0\x80"
                     "b",
                     4));
    // The UTF-8 form of a surrogate code point, which UTF-8 does not allow.
    Seed("ucs2", "surrogate", "\xED\xA0\x80");

    const uint8_t guid[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    Seed("texts", "guid", Utils::GUID2String(guid));
    Seed("texts", "dump_plain", Utils::BinaryString(guid, 16, false, false));
    // Only the first 7 of the 16 bytes, with both flags set.
    Seed("texts", "dump_spaced_prefixed", Utils::BinaryString(guid, 7, true, true));

    const std::string bytes =
        "\x00\x01\xFE\xFF some bytes to encode, long enough to wrap a line of Base64 text"
        " written in lines of seventy-six characters";
    const auto *raw = reinterpret_cast<const uint8_t *>(bytes.data());
    Seed("base64", "wrapped", Utils::Base64Encode(raw, bytes.size(), true));
    Seed("base64", "one_byte", Utils::Base64Encode(raw + 2, 1, false));
    Seed("base64", "two_bytes", Utils::Base64Encode(raw + 2, 2, false));
    Seed("base64", "empty", "");

    // Uses each WriteParam helper once, so the xml harness starts from what the project itself
    // writes.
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
    // The value holds characters that XML must escape.
    Utils::WriteParamString(object, "Name", "a & b < c");
    Utils::WriteParamUnsigned(object, "Count", 300, true);
    Utils::WriteParamSigned(object, "Offset", -5);
    Utils::WriteParamFloat(object, "Scale", 0.25f);
    Utils::WriteParamMultipleFloats(object, "Position", {1.0f, 2.0f, 3.0f});
    Utils::WriteParamMultipleUnsigned(object, "Ids", std::vector<uint32_t>{1, 2, 0xFFFFFFFF});
    // The middle string is empty.
    Utils::WriteParamMultipleStrings(object, "Tags", {"a", "", "c"});
    Utils::WriteParamGUID(object, "Guid", guid);
    Utils::WriteParamBoolean(object, "Visible", true);
    Utils::WriteParamBlob(object, "Data", raw, bytes.size());
    Utils::WriteComment(object, "a comment");
    Seed("xml", "params", PrintXml(document));
    std::string nested;
    // Sixty nested elements, each with an attribute, closed in order.
    for (int level = 0; level < 60; level++)
        nested += "<a n=\"" + std::to_string(level) + "\">";
    for (int level = 0; level < 60; level++)
        nested += "</a>";
    Seed("xml", "nesting", nested);
    Seed("xml", "cdata_and_comments",
         "<?xml version=\"1.0\"?><!-- c --><R><B><![CDATA[AAEC]]></B><!DOCTYPE x></R>");
}

// The scan in front of TinyXML: each construct that moves TinyXML over
// bytes that look like tags, alone and built into long texts (deep nesting,
// many attributes, many siblings) that mutation alone would not reach.
void seed_xml_nesting()
{
    // Every trick sits inside this object database root, so it reaches the scan as a real database
    // file would.
    const std::string objdb = "<KidsObjDB version=\"0\" platform=\"10\" name_file=\"0\">";
    const struct {
        const char *name;
        const char *text;
    } tricks[] = {
        {"hex_reference_over_quote", "<a x=\"&#x\"x41;\"><b/>"},
        {"decimal_reference_over_quote", "<a x='&#'#65;'><b/>"},
        {"reference_over_tags", "<a>&#x<b>x41;<c/></a>"},
        {"bad_reference", "<a x='&#x'>'x1G;'><b/>"},
        {"named_references", "<a x='&amp;&lt;&quot;&apos;&gt;&'>&#;&#x;<b/></a>"},
        {"quoted_tags", "<a x='</a>' y=\"<q><q>\" z = 'p/>'><b/></a>"},
        {"comment", "<a><!---></a><x>--><b/></a>"},
        {"cdata", "<a><![CDATA[</a><x><y>]]><b/></a>"},
        {"declarations", "<a><?xml version='>' encoding=\"<q>\"?><?XmL standalone=yes><b/></a>"},
        {"unknown", "<a><!DOCTYPE x '<q>'><?pi <q>?>< q><b/></a>"},
        {"end_tags", "<a><b></ b></bb></b ></a>"},
        {"unquoted", "<a x=1 y=2><b z=3/></a>"},
        {"utf8_lead_over_quote", "\xEF\xBB\xBF<r><a x='\xC3'><b/>'><c/></r>"},
        {"utf8_declared", "<?xml version='1.0' encoding='UTF-8'?><r>\xF0<b/>\xC3<<c/></r>"},
        {"legacy_declared", "<?xml version='1.0' encoding='latin1'?><r><a x='\xE2'><b/>'><c/></r>"},
        {"encoding_by_reference", "<?xml encoding='&#85;tf8'?><r>\xE0<b/></r>"},
        {"byte_order_marks", "\xEF\xBB\xBF<\xEF\xBB\xBF\xEF\xBF\xBE r>\xEF\xBF\xBF<a/></r>"},
    };
    // Each trick is closed with the root's end tag, while the trick itself may leave its own
    // elements open.
    for (const auto &trick : tricks)
        Seed("xml_nesting", trick.name, objdb + trick.text + "</KidsObjDB>");

    std::string deep, mixed, attributes = "<r><e", siblings = "<r>";
    // 1100 open tags that are never closed.
    for (int i = 0; i < 1100; i++)
        deep += "<a>";
    for (int i = 0; i < 300; i++)
        mixed += i % 3 == 0   ? "<a x='&#x'>'x41;'>"
                 : i % 3 == 1 ? "<b><!--<c>-->"
                              : "<c>&#x<d>x9;<![CDATA[<e>]]>";
    for (int i = 0; i < 300; i++)
        attributes += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    for (int i = 0; i < 300; i++)
        siblings += "<e a='1'>t</e>";
    Seed("xml_nesting", "deep", deep);
    // The deep opening behind the hex reference trick, under the database root.
    Seed("xml_nesting", "deep_behind_reference", objdb + "<a x=\"&#x\"x41;\">" + deep);
    Seed("xml_nesting", "mixed", mixed);
    Seed("xml_nesting", "many_attributes", attributes + "/></r>");
    Seed("xml_nesting", "many_siblings", siblings + "</r>");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", argv[0]);
        return 2;
    }
    // Must be set before any seed function runs, since Seed builds every path from it.
    g_out_dir = argv[1];
    seed_common();
    seed_xml_nesting();
    seed_objdb();
    seed_oid();
    seed_names();
    seed_tables();
    std::printf("%d seed files written\n", g_written);
    return 0;
}
