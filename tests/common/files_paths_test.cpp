#include "common/utils/files.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(PathSplitting, FileAndDirNames)
{
    struct Case {
        std::string path, file, dir;
    } cases[] = {
        {"a/b\\c.txt", "c.txt", "a/b"},
        {"a\\b/c.txt", "c.txt", "a\\b"},
        {"c.txt", "c.txt", "c.txt"}, // no separator: the whole path both times
        {"a/", "", "a"},
        {"/c", "c", ""},
        {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Utils::GetFileNameString(c.path), c.file) << c.path;
        EXPECT_EQ(Utils::GetDirNameString(c.path), c.dir) << c.path;
    }
}

TEST(PathJoining, NormalizeMakeAndWindows)
{
    struct {
        std::string in, out;
    } normal[] = {
        {"a\\\\b//c///", "a/b/c/"},
        {"", ""},
        {"\\x", "/x"},
        {"./../x//./y", "./../x/./y"}, // dots are left alone
    };
    for (const auto &c : normal)
        EXPECT_EQ(Utils::NormalizePath(c.in), c.out) << c.in;

    struct {
        std::string dir, name, out;
    } joined[] = {
        {"", "x", "x"},          {"", "a\\\\x", "a/x"},   {"dir", "x", "dir/x"},
        {"dir\\", "x", "dir/x"}, {"dir/", "/x", "dir/x"}, {"/", "x", "/x"},
    };
    for (const auto &c : joined)
        EXPECT_EQ(Utils::MakePathString(c.dir, c.name), c.out) << c.dir << " + " << c.name;

    EXPECT_EQ(Utils::WindowsPath("a/b\\c//d/"), "a\\b\\c\\\\d\\");
    EXPECT_EQ(Utils::WindowsPath(""), "");
}

// Two separators at the start open a network share or a device path on
// Windows, which keeps them; collapsed they would name the root of the
// current drive. POSIX reads a leading "//" as "/".
TEST(PathJoining, LeadingPairOfSeparators)
{
#ifdef _WIN32
    const bool windows = true;
#else
    const bool windows = false;
#endif
    struct {
        std::string in, windows, posix;
    } cases[] = {
        {"\\\\server\\share\\\\x", "//server/share/x", "/server/share/x"},
        {"//server/share", "//server/share", "/server/share"},
        {"\\\\?\\C:\\d\\\\e", "//?/C:/d/e", "/?/C:/d/e"},
        {"\\\\.\\C:\\d", "//./C:/d", "/./C:/d"},
        {"\\\\?\\UNC\\server\\share\\x", "//?/UNC/server/share/x", "/?/UNC/server/share/x"},
        {"///server//share", "//server/share", "/server/share"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Utils::NormalizePath(c.in), windows ? c.windows : c.posix) << c.in;
    EXPECT_EQ(Utils::MakePathString("\\\\server\\share", "db"),
              windows ? "//server/share/db" : "/server/share/db");
}

} // namespace
