/*
 * Tests Utils::Base64Encode and Base64Decode, then the blob parameter helpers that store bytes as
 * a CDATA child of an XML element. Encoding is checked for padding, 76-character lines and the
 * outer newlines. Decoding is checked for accepted blanks, padding rules and a table of refused
 * texts for which size must stay unwritten. Random round trips and, when present, the system
 * base64 tool cross-check both directions. The blob tests save through a real file with TinyXML
 * and read back with ReadParamBlob and GetParamBlob.
 */
#include "common/utils/base64.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A fixed seed gives the same bytes every time, so a test can regenerate the data it wrote instead
// of keeping it.
Bytes RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 gen(seed);
    Bytes bytes(size);
    for (uint8_t &b : bytes)
        b = static_cast<uint8_t>(gen());
    return bytes;
}

std::string Encode(const Bytes &bytes, bool outer)
{
    return Utils::Base64Encode(bytes.data(), bytes.size(), outer);
}

// Decodes text; false when the decoder refuses it.
bool Decode(const std::string &text, Bytes *out)
{
    uint64_t size = 12345;
    // The unique_ptr<uint8_t[]> releases the decoded buffer with delete[], as the empty-text test
    // below does by hand.
    std::unique_ptr<uint8_t[]> buf(Utils::Base64Decode(text, &size));
    if (!buf)
        return false;
    out->assign(buf.get(), buf.get() + size);
    return true;
}

Bytes ToBytes(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

TEST(Base64Encode, GroupsAndPadding)
{
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Encode(ToBytes(c.in), false), c.out) << c.in;
        // With outer set, the text is framed by a leading and a trailing newline. Empty input
        // gives a single newline, not two.
        EXPECT_EQ(Encode(ToBytes(c.in), true), c.in.empty() ? "\n" : "\n" + c.out + "\n") << c.in;
    }
}

TEST(Base64Encode, BreaksLinesAfter76Characters)
{
    struct Case {
        size_t bytes;
        // A full line is 76 characters from 57 bytes (57 / 3 * 4). For example, 58 bytes give 76
        // characters and then 4, with the last byte padded into one group.
        std::vector<size_t> line_lengths;
    } cases[] = {
        {57, {76}}, {58, {76, 4}}, {114, {76, 76}}, {115, {76, 76, 4}}, {171, {76, 76, 76}},
    };
    for (const Case &c : cases) {
        const Bytes data = RandomBytes(c.bytes, 7);
        const std::string text = Encode(data, false);
        std::vector<size_t> lengths;
        size_t start = 0;
        // Splits on '\n'. Whatever follows the last newline is the final line, so the text without
        // outer must not end in a newline.
        for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
            lengths.push_back(nl - start);
        lengths.push_back(text.size() - start);
        EXPECT_EQ(lengths, c.line_lengths) << c.bytes << " bytes";
        EXPECT_EQ(Encode(data, true), "\n" + text + "\n");
    }
}

TEST(Base64, EveryAlphabetCharacterRoundTrips)
{
    // 64 characters decode to 48 bytes (64 / 4 * 3) and encode back to the same text, so every
    // symbol maps both ways.
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes bytes;
    ASSERT_TRUE(Decode(alphabet, &bytes));
    ASSERT_EQ(bytes.size(), 48u);
    EXPECT_EQ(Encode(bytes, false), alphabet);
}

TEST(Base64Decode, AcceptsBlanksBetweenGroups)
{
    const Bytes data = RandomBytes(200, 3);
    const std::string plain = Encode(data, false);
    std::string crlf, spaced;
    // Variants of the same text: CR LF line ends, and groups separated by alternating tab plus
    // 0x01 and a space. Here 0x01 is taken as a blank, while 0x00 is refused below.
    for (char c : plain)
        crlf += (c == '\n') ? std::string("\r\n") : std::string(1, c);
    std::string compact;
    for (char c : plain)
        if (c != '\n')
            compact += c;
    // Breaks the line-free text only every 4 characters, at group boundaries, since a blank inside
    // a group is refused.
    for (size_t i = 0; i < compact.size(); i += 4)
        spaced += compact.substr(i, 4) + ((i / 4) % 2 ? " " : "\t\x01");

    for (const std::string &text :
         {plain, crlf, spaced, compact, " \r\n" + plain + "\n\t ", Encode(data, true)}) {
        Bytes out;
        ASSERT_TRUE(Decode(text, &out)) << text;
        EXPECT_EQ(out, data);
    }

    // Nothing to decode gives an array of 0 bytes, not NULL.
    for (const std::string &text : {std::string(), std::string(" \r\n\t")}) {
        uint64_t size = 99;
        // Nothing to decode still gives an allocated array, so the test frees it with delete[].
        uint8_t *buf = Utils::Base64Decode(text, &size);
        ASSERT_NE(buf, nullptr);
        EXPECT_EQ(size, 0u);
        delete[] buf;
    }
}

TEST(Base64Decode, PaddingDecidesTheSize)
{
    struct Case {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"Zg==", "f"},   {"Zm8=", "fo"},          {"Zm9v", "foo"},
        {"Zg=A", "f"}, // a '=' third: one byte, whatever the fourth character
        {"Zg==\n", "f"}, {"Zm9vZm8=  ", "foofo"}, {"Zh==", "f"}, // unused low bits are dropped
    };
    for (const Case &c : cases) {
        Bytes out;
        ASSERT_TRUE(Decode(c.text, &out)) << c.text;
        EXPECT_EQ(out, ToBytes(c.bytes)) << c.text;
    }
}

TEST(Base64Decode, Rejections)
{
    const std::string cases[] = {
        "Zm9vY",      // 5 characters
        "Zm9v\nY",    // 5 characters over two lines
        "Zm\n9v",     // a line break splits a group
        "Zm 9v",      // a blank inside a group
        "Zg==Zm9v",   // padding before more groups
        "Zg== Zm9v",  // ... also across a blank
        "Zm8=\nZm9v", // ...
        "=Zm9",       // '=' first
        "Z=m9",       // '=' second
        "====",       //
        "Zm9v\x80"
        "AAA",                       // a byte of 0x80 or above
        "Zm9\xFF",                   //
        std::string("Zm9v\0AAA", 8), // 0x00 is no blank and no character
        std::string("\0", 1),        //
        "Zm9-",
        "Zm9_",     // URL-safe alphabet
        "Zm9v!AAA", //
    };
    for (const std::string &text : cases) {
        uint64_t size = 777;
        // A refused text returns null and must leave *size at the 777 the caller set.
        EXPECT_EQ(Utils::Base64Decode(text, &size), nullptr) << text;
        EXPECT_EQ(size, 777u) << "size written for a refused text: " << text;
    }
}

TEST(Base64, RandomBlocksRoundTrip)
{
    // Sizes 0 to 259 cover every remainder modulo 3 and several line breaks, each with and without
    // the outer newlines.
    for (size_t size = 0; size < 260; size++) {
        const Bytes data = RandomBytes(size, static_cast<uint32_t>(size));
        for (bool outer : {false, true}) {
            Bytes out;
            ASSERT_TRUE(Decode(Encode(data, outer), &out)) << size;
            EXPECT_EQ(out, data) << size;
        }
    }
}

// Compares with the system's base64 tool, which wraps at 76 characters too
// and ends non-empty output with a newline.
TEST(Base64, MatchesTheSystemTool)
{
    // The test is skipped where no base64 command is found by the shell.
    if (std::system("command -v base64 >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no base64 command";

    testing_support::TempDir dir;
    const std::string in = dir.file("in.bin"), out = dir.file("out.txt"), back = dir.file("back.bin");
    // The sizes sit around the 57-byte line boundary, plus one large enough for many lines.
    for (size_t size : {0, 1, 2, 3, 56, 57, 58, 113, 114, 1000, 65537}) {
        const Bytes data = RandomBytes(size, static_cast<uint32_t>(size) + 100);
        dir.write("in.bin", data);
        ASSERT_EQ(std::system(("base64 '" + in + "' > '" + out + "'").c_str()), 0);
        const std::string expected = dir.read("out.txt");
        const std::string ours = Encode(data, false);
        // The tool ends non-empty output with a newline that Encode without outer does not add.
        EXPECT_EQ(ours + (size ? "\n" : ""), expected) << size << " bytes";

        Bytes decoded;
        ASSERT_TRUE(Decode(expected, &decoded)) << size;
        EXPECT_EQ(decoded, data) << size;

        dir.write("ours.txt", ours);
        // Our text, decoded by the tool, must give back the original bytes.
        ASSERT_EQ(std::system(("base64 -d '" + dir.file("ours.txt") + "' > '" + back + "'").c_str()), 0);
        EXPECT_EQ(dir.read("back.bin"), std::string(data.begin(), data.end())) << size;
    }
}

// --- Blob parameters -------------------------------------------------------

// Saves doc to a file and parses it again, as a real reader would see it.
void SaveAndReload(const TiXmlDocument &doc, TiXmlDocument *reloaded, std::string *saved = nullptr)
{
    // A fatal ASSERT here only returns from this helper. The failure is still recorded, but the
    // calling test goes on.
    testing_support::TempDir dir;
    const std::string path = dir.file("doc.xml");
    ASSERT_TRUE(doc.SaveFile(path.c_str()));
    if (saved)
        *saved = dir.read("doc.xml");
    ASSERT_TRUE(reloaded->LoadFile(path.c_str())) << reloaded->ErrorDesc();
}

TEST(BlobParam, WritesOneCdataChild)
{
    TiXmlElement obj("Object");
    const uint8_t data[3] = {'f', 'o', 'o'};
    // Writing 3 bytes must give exactly one child element named after the parameter, with no
    // attributes. It holds a single CDATA text in the outer form of the encoding.
    Utils::WriteParamBlob(&obj, "blob", data, 3);
    const TiXmlElement *param = obj.FirstChildElement();
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(param->ValueStr(), "blob");
    EXPECT_EQ(param->FirstAttribute(), nullptr);
    const TiXmlNode *child = param->FirstChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->NextSibling(), nullptr);
    ASSERT_NE(child->ToText(), nullptr);
    EXPECT_TRUE(child->ToText()->CDATA());
    EXPECT_EQ(child->ValueStr(), "\nZm9v\n");
}

TEST(BlobParam, AnyBlockRoundTripsThroughAFile)
{
    const size_t sizes[] = {0, 1, 2, 3, 57, 58, 1000, 100000};
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement *obj = new TiXmlElement("Object");
    doc.LinkEndChild(obj);
    for (size_t size : sizes) {
        const Bytes data = RandomBytes(size, static_cast<uint32_t>(size));
        // One parameter per size, named b0, b1, b2 and so on, all on the same element.
        Utils::WriteParamBlob(obj, ("b" + std::to_string(size)).c_str(), data.data(), data.size());
    }

    TiXmlDocument reloaded;
    std::string saved;
    SaveAndReload(doc, &reloaded, &saved);
    // TinyXML writes in text mode: the line end is CR LF on Windows.
    EXPECT_TRUE(saved.find("<![CDATA[\n]]>") != std::string::npos ||
                saved.find("<![CDATA[\r\n]]>") != std::string::npos)
        << saved.substr(0, 200);

    const TiXmlElement *obj2 = reloaded.RootElement();
    ASSERT_NE(obj2, nullptr);
    for (size_t size : sizes) {
        // The data is regenerated from the same seed as the block written above.
        const Bytes data = RandomBytes(size, static_cast<uint32_t>(size));
        uint64_t got_size = 0;
        std::unique_ptr<uint8_t[]> got(
            Utils::ReadParamBlob(obj2, ("b" + std::to_string(size)).c_str(), &got_size));
        ASSERT_NE(got, nullptr) << size;
        ASSERT_EQ(got_size, size);
        EXPECT_EQ(Bytes(got.get(), got.get() + got_size), data) << size;
    }
}

TEST(BlobParam, ReadCases)
{
    TiXmlDocument doc;
    doc.Parse("<R>\n\n<Object>\n"
              "<empty/>\n"
              "<open></open>\n"
              "<plain> Zm9v </plain>\n"
              "<bad><![CDATA[Zm9vY]]></bad>\n"
              "<Blob><![CDATA[Zg==]]></Blob>\n"
              "<twice><![CDATA[!!!!]]></twice><twice><![CDATA[Zm9v]]></twice>\n"
              "<behind><!-- c --><![CDATA[Zm9v]]></behind>\n"
              "<nested><x/></nested>\n"
              "</Object></R>");
    ASSERT_FALSE(doc.Error()) << doc.ErrorDesc();
    const TiXmlElement *obj = doc.RootElement()->FirstChildElement();
    ASSERT_EQ(obj->Row(), 3);

    // Names must match exactly, so "blob" misses "Blob". Plain text decodes like CDATA, and an
    // empty element or one holding only an element gives 0 bytes. An undecodable first copy, a
    // comment before the CDATA, or an absent name fails.
    struct Case {
        const char *name;
        bool ok;
        std::string bytes;
    } cases[] = {
        {"empty", true, ""},  {"open", true, ""},     {"plain", true, "foo"}, {"bad", false, ""},
        {"blob", false, ""},  {"Blob", true, "f"},    {"twice", false, ""},   {"behind", false, ""},
        {"nested", true, ""}, {"missing", false, ""},
    };
    for (const Case &c : cases) {
        uint64_t size = 0;
        testing::internal::CaptureStderr();
        // ReadParamBlob fails without printing, while GetParamBlob reports the name and the
        // object's line.
        std::unique_ptr<uint8_t[]> quiet(Utils::ReadParamBlob(obj, c.name, &size));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_EQ(quiet != nullptr, c.ok) << c.name;
        if (quiet) {
            EXPECT_EQ(std::string(quiet.get(), quiet.get() + size), c.bytes) << c.name;
        }

        testing::internal::CaptureStderr();
        std::unique_ptr<uint8_t[]> loud(Utils::GetParamBlob(obj, c.name, &size));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loud != nullptr, c.ok) << c.name;
        EXPECT_EQ(err,
                  c.ok ? "" : "Cannot read parameter \"" + std::string(c.name) + "\" (object at line 3)\n");
    }
}

} // namespace
