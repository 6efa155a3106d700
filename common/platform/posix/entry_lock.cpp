// The lock as flock on a file opened relative to the folder's descriptor.
// A holder removes the file while it still holds it; whoever opened the same
// file just before then locks a file that no longer has the name, which is
// why every lock taken is checked against the name before it counts.
#include "common/platform/entry_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// A file that changes under us this often is taken by others as fast as we
// look: we count it as held.
const int kAttempts = 100;

int fd_of(intptr_t handle)
{
    return static_cast<int>(handle);
}

// The error for an entry of the given mode that is no regular file.
int not_a_file_error(mode_t mode)
{
    return S_ISLNK(mode) ? ELOOP : S_ISDIR(mode) ? EISDIR : EINVAL;
}

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

bool EntryLock::TryAcquire(const Folder &folder, const std::string &name)
{
    Release();
    const int dir = fd_of(folder.handle_);
    for (int attempt = 0; attempt < kAttempts; attempt++) {
        // Looked at first, so that a device or a pipe is never opened.
        struct stat named;
        if (fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(named.st_mode)) {
            errno = not_a_file_error(named.st_mode);
            return false;
        }
        int fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                        0600);
        if (fd < 0) {
            int error = errno;
            if (error != ENOENT && fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                !S_ISREG(named.st_mode))
                error = not_a_file_error(named.st_mode);
            errno = error;
            return false;
        }
        struct stat opened;
        int error = 0;
        if (fstat(fd, &opened) != 0)
            error = errno;
        else if (!S_ISREG(opened.st_mode))
            error = not_a_file_error(opened.st_mode);
        else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            error = errno == EAGAIN ? EWOULDBLOCK : errno;
        if (error != 0) {
            close(fd);
            errno = error;
            return false;
        }
        if (fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(named, opened)) {
            int kept = fcntl(dir, F_DUPFD_CLOEXEC, 0);
            if (kept < 0) {
                error = errno;
                close(fd);
                errno = error;
                return false;
            }
            handle_ = fd;
            folder_ = kept;
            name_ = name;
            return true;
        }
        close(fd); // its holder removed it as we opened it: the name leads elsewhere now
    }
    errno = EWOULDBLOCK;
    return false;
}

void EntryLock::Release()
{
    if (handle_ == kNone)
        return;
    // Removed while still held, so that nobody takes the lock on a file that
    // is on its way out; and only while the name still leads to it.
    struct stat named, held;
    if (fstatat(fd_of(folder_), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        fstat(fd_of(handle_), &held) == 0 && same_file(named, held))
        unlinkat(fd_of(folder_), name_.c_str(), 0);
    close(fd_of(handle_));
    close(fd_of(folder_));
    handle_ = kNone;
    folder_ = kNone;
    name_.clear();
}

} // namespace Platform
