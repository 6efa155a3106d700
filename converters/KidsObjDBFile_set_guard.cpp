// The guard of a set: its lock, then its recovery.
#include "converters/KidsObjDBFile_set_guard.h"

#include <cerrno>
#include <cstring>

#include "common/debug.h"
#include "common/platform/folder.h"
#include "common/platform/paths.h"
#include "common/utils/file_set.h"
#include "converters/KidsObjDBFile.h"

namespace {

// Takes the lock of the set of the XML file at path into lock; false after
// a message when another run holds it.
bool take_lock(Platform::EntryLock &lock, const std::string &path)
{
    const size_t split = Platform::FolderPartLength(path);
    Platform::Folder folder;
    if (!folder.Open(path.substr(0, split), false))
        return true; // no folder, no set to mix (the conversion reports what it finds)
    if (lock.TryAcquire(folder, Utils::FileSet::SetFilePath(path, "lock").substr(split)))
        return true;
    // The lock keeps runs of this program apart; it is no condition of a
    // conversion. Only a holder stops the run. The other failures are a
    // folder we may not write (read-only, or no permission: no set of ours
    // can change there, so there is nothing to mix), a file system without
    // locks, a shortage of descriptors, memory or space, or something this
    // program never makes at the lock's name: refusing would stop, for good,
    // conversions that work without the lock.
    if (errno != EWOULDBLOCK)
        return true;
    DebugPrintf("The file \"%s\" is being converted by another run.\n", path.c_str());
    return false;
}

// Puts right what a stopped run left of the set; false after a message.
bool recover(const std::string &path, const std::string &blob_dir)
{
    const std::string record = Utils::FileSet::RecordPath(path);
    switch (Utils::FileSet::Recover(path, blob_dir, kidsobjdb_is_blob_file_name)) {
    case Utils::FileSet::Recovery::Done:
        return true;
    case Utils::FileSet::Recovery::Unusable:
        DebugPrintf(
            "The hidden file \"%s\" does not hold a record this program can act on; it was left as it "
            "is. Removing it lets the set be converted again and gives up whatever stopped conversion it "
            "may record, whose hidden files then stay.\n",
            record.c_str());
        return false;
    case Utils::FileSet::Recovery::Unreachable:
        DebugPrintf(
            "An earlier conversion of \"%s\" was stopped before it was complete, and its blob directory "
            "\"%s\" is missing, a link or no folder: nothing was changed. The next conversion completes "
            "it once the directory is back; removing \"%s\" gives it up instead.\n",
            path.c_str(), blob_dir.c_str(), record.c_str());
        return false;
    case Utils::FileSet::Recovery::Failed:
        break;
    }
    const char *reason = std::strerror(errno);
    DebugPrintf(
        "An earlier conversion of \"%s\" was stopped before it was complete, and what it left cannot be "
        "put right now; it stays as it is for the next conversion to complete.\nError given by the "
        "system: %s\n",
        path.c_str(), reason);
    return false;
}

} // namespace

bool KidsODBSetGuard::Take(const std::string &path, const std::string &blob_dir)
{
    return take_lock(lock_, path) && recover(path, blob_dir);
}
