/*
 * Table-driven tests of the byte-string helpers in Utils: trimming, character classes, ASCII case
 * folding, prefix and suffix checks, replacement, joining and splitting. Each case copies its
 * input, runs the helper and compares the result, printing the case's inputs on a mismatch.
 */
#include "common/utils/strings.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Items = std::vector<std::string>;

TEST(TrimString, Cases)
{
    // Trimmed bytes include space, tab, CR, LF and NUL, but not 0xA0; left and right choose the
    // ends.
    struct Case {
        std::string in;
        bool left, right;
        std::string out;
    } cases[] = {
        {"\t a b \r\n", true, true, "a b"},
        {"\t a b \r\n", true, false, "a b \r\n"},
        {"\t a b \r\n", false, true, "\t a b"},
        {"\t a b \r\n", false, false, "\t a b \r\n"},
        {" \t\r\n", true, false, ""},
        {" \t\r\n", false, true, ""},
        {std::string("\0x\0", 3), true, true, "x"},
        {"\xA0x\xA0", true, true, "\xA0x\xA0"},
        {"", true, true, ""},
    };
    for (const Case &c : cases) {
        std::string text = c.in;
        Utils::TrimString(text, c.left, c.right);
        EXPECT_EQ(text, c.out) << "in=" << c.in << " left=" << c.left << " right=" << c.right;
    }
}

TEST(CharacterClasses, Cases)
{
    EXPECT_TRUE(Utils::IsEmptyString(""));
    // Control bytes such as 0x01 count as blank, while the byte 0xA0 does not.
    EXPECT_TRUE(Utils::IsEmptyString(" \t \x01"));
    EXPECT_FALSE(Utils::IsEmptyString(" \xA0"));
    EXPECT_TRUE(Utils::HasOnlyDigits(""));
    EXPECT_TRUE(Utils::HasOnlyDigits("0123456789"));
    EXPECT_FALSE(Utils::HasOnlyDigits("12a"));
    EXPECT_TRUE(Utils::IsAlphaNumeric(""));
    EXPECT_TRUE(Utils::IsAlphaNumeric("aZ09"));
    EXPECT_FALSE(Utils::IsAlphaNumeric("a_b"));
    EXPECT_FALSE(Utils::IsAlphaNumeric("\xC3\xA9"));
}

TEST(CaseFolding, AsciiOnly)
{
    // Only ASCII letters change; UTF-8 sequences and single high bytes pass through.
    EXPECT_EQ(Utils::ToLowerCase("AbC-\xC3\x89\xFF"), "abc-\xC3\x89\xFF");
    EXPECT_EQ(Utils::ToUpperCase("aBc-\xE9z"), "ABC-\xE9Z");
}

TEST(PrefixSuffix, Cases)
{
    // A true third argument compares case-sensitively; false ignores ASCII case.
    EXPECT_TRUE(Utils::EndsWith("a.MTL.TXT", ".mtl.txt", false));
    EXPECT_FALSE(Utils::EndsWith("a.MTL.TXT", ".mtl.txt", true));
    EXPECT_FALSE(Utils::EndsWith("txt", ".txt", false));
    EXPECT_TRUE(Utils::EndsWith("", "", true));
    EXPECT_TRUE(Utils::BeginsWith("abc", "", true));
    EXPECT_TRUE(Utils::BeginsWith("HASH_0x1", "hash_", false));
    EXPECT_FALSE(Utils::BeginsWith("HASH_0x1", "hash_", true));
    EXPECT_FALSE(Utils::BeginsWith("ab", "abc", false));
}

TEST(Replace, Cases)
{
    // Matches are taken left to right without overlap, and replaced text is not searched again. So
    // aaa with a to aa gives six a's, aaaa with aa to b gives bb, and an empty from changes
    // nothing.
    struct Case {
        std::string text, from, to, out;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"a_b_c_", "_", "", "abc"}, {"abc", "", "x", "abc"},
        {"aaaa", "aa", "b", "bb"},    {"xyz", "q", "r", "xyz"},
    };
    for (const Case &c : cases) {
        std::string text = c.text;
        Utils::Replace(text, c.from, c.to);
        EXPECT_EQ(text, c.out) << c.text << " " << c.from << "->" << c.to;
    }
    // Counts every occurrence, adjacent ones included: three commas.
    EXPECT_EQ(Utils::CharCount("a,b,,c", ','), 3u);
}

TEST(ToSingleString, NullForEmpty)
{
    // The last flag writes NULL in place of an empty item.
    EXPECT_EQ(Utils::ToSingleString({"a", "", "b"}, ", ", true), "a, NULL, b");
    EXPECT_EQ(Utils::ToSingleString({"a", "", "b"}, ", ", false), "a, , b");
    EXPECT_EQ(Utils::ToSingleString({}, ",", true), "");
}

TEST(GetMultipleStrings, ByteSeparator)
{
    struct Case {
        // Leading blanks are always trimmed and trailing ones only with trim_right. A NULL item
        // becomes empty, but ignore_empty drops only items that were already empty, so ' a ,
        // ,NULL,b ' keeps a, an empty item and b. The text 'NULL' by itself behaves like empty
        // text.
        std::string text;
        bool ignore_empty, trim_right;
        Items out;
    } cases[] = {
        {" a , ,NULL,b ", true, true, {"a", "", "b"}},
        {" a , ,NULL,b ", false, false, {"a ", "", "", "b"}},
        {"", true, true, {}},
        {"", false, true, {""}},
        {"NULL", true, true, {}},
        {"NULL", false, true, {""}},
        {" NULL", true, true, {""}},
        {"a,b,", true, true, {"a", "b"}},
        {"a,b,", false, true, {"a", "b", ""}},
        {"a", false, true, {"a"}},
        {",", false, true, {"", ""}},
    };
    for (const Case &c : cases) {
        // The output starts non-empty to show it is cleared, and the return value equals the item
        // count.
        Items out{"stale"};
        EXPECT_EQ(Utils::GetMultipleStrings(c.text, out, ',', c.ignore_empty, c.trim_right), c.out.size());
        EXPECT_EQ(out, c.out) << "text=\"" << c.text << "\" ignore_empty=" << c.ignore_empty;
    }
}

TEST(GetMultipleStrings, TextSeparator)
{
    struct Case {
        std::string text, separator;
        bool ignore_empty;
        Items out;
    } cases[] = {
        {"a::NULL::NULL", "::", false, {"a", "", "NULL"}},
        {"a::NULL::NULL", "::", true, {"a", "", ""}},
        {" a :: b ", "::", false, {"a", "b"}},
        {"a:::b", "::", false, {"a", ":b"}},
        {"a::::b", "::", true, {"a", "b"}},
        {"", "::", true, {}},
        {" x,y ", "", false, {"x,y"}},
        {"NULL", "", true, {}},
    };
    // The separator is matched left to right, so a:::b splits into a and :b; an empty separator
    // keeps the whole trimmed text as one item.
    for (const Case &c : cases) {
        Items out{"stale"};
        EXPECT_EQ(Utils::GetMultipleStrings(c.text, out, c.separator, c.ignore_empty), c.out.size());
        EXPECT_EQ(out, c.out) << "text=\"" << c.text << "\" sep=\"" << c.separator << "\"";
    }
}

} // namespace
