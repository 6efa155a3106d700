#include "e2e/blob_set_support.h"

// Driven from a POSIX host, also for the Windows programs.
#ifndef _WIN32

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/sanitizers.h"
#include "support/sample_files.h"

namespace e2e {

namespace fs = std::filesystem;

std::string BlobsDatabase(int count, char fill)
{
    testing_support::ByteColumnsObject object{0xABC, {}};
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
    size_t magic = bytes.find('\0');
    size_t tag = bytes.find('\0', magic + 1);
    size_t state = bytes.find('\0', tag + 1);
    return state == std::string::npos ? "cut short" : bytes.substr(tag + 1, state - tag - 1);
}

bool CanInject()
{
    return !kAddressSanitizer && !WindowsPrograms() &&
           std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
}

RunResult RunFailing(const std::string &cwd, const std::string &injection,
                     const std::vector<std::string> &args)
{
    std::vector<std::string> words = {"-f",       "-qq", "-o", "/dev/null", "-e", "inject=" + injection,
                                      Converter()};
    words.insert(words.end(), args.begin(), args.end());
    return Run("strace", words, cwd);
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

bool EarlierSet::Unchanged() const
{
    for (const auto &[name, bytes] : files) {
        if (!dir.exists(name) || dir.read(name) != bytes)
            return false;
    }
    return dir.list().size() == files.size() + 2; // the binary file and the blob folder
}

std::string EarlierSet::Compiled() const
{
    RunResult run = Run(Converter(), {"db.kidsobjdb.xml"}, dir.path().string());
    EXPECT_EQ(run.err, "");
    std::string compiled = dir.read("db.kidsobjdb");
    return compiled == earlier ? "earlier" : compiled == newer ? "new" : "mixed";
}

} // namespace e2e

#endif // _WIN32
