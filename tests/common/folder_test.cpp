// The folder handle: every entry it reaches is one name within its folder,
// and the split of a path into its folder and that name.
#include "common/platform/folder.h"
#include "common/platform/paths.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Names that are no single entry of a folder on any system, and on Windows
// also a drive or a stream.
std::vector<std::string> not_single_names()
{
    std::vector<std::string> names = {"",      ".",      "..",          "../outside",
                                      "sub/x", "sub\\x", "/etc/passwd", std::string("a\0b", 3)};
#ifdef _WIN32
    names.push_back("C:x");
    names.push_back("x:stream");
#endif
    return names;
}

TEST(FolderNames, EveryOperationRefusesANameThatIsNotOneEntry)
{
    TempDir root;
    root.write("outside", "outside");
    root.write("dir/sub/x", "x");
    root.write("dir/file", "file");
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(root.file("dir"), true));
    const std::vector<std::string> before = root.list();

    for (const std::string &name : not_single_names()) {
        SCOPED_TRACE("\"" + name + "\"");
        EXPECT_FALSE(Platform::IsSingleName(name));
        auto refused = [](int result) { return result == -1 && errno == EINVAL; };
        uint64_t size = 0;
        uint8_t *data = nullptr;
        bool in_place = false;
        bool flag = false;
        errno = 0;
        EXPECT_EQ(folder.Kind(name), Platform::EntryKind::Unknown);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_TRUE(refused(folder.Measure(name, &size)));
        EXPECT_TRUE(refused(folder.ReadWhole(name, 100, &data, &size)));
        EXPECT_EQ(folder.CreateReplacement(name, "new", {}, &in_place), nullptr);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(folder.CreateReplacement("file", name, {}, &in_place), nullptr);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_TRUE(refused(folder.WriteReplacement(name, "new", {true, true}, "x", 1, &flag)));
        EXPECT_TRUE(refused(folder.KeepAside("file", name, &flag)));
        EXPECT_TRUE(refused(folder.KeepAside(name, "kept", &flag)));
        EXPECT_TRUE(refused(folder.Rename("file", name)));
        EXPECT_TRUE(refused(folder.Rename(name, "file")));
        EXPECT_TRUE(refused(folder.PutInPlace("file", name, false)));
        EXPECT_TRUE(refused(folder.PutInPlace(name, "file", true)));
        EXPECT_TRUE(refused(folder.Remove(name)));
        EXPECT_TRUE(refused(folder.RemoveEmptyFolder(name)));
        EXPECT_TRUE(refused(folder.IsAliasOfOther(name, &flag)));
        EXPECT_TRUE(refused(folder.MayBeAliasOfOther(name, &flag)));
        EXPECT_EQ(root.list(), before);
        EXPECT_EQ(root.read("outside"), "outside");
    }
    for (const char *name : {"file", ".hidden", "a b.bin", "..x", "x.."})
        EXPECT_TRUE(Platform::IsSingleName(name)) << name;
}

TEST(FolderNames, APathSplitsAtItsLastSeparator)
{
    struct Case {
        const char *path;
        size_t folder; // length of the folder part
    };
    const Case cases[] = {
        {"name", 0},   {"dir/name", 4}, {"dir\\name", 4},
        {"a/b\\c", 4}, {"/name", 1},    {"dir/", 4},
        {"", 0},
#ifdef _WIN32
        {"C:name", 2}, {"C:\\name", 3}, {"\\\\server\\share\\name", 15},
#else
        {"C:name", 0},
#endif
    };
    for (const Case &c : cases)
        EXPECT_EQ(Platform::FolderPartLength(c.path), c.folder) << c.path;
}

// An entry's path leads into the folder for every form of the folder's
// path. On Windows a drive alone ("C:") is the drive's current folder: its
// entries are "C:name", since "C:/name" lies at the drive's root.
TEST(FolderNames, AnEntryPathLeadsIntoTheFolder)
{
    TempDir root;
    root.write("dir/file", "in dir");
    const std::string dir = root.file("dir");
    struct Case {
        std::string folder;
        std::string entry;
    };
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::vector<Case> cases = {{dir, dir + "/file"}, {dir + "/", dir + "/file"}, {"", "file"}};
#ifdef _WIN32
    const std::string drive = dir.substr(0, 2); // whose current folder is now dir
    cases.push_back({drive, drive + "file"});
    cases.push_back({dir + "\\", dir + "\\file"});
#endif
    for (const Case &c : cases) {
        SCOPED_TRACE("\"" + c.folder + "\"");
        Platform::Folder folder;
        EXPECT_TRUE(folder.Open(c.folder, true));
        EXPECT_EQ(folder.EntryPath("file"), c.entry);
        // What the path names is the folder's own entry.
        uint8_t *data = nullptr;
        uint64_t size = 0;
        if (folder.ReadWhole("file", 100, &data, &size) == 0) {
            EXPECT_EQ(std::string(reinterpret_cast<char *>(data), size_t(size)), "in dir");
            delete[] data;
        } else {
            ADD_FAILURE() << "cannot read " << c.entry;
        }
    }
    std::filesystem::current_path(previous);
}

} // namespace
