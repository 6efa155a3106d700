// The guard of a set: its lock, then its recovery.
#include "converters/KidsObjDBFile_set_guard.h"

#include <cerrno>
#include <cstring>

#include "common/debug.h"
#include "common/platform/folder.h"
#include "common/platform/paths.h"
#include "common/utils/file_set.h"

namespace {

// The refusal of a set whose lock at lock_path cannot be taken, with the
// system's reason (errno); false for the caller to return.
bool cannot_take(const std::string &lock_path)
{
    const char *reason = std::strerror(errno);
    DebugPrintf("The lock \"%s\" of the set cannot be taken, so the set is not converted.\nError given by "
                "the system: %s\n",
                lock_path.c_str(), reason);
    return false;
}

// Takes the lock of the set of the XML file at path into lock; false after
// a message when the set is not to be converted. True with *state Held, or
// with the state in which the run goes on without the lock: NoLocks where
// the file system has no locks at all, ReadOnly where the folder takes no
// new file (so that no run of ours can change the set there either; also
// when the folder is missing, where there is no set to mix). Anything
// else refuses the set: a lock that cannot be had is what would let two
// runs work on the set at once, and the second "recover" the record of the
// first one's live work.
bool take_lock(Platform::EntryLock &lock, const std::string &path, Platform::LockState *state)
{
    const size_t split = Platform::FolderPartLength(path);
    const std::string lock_path = Utils::FileSet::SetFilePath(path, "lock");
    Platform::Folder folder;
    if (!folder.Open(path.substr(0, split), false)) {
        if (errno != ENOENT && errno != ENOTDIR)
            return cannot_take(lock_path);
        *state = Platform::LockState::ReadOnly; // the conversion reports what it finds
        return true;
    }
    *state = lock.TryAcquire(folder, lock_path.substr(split));
    switch (*state) {
    case Platform::LockState::Held:
    case Platform::LockState::NoLocks:
    case Platform::LockState::ReadOnly:
        return true;
    case Platform::LockState::Taken:
        DebugPrintf("The file \"%s\" is being converted by another run.\n", path.c_str());
        return false;
    case Platform::LockState::NotAFile:
        DebugPrintf("The hidden file \"%s\" is not a lock file of this program; it was left as it is, and "
                    "the set is not converted until it is removed.\n",
                    lock_path.c_str());
        return false;
    case Platform::LockState::Failed:
        break;
    }
    return cannot_take(lock_path);
}

// Puts right what a stopped run left of the set; false after a message.
bool recover(const std::string &path, const std::string &blob_dir)
{
    switch (Utils::FileSet::Recover(path, blob_dir)) {
    case Utils::FileSet::Recovery::Done:
        return true;
    case Utils::FileSet::Recovery::Unusable:
        DebugPrintf(
            "The hidden file \"%s\" does not hold a record this program can act on; it was left as it "
            "is and may be removed.\n",
            Utils::FileSet::RecordPath(path).c_str());
        return false;
    case Utils::FileSet::Recovery::Failed:
        break;
    }
    const char *reason = std::strerror(errno);
    DebugPrintf("An earlier conversion of \"%s\" was stopped while it replaced the file and its blob files, "
                "and what it left cannot be put right.\nError given by the system: %s\n",
                path.c_str(), reason);
    return false;
}

} // namespace

bool KidsODBSetGuard::Take(const std::string &path, const std::string &blob_dir)
{
    // Recovery runs also without the lock (NoLocks, ReadOnly), as it did
    // before there was one.
    Platform::LockState state;
    return take_lock(lock_, path, &state) && recover(path, blob_dir);
}
