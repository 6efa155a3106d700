#ifndef COMMON_PLATFORM_ENTRY_LOCK_H
#define COMMON_PLATFORM_ENTRY_LOCK_H

// Platform: a lock that keeps a second holder away from a named entry of an
// open folder, for runs that must not work on the same files at once. The
// entry is a file made for the lock alone; the system lets the lock go
// when its holder's process ends in any way, so a kill never leaves it
// held. A file left by a holder that was killed is taken over by the next
// holder, which removes it when it lets go.
//
// POSIX: the file is opened relative to the folder (never through a link)
// and locked with flock, which belongs to the open file, not to the
// process: a second acquire in the same process is refused as well.
// Windows: the file is held open without any sharing and made to be
// deleted when closed, which the system also does for a process that dies.

#include <cstdint>
#include <string>

#include "common/platform/folder.h"

namespace Platform {

class EntryLock {
public:
    EntryLock() = default;
    ~EntryLock() { Release(); }
    EntryLock(const EntryLock &) = delete;
    EntryLock &operator=(const EntryLock &) = delete;

    // Takes the lock named name in folder, making the file when missing;
    // another lock held by this object is let go first. False with errno
    // EWOULDBLOCK (never EBUSY) when another holder has it: on Windows also
    // when the file stays denied to us over a few tries, as one whose holder
    // has just let it go is for a moment. Otherwise false with the system's
    // reason: ELOOP for a link at name (never followed), EISDIR for a
    // folder, EINVAL for anything else that is no regular file, EACCES
    // (EROFS on POSIX) where the folder may not be written, ENOLCK where the
    // file system has no locks.
    bool TryAcquire(const Folder &folder, const std::string &name);

    // Removes the file and lets the lock go; nothing when none is held.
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
