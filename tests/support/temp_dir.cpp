/*
 * Makes and removes uniquely named temporary folders and reads and writes files under them through
 * UTF-8 paths. Free helpers list hidden names, snapshot a folder tree byte for byte and look up
 * Windows short names. ShortNameOf puts these together: it writes an empty file into a fresh
 * TempDir and asks ShortName about it.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir()
{
    // Random bits, a process-wide atomic counter and the clock together keep names apart across
    // threads, objects and parallel test processes.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    std::ostringstream name;
    name << "gc_test_" << std::hex << rd() << "_" << counter++ << "_"
         << std::chrono::steady_clock::now().time_since_epoch().count();
    // Kept with "/" separators, so that texts made from it look the same on
    // every system (Windows takes "/" as well).
    path_ = fs::u8path((fs::temp_directory_path() / name.str()).generic_u8string());
    // The throwing overload: a folder that cannot be made fails construction with an exception.
    fs::create_directories(path_);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing. A folder that cannot be removed
    // stays behind.
    fs::remove_all(path_, ec);
}

std::string TempDir::file(const std::string &name) const
{
    return (path_ / fs::u8path(name)).generic_u8string();
}

void TempDir::write(const std::string &name, const std::string &bytes) const
{
    fs::path target = path_ / fs::u8path(name);
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // ASSERT_TRUE in a void helper returns only from this function, and the calling test goes on
    // after the failure is recorded.
    ASSERT_TRUE(out.good()) << "cannot write " << target;
}

void TempDir::write(const std::string &name, const std::vector<uint8_t> &bytes) const
{
    write(name, std::string(bytes.begin(), bytes.end()));
}

std::string TempDir::read(const std::string &name) const
{
    fs::path target = path_ / fs::u8path(name);
    // Only expected: the test goes on, and ReadBytes then gives "" for a missing file.
    EXPECT_TRUE(fs::exists(target)) << "missing " << target;
    return ReadBytes(target);
}

bool TempDir::exists(const std::string &name) const
{
    return fs::exists(path_ / fs::u8path(name));
}

std::vector<std::string> TempDir::list() const
{
    std::vector<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(path_))
        names.push_back(fs::relative(entry.path(), path_).generic_u8string());
    // Sorted so that results do not depend on the order in which the system lists entries.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadBytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::map<std::string, std::string> Snapshot(const fs::path &root)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // symlink_status does not follow the link, so the entry is classed as the link itself.
        std::string &entry = entries[it->path().lexically_relative(root).generic_u8string()];
        fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status))
            entry = "link to " + fs::read_symlink(it->path()).generic_u8string();
        else if (fs::is_directory(status))
            entry = "folder";
        else if (fs::is_regular_file(status))
            entry = ReadBytes(it->path());
        else
            entry = "special";
    }
    return entries;
}

std::vector<std::string> HiddenNames(const TempDir &dir)
{
    std::vector<std::string> hidden;
    for (const std::string &name : dir.list()) {
        // rfind gives npos for a name with no '/', and npos + 1 is 0, so the whole name is taken.
        // For "a/.tmp" the leaf is ".tmp".
        std::string leaf = name.substr(name.rfind('/') + 1);
        if (!leaf.empty() && leaf[0] == '.')
            hidden.push_back(name);
    }
    return hidden;
}

bool BinNames(const std::string &name)
{
    // Needs more than the suffix itself: ".bin" is false, "x.bin" is true.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0;
}

std::string ShortName(const fs::path &path)
{
#ifdef _WIN32
    wchar_t shorter[MAX_PATH];
    DWORD length = GetShortPathNameW(path.wstring().c_str(), shorter, MAX_PATH);
    // 0 means the call failed; a length of MAX_PATH or more is the buffer size needed, so the name
    // did not fit.
    if (length == 0 || length >= MAX_PATH)
        return "";
    std::string name = fs::path(std::wstring(shorter, length)).filename().u8string();
    // A name without '~' is taken to be the long name itself, so it counts as none.
    return name.find('~') == std::string::npos ? "" : name;
#else
    (void)path;
    return "";
#endif
}

std::string ShortNameOf(const std::string &long_name)
{
    // The probe folder is removed on return, after ShortName has read the name.
    TempDir probe;
    probe.write(long_name, "");
    return ShortName(probe.path() / fs::u8path(long_name));
}

} // namespace testing_support
