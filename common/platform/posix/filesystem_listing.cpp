// POSIX stand-in for the FindFirstFileExA / FindNextFileA / FindClose
// listing of one directory.
#include "common/platform/filesystem.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// The directory a pattern "<dir>\*" searches: the pattern less its final
// "*", with "\" read as "/"; the current directory when nothing is left.
std::string pattern_directory(const std::string &pattern)
{
    std::string dir = pattern;
    if (!dir.empty() && dir.back() == '*')
        dir.pop_back();
    std::replace(dir.begin(), dir.end(), '\\', '/');
    return dir.empty() ? std::string(".") : dir;
}

} // namespace

int FindFiles(const std::string &pattern, std::vector<DirEntry> *entries)
{
    entries->clear();
    DIR *dir = opendir(pattern_directory(pattern).c_str());
    if (!dir)
        return errno;
    int dir_fd = dirfd(dir);

    errno = 0;
    while (struct dirent *item = readdir(dir)) {
        std::string name = item->d_name;
        if (name.empty() || name == "." || name == "..")
            continue;
        DirEntry entry;
        entry.name = name;
        struct stat st;
        if (fstatat(dir_fd, item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.is_link = S_ISLNK(st.st_mode);
            entry.is_dir = S_ISDIR(st.st_mode);
            if (entry.is_link && fstatat(dir_fd, item->d_name, &st, 0) == 0)
                entry.is_dir = S_ISDIR(st.st_mode);
        }
        // An entry that vanished since readdir is reported as a file, as
        // the listing showed it.
        entries->push_back(std::move(entry));
        errno = 0;
    }
    int error = errno;
    closedir(dir);
    if (error != 0) {
        entries->clear();
        return error;
    }

    std::sort(entries->begin(), entries->end(),
              [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return 0;
}

} // namespace Platform
