#ifndef TESTS_E2E_BLOB_SET_SUPPORT_H
#define TESTS_E2E_BLOB_SET_SUPPORT_H

// What the end-to-end tests of an object database's set (its XML file and
// blob folder) share: a database with blob columns, the lines its runs
// print, a folder holding a set, and runs whose system calls fail on
// purpose. For a POSIX host.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/sanitizers.h"
#include "e2e/cli_runner.h"
#include "support/sample_files.h"
#include "support/temp_dir.h"

namespace e2e {

const char kCompiled[] = "File succesfully compiled.\n";
const char kDecompiled[] = "1 objects read.\nFile successfully decompiled.\n";
// What a decompile prints first where no names file stands beside it.
const char kNoNamesFile[] =
    "Cannot open file \"master.bin\" for reading.\nError given by the system: No such file "
    "or directoryWarning: cannot load names file (master.bin).\nDecompiled file will be "
    "very cryptic.\n";

// A database of one object with count blob columns, each 200 bytes of fill.
inline std::string BlobsDatabase(int count, char fill)
{
    testing_support::ByteColumnsObject object{0xABC, {}};
    for (int i = 0; i < count; i++)
        object.columns.push_back({uint32_t(0x1000 + i), std::string(200, fill)});
    return testing_support::ByteColumnsDatabase({object});
}

// strace, when it can trace the programs here (a POSIX program, a tracer
// that is installed and allowed): system calls made to fail on purpose.
// Not for the sanitizers' builds, whose runtime makes calls of its own.
inline bool CanInject()
{
    return !kAddressSanitizer && !WindowsPrograms() &&
           std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

// Runs the converter on args in cwd with the system calls of injection
// failing as strace's -e inject says.
inline RunResult RunFailing(const std::string &cwd, const std::string &injection,
                            const std::vector<std::string> &args)
{
    std::vector<std::string> words = {"-f", "-qq", "-o", "/dev/null", "-e", "inject=" + injection};
    words.push_back(Converter());
    words.insert(words.end(), args.begin(), args.end());
    return Run("strace", words, cwd);
}

// A folder holding the whole set of a decompile of BlobsDatabase(count,
// 'o'), with the binary file of BlobsDatabase(count, 'n') to decompile over
// it.
struct EarlierSet {
    explicit EarlierSet(int count) : earlier(BlobsDatabase(count, 'o')), newer(BlobsDatabase(count, 'n'))
    {
        dir.write("db.kidsobjdb", earlier);
        EXPECT_EQ(Run(Converter(), {"db.kidsobjdb"}, dir.path().string()).exit_code, 0);
        for (const std::string &name : dir.list()) {
            if (!std::filesystem::is_directory(dir.path() / name) && name != "db.kidsobjdb")
                files[name] = dir.read(name);
        }
        dir.write("db.kidsobjdb", newer);
    }

    // True when every file of the earlier set is as it was, and nothing else
    // was written.
    bool Unchanged() const
    {
        for (const auto &[name, bytes] : files) {
            if (!dir.exists(name) || dir.read(name) != bytes)
                return false;
        }
        return dir.list().size() == files.size() + 2; // the binary file and the blob folder
    }

    // Compiles the XML file and tells which database it gives: "earlier",
    // "new" or "mixed".
    std::string Compiled() const
    {
        RunResult run = Run(Converter(), {"db.kidsobjdb.xml"}, dir.path().string());
        EXPECT_EQ(run.err, "");
        std::string compiled = dir.read("db.kidsobjdb");
        return compiled == earlier ? "earlier" : compiled == newer ? "new" : "mixed";
    }

    testing_support::TempDir dir;
    std::string earlier;
    std::string newer;
    std::map<std::string, std::string> files;
};

} // namespace e2e

#endif // TESTS_E2E_BLOB_SET_SUPPORT_H
