// The guard of a set: its lock, then its recovery.
#include "converters/KidsObjDBFile_set_guard.h"

#include <cerrno>
#include <cstring>

#include "common/debug.h"
#include "common/platform/folder.h"
#include "common/platform/paths.h"
#include "common/utils/file_set.h"

namespace {

// Takes the lock of the set of the XML file at path into lock; false after
// a message when another run holds it.
bool take_lock(Platform::EntryLock &lock, const std::string &path)
{
    const size_t split = Platform::FolderPartLength(path);
    Platform::Folder folder;
    if (!folder.Open(path.substr(0, split), false))
        return true; // no folder, no set to mix (the conversion reports what it finds)
    const Platform::LockState state =
        lock.TryAcquire(folder, Utils::FileSet::SetFilePath(path, "lock").substr(split));
    if (state == Platform::LockState::Held)
        return true;
    // The lock keeps runs of this program apart; it is no condition of a
    // conversion. Only a holder stops the run. The other failures are a
    // folder we may not write (read-only, or no permission: no set of ours
    // can change there, so there is nothing to mix), a file system without
    // locks, a shortage of descriptors, memory or space, or something this
    // program never makes at the lock's name: refusing would stop, for good,
    // conversions that work without the lock.
    if (state != Platform::LockState::Taken)
        return true;
    DebugPrintf("The file \"%s\" is being converted by another run.\n", path.c_str());
    return false;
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
    return take_lock(lock_, path) && recover(path, blob_dir);
}
