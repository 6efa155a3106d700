/*
 * Tests the XML attribute readers in Utils on TinyXML elements. The tests cover finding a child by
 * exact tag, counting direct children, reading scalar and list attributes into typed outputs, and
 * reading floats written by FloatToString back bit for bit. Most checks first give the output a
 * sentinel (5, 77, 42, 7 or a "keep" list), so each one also shows whether a failed read left the
 * output alone, cleared it or kept part of it.
 */
#include "common/utils/xml_attributes.h"

#include "common/utils/float_lists.h"
#include "common/utils/numbers.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "support/bytes.h"

namespace {

// Parses text into doc and returns its first element.
TiXmlElement *ParseElement(TiXmlDocument &doc, const std::string &text)
{
    doc.Parse(text.c_str());
    // EXPECT rather than ASSERT, so the test goes on with whatever root TinyXML built, which is
    // null when nothing parsed.
    EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
    return doc.RootElement();
}

TEST(FindRoot, SkipsDeclarationCommentsAndComparesCase)
{
    TiXmlDocument doc;
    doc.Parse("<?xml version=\"1.0\" ?>\n<!-- c -->\n<Other/>\n<KidsObjDB a=\"1\"/>\n");
    ASSERT_FALSE(doc.Error());
    TiXmlHandle handle(&doc);
    // FindRoot passes over the declaration, the comment and the other element to the first child
    // whose tag matches; Row 4 shows it is the element on the fourth line.
    TiXmlElement *root = Utils::FindRoot(&handle, "KidsObjDB");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->ValueStr(), "KidsObjDB");
    EXPECT_EQ(root->Row(), 4);
    // Matching is whole and case-sensitive: neither a lowercase name nor a longer one matches.
    EXPECT_EQ(Utils::FindRoot(&handle, "kidsobjdb"), nullptr);
    EXPECT_EQ(Utils::FindRoot(&handle, "KidsObjDBX"), nullptr);

    TiXmlDocument empty;
    TiXmlHandle empty_handle(&empty);
    // A document with no children gives null.
    EXPECT_EQ(Utils::FindRoot(&empty_handle, "KidsObjDB"), nullptr);

    // On an element's handle it finds a direct child, never a grandchild.
    TiXmlDocument nested;
    TiXmlElement *a = ParseElement(nested, "<A><B><D/></B><!-- c --><C/></A>");
    TiXmlHandle elem_handle(a);
    // On an element's handle it searches that element's children, skipping the comment.
    TiXmlElement *c = Utils::FindRoot(&elem_handle, "C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ValueStr(), "C");
    EXPECT_EQ(Utils::FindRoot(&elem_handle, "D"), nullptr);
}

TEST(GetElemCount, CountsDirectChildrenByExactTag)
{
    TiXmlDocument doc;
    TiXmlElement *parent =
        ParseElement(doc, "<P>\n<Object id=\"1\"/>\n<Column/>\n<!-- x -->text<Object id=\"2\">"
                          "<Object/></Object>\n</P>");
    const TiXmlElement *first = nullptr;
    // Only direct children with exactly this tag count, so the comment, the text, Column and the
    // Object nested inside an Object are skipped; the first match comes back through the pointer,
    // here the one with id 1.
    EXPECT_EQ(Utils::GetElemCount(parent, "Object", &first), 2u);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Attribute("id"), "1");
    // A null out pointer is allowed.
    EXPECT_EQ(Utils::GetElemCount(parent, "Column", nullptr), 1u);

    const TiXmlElement *untouched = parent;
    EXPECT_EQ(Utils::GetElemCount(parent, "object", &untouched), 0u);
    // With no match the out pointer keeps its old value instead of becoming null.
    EXPECT_EQ(untouched, parent);
}

TEST(ReadAttrScalars, IntegerTexts)
{
    TiXmlDocument doc;
    TiXmlElement *e = ParseElement(
        doc,
        "<E abc=\"abc\" hex=\"0x1F\" empty=\"\" u16max=\"65535\" u16over=\"65536\" neg=\"-1\" u8max=\"255\""
        " u8over=\"256\" s16lo=\"-32768\" s16hi=\"32767\" s16over=\"32768\" s8lo=\"-128\" s8over=\"128\""
        " big=\"18446744073709551615\" s8under=\"-129\" s16under=\"-32769\"/>");

    uint32_t u32 = 5;
    // For 32-bit output any present attribute is accepted: text with no digits reads as 0, a 0x
    // prefix is hex, an empty value is 0 and -1 wraps to 4294967295. Only a missing attribute
    // returns false, and it leaves the value alone.
    EXPECT_TRUE(Utils::ReadAttrUnsigned(e, "abc", &u32));
    EXPECT_EQ(u32, 0u);
    EXPECT_TRUE(Utils::ReadAttrUnsigned(e, "hex", &u32));
    EXPECT_EQ(u32, 31u);
    u32 = 5;
    EXPECT_TRUE(Utils::ReadAttrUnsigned(e, "empty", &u32));
    EXPECT_EQ(u32, 0u);
    EXPECT_TRUE(Utils::ReadAttrUnsigned(e, "neg", &u32));
    EXPECT_EQ(u32, 4294967295u);
    u32 = 5;
    EXPECT_FALSE(Utils::ReadAttrUnsigned(e, "missing", &u32));
    EXPECT_EQ(u32, 5u);

    uint64_t u64 = 5;
    // The 64-bit reader takes the full range, so 18446744073709551615 gives UINT64_MAX.
    EXPECT_TRUE(Utils::ReadAttrUnsigned(e, "big", &u64));
    EXPECT_EQ(u64, UINT64_MAX);
    EXPECT_TRUE(Utils::ReadAttrUnsigned(e, "empty", &u64));
    EXPECT_EQ(u64, 0u);
    EXPECT_FALSE(Utils::ReadAttrUnsigned(e, "missing", &u64));

    // Narrow readers: (attribute, accepted, value when accepted).
    struct U16Case {
        const char *name;
        bool ok;
        uint16_t value;
    } u16_cases[] = {{"u16max", true, 65535},
                     {"u16over", false, 0},
                     {"neg", false, 0},
                     {"empty", true, 0},
                     {"missing", false, 0}};
    // Narrow unsigned readers reject values above the type's maximum and negative values, leaving
    // 77; in range, hex and empty values pass.
    for (const U16Case &c : u16_cases) {
        uint16_t v = 77;
        EXPECT_EQ(Utils::ReadAttrUnsigned(e, c.name, &v), c.ok) << c.name;
        EXPECT_EQ(v, c.ok ? c.value : 77) << c.name;
    }
    struct U8Case {
        const char *name;
        bool ok;
        uint8_t value;
    } u8_cases[] = {
        {"u8max", true, 255}, {"u8over", false, 0}, {"neg", false, 0}, {"hex", true, 31}, {"empty", true, 0}};
    for (const U8Case &c : u8_cases) {
        uint8_t v = 77;
        EXPECT_EQ(Utils::ReadAttrUnsigned(e, c.name, &v), c.ok) << c.name;
        EXPECT_EQ(v, c.ok ? c.value : 77) << c.name;
    }

    struct S16Case {
        const char *name;
        bool ok;
        int16_t value;
    } s16_cases[] = {{"s16lo", true, -32768}, {"s16hi", true, 32767}, {"s16over", false, 0},
                     {"s16under", false, 0},  {"neg", true, -1},      {"empty", true, 0}};
    // Signed narrow readers take exactly the type's range: both ends pass, and one past either end
    // fails and leaves 77.
    for (const S16Case &c : s16_cases) {
        int16_t v = 77;
        EXPECT_EQ(Utils::ReadAttrSigned(e, c.name, &v), c.ok) << c.name;
        EXPECT_EQ(v, c.ok ? c.value : 77) << c.name;
    }
    struct S8Case {
        const char *name;
        bool ok;
        int8_t value;
    } s8_cases[] = {{"s8lo", true, -128},
                    {"s8over", false, 0},
                    {"s8under", false, 0},
                    {"missing", false, 0},
                    {"empty", true, 0}};
    for (const S8Case &c : s8_cases) {
        int8_t v = 77;
        EXPECT_EQ(Utils::ReadAttrSigned(e, c.name, &v), c.ok) << c.name;
        EXPECT_EQ(v, c.ok ? c.value : 77) << c.name;
    }

    int32_t s32 = 5;
    EXPECT_TRUE(Utils::ReadAttrSigned(e, "neg", &s32));
    EXPECT_EQ(s32, -1);
    EXPECT_FALSE(Utils::ReadAttrSigned(e, "missing", &s32));
    // The value is still the -1 from the read before.
    EXPECT_EQ(s32, -1);
    EXPECT_TRUE(Utils::ReadAttrSigned(e, "empty", &s32));
    EXPECT_EQ(s32, 0);
}

TEST(ReadAttrScalars, StringsAndFloats)
{
    TiXmlDocument doc;
    TiXmlElement *e = ParseElement(
        doc, "<E s=\"a &amp; b \" empty=\"\" exp=\"1e3\" cm=\"2.5cm\" word=\"abc\" neg=\"-0.5\"/>");

    std::string s = "old";
    // The value comes back with the entity resolved and the trailing space kept; an empty
    // attribute succeeds and empties the string.
    EXPECT_TRUE(Utils::ReadAttrString(e, "s", s));
    EXPECT_EQ(s, "a & b ");
    EXPECT_TRUE(Utils::ReadAttrString(e, "empty", s));
    EXPECT_EQ(s, "");
    s = "old";
    EXPECT_FALSE(Utils::ReadAttrString(e, "missing", s));
    EXPECT_EQ(s, "old");
    EXPECT_FALSE(Utils::ReadAttrString(e, "S", s)) << "attribute names keep their case";

    struct Case {
        const char *name;
        bool ok;
        float value;
    } cases[] = {{"exp", true, 1000.0f}, {"cm", true, 2.5f},  {"neg", true, -0.5f},
                 {"word", false, 0},     {"empty", false, 0}, {"missing", false, 0}};
    for (const Case &c : cases) {
        float f = 42.0f;
        EXPECT_EQ(Utils::ReadAttrFloat(e, c.name, &f), c.ok) << c.name;
        EXPECT_EQ(f, c.ok ? c.value : 42.0f) << c.name;
    }
}

using testing_support::FloatBits;

// Float texts written by FloatToString read back to the same bits, as a
// scalar and as list items.
TEST(ReadAttrScalars, FloatsKeepTheirBits)
{
    // The patterns include both zeros, the smallest subnormal, the largest finite value, both
    // infinities and NaNs with different signs and payloads, all of which must survive the text
    // form.
    const uint32_t patterns[] = {0x00000000, 0x80000000, 0x3f800000, 0x00000001, 0x7f7fffff, 0x7f800000,
                                 0xff800000, 0x7fc00000, 0xffffffff, 0x7f800001, 0x3dcccccd};
    std::vector<float> values;
    for (uint32_t bits : patterns)
        values.push_back(testing_support::FloatFromBits(bits));
    TiXmlElement e("E");
    for (size_t i = 0; i < values.size(); i++)
        e.SetAttribute(("f" + std::to_string(i)).c_str(), Utils::FloatToString(values[i]));
    // The same values also go in as one list attribute made by ToSingleString and read back below
    // as a list.
    e.SetAttribute("list", Utils::ToSingleString(values));

    for (size_t i = 0; i < values.size(); i++) {
        float f = 0;
        ASSERT_TRUE(Utils::ReadAttrFloat(&e, ("f" + std::to_string(i)).c_str(), &f)) << i;
        // Bits are compared rather than values, since a NaN never equals itself and +0 equals -0.
        EXPECT_EQ(FloatBits(f), patterns[i]) << Utils::FloatToString(values[i]);
    }
    std::vector<float> list;
    ASSERT_TRUE(Utils::ReadAttrMultipleFloats(&e, "list", list));
    ASSERT_EQ(list.size(), values.size());
    for (size_t i = 0; i < list.size(); i++)
        EXPECT_EQ(FloatBits(list[i]), patterns[i]) << i;
}

TEST(ReadAttrLists, Strings)
{
    TiXmlDocument doc;
    TiXmlElement *e =
        ParseElement(doc, "<E l=\"1, 2,,3 , \" null=\"NULL\" empty=\"\" inner=\"a, NULL, b\"/>");
    std::vector<std::string> items = {"keep"};
    // Items are split on commas, trimmed, and empty items are dropped; the result replaces the old
    // contents, so "keep" is gone.
    EXPECT_TRUE(Utils::ReadAttrMultipleStrings(e, "l", items));
    EXPECT_EQ(items, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(Utils::ReadAttrMultipleStrings(e, "inner", items));
    // A NULL item inside a list becomes an empty string, while a whole value of NULL gives an
    // empty list.
    EXPECT_EQ(items, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(Utils::ReadAttrMultipleStrings(e, "null", items));
    EXPECT_TRUE(items.empty());
    items = {"keep"};
    EXPECT_TRUE(Utils::ReadAttrMultipleStrings(e, "empty", items));
    EXPECT_TRUE(items.empty());
    items = {"keep"};
    EXPECT_FALSE(Utils::ReadAttrMultipleStrings(e, "missing", items));
    // Only a missing attribute fails, and it leaves the string list as it was, unlike the typed
    // lists below.
    EXPECT_EQ(items, (std::vector<std::string>{"keep"}));
}

TEST(ReadAttrLists, TypedListsKeepItemsBeforeARejection)
{
    TiXmlDocument doc;
    TiXmlElement *e = ParseElement(doc, "<E bytes=\"255, 256\" okbytes=\"0x10, 7,,abc \" floats=\"1.5, x, 2\""
                                        " okfloats=\"1, 2.5cm, -3e2\" signed=\"1, x\" null=\"NULL\"/>");

    std::vector<uint8_t> bytes = {9, 9};
    // Typed lists are read item by item, and an item out of range stops the read with false,
    // keeping the items before it: 256 leaves {255}.
    EXPECT_FALSE(Utils::ReadAttrMultipleUnsigned(e, "bytes", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{255}));
    EXPECT_TRUE(Utils::ReadAttrMultipleUnsigned(e, "okbytes", bytes));
    // Hex is read, the empty item is skipped and the word abc becomes 0, as in the scalar readers.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{16, 7, 0}));
    EXPECT_TRUE(Utils::ReadAttrMultipleUnsigned(e, "null", bytes));
    EXPECT_TRUE(bytes.empty());
    bytes = {9};
    EXPECT_FALSE(Utils::ReadAttrMultipleUnsigned(e, "missing", bytes));
    EXPECT_TRUE(bytes.empty()) << "a typed list is emptied before the lookup";

    std::vector<float> floats = {9};
    EXPECT_FALSE(Utils::ReadAttrMultipleFloats(e, "floats", floats));
    // An item with no number fails a float list, while the signed list below reads x as 0 and
    // succeeds.
    EXPECT_EQ(floats, (std::vector<float>{1.5f}));
    EXPECT_TRUE(Utils::ReadAttrMultipleFloats(e, "okfloats", floats));
    EXPECT_EQ(floats, (std::vector<float>{1.0f, 2.5f, -300.0f}));
    floats = {9};
    EXPECT_FALSE(Utils::ReadAttrMultipleFloats(e, "missing", floats));
    EXPECT_TRUE(floats.empty());

    std::vector<int32_t> ints = {9};
    EXPECT_TRUE(Utils::ReadAttrMultipleSigned(e, "signed", ints));
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 0}));
    ints = {9};
    EXPECT_FALSE(Utils::ReadAttrMultipleSigned(e, "missing", ints));
    EXPECT_TRUE(ints.empty());
}

TEST(ReadAttrLists, FixedCountFormsNeedTheExactCount)
{
    TiXmlDocument doc;
    TiXmlElement *e =
        ParseElement(doc, "<E two=\"1, 2\" three=\"1, 2, 3\" four=\"1, 2, 3, 4\" bad=\"1, 300, 3\""
                          " badf=\"1, y, 3\"/>");
    struct Case {
        const char *name;
        bool ok;
    } cases[] = {{"two", false}, {"three", true}, {"four", false}, {"missing", false}};
    for (const Case &c : cases) {
        // The array forms succeed only when the list has exactly the given count; two or four
        // items, or none, leave every checked slot at 7.
        float f[3] = {7, 7, 7};
        EXPECT_EQ(Utils::ReadAttrMultipleFloats(e, c.name, f, 3), c.ok) << c.name;
        EXPECT_EQ(f[0], c.ok ? 1.0f : 7.0f);
        EXPECT_EQ(f[2], c.ok ? 3.0f : 7.0f);

        int32_t s[3] = {7, 7, 7};
        EXPECT_EQ(Utils::ReadAttrMultipleSigned(e, c.name, s, 3), c.ok) << c.name;
        EXPECT_EQ(s[2], c.ok ? 3 : 7);

        uint8_t b[3] = {7, 7, 7};
        EXPECT_EQ(Utils::ReadAttrMultipleUnsigned(e, c.name, b, 3), c.ok) << c.name;
        EXPECT_EQ(b[2], c.ok ? 3 : 7);
    }

    uint8_t b[3] = {7, 7, 7};
    // A value of 300 for a byte fails the fixed-count read, and the first slot keeps its 7 even
    // though the item before 300 was valid.
    EXPECT_FALSE(Utils::ReadAttrMultipleUnsigned(e, "bad", b, 3));
    EXPECT_EQ(b[0], 7);
    float f[3] = {7, 7, 7};
    EXPECT_FALSE(Utils::ReadAttrMultipleFloats(e, "badf", f, 3));
    EXPECT_EQ(f[0], 7.0f);
    // A count of 0 reads only an empty list.
    EXPECT_FALSE(Utils::ReadAttrMultipleFloats(e, "two", f, 0));
}

} // namespace
