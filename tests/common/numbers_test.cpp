/*
 * Tests the number helpers in Utils: integer and float formatting, and the lenient parsers that
 * return the given default for texts they refuse. Float text is checked for exact bit round trips
 * through ScanFloat and GetFloat, including the sign of zero and NaN payloads written as
 * nan(0x...). The version helpers pack four decimal digits as characters into a 32-bit word and
 * unpack them again, with 0xFFFFFFFF standing for out of range.
 */
#include "common/utils/numbers.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bytes.h"

namespace {

using testing_support::FloatBits;
using testing_support::FloatFromBits;

TEST(UnsignedToString, DecimalAndHex)
{
    EXPECT_EQ(Utils::UnsignedToString(255, false), "255");
    // Hex output gets a lowercase 0x prefix and no padding; the one-argument form is decimal.
    EXPECT_EQ(Utils::UnsignedToString(255, true), "0xff");
    EXPECT_EQ(Utils::UnsignedToString(0, false), "0");
    EXPECT_EQ(Utils::UnsignedToString(0, true), "0x0");
    EXPECT_EQ(Utils::UnsignedToString(UINT64_MAX, false), "18446744073709551615");
    EXPECT_EQ(Utils::UnsignedToString(UINT64_MAX, true), "0xffffffffffffffff");
    EXPECT_EQ(Utils::UnsignedToString(0xDEADBEEF), "3735928559");
}

TEST(UnsignedToHexString, EveryWidthAndFlag)
{
    struct Case {
        std::string fixed_prefix, fixed, prefix, plain;
    };
    auto check = [](const Case &got, const Case &want) {
        EXPECT_EQ(got.fixed_prefix, want.fixed_prefix);
        EXPECT_EQ(got.fixed, want.fixed);
        EXPECT_EQ(got.prefix, want.prefix);
        EXPECT_EQ(got.plain, want.plain);
    };
    // Makes all four flag combinations for one value, with the flags in the order fixed, then
    // prefix. The fixed forms pad to two digits per byte of the argument's type, so uint8_t{0}
    // gives "00" and uint64_t{1} gives sixteen digits.
    auto all = [](auto value) {
        return Case{
            Utils::UnsignedToHexString(value, true, true), Utils::UnsignedToHexString(value, true, false),
            Utils::UnsignedToHexString(value, false, true), Utils::UnsignedToHexString(value, false, false)};
    };
    check(all(uint8_t{10}), {"0x0a", "0a", "0xa", "a"});
    check(all(uint8_t{0}), {"0x00", "00", "0x0", "0"});
    check(all(uint16_t{0x12AB}), {"0x12ab", "12ab", "0x12ab", "12ab"});
    check(all(uint16_t{0xF}), {"0x000f", "000f", "0xf", "f"});
    check(all(uint32_t{1}), {"0x00000001", "00000001", "0x1", "1"});
    check(all(uint32_t{0xFFFFFFFF}), {"0xffffffff", "ffffffff", "0xffffffff", "ffffffff"});
    check(all(uint64_t{1}), {"0x0000000000000001", "0000000000000001", "0x1", "1"});
    check(all(uint64_t{0x123456789ABCDEF0}),
          {"0x123456789abcdef0", "123456789abcdef0", "0x123456789abcdef0", "123456789abcdef0"});
}

TEST(SignedToString, Extremes)
{
    EXPECT_EQ(Utils::SignedToString(0), "0");
    EXPECT_EQ(Utils::SignedToString(-42), "-42");
    // INT64_MIN's magnitude does not fit in int64_t, so it is the edge case for the signed
    // formatter.
    EXPECT_EQ(Utils::SignedToString(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(Utils::SignedToString(INT64_MAX), "9223372036854775807");
}

TEST(ToString, MatchesUnsignedToString)
{
    for (unsigned long long value : {0ULL, 7ULL, 1234567ULL, 18446744073709551615ULL})
        EXPECT_EQ(Utils::ToString<unsigned long long>(value), Utils::UnsignedToString(value, false));
}

TEST(ToSingleString, UnsignedLists)
{
    EXPECT_EQ(Utils::ToSingleString(std::vector<uint32_t>{1, 255}, false), "1, 255");
    EXPECT_EQ(Utils::ToSingleString(std::vector<uint32_t>{1, 255}, true), "0x1, 0xff");
    EXPECT_EQ(Utils::ToSingleString(std::vector<uint16_t>{65535}, true), "0xffff");
    EXPECT_EQ(Utils::ToSingleString(std::vector<uint8_t>{0, 200, 3}, false), "0, 200, 3");
    EXPECT_EQ(Utils::ToSingleString(std::vector<uint32_t>{}, true), "");
    EXPECT_EQ(Utils::ToSingleString(std::vector<uint8_t>{}, false), "");
}

TEST(FloatToString, Cases)
{
    struct Case {
        float value;
        const char *text;
    } cases[] = {
        {1.0f, "1.0"},
        {100.0f, "100.0"},
        {0.5f, "0.5"},
        {0.1f, "0.100000001"},
        {123456789.0f, "123456792.0"},
        {1e10f, "1e+010"},
        {1e9f, "1e+009"},
        {1e-4f, "9.99999975e-005"},
        {1e-5f, "9.99999975e-006"},
        {-0.0f, "-0.0"},
        {0.0f, "0.0"},
        {-2.5f, "-2.5"},
        {std::numeric_limits<float>::max(), "3.40282347e+038"},
        {std::numeric_limits<float>::denorm_min(), "1.40129846e-045"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {FloatFromBits(0x7FC00000), "nan"},
        {FloatFromBits(0xFFC00000), "-nan(0xffc00000)"},
        {FloatFromBits(0x7F800001), "nan(0x7f800001)"},
        {FloatFromBits(0x7FC12345), "nan(0x7fc12345)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utils::FloatToString(c.value), c.text) << "bits 0x" << std::hex << FloatBits(c.value);
}

// Every text the writer makes reads back to the same bits, NaN payloads and
// the sign of zero included.
TEST(FloatToString, ReadsBackToSameBits)
{
    std::vector<uint32_t> samples = {
        0x00000000, 0x80000000, 0x00000001, 0x807FFFFF, 0x00800000, 0x3F800000, 0x3DCCCCCD,
        0x7F7FFFFF, 0xFF7FFFFF, 0x7F800000, 0xFF800000, 0x7FC00000, 0xFFC00000, 0x7F800001,
        0xFFBFFFFF, 0x7FFFFFFF, 0x4E6E6B28, 0x501502F9, 0x38D1B717, 0xC0200000,
    };
    // A spread of bit patterns across every exponent.
    for (uint32_t bits = 0x00000123; bits < 0xFFF00000; bits += 0x0010F0F1)
        samples.push_back(bits);

    for (uint32_t bits : samples) {
        std::string text = Utils::FloatToString(FloatFromBits(bits));
        float back = 0;
        ASSERT_TRUE(Utils::ScanFloat(text, back)) << text;
        EXPECT_EQ(FloatBits(back), bits) << text;
        // GetFloat, given a default of 2.0, must read every text to the same bits as ScanFloat.
        EXPECT_EQ(FloatBits(Utils::GetFloat(text, 2.0f)), bits) << text;
    }
}

TEST(GetUnsigned, Leniency)
{
    struct Case {
        const char *text;
        // GetUnsigned skips leading whitespace, takes an optional + or -, and reads decimal or
        // lowercase-0x hex up to the first non-digit. The value wraps modulo 2^64 and then 2^32,
        // and "-1" negates to 4294967295. The table also pins the leading-zero behaviour as it is:
        // "0" reads as 0, "00" and "000" are refused, "012" reads as 12, and "0 12" and "0x0x1f"
        // are accepted.
        uint32_t value;
    } cases[] = {
        {"", 7},
        {"0", 0},
        {"00", 7},
        {"000", 7},
        {"012", 12},
        {"0x", 7},
        {"0x1F", 31},
        {"0X1F", 7},
        {"0xfg", 15},
        {"0x0x1f", 31},
        {"12ab", 12},
        {" 12", 12},
        {"\t\r\n\v\f12", 12},
        {"0 12", 12},
        {"-1", 4294967295u},
        {"+5", 5},
        {"+", 7},
        {"- 1", 7},
        {"abc", 7},
        {"\x01"
         "12",
         7},
        {"4294967295", 4294967295u},
        {"4294967296", 0}, // wraps modulo 2^32
        {"4294967301", 5},
        {"99999999999999999999", 1661992959}, // 10^20 - 1 modulo 2^64, then 2^32
        {"0x100000001", 1},
        {"0xFFFFFFFFFFFFFFFFFF", 0xFFFFFFFF},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utils::GetUnsigned(c.text, 7), c.value) << '"' << c.text << '"';
}

TEST(GetUnsigned64, Leniency)
{
    struct Case {
        const char *text;
        // The same parser at 64 bits: only the 2^64 wrap applies, so 4294967296 survives, and
        // "0012" reads as 12 while "00" is still refused.
        uint64_t value;
    } cases[] = {
        {"", 7},
        {"00", 7},
        {"18446744073709551615", UINT64_MAX},
        {"18446744073709551616", 0},
        {"-1", UINT64_MAX},
        {"0xffffffffffffffff", UINT64_MAX},
        {"0x10000000000000001", 1},
        {"4294967296", 4294967296ULL},
        {"0012", 12},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utils::GetUnsigned64(c.text, 7), c.value) << '"' << c.text << '"';
}

TEST(GetSigned, Cases)
{
    struct Case {
        const char *text;
        // Unlike GetUnsigned, a zero followed by digits is refused ("012"). Hex and out-of-range
        // decimals become the int32_t bit pattern, so 0xFFFFFFFF and 4294967295 both give -1.
        int32_t value;
    } cases[] = {
        {"", 7},
        {"-5", -5},
        {"0", 0},
        {"012", 7},
        {"00", 7},
        {"0x", 7},
        {"0x10", 16},
        {"0xFFFFFFFF", -1},
        {"0x80000000", INT32_MIN},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN}, // wraps modulo 2^32
        {"4294967295", -1},
        {" -3x", -3},
        {"x", 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utils::GetSigned(c.text, 7), c.value) << '"' << c.text << '"';
}

TEST(GetBoolean, Cases)
{
    struct Case {
        const char *text;
        // "true" and "false" in any case, and the decimal "0", decide on their own. Other numbers
        // count as true, "0X1F" included. "yes", "", "00" and "0x0" fall back to the default.
        bool with_false_default, with_true_default;
    } cases[] = {
        {"TRUE", true, true}, {"true", true, true}, {"False", false, false}, {"0", false, false},
        {"5", true, true},    {"0x1F", true, true}, {"0X1F", true, true},    {"yes", false, true},
        {"", false, true},    {"00", false, true},  {"0x0", false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Utils::GetBoolean(c.text, false), c.with_false_default) << '"' << c.text << '"';
        EXPECT_EQ(Utils::GetBoolean(c.text, true), c.with_true_default) << '"' << c.text << '"';
    }
}

TEST(GetFloat, Cases)
{
    struct Case {
        const char *text;
        // GetFloat reads a decimal float after leading spaces and stops at the first character
        // that cannot continue it, so "1e" reads as 1 and "1,5" as 1. Overflow gives a signed
        // infinity and underflow a zero that keeps the sign. The default 2.0 comes back only when
        // no number or inf word begins the text.
        float value;
    } cases[] = {
        {"1.5abc", 1.5f},
        {" 1e3", 1000.0f},
        {"abc", 2.0f},
        {"", 2.0f},
        {"-", 2.0f},
        {".", 2.0f},
        {"--1", 2.0f},
        {"+-1", 2.0f},
        {"+.5", 0.5f},
        {"5.", 5.0f},
        {"-7e-1", -0.7f},
        {"1e+010", 1e10f},
        {"1e", 1.0f},
        {"1,5", 1.0f},  // the decimal point is always "."
        {"0x10", 0.0f}, // decimal only: the "0" is the number
        {"1e50", std::numeric_limits<float>::infinity()},
        {"-1e50", -std::numeric_limits<float>::infinity()},
        {"1e-50", 0.0f},
        {"0.000000000000000000000000000000000000000000000000001", 0.0f},
        {"1000000000000000000000000000000000000000000000000000", std::numeric_limits<float>::infinity()},
        {"INF", std::numeric_limits<float>::infinity()},
        {"-Infinity", -std::numeric_limits<float>::infinity()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Utils::GetFloat(c.text, 2.0f), c.value) << '"' << c.text << '"';

    EXPECT_EQ(FloatBits(Utils::GetFloat("-1e-50", 2.0f)), 0x80000000u);
}

TEST(GetFloat, NanTexts)
{
    struct Case {
        const char *text;
        // A payload is used only when the parentheses hold eight hex digits that form a NaN bit
        // pattern, and its bits then include the sign. Anything else gives plain nan, negated for
        // "-nan".
        uint32_t bits;
    } cases[] = {
        {"nan", 0x7FC00000},
        {"NaN", 0x7FC00000},
        {"-nan", 0xFFC00000},
        {"nan(0x7f800001)", 0x7F800001},
        {"-nan(0xffc00000)", 0xFFC00000},
        {"NAN(0X7FC0ABCD)", 0x7FC0ABCD},
        {"nan(0x3f800000)", 0x7FC00000}, // not a NaN pattern: plain nan
        {"nan(0x7fc0001)", 0x7FC00000},  // seven digits
        {"nan(abc)", 0x7FC00000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatBits(Utils::GetFloat(c.text, 2.0f)), c.bits) << '"' << c.text << '"';
}

TEST(Version, PackedWords)
{
    // 1234 is stored as the bytes '4', '3', '2', '1' from the lowest.
    EXPECT_EQ(Utils::GetLongVersion(1234), 0x31323334u);
    EXPECT_EQ(Utils::GetLongVersion(0), 0x30303030u);
    // Values above 9999 do not fit in four digits and map to 0xFFFFFFFF.
    EXPECT_EQ(Utils::GetLongVersion(10000), 0xFFFFFFFFu);
    EXPECT_EQ(Utils::GetShortVersion(0x31323334), 1234u);
    // Any byte outside '0'..'9' makes the word invalid, so 0, four zero bytes, is refused too.
    EXPECT_EQ(Utils::GetShortVersion(0x3132333A), 0xFFFFFFFFu);
    EXPECT_EQ(Utils::GetShortVersion(0x2F323334), 0xFFFFFFFFu);
    EXPECT_EQ(Utils::GetShortVersion(0), 0xFFFFFFFFu);
    // Each four-digit value must survive packing and unpacking unchanged.
    for (uint32_t n = 0; n <= 9999; n++)
        ASSERT_EQ(Utils::GetShortVersion(Utils::GetLongVersion(n)), n);
}

} // namespace
