// An XML file and its blob folder are one document: a decompile stopped at
// any moment, or one whose blob file another program holds, never leaves
// the earlier set mixed with the new one, nor hidden files behind.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

#endif // _WIN32
