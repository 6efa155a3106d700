// Outputs replaced whole through a new file and rename(), relative to the
// current folder or to an open one.
#include "common/platform/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/platform/paths.h"
#include "common/platform/posix/descriptors.h"
#include "common/platform/posix/replace_at.h"
#include "common/platform/temp_name.h"

namespace Platform {

namespace {

const int kOpenFlags = O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

// What a new file meets where it is to go.
enum class Meets {
    Nothing,     // no entry
    RegularFile, // a regular file, whose status the new file takes
    Replaced,    // a link or a special file that the new file replaces as it is
    InPlace,     // a special file to be written as it is
    Refused,
};

// The process's own ids and file mode mask, read once: they do not change
// while it runs.
struct ProcessIds {
    uid_t uid;
    gid_t gid;
    mode_t umask_bits;
};

const ProcessIds &process_ids()
{
    static const ProcessIds ids = [] {
        mode_t mask = umask(0);
        umask(mask);
        return ProcessIds{geteuid(), getegid(), mask};
    }();
    return ids;
}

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
            return Meets::Replaced; // by the rename; what it leads to is left alone
        errno = ELOOP;
        return Meets::Refused;
    }
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return Meets::Refused;
    }
    if (!S_ISREG(st.st_mode) && rules.replace_special)
        return Meets::Replaced;
    // A file of ours that we may write needs no trial open.
    if (S_ISREG(st.st_mode) && st.st_uid == process_ids().uid && (st.st_mode & S_IWUSR)) {
        *existing = st;
        return Meets::RegularFile;
    }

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
            return Meets::Replaced;
        }
        *fd = probe;
        return Meets::InPlace;
    }
    close(probe);
    return Meets::RegularFile;
}

} // namespace

int CreateReplacementFdAt(int dirfd, const std::string &target, const std::string &temp, ReplaceRules rules,
                          bool *in_place, bool *existed)
{
    *in_place = false;
    *existed = false;
    if (target.empty()) {
        errno = ENOENT;
        return -1;
    }
    struct stat existing = {};
    int special = -1;
    Meets meets = examine(dirfd, target, rules, &existing, &special);
    if (meets == Meets::Refused)
        return -1;
    *existed = meets != Meets::Nothing;
    if (meets == Meets::InPlace) {
        *in_place = true;
        return special;
    }

    // The new file starts with the earlier file's permission bits as far as
    // the mask lets them through; the rest, and the owner, are set after.
    const ProcessIds &ids = process_ids();
    mode_t mode = meets == Meets::RegularFile ? existing.st_mode & 07777 : 0666;
    int fd = openat(dirfd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, mode);
    if (fd < 0)
        return -1;
    if (meets == Meets::RegularFile) {
        // The owner first, since a change of owner clears the set-id bits
        // that the mode may then set.
        bool chown = existing.st_uid != ids.uid || existing.st_gid != ids.gid;
        if (chown) {
            int ignored = fchown(fd, existing.st_uid, existing.st_gid);
            (void)ignored;
        }
        if (chown || (mode & (ids.umask_bits | 07000)) != 0)
            fchmod(fd, mode);
    }
    return fd;
}

FILE *CreateReplacementAt(int dirfd, const std::string &target, const std::string &temp, ReplaceRules rules,
                          bool *in_place, bool *existed)
{
    bool found = false;
    int fd = CreateReplacementFdAt(dirfd, target, temp, rules, in_place, &found);
    if (existed)
        *existed = found;
    if (fd < 0)
        return nullptr;
    if (*in_place)
        return StreamOver(fd, "wb"); // opened without waiting: blocking again for the writes
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        int error = errno;
        close(fd);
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
    std::string folder = target.substr(0, FolderPartLength(target));
    bool in_place = false;
    auto create = [&](const std::string &candidate) {
        return CreateReplacementAt(AT_FDCWD, target, candidate, rules, &in_place, nullptr);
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
