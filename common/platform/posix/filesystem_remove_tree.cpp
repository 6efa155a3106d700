// POSIX stand-in for the shell's recursive delete (SHFileOperationW with
// FO_DELETE). The walk goes through directory descriptors opened with
// O_NOFOLLOW, so a link met inside the tree (or swapped in while deleting)
// is removed as a link and nothing outside the tree is touched.
#include "common/platform/filesystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform {

namespace {

// Empties the directory open on dir_fd (which it takes over and closes).
bool empty_directory(int dir_fd)
{
    DIR *dir = fdopendir(dir_fd);
    if (!dir) {
        close(dir_fd);
        return false;
    }
    bool ok = true;
    std::vector<std::string> names;
    while (struct dirent *item = readdir(dir)) {
        std::string name = item->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    for (const std::string &name : names) {
        struct stat st;
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            int child = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !empty_directory(child)) {
                ok = false;
                continue;
            }
            if (unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                ok = false;
        } else if (unlinkat(dirfd(dir), name.c_str(), 0) != 0 && errno != ENOENT) {
            ok = false;
        }
    }
    closedir(dir);
    return ok;
}

// True for the paths the delete must never take: "", the root, the current
// directory and every folder that holds it (such as ".."), however they are
// spelled.
bool is_protected(const std::string &path)
{
    if (path.empty())
        return true;
    char resolved[PATH_MAX];
    char current[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return false; // nothing there to protect; the delete fails on its own
    const std::string dir = resolved;
    if (dir == "/")
        return true;
    if (!realpath(".", current))
        return false;
    const std::string here = current;
    return here == dir || here.compare(0, dir.size() + 1, dir + "/") == 0;
}

} // namespace

bool RemoveTree(const std::string &path, unsigned flags)
{
    (void)flags; // see kRemoveNoUi and its companions
    if (is_protected(path))
        return false;

    // A trailing "/" would make the system follow a final link.
    std::string target = path;
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();

    int dir_fd = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir_fd < 0)
        return false;
    if (!empty_directory(dir_fd))
        return false;
    return rmdir(target.c_str()) == 0;
}

} // namespace Platform
