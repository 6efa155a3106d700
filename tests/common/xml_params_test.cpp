/*
 * Checks the Utils parameter writers and readers that keep each parameter as a child element of an
 * object element, named after the parameter and holding its text in a "value" attribute. One test
 * writes every kind of value, saves the document to a file, parses it again and compares both the
 * stored texts and the values read back. The rest build small documents and probe how the readers
 * handle lookup, malformed text, range limits and lists. The last test covers the Get variants,
 * which print a message to stderr on failure, and checks that the Read variants stay silent. Those
 * messages quote the object's source line, which ObjectDoc pins to 3.
 */
#include "common/utils/xml_params.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "support/bytes.h"
#include "support/temp_dir.h"

namespace {

using Strings = std::vector<std::string>;

using testing_support::FloatBits;
using testing_support::FloatFromBits;

// A document whose object element stands on line 3 of the parsed text.
struct ObjectDoc {
    // Owns every node parsed from the text; obj points into this tree, so it is valid only while
    // the ObjectDoc lives.
    TiXmlDocument doc;
    const TiXmlElement *obj = nullptr;

    explicit ObjectDoc(const std::string &params)
    {
        const std::string text =
            "<?xml version=\"1.0\" ?>\n<Root>\n<Object>\n" + params + "\n</Object>\n</Root>\n";
        doc.Parse(text.c_str());
        EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
        // The object is found by name under the root, not by position, so params may hold any
        // elements without moving it.
        obj = doc.RootElement()->FirstChildElement("Object");
        EXPECT_EQ(obj->Row(), 3);
    }
};

// Saves doc to a file, parses it again and returns the element at the same
// place: the root's first child.
const TiXmlElement *SaveAndReload(const TiXmlDocument &doc, TiXmlDocument *reloaded)
{
    testing_support::TempDir dir;
    const std::string path = dir.file("params.xml");
    // Going through a real file rather than reading doc directly makes the checks see what the
    // writers' output becomes after TinyXML escapes it on save and unescapes it on load: markup
    // characters, quotes and the float texts.
    EXPECT_TRUE(doc.SaveFile(path.c_str()));
    EXPECT_TRUE(reloaded->LoadFile(path.c_str())) << reloaded->ErrorDesc();
    // The Object element is the root's first child element; FirstChildElement passes over the
    // comment node, which is not an element.
    return reloaded->RootElement()->FirstChildElement();
}

std::string ValueText(const TiXmlElement *obj, const char *name)
{
    const TiXmlElement *param = obj->FirstChildElement(name);
    const char *value = param ? param->Attribute("value") : nullptr;
    return value ? value : "<none>";
}

TEST(ParamWriters, ReadBackAfterSaveAndParse)
{
    // Bytes 00 to ff in array order; the expected text shows them written in that order as
    // lowercase hex in 8-4-4-4-12 groups.
    const uint8_t guid[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    // Besides plain values: negative zero, positive infinity, a NaN with all bits set, the largest
    // finite float and the smallest denormal. These are later compared by bit pattern, since NaN
    // never equals itself and -0 equals +0.
    const std::vector<float> floats = {1.0f,
                                       -2.5f,
                                       0.1f,
                                       FloatFromBits(0x80000000),
                                       FloatFromBits(0x7f800000),
                                       FloatFromBits(0xffffffff),
                                       3.4028235e38f,
                                       1e-45f};

    TiXmlDocument doc;
    // LinkEndChild hands each new node to its parent, so the whole tree is freed with doc.
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement *root = new TiXmlElement("Root");
    doc.LinkEndChild(root);
    TiXmlElement *obj = new TiXmlElement("Object");
    root->LinkEndChild(obj);

    // Written first so it is the object's first child, which the last checks of this test rely on.
    Utils::WriteComment(obj, " parameters of one object ");
    // Leading and trailing spaces, angle brackets, an ampersand and quotes must all come back
    // unchanged after the save and reload.
    Utils::WriteParamString(obj, "str", " a <b> & \"c\" ");
    Utils::WriteParamString(obj, "empty", "");
    // The last argument picks the form: true gives "0xff", false gives "255"; zero in hex is
    // "0x0", not "0".
    Utils::WriteParamUnsigned(obj, "hex", 255, true);
    Utils::WriteParamUnsigned(obj, "dec", 255, false);
    Utils::WriteParamUnsigned(obj, "u64", UINT64_MAX, true);
    Utils::WriteParamUnsigned(obj, "zero", 0, true);
    Utils::WriteParamSigned(obj, "neg", -5);
    Utils::WriteParamSigned(obj, "minint", INT32_MIN);
    Utils::WriteParamBoolean(obj, "yes", true);
    Utils::WriteParamBoolean(obj, "no", false);
    Utils::WriteParamFloat(obj, "pi", 3.14159274f);
    // A NaN with all bits set must be stored in a form that restores the exact bits, not just some
    // NaN.
    Utils::WriteParamFloat(obj, "nan", FloatFromBits(0xffffffff));
    Utils::WriteParamGUID(obj, "guid", guid);
    // Items are joined with ", " and an empty item is written as "NULL"; a single empty item gives
    // "NULL" and an empty list an empty text.
    Utils::WriteParamMultipleStrings(obj, "strs", {"a", "", "b"});
    Utils::WriteParamMultipleStrings(obj, "one_empty", {""});
    Utils::WriteParamMultipleStrings(obj, "no_strs", {});
    // Lists of 32-, 16- and 8-bit items share one writer; the hex flag applies to every item.
    Utils::WriteParamMultipleUnsigned(obj, "u32s", std::vector<uint32_t>{1, 0xFFFFFFFF, 0}, true);
    Utils::WriteParamMultipleUnsigned(obj, "u16s", std::vector<uint16_t>{1, 65535}, false);
    Utils::WriteParamMultipleUnsigned(obj, "u8s", std::vector<uint8_t>{0, 128, 255}, true);
    Utils::WriteParamMultipleUnsigned(obj, "no_u8s", std::vector<uint8_t>{}, true);
    Utils::WriteParamMultipleFloats(obj, "floats", floats);

    TiXmlDocument reloaded;
    const TiXmlElement *o = SaveAndReload(doc, &reloaded);
    ASSERT_NE(o, nullptr);

    // The texts as written.
    const std::pair<const char *, const char *> texts[] = {
        {"hex", "0xff"},
        {"dec", "255"},
        {"u64", "0xffffffffffffffff"},
        {"zero", "0x0"},
        {"neg", "-5"},
        {"minint", "-2147483648"},
        {"yes", "true"},
        {"no", "false"},
        {"guid", "00112233-4455-6677-8899-aabbccddeeff"},
        {"strs", "a, NULL, b"},
        {"one_empty", "NULL"},
        {"no_strs", ""},
        {"u32s", "0x1, 0xffffffff, 0x0"},
        {"u16s", "1, 65535"},
        {"u8s", "0x0, 0x80, 0xff"},
        {"no_u8s", ""},
    };
    // Compares the texts as stored, so the number formats above are checked directly and not only
    // through a reader that might accept other forms.
    for (const auto &t : texts)
        EXPECT_EQ(ValueText(o, t.first), t.second) << t.first;

    std::string s;
    EXPECT_TRUE(Utils::ReadParamString(o, "str", s));
    EXPECT_EQ(s, " a <b> & \"c\" ");
    // The optional last argument receives the child element that supplied the value.
    const TiXmlElement *found = nullptr;
    EXPECT_TRUE(Utils::ReadParamString(o, "empty", s, &found));
    EXPECT_EQ(s, "");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ValueStr(), "empty");

    uint32_t u32 = 0;
    EXPECT_TRUE(Utils::ReadParamUnsigned(o, "hex", &u32));
    EXPECT_EQ(u32, 255u);
    uint8_t u8 = 0;
    EXPECT_TRUE(Utils::ReadParamUnsigned(o, "dec", &u8));
    EXPECT_EQ(u8, 255);
    uint64_t u64 = 0;
    EXPECT_TRUE(Utils::ReadParamUnsigned(o, "u64", &u64));
    EXPECT_EQ(u64, UINT64_MAX);
    int32_t s32 = 0;
    EXPECT_TRUE(Utils::ReadParamSigned(o, "neg", &s32));
    EXPECT_EQ(s32, -5);
    EXPECT_TRUE(Utils::ReadParamSigned(o, "minint", &s32));
    EXPECT_EQ(s32, INT32_MIN);

    bool b = false;
    EXPECT_TRUE(Utils::ReadParamBoolean(o, "yes", &b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(Utils::ReadParamBoolean(o, "no", &b));
    EXPECT_FALSE(b);

    float f = 0;
    EXPECT_TRUE(Utils::ReadParamFloat(o, "pi", &f));
    EXPECT_EQ(f, 3.14159274f);
    EXPECT_TRUE(Utils::ReadParamFloat(o, "nan", &f));
    EXPECT_EQ(FloatBits(f), 0xffffffffu);

    uint8_t guid_back[16] = {};
    EXPECT_TRUE(Utils::ReadParamGUID(o, "guid", guid_back));
    EXPECT_EQ(std::memcmp(guid_back, guid, 16), 0);

    // Prefilled with "old" to show that a read replaces the list rather than appending to it.
    Strings strs = {"old"};
    EXPECT_TRUE(Utils::ReadParamMultipleStrings(o, "strs", strs));
    EXPECT_EQ(strs, (Strings{"a", "", "b"}));
    EXPECT_TRUE(Utils::ReadParamMultipleStrings(o, "one_empty", strs));
    // "NULL" alone reads as an empty list, so {""} does not survive a round trip while {"a", "",
    // "b"} does.
    EXPECT_TRUE(strs.empty()) << "a list of one empty item reads back empty";
    strs = {"old"};
    EXPECT_TRUE(Utils::ReadParamMultipleStrings(o, "no_strs", strs));
    EXPECT_TRUE(strs.empty());

    std::vector<uint32_t> u32s;
    EXPECT_TRUE(Utils::ReadParamMultipleUnsigned(o, "u32s", u32s));
    EXPECT_EQ(u32s, (std::vector<uint32_t>{1, 0xFFFFFFFF, 0}));
    std::vector<uint16_t> u16s;
    EXPECT_TRUE(Utils::ReadParamMultipleUnsigned(o, "u16s", u16s));
    EXPECT_EQ(u16s, (std::vector<uint16_t>{1, 65535}));
    std::vector<uint8_t> u8s;
    EXPECT_TRUE(Utils::ReadParamMultipleUnsigned(o, "u8s", u8s));
    EXPECT_EQ(u8s, (std::vector<uint8_t>{0, 128, 255}));
    u8s = {9};
    EXPECT_TRUE(Utils::ReadParamMultipleUnsigned(o, "no_u8s", u8s));
    EXPECT_TRUE(u8s.empty());
    // The fixed-size overloads take the caller's item count; here it equals the number of stored
    // items.
    uint8_t u8_fixed[3] = {};
    EXPECT_TRUE(Utils::ReadParamMultipleUnsigned(o, "u8s", u8_fixed, 3));
    EXPECT_EQ(u8_fixed[2], 255);
    uint16_t u16_fixed[2] = {};
    EXPECT_TRUE(Utils::ReadParamMultipleUnsigned(o, "u16s", u16_fixed, 2));
    EXPECT_EQ(u16_fixed[1], 65535);
    uint32_t u32_fixed[3] = {};
    EXPECT_TRUE(Utils::ReadParamMultipleUnsigned(o, "u32s", u32_fixed, 3));
    EXPECT_EQ(u32_fixed[1], 0xFFFFFFFFu);

    std::vector<float> floats_back;
    EXPECT_TRUE(Utils::ReadParamMultipleFloats(o, "floats", floats_back));
    ASSERT_EQ(floats_back.size(), floats.size());
    // Bit-for-bit comparison, so negative zero and the NaN are checked exactly.
    for (size_t i = 0; i < floats.size(); i++)
        EXPECT_EQ(FloatBits(floats_back[i]), FloatBits(floats[i])) << i;
    std::vector<float> fixed(floats.size());
    EXPECT_TRUE(Utils::ReadParamMultipleFloats(o, "floats", fixed.data(), fixed.size()));
    EXPECT_EQ(FloatBits(fixed.back()), FloatBits(floats.back()));

    // The comment is kept in the document and passed over by the lookup.
    ASSERT_NE(o->FirstChild(), nullptr);
    // The comment stays in the tree as the object's first child, and the readers above still found
    // parameters behind it.
    ASSERT_NE(o->FirstChild()->ToComment(), nullptr);
    EXPECT_EQ(o->FirstChild()->ValueStr(), " parameters of one object ");
}

TEST(ParamLookup, FirstChildOfTheNameOnly)
{
    // A bare element with no document: the writers work on any element and append children in call
    // order.
    TiXmlElement obj("Object");
    Utils::WriteParamUnsigned(&obj, "size", 1);
    Utils::WriteParamUnsigned(&obj, "size", 2);
    Utils::WriteParamUnsigned(&obj, "Size", 3);
    int children = 0;
    for (const TiXmlElement *c = obj.FirstChildElement(); c; c = c->NextSiblingElement())
        children++;
    // Three children: writing an existing name adds another child instead of replacing the first
    // one.
    EXPECT_EQ(children, 3);

    uint32_t v = 0;
    // Only the first child named "size" is read, so the later value 2 is never seen.
    EXPECT_TRUE(Utils::ReadParamUnsigned(&obj, "size", &v));
    EXPECT_EQ(v, 1u);
    EXPECT_TRUE(Utils::ReadParamUnsigned(&obj, "Size", &v));
    EXPECT_EQ(v, 3u);
    v = 7;
    // Names match case-sensitively; a failed read leaves the output at 7.
    EXPECT_FALSE(Utils::ReadParamUnsigned(&obj, "SIZE", &v));
    EXPECT_EQ(v, 7u);

    // A first child without "value" hides a later one that has it.
    ObjectDoc d("<size/><size value=\"2\"/><text>x</text><weight val=\"1\"/>");
    std::string s = "old";
    EXPECT_FALSE(Utils::ReadParamString(d.obj, "size", s));
    EXPECT_EQ(s, "old");
    EXPECT_FALSE(Utils::ReadParamUnsigned(d.obj, "size", &v));
    EXPECT_FALSE(Utils::ReadParamString(d.obj, "text", s));
    EXPECT_FALSE(Utils::ReadParamString(d.obj, "weight", s));
    Strings list = {"keep"};
    EXPECT_FALSE(Utils::ReadParamMultipleStrings(d.obj, "size", list));
    // A failed string-list read leaves the caller's list untouched.
    EXPECT_EQ(list, Strings{"keep"});
}

TEST(ParamReaders, ScalarTexts)
{
    ObjectDoc d("<abc value=\"abc\"/><big16 value=\"65536\"/><max16 value=\"0xffff\"/><big8 value=\"256\"/>"
                "<neg value=\"-1\"/><blank value=\" 12 \"/><flt value=\"2.5cm\"/><noflt value=\"cm\"/>"
                "<emptyflt value=\"\"/>");
    uint32_t u32 = 9;
    // The 32-bit reader returns true and stores 0 for text with no digits.
    EXPECT_TRUE(Utils::ReadParamUnsigned(d.obj, "abc", &u32));
    EXPECT_EQ(u32, 0u);
    // "-1" wraps to 0xFFFFFFFF in 32 bits, but the 16-bit reader below rejects it.
    EXPECT_TRUE(Utils::ReadParamUnsigned(d.obj, "neg", &u32));
    EXPECT_EQ(u32, 0xFFFFFFFFu);

    uint16_t u16 = 9;
    // Values above 65535 and negative texts are refused for 16 bits, and the output keeps 9.
    EXPECT_FALSE(Utils::ReadParamUnsigned(d.obj, "big16", &u16));
    EXPECT_FALSE(Utils::ReadParamUnsigned(d.obj, "neg", &u16));
    EXPECT_EQ(u16, 9);
    EXPECT_TRUE(Utils::ReadParamUnsigned(d.obj, "max16", &u16));
    EXPECT_EQ(u16, 65535);
    uint8_t u8 = 9;
    // 256 is over the 8-bit limit; the output keeps 9.
    EXPECT_FALSE(Utils::ReadParamUnsigned(d.obj, "big8", &u8));
    EXPECT_EQ(u8, 9);
    int32_t s32 = 9;
    // Spaces around the number are accepted by the signed reader.
    EXPECT_TRUE(Utils::ReadParamSigned(d.obj, "blank", &s32));
    EXPECT_EQ(s32, 12);
    EXPECT_FALSE(Utils::ReadParamSigned(d.obj, "missing", &s32));
    EXPECT_EQ(s32, 12);

    float f = 9;
    // The float reader takes the leading number and ignores trailing text ("2.5cm" gives 2.5), but
    // fails when no number starts the text or it is empty.
    EXPECT_TRUE(Utils::ReadParamFloat(d.obj, "flt", &f));
    EXPECT_EQ(f, 2.5f);
    EXPECT_FALSE(Utils::ReadParamFloat(d.obj, "noflt", &f));
    EXPECT_FALSE(Utils::ReadParamFloat(d.obj, "emptyflt", &f));
    EXPECT_FALSE(Utils::ReadParamFloat(d.obj, "missing", &f));
    EXPECT_EQ(f, 2.5f);
}

TEST(ParamReaders, Booleans)
{
    struct Case {
        const char *text;
        bool value;
    } cases[] = {{"TRUE", true}, {"False", false}, {"2", true},    {"0", false},
                 {"yes", false}, {"", false},      {"0x10", true}, {" true", false}};
    for (const Case &c : cases) {
        TiXmlElement obj("Object");
        Utils::WriteParamString(&obj, "flag", c.text);
        // Starting b at the opposite of the expected value proves every case really writes it.
        bool b = !c.value;
        EXPECT_TRUE(Utils::ReadParamBoolean(&obj, "flag", &b)) << c.text;
        EXPECT_EQ(b, c.value) << c.text;
    }
    TiXmlElement obj("Object");
    bool b = true;
    // With no "flag" child the read fails and b keeps its value.
    EXPECT_FALSE(Utils::ReadParamBoolean(&obj, "flag", &b));
    EXPECT_TRUE(b);
}

TEST(ParamReaders, Guids)
{
    const uint8_t expected[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                  0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    struct Case {
        std::string text;
        bool ok;
        int bytes_stored; // bytes of expected in the output after the read
    } cases[] = {
        {" \t00112233-4455-6677-8899-AABBCCDDEEFF\r\n ", true, 16},
        {"00112233-4455-6677-8899-aabbccddeeff", true, 16},
        {"00112233445566778899aabbccddeeff", false, 0},
        {"00112233-4455-6677-8899-aabbccddeefg", false, 15},
        {"00112233-4455-6g77-8899-aabbccddeeff", false, 6},
        {"{00112233-4455-6677-8899-aabbccddeeff}", false, 0},
        {"001122334-455-6677-8899-aabbccddeeff", false, 4},
    };
    for (const Case &c : cases) {
        TiXmlElement obj("Object");
        Utils::WriteParamString(&obj, "id", c.text);
        uint8_t out[16];
        // 0x5A marks bytes the reader never touched.
        std::memset(out, 0x5A, 16);
        EXPECT_EQ(Utils::ReadParamGUID(&obj, "id", out), c.ok) << c.text;
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(out[i], i < c.bytes_stored ? expected[i] : 0x5A) << c.text << " byte " << i;
    }
}

TEST(ParamReaders, TypedListsKeepItemsBeforeARejection)
{
    ObjectDoc d("<bytes value=\"1, 256, 2\"/><shorts value=\"5, -1\"/><words value=\"1, x\"/>"
                "<floats value=\"1.5, x, 2\"/><three value=\"1, 2, 3\"/><two value=\"1,2\"/>"
                "<four value=\"1, 2, 3, 4\"/>");

    std::vector<uint8_t> bytes = {9};
    EXPECT_FALSE(Utils::ReadParamMultipleUnsigned(d.obj, "bytes", bytes));
    // Items are appended in order until one is rejected: "1, 256, 2" into bytes fails but keeps
    // {1}, and a failing read does not restore the caller's old {9}.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1}));
    std::vector<uint16_t> shorts;
    EXPECT_FALSE(Utils::ReadParamMultipleUnsigned(d.obj, "shorts", shorts));
    EXPECT_EQ(shorts, (std::vector<uint16_t>{5}));
    std::vector<uint32_t> words;
    // 32-bit items accept "x" as 0, as the scalar reader does, so this list succeeds with {1, 0}.
    EXPECT_TRUE(Utils::ReadParamMultipleUnsigned(d.obj, "words", words));
    EXPECT_EQ(words, (std::vector<uint32_t>{1, 0}));
    words = {9};
    EXPECT_FALSE(Utils::ReadParamMultipleUnsigned(d.obj, "missing", words));
    // A missing name still empties a typed list, unlike the string list above.
    EXPECT_TRUE(words.empty()) << "a typed list is emptied before the lookup";
    std::vector<float> floats;
    // A float item that is not a number fails the read, keeping the items parsed before it.
    EXPECT_FALSE(Utils::ReadParamMultipleFloats(d.obj, "floats", floats));
    EXPECT_EQ(floats, (std::vector<float>{1.5f}));

    struct Case {
        const char *name;
        bool ok;
    } cases[] = {{"three", true}, {"two", false}, {"four", false}, {"missing", false}};
    for (const Case &c : cases) {
        float f[3] = {7, 7, 7};
        EXPECT_EQ(Utils::ReadParamMultipleFloats(d.obj, c.name, f, 3), c.ok) << c.name;
        EXPECT_EQ(f[2], c.ok ? 3.0f : 7.0f) << c.name;
        uint8_t b[3] = {7, 7, 7};
        EXPECT_EQ(Utils::ReadParamMultipleUnsigned(d.obj, c.name, b, 3), c.ok) << c.name;
        // On a failed read the unsigned arrays keep even their first item at 7, so no item is
        // stored before the whole list is accepted.
        EXPECT_EQ(b[0], c.ok ? 1 : 7) << c.name;
        uint16_t h[3] = {7, 7, 7};
        EXPECT_EQ(Utils::ReadParamMultipleUnsigned(d.obj, c.name, h, 3), c.ok) << c.name;
        EXPECT_EQ(h[0], c.ok ? 1 : 7) << c.name;
        uint32_t w[3] = {7, 7, 7};
        EXPECT_EQ(Utils::ReadParamMultipleUnsigned(d.obj, c.name, w, 3), c.ok) << c.name;
        EXPECT_EQ(w[0], c.ok ? 1u : 7u) << c.name;
    }
    uint8_t b[3] = {7, 7, 7};
    // An out-of-range item fails the 8-bit fixed read even when the count matches, and nothing is
    // stored.
    EXPECT_FALSE(Utils::ReadParamMultipleUnsigned(d.obj, "bytes", b, 3)) << "an item above 255";
    EXPECT_EQ(b[0], 7);
}

TEST(ParamReaders, MultipleNames)
{
    ObjectDoc d(
        "<w value=\"4\"/><big value=\"65536\"/><small value=\"5\"/><nof value=\"x\"/><f2 value=\"0.5\"/>");

    uint32_t u32 = 0;
    // Names are tried in order and the first that reads wins; null names are skipped, so any
    // pattern of names and nulls works.
    EXPECT_TRUE(
        Utils::ReadParamUnsignedWithMultipleNames(d.obj, &u32, "width", "w", nullptr, nullptr, nullptr));
    EXPECT_EQ(u32, 4u);
    EXPECT_TRUE(Utils::ReadParamUnsignedWithMultipleNames(d.obj, &u32, "a", "b", "c", "d", "small"));
    EXPECT_EQ(u32, 5u);
    EXPECT_TRUE(Utils::ReadParamUnsignedWithMultipleNames(d.obj, &u32, "a", "b", nullptr, nullptr, "small"))
        << "a NULL name is left out, the later names are still tried";
    u32 = 9;
    EXPECT_FALSE(Utils::ReadParamUnsignedWithMultipleNames(d.obj, &u32, "a", "b", "c", "d", "e"));
    // When no name reads, the output keeps its old value.
    EXPECT_EQ(u32, 9u);

    uint16_t u16 = 0;
    // 65536 fails the 16-bit range, which counts as not found, so the next name "small" supplies
    // 5.
    EXPECT_TRUE(Utils::ReadParamUnsignedWithMultipleNames(d.obj, &u16, "big", "small"));
    EXPECT_EQ(u16, 5);
    u16 = 9;
    EXPECT_FALSE(Utils::ReadParamUnsignedWithMultipleNames(d.obj, &u16, "big", "missing"));
    EXPECT_EQ(u16, 9);

    float f = 0;
    // "nof" holds no number and "f1" is missing, so "f2" gives 0.5; without "f2" the read fails.
    EXPECT_TRUE(Utils::ReadParamFloatWithMultipleNames(d.obj, &f, "nof", "f1", "f2"));
    EXPECT_EQ(f, 0.5f);
    EXPECT_FALSE(Utils::ReadParamFloatWithMultipleNames(d.obj, &f, "nof", "f1"));
}

TEST(ParamGetters, MessagesNameTheObjectLine)
{
    ObjectDoc d("<ok value=\"3\"/>\n<big16 value=\"65536\"/>\n<big8 value=\"256\"/>\n<bad value=\"x\"/>"
                "<list value=\"1, 300\"/><w value=\"6\"/>");
    // Tail of the common failure message: the parameter name, a closing quote and the object's row
    // from TinyXML.
    const std::string cannot = "\" (object at line 3)\n";

    struct Case {
        const char *label;
        std::function<bool()> call;
        bool ok;
        std::string message;
    } cases[] = {
        {"string",
         [&] {
             std::string s;
             return Utils::GetParamString(d.obj, "missing", s);
         },
         false, "Cannot read parameter \"missing" + cannot},
        {"string ok",
         [&] {
             std::string s;
             return Utils::GetParamString(d.obj, "ok", s);
         },
         true, ""},
        {"u32",
         [&] {
             uint32_t v;
             return Utils::GetParamUnsigned(d.obj, "nope", &v);
         },
         false, "Cannot read parameter \"nope" + cannot},
        {"u64",
         [&] {
             uint64_t v;
             return Utils::GetParamUnsigned(d.obj, "nope", &v);
         },
         false, "Cannot read parameter \"nope" + cannot},
        {"u16 over",
         [&] {
             uint16_t v = 1;
             // Counts as ok if the call succeeds or changes v; the case expects neither, so an
             // overflow must leave v at 1.
             return Utils::GetParamUnsigned(d.obj, "big16", &v) || v != 1;
         },
         false, "Parameter \"big16\" is out of 16 bits limit. (object at line 3)\n"},
        {"u16 missing",
         [&] {
             uint16_t v;
             return Utils::GetParamUnsigned(d.obj, "nope", &v);
         },
         false, "Cannot read parameter \"nope" + cannot},
        {"u16 ok",
         [&] {
             uint16_t v = 0;
             return Utils::GetParamUnsigned(d.obj, "ok", &v) && v == 3;
         },
         true, ""},
        {"u8 over",
         [&] {
             uint8_t v = 1;
             return Utils::GetParamUnsigned(d.obj, "big8", &v) || v != 1;
         },
         false, "Parameter \"big8\" is out of 8 bits limit. (object at line 3)\n"},
        {"u8 missing",
         [&] {
             uint8_t v;
             return Utils::GetParamUnsigned(d.obj, "nope", &v);
         },
         false, "Cannot read parameter \"nope" + cannot},
        {"signed",
         [&] {
             int32_t v;
             return Utils::GetParamSigned(d.obj, "nope", &v);
         },
         false, "Cannot read parameter \"nope" + cannot},
        {"float",
         [&] {
             float v;
             return Utils::GetParamFloat(d.obj, "bad", &v);
         },
         false, "Cannot read parameter \"bad" + cannot},
        {"guid",
         [&] {
             uint8_t g[16];
             return Utils::GetParamGUID(d.obj, "ok", g);
         },
         false, "Cannot read parameter \"ok" + cannot},
        {"names u32",
         [&] {
             uint32_t v;
             return Utils::GetParamUnsignedWithMultipleNames(d.obj, &v, "width", "wd", nullptr);
         },
         false, "Cannot read parameter \"width" + cannot},
        {"names u32 ok",
         [&] {
             uint32_t v = 0;
             return Utils::GetParamUnsignedWithMultipleNames(d.obj, &v, "width", "w") && v == 6;
         },
         true, ""},
        {"names u16",
         [&] {
             uint16_t v;
             return Utils::GetParamUnsignedWithMultipleNames(d.obj, &v, "big16", "x");
         },
         false, "Cannot read parameter \"big16" + cannot},
        {"names float",
         [&] {
             float v;
             return Utils::GetParamFloatWithMultipleNames(d.obj, &v, "h", "bad");
         },
         false, "Cannot read parameter \"h" + cannot},
        {"strings",
         [&] {
             Strings v;
             return Utils::GetParamMultipleStrings(d.obj, "nope", v);
         },
         false, "Cannot read parameter \"nope" + cannot},
        {"bytes",
         [&] {
             std::vector<uint8_t> v;
             // "1, 300" fails as bytes because 300 is above 255, yet succeeds as 32-bit words.
             return Utils::GetParamMultipleUnsigned(d.obj, "list", v);
         },
         false, "Cannot read parameter \"list" + cannot},
        {"shorts",
         [&] {
             std::vector<uint16_t> v;
             return Utils::GetParamMultipleUnsigned(d.obj, "nope", v);
         },
         false, "Cannot read parameter \"nope" + cannot},
        {"words",
         [&] {
             std::vector<uint32_t> v;
             return Utils::GetParamMultipleUnsigned(d.obj, "list", v);
         },
         true, ""},
        {"floats",
         [&] {
             std::vector<float> v;
             return Utils::GetParamMultipleFloats(d.obj, "nope", v);
         },
         false, "Cannot read parameter \"nope" + cannot},
        {"fixed bytes",
         [&] {
             uint8_t v[2];
             // A fixed read of a different count than the two stored items fails; the same list
             // read as exactly two floats succeeds.
             return Utils::GetParamMultipleUnsigned(d.obj, "list", v, 2);
         },
         false, "Cannot read parameter \"list" + cannot},
        {"fixed shorts",
         [&] {
             uint16_t v[3];
             return Utils::GetParamMultipleUnsigned(d.obj, "list", v, 3);
         },
         false, "Cannot read parameter \"list" + cannot},
        {"fixed words",
         [&] {
             uint32_t v[3];
             return Utils::GetParamMultipleUnsigned(d.obj, "list", v, 3);
         },
         false, "Cannot read parameter \"list" + cannot},
        {"fixed floats",
         [&] {
             float v[2];
             return Utils::GetParamMultipleFloats(d.obj, "list", v, 2);
         },
         true, ""},
    };
    for (const Case &c : cases) {
        // Stderr is captured for each call separately, so each expected message must match
        // exactly, trailing newline included, and successes must print nothing.
        testing::internal::CaptureStderr();
        const bool ok = c.call();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.label;
        EXPECT_EQ(ok, c.ok) << c.label;
    }

    // Readers stay silent for the same failures.
    testing::internal::CaptureStderr();
    uint16_t v16;
    std::string s;
    // The same failures through the Read variants must leave the captured stderr empty.
    EXPECT_FALSE(Utils::ReadParamUnsigned(d.obj, "big16", &v16));
    EXPECT_FALSE(Utils::ReadParamString(d.obj, "missing", s));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
