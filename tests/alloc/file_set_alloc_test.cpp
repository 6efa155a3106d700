// A set of files dropped when memory has run out: its cleanup, which runs
// in its destructor, allocates nothing on POSIX and leaves nothing behind;
// on Windows, whose calls take paths in UTF-16, what it cannot remove goes
// with the next recovery. A commit that runs out of memory at any point
// leaves the earlier set or, through the record, the new one.
#include "common/utils/file_set.h"

#include <filesystem>
#include <new>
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

// Memory runs out at each allocation of a commit in turn (and stays out
// until the set is gone), in a commit that succeeds and in one whose last
// file cannot be put in place (a folder stands at its name), so that every
// file goes back: the commit ends or throws, and after the next recovery
// the folders hold the whole earlier set or the whole new one, and no
// hidden file.
TEST(FileSetWithoutMemory, ACommitThatRunsOutOfMemoryLeavesAWholeSet)
{
    const std::vector<std::string> blobs = {"a.bin", "b.bin", "c.bin"};
    for (const bool blocking : {false, true}) {
        SCOPED_TRACE(blocking ? "the last file blocked" : "every file goes in");
        bool ended = false;
        for (uint64_t allowed = 0; !ended; allowed++) {
            SCOPED_TRACE(allowed);
            ASSERT_LT(allowed, 10000u) << "the commit never ends without running out of memory";
            testing_support::TempDir dir;
            dir.write("main.xml", "earlier");
            dir.write("main/a.bin", "earlier a");
            dir.write("main/b.bin", "earlier b");
            const std::vector<std::string> earlier = dir.list();
            bool blocked = blocking;
            bool threw = false;
            Utils::FileSet::Outcome outcome = Utils::FileSet::Outcome::HalfWay;
            {
                Utils::FileSet set(dir.file("main.xml"));
                int owned = set.AddFolder(dir.file("main"), Utils::FileSet::Role::Owned);
                ASSERT_GE(owned, 0);
                int main = set.MainFolder();
                ASSERT_GE(main, 0);
                for (const std::string &name : blobs)
                    ASSERT_TRUE(set.Write(owned, name, reinterpret_cast<const uint8_t *>("new"), 3));
                ASSERT_TRUE(set.Write(main, "main.xml", reinterpret_cast<const uint8_t *>("new"), 3));
                if (blocked)
                    dir.write("main/c.bin/keep", "keep");
                std::string failed;
                alloc_test::allowed = allowed;
                alloc_test::limiting = true; // to the end of the set's life
                try {
                    outcome = set.Commit(&failed);
                } catch (const std::bad_alloc &) {
                    threw = true;
                }
            }
            alloc_test::limiting = false;
            ended = !threw;
            if (ended) {
                EXPECT_EQ(outcome,
                          blocking ? Utils::FileSet::Outcome::EarlierStands : Utils::FileSet::Outcome::Done);
            }
            Utils::FileSet::Recovery recovery =
                Utils::FileSet::Recover(dir.file("main.xml"), dir.file("main"), testing_support::BinNames);
            if (blocked && recovery == Utils::FileSet::Recovery::Failed) {
                // Left with the record once files had moved (Windows, whose
                // calls take memory): it completes once c.bin can be had.
                EXPECT_TRUE(threw);
                std::filesystem::remove_all(dir.path() / "main/c.bin");
                blocked = false;
                recovery = Utils::FileSet::Recover(dir.file("main.xml"), dir.file("main"),
                                                   testing_support::BinNames);
            }
            EXPECT_EQ(recovery, Utils::FileSet::Recovery::Done);
            EXPECT_EQ(testing_support::HiddenNames(dir), std::vector<std::string>{});
            if (blocked || dir.read("main.xml") == "earlier") {
                EXPECT_EQ(dir.read("main.xml"), "earlier");
                EXPECT_EQ(dir.read("main/a.bin"), "earlier a");
                EXPECT_EQ(dir.read("main/b.bin"), "earlier b");
                EXPECT_EQ(dir.exists("main/c.bin"), blocked);
            } else {
                EXPECT_EQ(dir.read("main.xml"), "new");
                for (const std::string &name : blobs)
                    EXPECT_EQ(dir.read("main/" + name), "new") << name;
            }
        }
    }
}

} // namespace
