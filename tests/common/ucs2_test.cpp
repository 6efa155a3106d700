/*
 * Tests conversion between UCS-2 code units and UTF-8 both ways, with fixed edge cases and a round
 * trip over every unit that survives it. Ucs2ToUtf8 drops a zero unit and stops at a surrogate or
 * 0xFFFF, keeping what came before. Utf8ToUcs2 stops at a zero byte or at a cut or stray byte, yet
 * turns the two-byte zero and an encoded surrogate into units.
 */
#include "common/utils/ucs2.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Ucs2ToUtf8, Cases)
{
    struct Case {
        std::u16string in;
        std::string out;
    } cases[] = {
        {u"", ""},
        {u"A", "A"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\uFFFE", "\xEF\xBF\xBE"},
        {u"\uE000", "\xEE\x80\x80"},
        {std::u16string(u"a\0b", 3), "ab"},
        {std::u16string{u'a', char16_t(0xD800), u'b'}, "a"},
        {std::u16string{u'a', char16_t(0xDFFF), u'b'}, "a"},
        {std::u16string{u'a', u'\u00E9', char16_t(0xFFFF), u'b'}, "a\xC3\xA9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utils::Ucs2ToUtf8(c.in), c.out);
}

TEST(Utf8ToUcs2, Cases)
{
    struct Case {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"", u""},
        {"Az", u"Az"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"A\xC3", u"A"},
        {"\x80"
         "abc",
         u""},
        {"a\xC3"
         "b",
         u"a"},
        {"a\xE2\x82"
         "b",
         u"a"},
        {std::string("ab\0cd", 5), u"ab"},
        {"\xF0\x9F\x98\x80", std::u16string{char16_t(0x07D8)}},
        {"\xC0\x80", std::u16string(1, u'\0')},
        {"\xED\xA0\x80", std::u16string{char16_t(0xD800)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utils::Utf8ToUcs2(c.in), c.out) << c.in;
}

TEST(Ucs2Utf8, RoundTripOfEveryUnit)
{
    std::u16string all;
    // Zero, 0xFFFF and the surrogates 0xD800..0xDFFF are left out because the cases above show
    // Ucs2ToUtf8 drops or stops on them.
    for (unsigned unit = 1; unit <= 0xFFFE; unit++) {
        if (unit < 0xD800 || unit > 0xDFFF)
            all += static_cast<char16_t>(unit);
    }
    EXPECT_EQ(Utils::Utf8ToUcs2(Utils::Ucs2ToUtf8(all)), all);
}

} // namespace
