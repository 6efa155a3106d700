// A system call that fails while a set changes leaves the whole earlier set
// or the whole new one, never a mix. A compile that finds the set of a
// decompile killed in its commit first completes that set; when a call
// fails on the way, the compile either succeeds with the whole new set, or
// changes nothing and says so, and a completion that cannot be made now
// stays for the next conversion, which makes it. A decompile whose commit
// fails either puts the earlier set back whole or says that the next
// conversion completes the new one.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

// Driven from a POSIX host; the programs under strace are the Linux ones.
#ifndef _WIN32

#include "e2e/blob_set_support.h"
#include "e2e/cli_runner.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

const int kBlobs = 6;
const char kStopped[] =
    "An earlier conversion of \"db.kidsobjdb.xml\" was stopped before it was complete, and "
    "what it left cannot be put right now; it stays as it is for the next conversion to "
    "complete.\n";
const char kCannotTell[] = "Whether an earlier conversion of \"db.kidsobjdb.xml\" was stopped before it was "
                           "complete cannot be told, so nothing was changed.\n";
// What a run says that cannot take the lock of the set, or of its blob
// folder, before the reason.
std::string lock_not_taken(const char *name)
{
    return std::string("The lock \"") + name +
           "\" of the set cannot be taken, so the set is not converted.\n";
}

// The folder of a decompile of BlobsDatabase(kBlobs, 'n') over the set of
// BlobsDatabase(kBlobs, 'o') killed in its commit, with some blob files of the
// new set in place and the others not, and its record saying so. The
// binary file holds BlobsDatabase(kBlobs, 'b') (what a compile replaces).
struct KilledCommit {
    KilledCommit() : set(kBlobs)
    {
        // The first rename makes the record say "commit"; each one after
        // puts a blob file in place: the fifth never comes.
        e2e::RunFailing(set.dir.path().string(), "rename,renameat,renameat2:error=EIO:signal=KILL:when=5",
                        {"db.kidsobjdb"});
        set.dir.write("db.kidsobjdb", before);
    }

    // The blob files in place that hold the new set's bytes, and those that
    // hold the earlier set's.
    std::pair<int, int> NewAndEarlierBlobs() const
    {
        std::pair<int, int> counts;
        for (const auto &[name, bytes] : set.files) {
            if (name.compare(0, 3, "db/") != 0)
                continue;
            std::string now = set.dir.read(name);
            counts.first += now == std::string(200, 'n');
            counts.second += now == std::string(200, 'o');
        }
        return counts;
    }

    e2e::EarlierSet set;
    std::string before = e2e::BlobsDatabase(kBlobs, 'b');
};

// What dir holds, for the message of a case that failed: each name, with
// its size when it is a file.
std::string listing(const TempDir &dir)
{
    std::string text;
    for (const std::string &name : dir.list()) {
        std::error_code error;
        const std::filesystem::path path = dir.path() / name;
        if (std::filesystem::is_directory(path, error))
            text += "\n  " + name + "/";
        else
            text +=
                "\n  " + name + " (" + std::to_string(std::filesystem::file_size(path, error)) + " bytes)";
    }
    return text;
}

// How many times a compile of the XML file in dir makes each system call:
// the most that any one thread makes.
std::map<std::string, int> calls_of_compile(const TempDir &dir)
{
    std::map<std::string, int> calls;
    for (const e2e::TracedCall &call : e2e::TraceCalls(dir.path().string(), {"db.kidsobjdb.xml"}))
        calls[call.name] = std::max(calls[call.name], call.time);
    return calls;
}

} // namespace

// For each system call that a compile makes, in recovery or after, and each
// time it makes it: that one call fails, and the compile either succeeds
// with the whole new set and nothing left of the stopped decompile, or
// changes no database and the next compile succeeds so. When what failed
// was the completion of the stopped set (its record is still there), the
// compile says so.
TEST(BlobSetRecovery, FailingCallWhileACommitStoppedHalfWayIsCompleted)
{
    if (!e2e::CanInject())
        GTEST_SKIP() << "needs strace, a POSIX program and no sanitizer";
    const KilledCommit killed;
    ASSERT_EQ(e2e::RecordState(killed.set.dir), "commit");
    const std::pair<int, int> blobs = killed.NewAndEarlierBlobs();
    ASSERT_GT(blobs.first, 0) << "no blob file of the new set in place";
    ASSERT_GT(blobs.second, 0) << "no blob file of the earlier set left";
    ASSERT_EQ(blobs.first + blobs.second, kBlobs);

    std::map<std::string, int> calls;
    {
        TempDir dir;
        e2e::CopyFolder(killed.set.dir, dir);
        calls = calls_of_compile(dir);
    }
    // Each case: a call, its error, and the time it is made that fails.
    struct Case {
        std::string call;
        int error;
        int n;
    };
    std::vector<Case> cases;
    const std::pair<const char *, int> failures[] = {
        {"openat", EIO},     {"openat", EACCES},    {"newfstatat", EIO}, {"newfstatat", EACCES},
        {"fstatat64", EIO},  {"fstatat64", EACCES}, {"statx", EIO},      {"statx", EACCES},
        {"getdents64", EIO}, {"read", EIO},         {"renameat2", EIO},  {"renameat", EIO},
        {"linkat", EIO},     {"unlinkat", EIO},
    };
    for (const auto &[call, error] : failures) {
        for (int n = 1; n <= calls[call]; n++)
            cases.push_back({call, error, n});
    }
    ASSERT_FALSE(cases.empty()) << "no call of the list counted";

    auto check = [&killed](const Case &c) {
        const std::string injection =
            c.call + ":error=" + (c.error == EIO ? "EIO" : "EACCES") + ":when=" + std::to_string(c.n);
        SCOPED_TRACE(injection);
        TempDir dir;
        e2e::CopyFolder(killed.set.dir, dir);
        const e2e::RunResult run = e2e::RunFailing(dir.path().string(), injection, {"db.kidsobjdb.xml"});

        if (run.out.find(e2e::kCompiled) != std::string::npos) {
            EXPECT_TRUE(dir.read("db.kidsobjdb") == killed.set.newer) << "not the new set";
            EXPECT_EQ(e2e::HiddenButLock(dir), std::vector<std::string>{});
            return;
        }
        EXPECT_TRUE(dir.read("db.kidsobjdb") == killed.before) << "the database changed";
        // The program ran (the loader did not stop it) and the record stays:
        // the completion of the stopped set failed, the look for its record
        // could not tell, or a lock that comes before it could not be taken;
        // each says so, with the reason.
        if (run.out.find(e2e::kPrompt) != std::string::npos && dir.exists(".db.kidsobjdb.xml.commit")) {
            const std::string reason =
                std::string("Error given by the system: ") + std::strerror(c.error) + "\n";
            EXPECT_TRUE(run.err.find(kStopped + reason) != std::string::npos ||
                        run.err.find(kCannotTell + reason) != std::string::npos ||
                        run.err.find(lock_not_taken(e2e::kLockName) + reason) != std::string::npos ||
                        run.err.find(lock_not_taken(e2e::kFolderLockName) + reason) != std::string::npos)
                << run.err;
        }
        e2e::RunResult again = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, dir.path().string());
        EXPECT_EQ(again.out, e2e::kCompiled + std::string(e2e::kPrompt)) << again.err;
        EXPECT_TRUE(dir.read("db.kidsobjdb") == killed.set.newer) << "not the new set after a plain compile";
        EXPECT_EQ(testing_support::HiddenNames(dir), std::vector<std::string>{});
    };
    e2e::AFewAtATime(cases.size(), [&](size_t k) { check(cases[k]); });
}

// For each system call that a decompile over an earlier set makes once it
// has taken the set, and each time it makes it: that one call fails. The
// decompile then either succeeds with the whole new set, or fails with the
// whole earlier set standing, or fails half-way, says so and leaves its
// record, from which the next conversion completes the new set; a plain
// compile afterwards gives the one set that stands and leaves nothing
// hidden. Earlier files kept aside that could not be removed after a
// success stay only with the record, for the next conversion to remove.
TEST(BlobSetRecovery, FailingCallWhileADecompileCommitsGivesOneWholeSet)
{
    if (!e2e::CanInject())
        GTEST_SKIP() << "needs strace, a POSIX program and no sanitizer";
    std::vector<e2e::TracedCall> calls;
    {
        const e2e::EarlierSet set(kBlobs);
        calls = e2e::TraceCalls(set.dir.path().string(), {"db.kidsobjdb"});
    }
    // The set is taken with its lock: the calls from there on count.
    const auto taken = std::find_if(calls.begin(), calls.end(), [](const e2e::TracedCall &call) {
        return call.line.find(e2e::kLockName) != std::string::npos;
    });
    ASSERT_NE(taken, calls.end()) << "the lock of the set was never taken";

    // Each case: a call, its error, the time it is made that fails, and
    // whether that is the write of the progress lines (standard output),
    // which loses them and nothing else, as any output that takes nothing
    // does: the set alone then tells how the run ended.
    struct Case {
        std::string call;
        int error;
        int n;
        bool progress;
    };
    std::vector<Case> cases;
    const std::pair<const char *, int> failures[] = {
        {"openat", EIO},     {"openat", EACCES},    {"newfstatat", EIO}, {"newfstatat", EACCES},
        {"fstatat64", EIO},  {"fstatat64", EACCES}, {"statx", EIO},      {"statx", EACCES},
        {"getdents64", EIO}, {"write", EIO},        {"renameat2", EIO},  {"renameat2", EACCES},
        {"renameat", EIO},   {"linkat", EIO},       {"linkat", EACCES},  {"unlinkat", EIO},
        {"flock", EIO},      {"close", EIO},
    };
    for (const auto &[call, error] : failures) {
        for (auto made = taken; made != calls.end(); ++made) {
            if (made->name == call)
                cases.push_back({call, error, made->time, made->line.find(" write(1,") != std::string::npos});
        }
    }
    ASSERT_FALSE(cases.empty()) << "no call of the list counted";

    auto check = [](const Case &c) {
        const std::string injection =
            c.call + ":error=" + (c.error == EIO ? "EIO" : "EACCES") + ":when=" + std::to_string(c.n);
        SCOPED_TRACE(injection);
        const e2e::EarlierSet set(kBlobs);
        const e2e::RunResult run = e2e::RunFailing(set.dir.path().string(), injection, {"db.kidsobjdb"});
        const std::string left =
            "\nstdout: " + run.out + "\nstderr: " + run.err + "\nleft:" + listing(set.dir);

        if (c.progress || run.out.find("File successfully decompiled.\n") != std::string::npos) {
            // Nothing hidden is left but the locks, or the record (saying
            // "commit") with the earlier files kept aside that could not be
            // removed, or alone when its own removal failed.
            const std::vector<std::string> hidden = e2e::HiddenButLock(set.dir);
            const auto kept_aside = [](const std::string &name) {
                return name == ".db.kidsobjdb.xml.commit" ||
                       (name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0);
            };
            EXPECT_TRUE(hidden.empty() || (e2e::RecordState(set.dir) == "commit" &&
                                           std::all_of(hidden.begin(), hidden.end(), kept_aside)))
                << left;
        } else {
            const bool stands = set.Unchanged(true);
            EXPECT_TRUE(stands || (run.err.find(e2e::kHalfWay) != std::string::npos &&
                                   e2e::RecordState(set.dir) == "commit"))
                << "neither the earlier set nor half-way" << left;
            if (stands) {
                EXPECT_EQ(set.Compiled(), "earlier") << left;
                EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{}) << left;
                return;
            }
        }
        EXPECT_EQ(set.Compiled(), "new") << left;
        EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{}) << left;
    };
    e2e::AFewAtATime(cases.size(), [&](size_t k) { check(cases[k]); });
}

#endif // _WIN32
