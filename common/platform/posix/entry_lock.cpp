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

#include "common/platform/posix/descriptors.h"

namespace Platform {

namespace {

// A file that changes under us this often is taken by others as fast as we
// look: we count it as held.
const int kAttempts = 100;

const int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int fd_of(intptr_t handle)
{
    return static_cast<int>(handle);
}

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when name in dir still leads to the file open as fd.
bool names_file(int dir, const char *name, int fd)
{
    struct stat named, opened;
    return fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &opened) == 0 &&
           same_file(named, opened);
}

// The state for the failure of a call on the entry at name whose error is
// error: NotAFile when what stands there now is no regular file (it may have
// changed since it was looked at), else Failed. errno is set either way.
LockState failure(int dir, const char *name, int error)
{
    struct stat named;
    if (error != ENOENT && fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(named.st_mode)) {
        errno = NotAFileError(named.st_mode);
        return LockState::NotAFile;
    }
    errno = error;
    return LockState::Failed;
}

// Opens the existing file at name for the lock: for writing where this user
// may (some file systems carry flock as a record lock, which needs a file
// open for writing to be exclusive), else for reading. -1 with errno set;
// EWOULDBLOCK when it cannot be opened at all, which counts as held.
int open_existing(int dir, const char *name)
{
    int fd = openat(dir, name, O_RDWR | kOpenFlags);
    if (fd >= 0 || (errno != EACCES && errno != EROFS))
        return fd;
    fd = openat(dir, name, O_RDONLY | kOpenFlags);
    if (fd < 0 && errno == EACCES)
        errno = EWOULDBLOCK;
    return fd;
}

// The state for a failed flock of errno.
LockState lock_failure()
{
    if (errno == EWOULDBLOCK || errno == EAGAIN) {
        errno = EWOULDBLOCK;
        return LockState::Taken;
    }
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
        return LockState::NoLocks;
    return LockState::Failed;
}

} // namespace

LockState EntryLock::TryAcquire(const Folder &folder, const std::string &name)
{
    Release();
    if (!Folder::Single(name))
        return LockState::Failed;
    const int dir = fd_of(folder.handle_);
    const char *entry = name.c_str();
    for (int attempt = 0; attempt < kAttempts; attempt++) {
        // Looked at first, so that a device or a pipe is never opened; a
        // look that cannot tell is no answer that the name is free.
        struct stat named;
        bool made_here = false; // the file is to be made, not opened
        int fd;
        if (fstatat(dir, entry, &named, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!S_ISREG(named.st_mode)) {
                errno = NotAFileError(named.st_mode);
                return LockState::NotAFile;
            }
            fd = open_existing(dir, entry);
            if (fd < 0 && errno == EWOULDBLOCK)
                return LockState::Taken;
        } else if (errno == ENOENT) {
            // Made exclusively, so that a file is removed again below only
            // by the run that made it.
            made_here = true;
            fd = openat(dir, entry, O_RDWR | O_CREAT | O_EXCL | kOpenFlags, 0644);
            if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
                return LockState::ReadOnly;
            // Readable by all whatever the umask: a file that a killed run
            // left and another user could not open would count as held by
            // that user for as long as it stays. A file system that keeps no
            // modes refuses, and its files are as open as they will be.
            if (fd >= 0)
                fchmod(fd, 0644);
        } else {
            return LockState::Failed;
        }
        if (fd < 0) {
            if (errno == (made_here ? EEXIST : ENOENT))
                continue; // made by another, or removed by its holder, since the look
            return failure(dir, entry, errno);
        }

        struct stat opened;
        LockState state = LockState::Held;
        if (fstat(fd, &opened) != 0) {
            state = LockState::Failed;
        } else if (!S_ISREG(opened.st_mode)) {
            errno = NotAFileError(opened.st_mode);
            state = LockState::NotAFile;
        } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            state = lock_failure();
        }
        if (state != LockState::Held) {
            // A file we made is ours to remove, unless another holder has
            // locked it meanwhile (which a third would then not see), and
            // only while the name still leads to it.
            const int error = errno;
            if (made_here && state != LockState::Taken && names_file(dir, entry, fd))
                unlinkat(dir, entry, 0);
            close(fd);
            errno = error;
            return state;
        }
        if (fstatat(dir, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(named, opened)) {
            int kept = fcntl(dir, F_DUPFD_CLOEXEC, 0);
            if (kept < 0) {
                const int error = errno;
                if (made_here)
                    unlinkat(dir, entry, 0); // still held, and the name leads to it
                close(fd);
                errno = error;
                return LockState::Failed;
            }
            handle_ = fd;
            folder_ = kept;
            name_ = name;
            return LockState::Held;
        }
        close(fd); // its holder removed it as we opened it: the name leads elsewhere now
    }
    errno = EWOULDBLOCK;
    return LockState::Taken;
}

void EntryLock::Release()
{
    if (handle_ == kNone)
        return;
    // Removed while still held, so that nobody takes the lock on a file that
    // is on its way out; and only while the name still leads to it.
    if (names_file(fd_of(folder_), name_.c_str(), fd_of(handle_)))
        unlinkat(fd_of(folder_), name_.c_str(), 0);
    close(fd_of(handle_));
    close(fd_of(folder_));
    handle_ = kNone;
    folder_ = kNone;
    name_.clear();
}

} // namespace Platform
