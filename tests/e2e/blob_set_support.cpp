#include "e2e/blob_set_support.h"

// Driven from a POSIX host, also for the Windows programs.
#ifndef _WIN32

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "common/sanitizers.h"
#include "support/sample_files.h"

namespace e2e {

namespace fs = std::filesystem;

std::string StoppedCommitRecord(const std::vector<std::string> &targets)
{
    // Each field ends in a NUL; after the header, each target adds a flag ("0" for the XML file
    // itself, "1" otherwise) and then its name.
    std::vector<std::string> fields = {
        "gamedata_converter file set 2", kPlantedTag, "commit", "db.kidsobjdb.xml", "1", "db", "0"};
    for (const std::string &target : targets) {
        fields.push_back(target == "db.kidsobjdb.xml" ? "0" : "1");
        fields.push_back(target);
    }
    std::string bytes;
    // The NUL is appended as a one-character string, because a "\0" literal would be read as an
    // empty C string and add nothing.
    for (const std::string &field : fields)
        bytes += field + std::string(1, '\0');
    return bytes;
}

std::string BlobsDatabase(int count, char fill)
{
    testing_support::ByteColumnsObject object{0xABC, {}};
    // Column ids count up from 0x1000, so count 3 gives 0x1000 to 0x1002, each holding 200 bytes
    // of fill.
    for (int i = 0; i < count; i++)
        object.columns.push_back({uint32_t(0x1000 + i), std::string(200, fill)});
    return testing_support::ByteColumnsDatabase({object});
}

void CopyFolder(const testing_support::TempDir &from, const testing_support::TempDir &to)
{
    fs::copy(from.path(), to.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::string RecordState(const testing_support::TempDir &dir)
{
    if (!dir.exists(".db.kidsobjdb.xml.commit"))
        return "";
    std::string bytes = dir.read(".db.kidsobjdb.xml.commit");
    // The record reads magic NUL tag NUL state NUL, and the third field is returned:
    // "m\0t\0commit\0" gives magic 1, tag 3, state 10 and substr(4, 6), "commit".
    size_t magic = bytes.find('\0');
    size_t tag = bytes.find('\0', magic + 1);
    size_t state = bytes.find('\0', tag + 1);
    return state == std::string::npos ? "cut short" : bytes.substr(tag + 1, state - tag - 1);
}

bool CanInject()
{
    // The probe traces `true` and must exit 0, which needs strace installed and tracing allowed.
    return !kAddressSanitizer && !WindowsPrograms() &&
           std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

RunResult RunFailing(const std::string &cwd, const std::string &injection,
                     const std::vector<std::string> &args)
{
    // -f follows child processes, -qq drops attach messages, and the trace itself goes to
    // /dev/null, since only the injected failures matter.
    std::vector<std::string> words = {"-f",       "-qq", "-o", "/dev/null", "-e", "inject=" + injection,
                                      Converter()};
    words.insert(words.end(), args.begin(), args.end());
    return Run("strace", words, cwd);
}

std::vector<TracedCall> TraceCalls(const std::string &cwd, const std::vector<std::string> &args)
{
    testing_support::TempDir trace;
    std::vector<std::string> words = {"-f", "-qq", "-o", trace.file("trace"), Converter()};
    words.insert(words.end(), args.begin(), args.end());
    Run("strace", words, cwd);
    std::vector<TracedCall> calls;
    std::map<std::pair<std::string, std::string>, int> times; // by thread and call
    std::ifstream lines(trace.file("trace"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words_of_line(line);
        std::string thread;
        std::string call;
        words_of_line >> thread >> call;
        // A call that another thread's line cut in two is counted at its
        // start, not where it resumes.
        size_t paren = call.find('(');
        if (paren == std::string::npos || paren == 0 || call[0] == '<')
            continue;
        std::string name = call.substr(0, paren);
        // A call's number counts only the earlier calls of the same name in the same thread, so
        // the third read of a thread gets 3, as inject's when= counts.
        calls.push_back({name, ++times[{thread, name}], line});
    }
    return calls;
}

void AFewAtATime(size_t count, const std::function<void(size_t)> &each)
{
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    // Four workers draw indices from the shared counter, so each index is handed out once; a
    // worker stops on drawing one at or past count.
    for (int i = 0; i < 4; i++) {
        workers.emplace_back([&] {
            for (size_t k = next++; k < count; k = next++)
                each(k);
        });
    }
    for (std::thread &worker : workers)
        worker.join();
}

std::vector<std::string> HiddenButLock(const testing_support::TempDir &dir)
{
    std::vector<std::string> names = testing_support::HiddenNames(dir);
    // The lock files are dropped, because a failed removal may leave them behind.
    for (const char *lock : {kLockName, kFolderLockName})
        names.erase(std::remove(names.begin(), names.end(), lock), names.end());
    return names;
}

EarlierSet::EarlierSet(int count) : earlier(BlobsDatabase(count, 'o')), newer(BlobsDatabase(count, 'n'))
{
    dir.write("db.kidsobjdb", earlier);
    EXPECT_EQ(Run(Converter(), {"db.kidsobjdb"}, dir.path().string()).exit_code, 0);
    for (const std::string &name : dir.list()) {
        if (!fs::is_directory(dir.path() / name) && name != "db.kidsobjdb")
            files[name] = dir.read(name);
    }
    dir.write("db.kidsobjdb", newer);
}

bool EarlierSet::Unchanged(bool lock_may_stay) const
{
    for (const auto &[name, bytes] : files) {
        if (!dir.exists(name) || dir.read(name) != bytes)
            return false;
    }
    size_t locks = 0;
    for (const char *lock : {kLockName, kFolderLockName})
        locks += lock_may_stay && dir.exists(lock) ? 1 : 0;
    // With 3 snapshot files and one lock left while lock_may_stay, 3 + 2 + 1 = 6 entries are
    // expected.
    return dir.list().size() == files.size() + 2 + locks; // the binary file and the blob folder
}

std::string EarlierSet::Compiled() const
{
    fs::remove(dir.path() / "db.kidsobjdb");
    RunResult run = Run(Converter(), {"db.kidsobjdb.xml"}, dir.path().string());
    EXPECT_EQ(run.err, "");
    if (!dir.exists("db.kidsobjdb"))
        return "none";
    std::string compiled = dir.read("db.kidsobjdb");
    // A database equal to neither the earlier nor the newer one counts as "mixed".
    return compiled == earlier ? "earlier" : compiled == newer ? "new" : "mixed";
}

} // namespace e2e

#endif // _WIN32
