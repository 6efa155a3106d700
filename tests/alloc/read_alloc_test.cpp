// The whole-file readers need a buffer as large as the file. When it cannot
// be had they fail as a short read does: "Read failure on file", no buffer,
// and the caller's size and text as they were. A sparse file far larger than
// the address space allowed to the process makes the allocation fail at once.

#include <cstdint>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "common/sanitizers.h"
#include "common/utils/files.h"
#include "support/temp_dir.h"

namespace {

#ifndef _WIN32
// Lowers the address-space limit of the process for its lifetime.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(uint64_t bytes)
    {
        if (getrlimit(RLIMIT_AS, &old_) != 0)
            return;
        struct rlimit low = old_;
        if (low.rlim_cur == RLIM_INFINITY || low.rlim_cur > bytes)
            low.rlim_cur = static_cast<rlim_t>(bytes);
        set_ = setrlimit(RLIMIT_AS, &low) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (set_)
            setrlimit(RLIMIT_AS, &old_);
    }
    bool set() const { return set_; }

private:
    struct rlimit old_ = {};
    bool set_ = false;
};
#endif

TEST(WholeFileReads, BufferThatCannotBeHadIsAReadFailureForWantOfMemory)
{
#ifdef _WIN32
    GTEST_SKIP() << "no address-space limit to set here";
#else
    if (kAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit allows";
    const uint64_t file_size = uint64_t(64) << 30;
    testing_support::TempDir dir;
    dir.write("huge.bin", "");
    const std::string path = dir.file("huge.bin");
    std::error_code ec;
    std::filesystem::resize_file(std::filesystem::u8path(path), file_size, ec); // sparse: nothing written
    if (ec)
        GTEST_SKIP() << "no sparse files here: " << ec.message();
    const std::string failure = "Out of memory.\nRead failure on file \"" + path + "\"\n";

    uint64_t size = 7;
    std::string text = "old";
    std::string errors[3];
    bool limited = false;
    {
        AddressSpaceLimit limit(uint64_t(8) << 30);
        limited = limit.set();
        if (limited) {
            testing::internal::CaptureStderr();
            EXPECT_EQ(Utils::ReadFile(path, &size, true), nullptr);
            errors[0] = testing::internal::GetCapturedStderr();
            testing::internal::CaptureStderr();
            EXPECT_FALSE(Utils::ReadTextFile(path, text, true));
            errors[1] = testing::internal::GetCapturedStderr();
            testing::internal::CaptureStderr();
            EXPECT_EQ(Utils::ReadFileFrom(path, 1, file_size / 2, true), nullptr);
            errors[2] = testing::internal::GetCapturedStderr();
        }
    }
    if (!limited)
        GTEST_SKIP() << "the address space cannot be limited here";
    for (const std::string &error : errors)
        EXPECT_EQ(error, failure);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(text, "old");
#endif
}

} // namespace
