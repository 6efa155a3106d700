// Outputs replaced whole through a new file and rename().
#include "common/platform/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/platform/posix/descriptors.h"
#include "common/platform/temp_name.h"

namespace Platform {

namespace {

// The folder of path with its final '/', "" for a bare name.
std::string folder_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool is_link(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace

FILE *OpenReplacement(const std::string &target, bool replace_link, std::string *temp_path)
{
    temp_path->clear();
    if (target.empty()) {
        errno = ENOENT;
        return nullptr;
    }

    // What opening the target for writing would meet, without emptying it:
    // O_NOFOLLOW fails on a link, O_NONBLOCK keeps a pipe from waiting.
    struct stat existing = {};
    bool exists = false;
    int probe = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (probe >= 0) {
        if (fstat(probe, &existing) != 0)
            return CloseFailing(probe);
        if (!S_ISREG(existing.st_mode))
            return StreamOver(probe, "wb"); // a device or a pipe: written in place
        close(probe);
        exists = true;
    } else if (errno == ENXIO) {
        // A pipe that nobody reads yet: wait for a reader, as any writer of
        // a pipe does.
        int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        return fd < 0 ? nullptr : StreamOver(fd, "wb");
    } else if (errno == ELOOP && replace_link && is_link(target)) {
        // Replaced by the rename like a missing file; what it leads to is
        // left alone.
    } else if (errno != ENOENT) {
        return nullptr; // a link (ELOOP), a folder (EISDIR), no permission...
    }

    std::string folder = folder_of(target);
    auto create = [exists, &existing](const std::string &candidate) -> FILE * {
        int fd =
            open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0)
            return nullptr;
        if (exists) {
            // Where the system lets us: the owner first, since a change of
            // owner clears the set-id bits that the mode may then set.
            if (existing.st_uid != geteuid() || existing.st_gid != getegid()) {
                int ignored = fchown(fd, existing.st_uid, existing.st_gid);
                (void)ignored;
            }
            fchmod(fd, existing.st_mode & 07777);
        }
        FILE *file = StreamOver(fd, "wb");
        if (!file) {
            int error = errno;
            DiscardReplacement(candidate);
            errno = error;
        }
        return file;
    };
    return CreateReplacementFile(folder, target.substr(folder.size()), create, temp_path);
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
