/*
 * Checks how float lists turn into text and back. Values are written as "1.0, 2.5", or as vectors
 * of 2, 3 or 4 in braces. The readers return the number of whole vectors, or -1 on bad text, and
 * keep the values taken before they stopped. A write followed by a read must give back every float
 * bit for bit, special values included.
 */
#include "common/utils/float_lists.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bytes.h"

namespace {

using testing_support::FloatBits;
using testing_support::FloatFromBits;

using Floats = std::vector<float>;

// Any n other than 2 or 3 goes to the 4-wide reader.
int64_t read_vectors(unsigned n, const std::string &text, Floats &out)
{
    switch (n) {
    case 2:
        return Utils::GetVectors2DFromString(text, out);
    case 3:
        return Utils::GetVectors3DFromString(text, out);
    default:
        return Utils::GetVectors4DFromString(text, out);
    }
}

// The vector count is values.size() / n, so values left over after the last whole vector are not
// written.
std::string write_vectors(unsigned n, const Floats &values)
{
    switch (n) {
    case 2:
        return Utils::Vectors2DToString(values.data(), values.size() / 2);
    case 3:
        return Utils::Vectors3DToString(values.data(), values.size() / 3);
    default:
        return Utils::Vectors4DToString(values.data(), values.size() / 4);
    }
}

TEST(FloatListText, Writers)
{
    EXPECT_EQ(Utils::ToSingleString(Floats{}), "");
    EXPECT_EQ(Utils::ToSingleString(Floats{1.0f}), "1.0");
    EXPECT_EQ(Utils::ToSingleString(Floats{1.0f, 2.5f}), "1.0, 2.5");
    EXPECT_EQ(Utils::ToSingleString(Floats{0.0f, 0.0f}), "0.0, 0.0");

    EXPECT_EQ(write_vectors(2, Floats{1, 2, 3, 4}), "{ 1.0, 2.0 }, { 3.0, 4.0 }");
    EXPECT_EQ(write_vectors(3, Floats{}), "");
    EXPECT_EQ(write_vectors(3, Floats{1, 2, 3}), "{ 1.0, 2.0, 3.0 }");
    // Large magnitudes come out in exponent form with a three-digit exponent.
    EXPECT_EQ(write_vectors(4, Floats{1, -2, 0.5f, 1e10f}), "{ 1.0, -2.0, 0.5, 1e+010 }");
}

TEST(VectorText, RoundTripKeepsBits)
{
    // These include NaNs with different signs and payloads, so the check compares bit patterns,
    // since NaN never equals itself.
    const Floats specials = {
        -0.0f,
        0.1f,
        1e10f,
        1e-5f,
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::max(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        FloatFromBits(0x7FC00000),
        FloatFromBits(0xFFC00000),
        FloatFromBits(0x7F800001),
        FloatFromBits(0xFFFFFFFF),
    };
    for (unsigned n = 2; n <= 4; n++) {
        Floats values;
        // 12 * n values make exactly 12 vectors, and every value after the 12 specials is i / 7 -
        // 3 (for i = 12, 12 / 7 - 3).
        for (size_t i = 0; i < 12 * n; i++)
            values.push_back(i < specials.size() ? specials[i] : static_cast<float>(i) / 7.0f - 3.0f);
        std::string text = write_vectors(n, values);

        Floats back;
        ASSERT_EQ(read_vectors(n, text, back), 12) << text;
        ASSERT_EQ(back.size(), values.size());
        for (size_t i = 0; i < values.size(); i++)
            EXPECT_EQ(FloatBits(back[i]), FloatBits(values[i])) << "N=" << n << " i=" << i << " " << text;
    }
}

TEST(VectorText, ReaderCases)
{
    // result is the vector count or -1, and out lists exactly the values the reader kept before it
    // stopped; for example "{1,2}" with n = 3 keeps only 1.
    struct Case {
        unsigned n;
        std::string text;
        int64_t result;
        Floats out;
    } cases[] = {
        {3, "", 0, {}},
        {3, " \t\r\n", 0, {}},
        {3, "{1,2,3}", 1, {1, 2, 3}},
        {3, "{1,2,3},", 1, {1, 2, 3}},
        {3, "{1,2,3},{", -1, {1, 2, 3}},
        {3, "{1,2,3}{4,5,6}", -1, {1, 2, 3}},
        {3, "{1,2}", -1, {1}},
        {3, "{1,2,3,4}", -1, {1, 2}},
        {3, "{1,,2,3}", -1, {1}},
        {3, "{,1,2,3}", -1, {}},
        {3, "{a,2,3}", -1, {}},
        {3, "{1 5,2,3}", 1, {15, 2, 3}},
        {3, "{1x,2,3}", 1, {1, 2, 3}},
        {3, "{1,2,3", -1, {1, 2}},
        {3, "{1,2,3}x", -1, {1, 2, 3}},
        {3, "x", -1, {}},
        {3, "}", -1, {}},
        {3, "{{1,2,3}", -1, {}},
        {3, "{1{,2,3}", 1, {1, 2, 3}},
        {3,
         "\x80{\xFF"
         "1,\xA0"
         "2,3}",
         1,
         {1, 2, 3}},
        {3, "{1,2,3},,", -1, {1, 2, 3}},
        {2, "{ 1.0, 2.0 }, { 3.0, 4.0 }", 2, {1, 2, 3, 4}},
        {2, "{1,2,3}", -1, {1}},
        {4, "{1,2,3}", -1, {1, 2}},
        {4,
         "{-1e3, +.5, inf, -inf}",
         1,
         {-1000, 0.5f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}},
    };
    for (const Case &c : cases) {
        // out starts with 99 so each case shows that the reader empties it before filling it.
        Floats out = {99.0f};
        EXPECT_EQ(read_vectors(c.n, c.text, out), c.result) << "N=" << c.n << " " << c.text;
        EXPECT_EQ(out, c.out) << "N=" << c.n << " " << c.text;
    }
}

} // namespace
