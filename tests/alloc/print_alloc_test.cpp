// The printers report failures, running out of memory among them: without a
// buffer from the heap they still print, with the results they always give,
// and a conversion step that ran out of memory says so.

#include <string>

#include <gtest/gtest.h>

#include "alloc/replaced_new.h"
#include "common/debug.h"
#include "converters/conversions.h"

namespace {

TEST(PrintersWithoutHeap, PrintWholeOrCutAsEver)
{
    struct Case {
        size_t length;
        int result;
        size_t printed;
    } cases[] = {{0, 0, 0}, {20, 20, 20}, {1023, 1023, 1023}, {1024, -1, 1023}, {5000, -1, 1023}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        int results[2];
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        alloc_test::refusing = true;
        results[0] = UserPrintf("%s", text.c_str());
        results[1] = DebugPrintf("%s", text.c_str());
        alloc_test::refusing = false;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.printed, 'x'));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.printed, 'x'));
        EXPECT_EQ(results[0], c.result);
        EXPECT_EQ(results[1], c.result);
    }
}

TEST(PrintersWithoutHeap, AStepThatRanOutOfMemorySaysSo)
{
    testing::internal::CaptureStderr();
    alloc_test::refusing = true;
    const bool done = RunStep([] { return std::string(100, 'x').size() == 100; });
    alloc_test::refusing = false;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Out of memory.\n");
    EXPECT_FALSE(done);
}

} // namespace
