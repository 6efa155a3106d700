// A set of files dropped when memory has run out: its cleanup, which runs
// in its destructor, allocates nothing on POSIX and leaves nothing behind;
// on Windows, whose calls take paths in UTF-16, what it cannot remove goes
// with the next recovery.
#include "common/utils/file_set.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc/replaced_new.h"
#include "support/temp_dir.h"

namespace {

TEST(FileSetWithoutMemory, ADroppedSetLeavesTheEarlierSetWithoutMemory)
{
    testing_support::TempDir dir;
    dir.write("main.xml", "earlier");
    dir.write("main/a.bin", "earlier a");
    const std::vector<std::string> earlier = dir.list();
    {
        Utils::FileSet set(dir.file("main.xml"));
        int blobs = set.AddFolder(dir.file("main"), Utils::FileSet::Role::Owned);
        ASSERT_GE(blobs, 0);
        int main = set.MainFolder();
        ASSERT_GE(main, 0);
        for (const char *name : {"a.bin", "b.bin", "c.bin"})
            ASSERT_TRUE(set.Write(blobs, name, reinterpret_cast<const uint8_t *>("new"), 3));
        ASSERT_TRUE(set.Write(main, "main.xml", reinterpret_cast<const uint8_t *>("new"), 3));
        alloc_test::refusing = true; // from here to the end of the set's life
    }
    alloc_test::refusing = false;
#ifndef _WIN32
    EXPECT_EQ(dir.list(), earlier);
#endif
    EXPECT_EQ(Utils::FileSet::Recover(dir.file("main.xml"), dir.file("main"), testing_support::BinNames),
              Utils::FileSet::Recovery::Done);
    EXPECT_EQ(dir.list(), earlier);
    EXPECT_EQ(dir.read("main.xml"), "earlier");
}

} // namespace
