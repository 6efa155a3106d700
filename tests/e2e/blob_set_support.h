#ifndef TESTS_E2E_BLOB_SET_SUPPORT_H
#define TESTS_E2E_BLOB_SET_SUPPORT_H

// What the end-to-end tests of an object database's set (its XML file and
// blob folder) share: databases with blob columns, the lines its runs
// print, a folder holding an earlier set, and runs of the programs under
// strace with system calls made to fail. For a POSIX host.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/cli_runner.h"
#include "support/temp_dir.h"

namespace e2e {

// The lock of the set db.kidsobjdb.xml, and the one of its blob folder db
// (which every set that uses that folder takes).
const char kLockName[] = ".db.kidsobjdb.xml.lock";
const char kFolderLockName[] = ".db.lock";
const char kCompiled[] = "File succesfully compiled.\n";
const char kDecompiled[] = "1 objects read.\nFile successfully decompiled.\n";
// What a conversion that fails half-way in its commit says.
const char kHalfWay[] = "The earlier files could not all be put back: the next conversion of "
                        "\"db.kidsobjdb.xml\" completes the new set of files.\n";
// What a decompile prints first where no names file stands beside it.
const char kNoNamesFile[] =
    "Cannot open file \"master.bin\" for reading.\nError given by the system: No such file "
    "or directoryWarning: cannot load names file (master.bin).\nDecompiled file will be "
    "very cryptic.\n";

// The tag of the stopped runs that the tests plant.
const char kPlantedTag[] = "0123456789abcdef";

// The record of a decompile of db.kidsobjdb.xml tagged kPlantedTag, stopped
// in its commit, over the blob folder db that it found there: targets are
// the names its new files take, in the order of their numbers, each in the
// blob folder but "db.kidsobjdb.xml", the XML file itself.
std::string StoppedCommitRecord(const std::vector<std::string> &targets);

// A database of one object with count blob columns, each 200 bytes of fill.
std::string BlobsDatabase(int count, char fill);

// Copies every file and folder of from into to.
void CopyFolder(const testing_support::TempDir &from, const testing_support::TempDir &to);

// The state of the record of the set db.kidsobjdb.xml in dir: "writing",
// "commit", "cut short", or "" when there is none.
std::string RecordState(const testing_support::TempDir &dir);

// strace, when it can trace the programs here (a POSIX program, a tracer
// that is installed and allowed): system calls made to fail on purpose.
// Not for the sanitizers' builds, whose runtime makes calls of its own.
bool CanInject();

// Runs the converter on args in cwd with the system calls of injection
// failing as strace's -e inject says.
RunResult RunFailing(const std::string &cwd, const std::string &injection,
                     const std::vector<std::string> &args);

// A system call of a run traced by strace: its name, the time it is made
// in its thread (strace counts each thread's calls apart, and inject's
// when= takes this number), and its line in the trace.
struct TracedCall {
    std::string name;
    int time;
    std::string line;
};

// The system calls, in order, that the converter makes when run on args in
// cwd.
std::vector<TracedCall> TraceCalls(const std::string &cwd, const std::vector<std::string> &args);

// Calls each(0), ..., each(count - 1), a few at a time on threads of
// their own: for cases that share nothing.
void AFewAtATime(size_t count, const std::function<void(size_t)> &each);

// The hidden files in dir other than the locks, which a run leaves when
// their removal fails and which hold nothing of the set.
std::vector<std::string> HiddenButLock(const testing_support::TempDir &dir);

// A folder holding the whole set of a decompile of BlobsDatabase(count,
// 'o'), with the binary file of BlobsDatabase(count, 'n') to decompile over
// it.
struct EarlierSet {
    explicit EarlierSet(int count);

    // True when every file of the earlier set is as it was, and nothing else
    // was written (but the lock files, when lock_may_stay: a run whose
    // removal of one failed leaves it).
    bool Unchanged(bool lock_may_stay = false) const;

    // Compiles the XML file and tells which database it gives: "earlier",
    // "new", "mixed", or "none" when the compile makes none (the binary
    // file is removed first, so that a compile that fails is seen).
    std::string Compiled() const;

    testing_support::TempDir dir;
    std::string earlier;
    std::string newer;
    std::map<std::string, std::string> files; // of the earlier set, by name
};

} // namespace e2e

#endif // TESTS_E2E_BLOB_SET_SUPPORT_H
