#ifndef TESTS_SUPPORT_TEMP_DIR_H
#define TESTS_SUPPORT_TEMP_DIR_H

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes. Names are UTF-8 and use "/".
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    // path() / name, as a string.
    std::string file(const std::string &name) const;

    // Writes bytes to path() / name (creating missing folders).
    void write(const std::string &name, const std::string &bytes) const;
    void write(const std::string &name, const std::vector<uint8_t> &bytes) const;
    // Reads path() / name whole; fails the test when it cannot.
    std::string read(const std::string &name) const;
    bool exists(const std::string &name) const;
    // Names of the files and folders in path(), sorted, recursively, with '/'.
    std::vector<std::string> list() const;

private:
    std::filesystem::path path_;
};

// The names of dir.list() whose last component starts with '.': the hidden
// files that replacements and sets of files make while they work.
std::vector<std::string> HiddenNames(const TempDir &dir);

// The names the tests' sets give the files of their owned folders: those
// that end in ".bin" (a Utils::FileSet::NameRule).
bool BinNames(const std::string &name);

// What the folder root holds, recursively, by name with "/": for a file its
// bytes, "folder" for a folder, "link to " and its target for a link (never
// followed), "special" for a pipe, a device or a socket (never opened).
std::map<std::string, std::string> Snapshot(const std::filesystem::path &root);

// Reads a whole file as bytes; empty when it cannot be opened.
std::string ReadBytes(const std::filesystem::path &path);

// The short (8.3) name of the entry at path; "" when it has none other than
// its own name (always on POSIX).
std::string ShortName(const std::filesystem::path &path);

// ShortName of a file named long_name, made for that in a fresh temporary
// folder. wine makes short names from the long name alone.
std::string ShortNameOf(const std::string &long_name);

} // namespace testing_support

#endif // TESTS_SUPPORT_TEMP_DIR_H
