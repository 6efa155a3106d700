// Outputs replaced whole through a new file and rename(), relative to the
// current folder or to an open one.
#include "common/platform/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/platform/posix/descriptors.h"
#include "common/platform/posix/replace_at.h"
#include "common/platform/temp_name.h"

namespace Platform {

namespace {

// The folder of path with its final '/', "" for a bare name.
std::string folder_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const int kOpenFlags = O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

// What a new file meets where it is to go.
enum class Meets { Nothing, RegularFile, InPlace, Refused };

// Looks at target as opening it for writing would, without emptying it or
// waiting on it. A regular file's status goes to *existing; a special file
// to be written as it is comes back open in *fd.
Meets examine(int dirfd, const std::string &target, ReplaceRules rules, struct stat *existing, int *fd)
{
    struct stat st;
    if (fstatat(dirfd, target.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Meets::Nothing : Meets::Refused;
    if (S_ISLNK(st.st_mode)) {
        if (rules.replace_link)
            return Meets::Nothing; // replaced by the rename; what it leads to is left alone
        errno = ELOOP;
        return Meets::Refused;
    }
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return Meets::Refused;
    }
    if (!S_ISREG(st.st_mode) && rules.replace_special)
        return Meets::Nothing;

    // O_NONBLOCK: a pipe without a reader fails at once (ENXIO) instead of
    // waiting for one. The kind is checked again on what was opened, in case
    // the entry changed meanwhile.
    int probe = openat(dirfd, target.c_str(), O_WRONLY | O_NONBLOCK | kOpenFlags);
    if (probe < 0)
        return Meets::Refused;
    if (fstat(probe, existing) != 0) {
        CloseFailing(probe);
        return Meets::Refused;
    }
    if (!S_ISREG(existing->st_mode)) {
        if (rules.replace_special) {
            close(probe);
            return Meets::Nothing;
        }
        *fd = probe;
        return Meets::InPlace;
    }
    close(probe);
    return Meets::RegularFile;
}

} // namespace

FILE *CreateReplacementAt(int dirfd, const std::string &target, const std::string &temp, ReplaceRules rules,
                          bool *in_place)
{
    *in_place = false;
    if (target.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    struct stat existing = {};
    int special = -1;
    Meets meets = examine(dirfd, target, rules, &existing, &special);
    if (meets == Meets::Refused)
        return nullptr;
    if (meets == Meets::InPlace) {
        *in_place = true;
        return StreamOver(special, "wb");
    }

    int fd = openat(dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0666);
    if (fd < 0)
        return nullptr;
    if (meets == Meets::RegularFile) {
        // Where the system lets us: the owner first, since a change of owner
        // clears the set-id bits that the mode may then set.
        if (existing.st_uid != geteuid() || existing.st_gid != getegid()) {
            int ignored = fchown(fd, existing.st_uid, existing.st_gid);
            (void)ignored;
        }
        fchmod(fd, existing.st_mode & 07777);
    }
    FILE *file = StreamOver(fd, "wb");
    if (!file) {
        int error = errno;
        unlinkat(dirfd, temp.c_str(), 0);
        errno = error;
    }
    return file;
}

FILE *OpenReplacement(const std::string &target, bool replace_link, std::string *temp_path)
{
    temp_path->clear();
    ReplaceRules rules;
    rules.replace_link = replace_link;
    std::string folder = folder_of(target);
    bool in_place = false;
    auto create = [&](const std::string &candidate) {
        return CreateReplacementAt(AT_FDCWD, target, candidate, rules, &in_place);
    };
    FILE *file = CreateReplacementFile(folder, target.substr(folder.size()), create, temp_path);
    if (in_place)
        temp_path->clear(); // a device or a pipe: there is no file to replace
    return file;
}

int CommitReplacement(const std::string &temp_path, const std::string &target)
{
    return rename(temp_path.c_str(), target.c_str());
}

int DiscardReplacement(const std::string &temp_path)
{
    return unlink(temp_path.c_str());
}

} // namespace Platform
