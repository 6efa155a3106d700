// An XML file and its blob folder are one document: a decompile stopped at
// any moment, or one whose blob file another program holds, never leaves
// the earlier set mixed with the new one, nor hidden files behind.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Driven from a POSIX host, also for the Windows programs; the Windows build
// of the tests compiles none of this.
#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "e2e/cli_runner.h"
#include "support/sample_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

const char kCompiled[] = "File succesfully compiled.\n";
const char kNoNamesFile[] =
    "Cannot open file \"master.bin\" for reading.\nError given by the system: No such file "
    "or directoryWarning: cannot load names file (master.bin).\nDecompiled file will be "
    "very cryptic.\n";

// A database of one object with count blob columns, each 200 bytes of fill.
std::string database(int count, char fill)
{
    testing_support::ByteColumnsObject object{0xABC, {}};
    for (int i = 0; i < count; i++)
        object.columns.push_back({uint32_t(0x1000 + i), std::string(200, fill)});
    return testing_support::ByteColumnsDatabase({object});
}

// Copies every file of from into to.
void copy_folder(const TempDir &from, const TempDir &to)
{
    fs::copy(from.path(), to.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The program started in cwd on args, as the shell of e2e::Run starts it
// (standard input closed), but without waiting for it.
pid_t start(const std::string &program, const std::vector<std::string> &args, const std::string &cwd)
{
    std::string command = "cd '" + cwd + "' && exec " + e2e::ShellWords(program);
    for (const std::string &arg : args)
        command += " '" + arg + "'";
    command += " <&- >/dev/null 2>&1";
    pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return child;
}

// Seconds a whole decompile of bytes takes here.
double decompile_seconds(const std::string &bytes)
{
    TempDir dir;
    dir.write("db.kidsobjdb", bytes);
    auto begin = std::chrono::steady_clock::now();
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

} // namespace

// Decompiles killed at moments spread over a whole run (writing the blob
// files, printing the XML file, putting the set in place): the next run
// then finds the whole earlier set or the whole new one, and leaves no
// hidden file.
TEST(BlobSet, KilledDecompileLeavesTheEarlierSetOrTheNewOne)
{
    // Fewer under wine, where each start of a program costs about a second.
    const int kBlobs = e2e::WindowsPrograms() ? 500 : 1500;
    const std::string earlier = database(kBlobs, 'o');
    const std::string newer = database(kBlobs, 'n');
    TempDir reference;
    reference.write("db.kidsobjdb", earlier);
    ASSERT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, reference.path().string()).exit_code, 0);
    fs::remove(reference.path() / "db.kidsobjdb");
    const double seconds = decompile_seconds(newer);

    const int kStops = e2e::WindowsPrograms() ? 8 : 16;
    int found_earlier = 0;
    int found_newer = 0;
    for (int stop = 0; stop < kStops; stop++) {
        SCOPED_TRACE("stopped after " + std::to_string(stop) + "/" + std::to_string(kStops) + " of a run");
        TempDir dir;
        copy_folder(reference, dir);
        dir.write("db.kidsobjdb", newer);
        pid_t child = start(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds * stop / kStops));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        // Every other time the same decompile runs again first, over what the
        // stopped one left.
        if (stop % 2 == 1) {
            e2e::RunResult again = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
            EXPECT_EQ(again.exit_code, 0);
            EXPECT_NE(again.out.find("File successfully decompiled.\n"), std::string::npos) << again.err;
        }
        e2e::RunResult run = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, dir.path().string());
        EXPECT_EQ(run.out, kCompiled + std::string(e2e::kPrompt));
        EXPECT_EQ(run.err, "");
        std::string compiled = dir.read("db.kidsobjdb");
        EXPECT_TRUE(compiled == earlier || compiled == newer) << "a mixed set";
        found_earlier += compiled == earlier;
        found_newer += compiled == newer;
        EXPECT_EQ(testing_support::HiddenNames(dir), std::vector<std::string>{});
    }
    std::printf("stopped decompiles: %d left the earlier set, %d the new one\n", found_earlier, found_newer);
}

// A blob file that another program holds open without letting it be
// deleted (an editor on Windows) cannot be replaced: the decompile fails
// and every file of the set stays as it was.
TEST(BlobSet, BlobFileHeldOpenLeavesTheWholeEarlierSet)
{
    if (!e2e::WindowsPrograms())
        GTEST_SKIP() << "POSIX lets a file be replaced while it is open";
    const int kBlobs = 30;
    TempDir dir;
    dir.write("db.kidsobjdb", database(kBlobs, 'o'));
    ASSERT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string()).exit_code, 0);
    const std::vector<std::string> names = dir.list();
    std::vector<std::string> earlier;
    for (const std::string &name : names)
        earlier.push_back(fs::is_directory(dir.path() / name) ? "" : dir.read(name));
    dir.write("db.kidsobjdb", database(kBlobs, 'n'));

    // The helper program beside the converter, given Windows paths.
    const std::string converter = e2e::Converter();
    const std::string helper =
        converter.substr(0, converter.find_last_of('\\') + 1) + "gc_test_hold_open.exe";
    auto windows_path = [](const std::string &path) {
        std::string out = "Z:" + path;
        std::replace(out.begin(), out.end(), '/', '\\');
        return out;
    };
    const std::string held = "db/0x00000abc_0x0000100c.bin"; // the 13th of 30
    pid_t holder =
        start(helper,
              {windows_path(dir.file(held)), windows_path(dir.file("ready")), windows_path(dir.file("stop"))},
              dir.path().string());
    for (int i = 0; i < 600 && !dir.exists("ready"); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(dir.exists("ready")) << "the helper did not start";
    fs::remove(dir.path() / "ready");

    e2e::RunResult run = e2e::Run(converter, {"db.kidsobjdb"}, dir.path().string());
    dir.write("stop", "");
    int status = 0;
    waitpid(holder, &status, 0);
    fs::remove(dir.path() / "stop");

    EXPECT_EQ(run.err, kNoNamesFile + std::string("Cannot open for overwrite/create, the file \"./") + held +
                           "\"\nError given by the system: Permission denied\nDecompilation failed.\n");
    ASSERT_EQ(dir.list(), names);
    for (size_t i = 0; i < names.size(); i++) {
        if (!earlier[i].empty() && names[i] != "db.kidsobjdb") {
            EXPECT_EQ(dir.read(names[i]), earlier[i]) << names[i];
        }
    }
}

namespace {

// strace, when it can trace the programs here (a POSIX program, a tracer
// that is installed and allowed): system calls made to fail on purpose.
bool can_inject()
{
    return !e2e::WindowsPrograms() && std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

// Runs the converter on args in dir with the system calls of injection
// failing as strace's -e inject says.
e2e::RunResult run_failing(const TempDir &dir, const std::string &injection,
                           const std::vector<std::string> &args)
{
    std::vector<std::string> words = {
        "-f", "-qq", "-o", "/dev/null", "-e", "inject=" + injection, e2e::Converter()};
    words.insert(words.end(), args.begin(), args.end());
    return e2e::Run("strace", words, dir.path().string());
}

// A folder holding the whole set of a decompile of database(count, 'o'),
// with the binary file of database(count, 'n') to decompile over it.
struct EarlierSet {
    explicit EarlierSet(int count) : earlier(database(count, 'o')), newer(database(count, 'n'))
    {
        dir.write("db.kidsobjdb", earlier);
        EXPECT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string()).exit_code, 0);
        for (const std::string &name : dir.list()) {
            if (!fs::is_directory(dir.path() / name) && name != "db.kidsobjdb")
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
        e2e::RunResult run = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, dir.path().string());
        EXPECT_EQ(run.err, "");
        std::string compiled = dir.read("db.kidsobjdb");
        return compiled == earlier ? "earlier" : compiled == newer ? "new" : "mixed";
    }

    TempDir dir;
    std::string earlier;
    std::string newer;
    std::map<std::string, std::string> files;
};

const char kHalfWay[] = "The earlier files could not all be put back: the next conversion of "
                        "\"db.kidsobjdb.xml\" completes the new set of files.\n";

} // namespace

// A commit ends in one of three ways, and says which: done; failed with the
// earlier set standing; failed half-way with the earlier files not all put
// back, which the next conversion completes.
TEST(BlobSet, FailedCommitSaysWhetherTheEarlierSetStands)
{
    if (!can_inject())
        GTEST_SKIP() << "needs strace and a POSIX program";
    const int kBlobs = 150;
    {
        SCOPED_TRACE("one rename fails: all goes back");
        EarlierSet set(kBlobs);
        e2e::RunResult run =
            run_failing(set.dir, "rename,renameat,renameat2:error=EIO:when=60", {"db.kidsobjdb"});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_NE(run.err.find("Error given by the system: Input/output error\nDecompilation failed.\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find(kHalfWay), std::string::npos);
        EXPECT_TRUE(set.Unchanged());
        EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{});
        EXPECT_EQ(set.Compiled(), "earlier");
    }
    {
        SCOPED_TRACE("every rename fails from the 60th on: stuck half-way");
        EarlierSet set(kBlobs);
        e2e::RunResult run =
            run_failing(set.dir, "rename,renameat,renameat2:error=EIO:when=60+", {"db.kidsobjdb"});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_NE(run.err.find(std::string("Error given by the system: Input/output error\n") + kHalfWay +
                               "Decompilation failed.\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(set.Compiled(), "new");
        EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{});
    }
}

// Earlier files kept aside that cannot be removed once the new set is in
// place are left with the record, and the next conversion removes them.
TEST(BlobSet, EarlierFilesThatCannotBeRemovedGoWithTheNextConversion)
{
    if (!can_inject())
        GTEST_SKIP() << "needs strace and a POSIX program";
    EarlierSet set(40);
    e2e::RunResult run = run_failing(set.dir, "unlink,unlinkat:error=EIO", {"db.kidsobjdb"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "1 objects read.\nFile successfully decompiled.\n" + std::string(e2e::kPrompt));
    EXPECT_FALSE(testing_support::HiddenNames(set.dir).empty());
    EXPECT_EQ(set.Compiled(), "new");
    EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{});
}

// The reason given for a failed write is the write's own.
TEST(BlobSet, FullDiskIsReportedAsSuch)
{
    if (!can_inject())
        GTEST_SKIP() << "needs strace and a POSIX program";
    EarlierSet set(20);
    // With the names file there, the first writes are the record's and the
    // blob files'.
    set.dir.write("master.bin", testing_support::NamesFile({}));
    e2e::RunResult run = run_failing(set.dir, "write:error=ENOSPC:when=4", {"db.kidsobjdb"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.err.find("Error given by the system: No space left on device\n"), std::string::npos)
        << run.err;
    fs::remove(set.dir.path() / "master.bin");
    EXPECT_TRUE(set.Unchanged());
    EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{});
}

// A record this program cannot act on stops every conversion of its set,
// which names it; nothing else changes.
TEST(BlobSet, UnusableRecordIsNamedAndLeftAlone)
{
    EarlierSet set(3);
    set.dir.write(".db.kidsobjdb.xml.commit", "not a record");
    const std::string message = "The hidden file \".db.kidsobjdb.xml.commit\" does not hold a record this "
                                "program can act on; it was left "
                                "as it is and may be removed.\n";
    e2e::RunResult decompile = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, set.dir.path().string());
    EXPECT_EQ(decompile.err, kNoNamesFile + message + "Decompilation failed.\n");
    e2e::RunResult compile = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, set.dir.path().string());
    EXPECT_EQ(compile.err, message + "Compilation failed.\n");
    EXPECT_EQ(set.dir.read(".db.kidsobjdb.xml.commit"), "not a record");
    EXPECT_EQ(set.dir.read("db.kidsobjdb"), set.newer);
    fs::remove(set.dir.path() / ".db.kidsobjdb.xml.commit");
    set.dir.write("db.kidsobjdb", set.earlier);
    EXPECT_TRUE(set.Unchanged());
}

#endif // _WIN32
