#ifndef COMMON_PLATFORM_ENTRY_LOCK_H
#define COMMON_PLATFORM_ENTRY_LOCK_H

// Platform: a lock that keeps a second holder away from a named entry of an
// open folder, for runs that must not work on the same files at once. The
// entry is a file made for the lock alone; the system lets the lock go
// when its holder's process ends in any way, so a kill never leaves it
// held. A file left by a holder that was killed is taken over by the next
// holder, which removes it when it lets go. Nothing but a regular file is
// ever taken or changed: whatever else stands at the name is left as it is,
// also one put there between the look at the name and the open (which may
// then open it, never following a link, and closes it untouched).
//
// POSIX: the file is opened relative to the folder (never through a link,
// never a pipe or a device) and locked with flock, which belongs to the
// open file, not to the process: a second acquire in the same process is
// refused as well. A new file is made exclusively and given mode 0644
// whatever the umask, so that whoever may read the folder may open it to
// lock it, also once a holder that was killed has left it. An
// existing file that this user may not open for writing is opened for
// reading, which flock needs no more than; one this user may not open at
// all counts as held. A file this object made but could not lock is removed
// again, unless another holder locked it first.
// Windows: the file is held open without any sharing and deleted when
// closed, which the system also does for a process that dies. A new file is
// made exclusively to be deleted when closed; an existing one is opened
// without following a reparse point, and marked to be deleted only once
// the handle shows a regular file. An existing file that may not be
// deleted by us (read-only, or denied by its permissions) is held open
// without any sharing all the same (for reading only, where its
// permissions deny the delete), and stays when let go. Windows always has
// this lock: never NoLocks.

#include <cstdint>
#include <string>

#include "common/platform/folder.h"

namespace Platform {

// What TryAcquire found at the lock's name.
enum class LockState {
    Held,     // this object holds the lock
    Taken,    // another holder has it, or its file exists and cannot be opened at all
    NotAFile, // something other than a regular file stands at the name: left as it is
    NoLocks,  // the file system has no locks (ENOLCK, EOPNOTSUPP, ENOSYS from flock)
    ReadOnly, // no lock file stands there and the folder takes no new file (EACCES, EROFS, EPERM on create)
    Failed,   // anything else: errno set (cannot tell, out of descriptors, EIO...)
};

class EntryLock {
public:
    EntryLock() = default;
    ~EntryLock() { Release(); }
    EntryLock(const EntryLock &) = delete;
    EntryLock &operator=(const EntryLock &) = delete;

    // Takes the lock named name in folder, making the file when missing;
    // another lock held by this object is let go first. errno is set for
    // every state but Held:
    //   Taken: EWOULDBLOCK (never EBUSY); on Windows also when the file
    //     stays denied to us over a few tries: one marked by its holder to
    //     be deleted denies every open, as one whose holder has just let it
    //     go does for a moment.
    //   NotAFile: ELOOP for a link (on Windows any reparse point), EISDIR
    //     for a folder, EINVAL for a pipe, a device or a socket, as the
    //     folder handle answers for them.
    //   NoLocks: flock's error (POSIX only). A file made for the lock is
    //     removed again.
    //   ReadOnly: the error of the create (EACCES, EROFS or EPERM; EACCES on
    //     Windows).
    //   Failed: EINVAL for a name that is no single name
    //     (Platform::IsSingleName), before anything is touched; otherwise
    //     the system's error, also of a look at the name that fails for any
    //     reason but a missing entry. A file made for the lock is removed
    //     again.
    LockState TryAcquire(const Folder &folder, const std::string &name);

    // Removes the file (while the name still leads to it) and lets the lock
    // go; nothing when none is held. A file held for reading only (Windows)
    // stays.
    void Release();

    bool Held() const { return handle_ != kNone; }

private:
    static const intptr_t kNone = -1;
    intptr_t handle_ = kNone; // the file: a descriptor on POSIX, a HANDLE on Windows
    intptr_t folder_ = kNone; // POSIX: a descriptor of the folder, for the removal
    std::string name_;
};

} // namespace Platform

#endif // COMMON_PLATFORM_ENTRY_LOCK_H
