/*
 * Tests the two formatted printers and the debug level: UserPrintf writes to standard output and
 * DebugPrintf to standard error, each cut to at most 1023 characters with no newline added, and
 * the level setters each return the value they replace.
 */
#include "common/debug.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Printers, FitCutAndNoNewline)
{
    struct Case {
        size_t length;
        int result;
        size_t printed;
    } cases[] = {{0, 0, 0}, {20, 20, 20}, {1023, 1023, 1023}, {1024, -1, 1023}, {5000, -1, 1023}};
    for (const Case &c : cases) {
        std::string text(c.length, 'x');
        testing::internal::CaptureStdout();
        int result = UserPrintf("%s", text.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, c.result) << c.length;
        EXPECT_EQ(out, std::string(c.printed, 'x')) << c.length;

        testing::internal::CaptureStderr();
        result = DebugPrintf("%s", text.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.printed, 'x'));
        EXPECT_EQ(result, c.result);
    }

    testing::internal::CaptureStdout();
    UserPrintf("Press enter to exit.");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Press enter to exit.");
}

TEST(Printers, SizesPrintLikeTheWindowsPrefixes)
{
    testing::internal::CaptureStderr();
    DebugPrintf("%zd objects, offset 0x%zx, %llu\n", static_cast<ptrdiff_t>(-3), static_cast<size_t>(0x1c),
                18446744073709551615ULL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "-3 objects, offset 0x1c, 18446744073709551615\n");
}

TEST(DebugLevel, SetAndModifyReturnPrevious)
{
    int original = set_debug_level(5);
    EXPECT_EQ(mod_debug_level(-2), 5);
    // mod_debug_level(-2) moved the level from 5 to 3, which is what setting it back returns.
    EXPECT_EQ(set_debug_level(original), 3);
}

} // namespace
