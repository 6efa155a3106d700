// What each failure of the system means to a look of the folder handle:
// only an answer that nothing stands at the name reads as absence; every
// other one, a lost network path or a drive that fails included, is no
// answer at all. The failures come through the platform layer's fault
// hook, which hands them to the same code as the system's own answers.
#include "common/platform/folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h> // the system's error codes
#endif

#include "support/fault_hook.h"
#include "support/temp_dir.h"

namespace {

using Platform::EntryKind;
using testing_support::FailingCall;
using testing_support::TempDir;

struct Answer {
    const char *name;
    unsigned long error; // as the system gives it
    bool absent;         // says that nothing stands at the name
    int errno_value;     // what callers then see in errno
};

#ifdef _WIN32
const Answer kAnswers[] = {
    {"ERROR_FILE_NOT_FOUND", ERROR_FILE_NOT_FOUND, true, ENOENT},
    {"ERROR_PATH_NOT_FOUND", ERROR_PATH_NOT_FOUND, true, ENOENT},
    {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED, false, EACCES},
    {"ERROR_SHARING_VIOLATION", ERROR_SHARING_VIOLATION, false, EACCES},
    {"ERROR_BAD_NETPATH", ERROR_BAD_NETPATH, false, ENXIO},
    {"ERROR_BAD_NET_NAME", ERROR_BAD_NET_NAME, false, ENXIO},
    {"ERROR_NETNAME_DELETED", ERROR_NETNAME_DELETED, false, EIO},
    {"ERROR_UNEXP_NET_ERR", ERROR_UNEXP_NET_ERR, false, EIO},
    {"ERROR_INVALID_DRIVE", ERROR_INVALID_DRIVE, false, ENODEV},
    {"ERROR_BAD_PATHNAME", ERROR_BAD_PATHNAME, false, EINVAL},
    {"ERROR_FILENAME_EXCED_RANGE", ERROR_FILENAME_EXCED_RANGE, false, ENAMETOOLONG},
    {"ERROR_INVALID_NAME", ERROR_INVALID_NAME, false, EINVAL},
    {"ERROR_NOT_READY", ERROR_NOT_READY, false, EINVAL},
    {"ERROR_DIRECTORY", ERROR_DIRECTORY, false, EINVAL},
    {"ERROR_NO_MORE_FILES", ERROR_NO_MORE_FILES, false, EINVAL},
    {"ERROR_NOT_ENOUGH_MEMORY", ERROR_NOT_ENOUGH_MEMORY, false, ENOMEM},
};
#else
const Answer kAnswers[] = {
    {"ENOENT", ENOENT, true, ENOENT},
    {"EIO", EIO, false, EIO},
    {"EACCES", EACCES, false, EACCES},
    {"ENOMEM", ENOMEM, false, ENOMEM},
    {"ENAMETOOLONG", ENAMETOOLONG, false, ENAMETOOLONG},
    {"ELOOP", ELOOP, false, ELOOP},
    {"EOVERFLOW", EOVERFLOW, false, EOVERFLOW},
    {"ESTALE", ESTALE, false, ESTALE},
};
#endif

// A look at an entry that stands, the open of a folder that stands and the
// removal of a file that stands, answered with each failure: Missing and
// ENOENT for the answers of absence alone.
TEST(FolderFaults, OnlyAnAnswerOfAbsenceReadsAsAbsent)
{
    TempDir root;
    root.write("dir/file", "x");
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(root.file("dir"), true));
    for (const Answer &answer : kAnswers) {
        SCOPED_TRACE(answer.name);
        {
            FailingCall failing(Platform::FaultCall::Kind, answer.error);
            errno = 0;
            EXPECT_EQ(folder.Kind("file"), answer.absent ? EntryKind::Missing : EntryKind::Unknown);
            EXPECT_EQ(errno, answer.errno_value) << std::strerror(errno);
            EXPECT_EQ(failing.Calls(), 1);
        }
        {
            FailingCall failing(Platform::FaultCall::Open, answer.error);
            Platform::Folder opened;
            EXPECT_FALSE(opened.Open(root.file("dir"), true));
            EXPECT_EQ(errno, answer.errno_value) << std::strerror(errno);
            EXPECT_FALSE(opened.IsOpen());
        }
        {
            // A removal that fails with ENOENT counts as done for every caller.
            FailingCall failing(Platform::FaultCall::Remove, answer.error);
            EXPECT_EQ(folder.Remove("file"), -1);
            EXPECT_EQ(errno, answer.errno_value) << std::strerror(errno);
        }
    }
    EXPECT_EQ(folder.Kind("file"), EntryKind::File); // the hook is gone with its object
    EXPECT_EQ(root.read("dir/file"), "x");
}

// Every call that asks the hook fails with the error it was given, changes
// nothing, and is asked with the name it acts on.
TEST(FolderFaults, EveryHookedCallFailsAsTheSystemAnswered)
{
#ifdef _WIN32
    const unsigned long error = ERROR_BAD_NETPATH;
    const int expected = ENXIO;
#else
    const unsigned long error = EIO;
    const int expected = EIO;
#endif
    using Call = Platform::FaultCall;
    TempDir root;
    root.write("dir/file", "x");
    root.write("dir/new", "n");
    std::filesystem::create_directory(root.path() / "dir/empty");
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(root.file("dir"), true));
    const auto before = testing_support::Snapshot(root.path());

    struct Case {
        Call call;
        std::string name; // the name the hook is asked with
        int (*run)(const Platform::Folder &folder);
    };
    const std::vector<Case> cases = {
        {Call::Measure, "file",
         [](const Platform::Folder &f) {
             uint64_t size = 0;
             return f.Measure("file", &size);
         }},
        {Call::ReadWhole, "file",
         [](const Platform::Folder &f) {
             uint8_t *data = nullptr;
             uint64_t size = 0;
             return f.ReadWhole("file", 100, &data, &size);
         }},
        {Call::CreateReplacement, "file",
         [](const Platform::Folder &f) {
             bool in_place = false;
             return f.CreateReplacement("file", ".file.tmp", {}, &in_place) ? 0 : -1;
         }},
        {Call::CreateReplacement, "file",
         [](const Platform::Folder &f) {
             bool existed = false;
             return f.WriteReplacement("file", ".file.tmp", {true, true}, "y", 1, &existed);
         }},
#ifdef _WIN32 // POSIX moves the file aside instead when the link fails
        {Call::KeepAside, "file",
         [](const Platform::Folder &f) {
             bool linked = false;
             return f.KeepAside("file", ".file.old", &linked);
         }},
#endif
        {Call::Rename, "new", [](const Platform::Folder &f) { return f.Rename("new", "file"); }},
        {Call::PutInPlace, "file",
         [](const Platform::Folder &f) { return f.PutInPlace("new", "file", true); }},
        {Call::Remove, "file", [](const Platform::Folder &f) { return f.Remove("file"); }},
        {Call::RemoveEmptyFolder, "empty",
         [](const Platform::Folder &f) { return f.RemoveEmptyFolder("empty"); }},
        {Call::List, root.file("dir"),
         [](const Platform::Folder &f) {
             std::vector<std::string> names;
             errno = f.List(&names);
             return errno == 0 && !names.empty() ? 0 : -1;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.call));
        FailingCall failing(c.call, error);
        errno = 0;
        EXPECT_EQ(c.run(folder), -1);
        EXPECT_EQ(errno, expected) << std::strerror(errno);
        EXPECT_TRUE(failing.Failed());
        EXPECT_EQ(failing.FailedName(), c.name);
        EXPECT_EQ(testing_support::Snapshot(root.path()), before);
    }
}

} // namespace
