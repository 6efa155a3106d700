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
        {"\\\\server\\share", "/server/share"},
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

} // namespace
