// The lock of a set is a condition of touching it: what stands at the
// lock's name that is no lock file of this program stops every conversion
// of the set, and a lock that fails stops it too, unless the file system
// has no locks at all. Either way the run leaves no lock file of its own.
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Driven from a POSIX host, also for the Windows programs; the Windows build
// of the tests compiles none of this.
#ifndef _WIN32
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "e2e/blob_set_support.h"
#include "e2e/cli_runner.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::kLockName;
using testing_support::Snapshot;
using testing_support::TempDir;

// A run of the program on one side of a set, and what it prints around the
// message that refuses the set: on standard output and error before it,
// and the failure line after it.
struct Direction {
    const char *input;
    const char *out;
    std::string err;
    const char *failure;
};

const Direction kDirections[] = {
    {"db.kidsobjdb", "1 objects read.\n", e2e::kNoNamesFile, "Decompilation failed.\n"},
    {"db.kidsobjdb.xml", "", "", "Compilation failed.\n"},
};

} // namespace

// A pipe, a folder or a link at the lock's name (an archive can bring any
// of them) is no lock of this program: the set is converted in neither
// direction, and every entry of its folder, that one too, stays as it is.
TEST(SetLock, WhatIsNoLockFileAtItsNameStopsTheSet)
{
    struct Entry {
        const char *what;
        void (*make)(const fs::path &at);
    };
    std::vector<Entry> entries = {{"folder", [](const fs::path &at) { fs::create_directory(at); }}};
    if (!e2e::WindowsPrograms()) {
        entries.insert(
            entries.end(),
            {{"pipe", [](const fs::path &at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
             {"link to a file", [](const fs::path &at) { fs::create_symlink("db.kidsobjdb.xml", at); }},
             {"dangling link", [](const fs::path &at) { fs::create_symlink("missing", at); }}});
    }
    const std::string refusal = "The hidden file \"" + std::string(kLockName) +
                                "\" is not a lock file of this program; it was left as it is, and the set is "
                                "not converted until it is removed.\n";
    for (const Entry &entry : entries) {
        SCOPED_TRACE(entry.what);
        e2e::EarlierSet set(3);
        entry.make(set.dir.path() / kLockName);
        const std::map<std::string, std::string> before = Snapshot(set.dir.path());
        for (const Direction &d : kDirections) {
            SCOPED_TRACE(d.input);
            e2e::RunResult run = e2e::Run(e2e::Converter(), {d.input}, set.dir.path().string());
            EXPECT_EQ(run.exit_code, 0);
            EXPECT_EQ(run.out, d.out + std::string(e2e::kPrompt));
            EXPECT_EQ(run.err, d.err + refusal + d.failure);
            EXPECT_EQ(Snapshot(set.dir.path()), before);
        }
    }
}

// A lock file the run made but could not lock: where the file system has no
// locks the set converts without it, and where the lock fails for another
// reason the set is refused and nothing changes; the file is removed again
// either way. Only a lock that another holder has (which is how the file
// is found locked) leaves it, for that holder to remove.
TEST(SetLock, LockFileMadeButNotLockedIsRemovedAgain)
{
    if (!e2e::CanInject())
        GTEST_SKIP() << "needs strace, a POSIX program and no sanitizer";
    const std::string cannot =
        "The lock \"" + std::string(kLockName) +
        "\" of the set cannot be taken, so the set is not converted.\nError given by the "
        "system: Input/output error\n";
    const std::string taken = "The file \"db.kidsobjdb.xml\" is being converted by another run.\n";
    struct Case {
        const char *error; // of flock
        const Direction &direction;
        std::string refusal;     // "" when the set converts
        const char *compiles_to; // what the set gives after a conversion
    };
    const Case cases[] = {
        {"ENOLCK", kDirections[0], "", "new"},      {"ENOLCK", kDirections[1], "", "earlier"},
        {"EIO", kDirections[0], cannot, nullptr},   {"EIO", kDirections[1], cannot, nullptr},
        {"EAGAIN", kDirections[1], taken, nullptr},
    };
    for (const Case &c : cases) {
        const Direction &d = c.direction;
        SCOPED_TRACE(std::string(d.input) + ", flock fails with " + c.error);
        e2e::EarlierSet set(3);
        std::map<std::string, std::string> expected = Snapshot(set.dir.path());
        e2e::RunResult run =
            e2e::RunFailing(set.dir.path().string(), std::string("flock:error=") + c.error, {d.input});
        EXPECT_EQ(run.exit_code, 0);
        if (c.refusal.empty()) {
            const std::string done =
                d.input == std::string("db.kidsobjdb") ? e2e::kDecompiled : e2e::kCompiled;
            EXPECT_EQ(run.out, done + e2e::kPrompt);
            EXPECT_EQ(run.err, d.err);
            EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{});
            EXPECT_EQ(set.Compiled(), c.compiles_to);
        } else {
            EXPECT_EQ(run.out, d.out + std::string(e2e::kPrompt));
            EXPECT_EQ(run.err, d.err + c.refusal + d.failure);
            if (c.refusal == taken)
                expected[kLockName] = ""; // the holder's to remove
            EXPECT_EQ(Snapshot(set.dir.path()), expected);
        }
    }
}

// A folder that takes no new file (here: one that the user running the
// program may not write) leaves the lock file unmade, and nothing of the
// set can change there: the run goes on without the lock, but a stopped
// run's record found there is not acted on, since another run may be at
// work on it. Either way every file stays as it is.
TEST(SetLock, FolderThatTakesNoFileIsNotRecoveredWithoutTheLock)
{
    if (e2e::WindowsPrograms() || geteuid() != 0 ||
        std::system("setpriv --reuid=65534 --regid=65534 --clear-groups true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setpriv to run the program as another user";
    const std::vector<std::string> as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                e2e::Converter()};
    auto run = [&](const e2e::EarlierSet &set, const char *input) {
        std::vector<std::string> args = as_nobody;
        args.push_back(input);
        return e2e::Run("setpriv", args, set.dir.path().string());
    };
    const std::string not_put_right =
        "An earlier conversion of \"db.kidsobjdb.xml\" was stopped before it was complete, and what it left "
        "cannot be put right now; it stays as it is for the next conversion to complete.\nError given by the "
        "system: Permission denied\n";
    {
        SCOPED_TRACE("no record: converted as far as the folder lets it");
        e2e::EarlierSet set(3);
        const std::map<std::string, std::string> before = Snapshot(set.dir.path());
        e2e::RunResult compile = run(set, "db.kidsobjdb.xml");
        EXPECT_EQ(compile.err,
                  "Cannot open for overwrite/create, the file \"db.kidsobjdb\"\nError given by the "
                  "system: Permission denied\nSave failed.\n");
        EXPECT_EQ(Snapshot(set.dir.path()), before);
    }
    {
        SCOPED_TRACE("a stopped run's record: not acted on");
        e2e::EarlierSet set(3);
        std::string record;
        for (const char *field : {"gamedata_converter file set 2", "0123456789abcdef", "writing",
                                  "db.kidsobjdb.xml", "1", "db", "0"})
            record += field + std::string(1, '\0');
        set.dir.write(".db.kidsobjdb.xml.commit", record);
        set.dir.write("db/.x.bin.0123456789abcdef-0.tmp", "new x");
        // The blob folder open to all: only the lock keeps the stopped run's
        // files there from a run that would act on them.
        fs::permissions(set.dir.path() / "db", fs::perms::all);
        const std::map<std::string, std::string> before = Snapshot(set.dir.path());
        for (const Direction &d : kDirections) {
            SCOPED_TRACE(d.input);
            e2e::RunResult result = run(set, d.input);
            EXPECT_EQ(result.out, d.out + std::string(e2e::kPrompt));
            EXPECT_EQ(result.err, d.err + not_put_right + d.failure);
            EXPECT_EQ(Snapshot(set.dir.path()), before);
        }
    }
}

// Runs as the user nobody (the tests run as root) on Linux: wine shows no
// Windows permissions.
bool can_run_as_another_user()
{
    return !e2e::WindowsPrograms() && geteuid() == 0;
}

// A folder that may be searched and written but not listed (a drop folder,
// 0733): taking the lock needs no listing, so a decompile and a compile of
// another user convert there as they would anywhere, and leave nothing
// hidden.
TEST(SetLock, FolderThatMayNotBeListedConverts)
{
    if (!can_run_as_another_user())
        GTEST_SKIP() << "needs root, to run the program as another user, and the Linux programs";
    e2e::RunOptions as_nobody;
    as_nobody.unprivileged = true;
    const std::string database = e2e::BlobsDatabase(3, 'o');
    TempDir reference;
    reference.write("db.kidsobjdb", database);
    ASSERT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, reference.path().string()).exit_code, 0);

    TempDir dir;
    dir.write("db.kidsobjdb", database);
    fs::permissions(dir.path(), static_cast<fs::perms>(0733));
    e2e::RunResult decompile = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string(), as_nobody);
    EXPECT_EQ(decompile.out, e2e::kDecompiled + std::string(e2e::kPrompt));
    EXPECT_EQ(decompile.err, e2e::kNoNamesFile);
    fs::remove(dir.path() / "db.kidsobjdb"); // root's, which nobody may not replace
    e2e::RunResult compile = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, dir.path().string(), as_nobody);
    EXPECT_EQ(compile.out, e2e::kCompiled + std::string(e2e::kPrompt));
    EXPECT_EQ(compile.err, "");
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(Snapshot(dir.path()), Snapshot(reference.path()));
}

// A folder that this user may not write takes no lock file either: the run
// goes on without the lock (no record stands there), and each direction
// fails as the conversion itself does there, never with the lock's
// message; nothing changes. Among them one that may be searched but not
// listed (0511).
TEST(SetLock, FolderThatTakesNoFileFailsAsTheConversionDoes)
{
    if (!can_run_as_another_user())
        GTEST_SKIP() << "needs root, to run the program as another user, and the Linux programs";
    e2e::RunOptions as_nobody;
    as_nobody.unprivileged = true;
    const std::string cannot_compile = "Cannot open for overwrite/create, the file \"db.kidsobjdb\"\nError "
                                       "given by the system: Permission denied\nSave failed.\n";
    const std::string cannot_decompile =
        "Cannot open for overwrite/create, the file \"./db/0x00000abc_0x00001000.bin\"\nError given by the "
        "system: Permission denied\nDecompilation of file \"db.kidsobjdb.xml\" failed.\nDecompilation "
        "failed.\n";
    for (int mode : {0555, 0511}) {
        SCOPED_TRACE("folder mode 0" + std::to_string(mode / 64) + std::to_string(mode / 8 % 8) +
                     std::to_string(mode % 8));
        e2e::EarlierSet set(3);
        const std::map<std::string, std::string> before = Snapshot(set.dir.path());
        fs::permissions(set.dir.path(), static_cast<fs::perms>(mode));
        e2e::RunResult decompile =
            e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, set.dir.path().string(), as_nobody);
        e2e::RunResult compile =
            e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, set.dir.path().string(), as_nobody);
        fs::permissions(set.dir.path(), fs::perms::owner_all);
        EXPECT_EQ(decompile.out, "1 objects read.\n" + std::string(e2e::kPrompt));
        EXPECT_EQ(decompile.err, e2e::kNoNamesFile + cannot_decompile);
        EXPECT_EQ(compile.out, e2e::kPrompt);
        EXPECT_EQ(compile.err, cannot_compile);
        EXPECT_EQ(Snapshot(set.dir.path()), before);
    }
}

#endif // _WIN32
