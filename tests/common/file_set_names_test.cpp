#include "common/utils/file_set_names.h"

#include <string>

#include <gtest/gtest.h>

namespace {

#ifdef _WIN32
const bool kWindows = true;
#else
const bool kWindows = false;
#endif

// The record names an owned folder only when it lies directly in the main
// file's folder, however either path is spelt: a set keeps its record for
// every form of path that puts its folder beside its main file, and none
// for a folder anywhere else (the record would name another folder).
TEST(FileSetNames, AFolderIsNamedOnlyWhenItLiesDirectlyInTheMainFilesFolder)
{
    struct Case {
        const char *folder;
        const char *main;
        const char *windows; // the name, "" for none
        const char *posix;
    };
    const Case cases[] = {
        // The current folder, and relative folders in any spelling.
        {"db", "x.xml", "db", "db"},
        {"./db", "x.xml", "db", "db"},
        {"db", "./x.xml", "db", "db"},
        {"a/db", "a\\x.xml", "db", "db"},
        {"a//db/", "a/x.xml", "db", "db"},
        {"../a/db", "..\\a\\x.xml", "db", "db"},
        // From the root (on Windows the current drive's).
        {"/db", "/x.xml", "db", "db"},
        {"/db", "\\x.xml", "db", "db"},
        {"\\db", "\\x.xml", "db", "db"},
        {"\\d/db", "/d\\x.xml", "db", "db"},
        // A drive's root, and its current folder.
        {"C:/db", "C:\\x.xml", "db", "db"},
        {"C:db", "C:x.xml", "db", "C:db"},
        // Network shares and the device namespaces.
        {"//server/share/db", "\\\\server\\share\\x.xml", "db", "db"},
        {"//?/C:/db", "\\\\?\\C:\\x.xml", "db", "db"},
        {"//./C:/db", "\\\\.\\C:\\x.xml", "db", "db"},
        {"//?/UNC/server/share/db", "\\\\?\\UNC\\server\\share\\x.xml", "db", "db"},
        // Elsewhere: the current folder against the root, one drive's root
        // against its current folder or another drive, another share, a
        // folder further down or the main file's folder itself.
        {"db", "/x.xml", "", ""},
        {"./db", "\\x.xml", "", ""},
        {"/db", "x.xml", "", ""},
        {"C:db", "C:\\x.xml", "", ""},
        {"C:/db", "C:x.xml", "", ""},
        {"C:/db", "D:/x.xml", "", ""},
        {"//server/share/db", "\\\\server\\other\\x.xml", "", ""},
        {"a/b/db", "a/x.xml", "", ""},
        {"a", "a/x.xml", "", ""},
        {"a/.", "a/x.xml", "", ""},
        {"a/..", "a/x.xml", "", ""},
        {"co:lon", "x.xml", "", "co:lon"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Utils::set_names::NameInFolderOf(c.folder, c.main), kWindows ? c.windows : c.posix)
            << c.folder << " for " << c.main;
    }
}

} // namespace
