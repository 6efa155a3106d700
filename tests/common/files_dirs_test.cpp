/*
 * Tests the Utils directory walk, file counting, emptiness checks and recursive deletion against
 * real temporary trees. Most tests build a tree in a TempDir and call Utils::VisitDirectory with
 * the free function record as the visitor. A Recorder travels through the void* user-data argument
 * and collects each (path, is_dir) pair in visit order, which is then compared with a literal
 * list. Tree builds a fixed layout with an optional directory link into a second TempDir, and
 * expected() removes the link's visit wherever that link could not be made. Tests that change the
 * current directory restore it before any assertion runs.
 */
#include "common/utils/files.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

using Visits = std::vector<std::pair<std::string, bool>>;

// Collects visits in order; stop_after caps how many the visitor accepts, and SIZE_MAX means it
// never asks the walk to stop.
struct Recorder {
    Visits visits;
    size_t stop_after = SIZE_MAX;
};

// Visitor in the callback shape VisitDirectory takes; returns false once the count reaches
// stop_after, e.g. with stop_after 3 the third visit makes size 3, and 3 < 3 is false.
bool record(const std::string &path, bool is_dir, void *user_data)
{
    Recorder *recorder = static_cast<Recorder *>(user_data);
    recorder->visits.emplace_back(path, is_dir);
    return recorder->visits.size() < recorder->stop_after;
}

// root/b.txt, root/a/x.txt, root/a/deep/y.txt, root/c (empty), and
// root/link, a link to a folder outside the tree holding one file. Where
// the system cannot make links (wine), linked is false and there is none.
struct Tree {
    TempDir dir;
    TempDir outside;
    std::string root;
    bool linked = false;
    Tree()
    {
        dir.write("root/b.txt", "b");
        dir.write("root/a/x.txt", "x");
        dir.write("root/a/deep/y.txt", "y");
        fs::create_directory(dir.path() / "root/c");
        outside.write("secret.txt", "s");
        std::error_code ec;
        // The error_code overload reports a failure instead of throwing, so the rest of the tree
        // is still built and tests can adapt.
        fs::create_directory_symlink(outside.path(), dir.path() / "root/link", ec);
        linked = !ec;
        root = dir.file("root");
    }
    // The expected visits less the link's, when there is no link.
    Visits expected(Visits visits) const
    {
        // Only the link's entry is removed; the list arrives by value, so the caller's case table
        // stays unchanged.
        if (!linked)
            visits.erase(std::remove_if(visits.begin(), visits.end(),
                                        [this](const auto &visit) { return visit.first == root + "/link"; }),
                         visits.end());
        return visits;
    }
};

TEST(VisitDirectory, DepthFirstInNameOrderWithoutFollowingLinks)
{
    Tree tree;
    const std::string &r = tree.root;
    struct Case {
        bool files, dirs, recursive;
        Visits expected;
    } cases[] = {
        {true,
         true,
         true,
         {{r + "/a", true},
          {r + "/a/deep", true},
          {r + "/a/deep/y.txt", false},
          {r + "/a/x.txt", false},
          {r + "/b.txt", false},
          {r + "/c", true},
          {r + "/link", true}}},
        {true, false, false, {{r + "/b.txt", false}}},
        {false, true, true, {{r + "/a", true}, {r + "/a/deep", true}, {r + "/c", true}, {r + "/link", true}}},
        {true, false, true, {{r + "/a/deep/y.txt", false}, {r + "/a/x.txt", false}, {r + "/b.txt", false}}},
    };
    // Each case gets a fresh Recorder; the orders show depth-first with names sorted, each folder
    // before its contents, and the link reported as a folder but never entered.
    for (const Case &c : cases) {
        Recorder recorder;
        // The last two arguments turn on failure reporting and set the default result to false, so
        // a true return means no listing failed.
        EXPECT_TRUE(Utils::VisitDirectory(r, c.files, c.dirs, c.recursive, record, &recorder, true, false));
        // Streaming the three flags names the failing case in the test output.
        EXPECT_EQ(recorder.visits, tree.expected(c.expected)) << c.files << c.dirs << c.recursive;
    }

    // A trailing separator or backslashes give the same entry paths.
    Recorder recorder;
    EXPECT_TRUE(Utils::VisitDirectory(Utils::WindowsPath(r) + "\\", true, false, false, record, &recorder));
    EXPECT_EQ(recorder.visits, (Visits{{r + "/b.txt", false}}));
}

TEST(VisitDirectory, VisitorStopsTheWalk)
{
    Tree tree;
    Recorder recorder;
    recorder.stop_after = 3;
    // Reporting is off and the default result is true, so the false return can only come from the
    // visitor; exactly 3 visits shows no call followed the refusal.
    EXPECT_FALSE(Utils::VisitDirectory(tree.root, true, true, true, record, &recorder, false, true));
    EXPECT_EQ(recorder.visits.size(), 3u);
}

// The error a listing of a missing folder reports.
#ifdef _WIN32
const char *const missing_error = "0x3"; // ERROR_PATH_NOT_FOUND
#else
const char *const missing_error = "0x2"; // ENOENT
#endif

TEST(VisitDirectory, UnlistableDirectoryGivesDefaultResult)
{
    TempDir dir;
    std::string missing = dir.file("nope");
    // Both defaults are tried to show the return value is the default passed in, not a fixed
    // false.
    for (bool default_result : {false, true}) {
        Recorder recorder;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Utils::VisitDirectory(missing, true, true, true, record, &recorder, true, default_result),
                  default_result);
        // The message holds the function signature, the listing pattern (the backslash form of the
        // path with "\\*" appended) and the error code as hex.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "bool Utils::VisitDirectory(const string&, bool, bool, bool, bool (*)(const string&, bool, "
                  "void*), void*, bool, bool): FindFirstFileExA failed on \"" +
                      Utils::WindowsPath(missing) + "\\*\". Windows error=" + missing_error + "\n");
        EXPECT_TRUE(recorder.visits.empty());
    }
    testing::internal::CaptureStderr();
    // A null user-data pointer is accepted here because the listing fails before any visit; with
    // reporting off nothing reaches stderr.
    EXPECT_FALSE(Utils::VisitDirectory(missing, true, true, true, record, nullptr, false, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A missing folder counts as not empty and as holding zero files.
    EXPECT_FALSE(Utils::IsDirectoryEmpty(missing, true));
    EXPECT_EQ(Utils::CountFiles(missing, true), 0u);
}

// Records the visit and deletes every folder it is shown, so that the walk
// finds it gone when it goes to list it.
bool record_and_delete_folders(const std::string &path, bool is_dir, void *user_data)
{
    record(path, is_dir, user_data);
    if (is_dir)
        fs::remove_all(fs::u8path(path));
    return true;
}

// gone sorts before z.txt, so the visitor deletes gone before the walk tries to list it.
TEST(VisitDirectory, UnlistableSubfolderGivesDefaultResult)
{
    // false ends the whole walk at the subfolder; true carries on after it.
    for (bool default_result : {false, true}) {
        TempDir dir;
        dir.write("root/gone/x.txt", "x");
        dir.write("root/z.txt", "z");
        const std::string root = dir.file("root");
        Recorder recorder;
        testing::internal::CaptureStderr();
        EXPECT_EQ(Utils::VisitDirectory(root, true, true, true, record_and_delete_folders, &recorder, true,
                                        default_result),
                  default_result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "bool Utils::VisitDirectory(const string&, bool, bool, bool, bool (*)(const string&, bool, "
                  "void*), void*, bool, bool): FindFirstFileExA failed on \"" +
                      Utils::WindowsPath(root) + "\\gone\\*\". Windows error=" + missing_error + "\n");
        // x.txt is never visited because its folder is gone; z.txt appears only when the walk
        // carries on.
        Visits expected = {{root + "/gone", true}};
        if (default_result)
            expected.emplace_back(root + "/z.txt", false);
        EXPECT_EQ(recorder.visits, expected) << default_result;
    }
}

TEST(VisitDirectory, EmptyPathListsCurrentDirectoryByBareNames)
{
    TempDir dir;
    dir.write("one.txt", "1");
    dir.write("sub/two.txt", "2");
    fs::path old = fs::current_path();
    fs::current_path(dir.path());
    Recorder recorder;
    bool result = Utils::VisitDirectory("", true, true, true, record, &recorder);
    // Restored before asserting, so a failed check cannot leave the process in the deleted temp
    // folder.
    fs::current_path(old);
    EXPECT_TRUE(result);
    // With an empty root, entries come back as bare relative names with no leading separator or
    // "./".
    EXPECT_EQ(recorder.visits, (Visits{{"one.txt", false}, {"sub", true}, {"sub/two.txt", false}}));
}

TEST(CountFilesAndEmptiness, FilesCountDirectoriesDoNot)
{
    Tree tree;
    // Non-recursive: only b.txt; recursive: b.txt, a/x.txt and a/deep/y.txt make 3.
    EXPECT_EQ(Utils::CountFiles(tree.root, false), 1u);
    EXPECT_EQ(Utils::CountFiles(tree.root, true), 3u); // the linked folder's file is not counted

    TempDir dir;
    fs::create_directories(dir.path() / "e/f/g");
    std::string e = dir.file("e");
    // e holds only f/g, so the recursive check finds no file, while the flat check sees the
    // subfolder f.
    EXPECT_TRUE(Utils::IsDirectoryEmpty(e, true)); // only empty directories below
    EXPECT_FALSE(Utils::IsDirectoryEmpty(e, false));
    EXPECT_TRUE(Utils::IsDirectoryEmpty(dir.file("e/f/g"), false));
    dir.write("e/f/g/file", "");
    EXPECT_FALSE(Utils::IsDirectoryEmpty(e, true));
}

TEST(RemoveDirFull, DeletesTreeButNothingBehindLinks)
{
    Tree tree;
    if (tree.linked)
        fs::create_symlink(tree.outside.path() / "secret.txt", tree.dir.path() / "root/a/file_link");
    EXPECT_TRUE(Utils::RemoveDirFull(tree.root, false, true, false));
    // symlink_status checks the root entry itself, not anything it might point to.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree.root)));
    EXPECT_EQ(tree.outside.read("secret.txt"), "s");

    // A path that was never there counts as success.
    EXPECT_TRUE(Utils::RemoveDirFull(tree.dir.file("never_there")));

    // A link given as the tree itself is refused, and the folder it points
    // to stays whole.
    if (!tree.linked)
        return;
    fs::create_directory_symlink(tree.outside.path(), tree.dir.path() / "alias");
    EXPECT_FALSE(Utils::RemoveDirFull(tree.dir.file("alias")));
    EXPECT_FALSE(Utils::RemoveDirFull(tree.dir.file("alias") + "/"));
    EXPECT_EQ(tree.outside.read("secret.txt"), "s");
}

TEST(RemoveDirFull, RefusesTheCurrentDirectory)
{
    TempDir dir;
    dir.write("keep/me.txt", "k");
    fs::path old = fs::current_path();
    fs::current_path(dir.path());
    bool dot = Utils::RemoveDirFull(".");
    bool dot_slash = Utils::RemoveDirFull("./");
    bool up_and_back = Utils::RemoveDirFull("keep/..");
    fs::current_path(old);
    EXPECT_FALSE(dot);
    EXPECT_FALSE(dot_slash);
    EXPECT_FALSE(up_and_back);
    EXPECT_EQ(dir.read("keep/me.txt"), "k");
    EXPECT_TRUE(Utils::RemoveDirFull("")); // not a directory: nothing to do
}

// Each path in the loop resolves to dir/a or dir, both ancestors of the current folder dir/a/b.
TEST(RemoveDirFull, RefusesEveryFolderThatHoldsTheCurrentOne)
{
    // Started from dir/a/b; every folder named here lies inside dir.
    TempDir dir;
    dir.write("a/b/mine.txt", "m");
    dir.write("a/sibling/s.txt", "s");
    dir.write("top.txt", "t");
    fs::path old = fs::current_path();
    fs::current_path(dir.path() / "a" / "b");
    std::vector<std::string> deleted;
    for (const std::string &path : {std::string(".."), std::string("../"), std::string("../.."),
                                    std::string("../sibling/.."), dir.file("a"), dir.path().string()}) {
        if (Utils::RemoveDirFull(path))
            deleted.push_back(path);
    }
    // A folder beside the current one is no ancestor.
    const bool sibling = Utils::RemoveDirFull("../sibling");
    fs::current_path(old);
    // gtest streams the message only when the check fails, so front() is reached only when deleted
    // is not empty.
    EXPECT_TRUE(deleted.empty()) << "deleted " << deleted.front();
    EXPECT_TRUE(sibling);
    // Only a/sibling and its file are gone; every ancestor and its contents remain.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"a", "a/b", "a/b/mine.txt", "top.txt"}));
}

} // namespace
