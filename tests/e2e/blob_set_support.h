#ifndef TESTS_E2E_BLOB_SET_SUPPORT_H
#define TESTS_E2E_BLOB_SET_SUPPORT_H

// What the end-to-end tests of an XML file and its blob folder (one set)
// share: databases with blob columns, a folder holding an earlier set, and
// runs of the programs under strace with system calls made to fail.

#include <map>
#include <string>
#include <vector>

#include "e2e/cli_runner.h"
#include "support/temp_dir.h"

namespace e2e {

// What a compile prints on standard output when it succeeds (the prompt
// follows).
inline const char *kCompiled = "File succesfully compiled.\n";

// A database of one object with count blob columns, each 200 bytes of fill.
std::string database(int count, char fill);

// Copies every file and folder of from into to.
void copy_folder(const testing_support::TempDir &from, const testing_support::TempDir &to);

// The state of the record of the set db.kidsobjdb.xml in dir: "writing",
// "commit", "cut short", or "" when there is none.
std::string record_state(const testing_support::TempDir &dir);

// strace, when it can trace the programs here (a POSIX program, a tracer
// that is installed and allowed): system calls made to fail on purpose.
// Not for the sanitizers' builds, whose runtime makes calls of its own.
bool can_inject();

// Runs the converter on args in dir with the system calls of injection
// failing as strace's -e inject says.
RunResult run_failing(const testing_support::TempDir &dir, const std::string &injection,
                      const std::vector<std::string> &args);

// A folder holding the whole set of a decompile of database(count, 'o'),
// with the binary file of database(count, 'n') to decompile over it.
struct EarlierSet {
    explicit EarlierSet(int count);

    // True when every file of the earlier set is as it was, and nothing else
    // was written.
    bool Unchanged() const;

    // Compiles the XML file and tells which database it gives: "earlier",
    // "new" or "mixed".
    std::string Compiled() const;

    testing_support::TempDir dir;
    std::string earlier;
    std::string newer;
    std::map<std::string, std::string> files; // of the earlier set, by name
};

} // namespace e2e

#endif // TESTS_E2E_BLOB_SET_SUPPORT_H
