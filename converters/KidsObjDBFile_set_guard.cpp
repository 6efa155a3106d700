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

// Takes the lock at lock_path (its name starting at split) in folder into
// lock; false after a message when the set is not to be converted, busy
// being the message for a lock that another run holds. True with *state
// Held, or with the state in which the run goes on without the lock:
// NoLocks where the file system has no locks at all, ReadOnly where the
// folder takes no new file (so that no run of ours can change the set there
// either). Anything else refuses the set: a lock that cannot be had is what
// would let two runs work on the set at once, and the second "recover" the
// record of the first one's live work.
bool take_lock(Platform::EntryLock &lock, const Platform::Folder &folder, const std::string &lock_path,
               size_t split, const std::string &busy, Platform::LockState *state)
{
    *state = lock.TryAcquire(folder, lock_path.substr(split));
    switch (*state) {
    case Platform::LockState::Held:
    case Platform::LockState::NoLocks:
    case Platform::LockState::ReadOnly:
        return true;
    case Platform::LockState::Taken:
        DebugPrintf("%s", busy.c_str());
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

// Takes the locks of the set of the XML file at path, whose blob folder is
// blob_dir, into file_lock and folder_lock, each as take_lock says; false
// after a message when the set is not to be converted. The XML file's lock
// keeps the runs of this set apart, the blob folder's every run of a set
// that uses that folder (XML files whose suffixes differ only in letter
// case share it); both stand beside the XML file. True with *state Held
// when every lock that applies is held; ReadOnly when either lock is, or
// the XML file's folder is missing (*error then says why); NoLocks when
// the file system has no locks, or path ends in no single entry name.
bool take_locks(Platform::EntryLock &file_lock, Platform::EntryLock &folder_lock, const std::string &path,
                const std::string &blob_dir, Platform::LockState *state, int *error)
{
    *error = 0;
    const size_t split = Platform::FolderPartLength(path);
    if (!Platform::IsSingleName(path.substr(split))) {
        // No name of a file in a folder (on Windows one holding ':'): no set
        // keeps a record or a lock there, and the conversion reports what it
        // finds.
        *state = Platform::LockState::NoLocks;
        return true;
    }
    const std::string lock_path = Utils::FileSet::SetFilePath(path, "lock");
    Platform::Folder folder;
    if (!folder.Open(path.substr(0, split), false)) {
        if (errno != ENOENT && errno != ENOTDIR)
            return cannot_take(lock_path);
        *error = errno;
        *state = Platform::LockState::ReadOnly; // the conversion reports what it finds
        return true;
    }
    const std::string busy = "The file \"" + path + "\" is being converted by another run.\n";
    if (!take_lock(file_lock, folder, lock_path, split, busy, state))
        return false;
    if (*state == Platform::LockState::ReadOnly)
        *error = errno;
    // A blob folder that cannot be used is never read nor written.
    if (kidsodb_blob_folder_refusal(blob_dir) != nullptr)
        return true;
    // Nor is another folder reached through its short name (Windows): it is
    // the blob folder of another XML file, whose runs its lock would not
    // keep away.
    bool alias = false;
    if (folder.IsAliasOfOther(blob_dir.substr(Platform::FolderPartLength(blob_dir)), &alias) != 0)
        return cannot_take(lock_path);
    if (alias) {
        DebugPrintf("The blob directory \"%s\" reaches another folder through its short name, so the set is "
                    "not converted.\n",
                    blob_dir.c_str());
        return false;
    }
    const std::string folder_lock_file = Utils::FileSet::SetFilePath(blob_dir, "lock");
    const std::string folder_lock_path =
        path.substr(0, split) + folder_lock_file.substr(Platform::FolderPartLength(folder_lock_file));
    const std::string folder_busy = "The blob directory \"" + blob_dir + "\" is being used by another run.\n";
    Platform::LockState folder_state;
    if (!take_lock(folder_lock, folder, folder_lock_path, split, folder_busy, &folder_state))
        return false;
    if (folder_state == Platform::LockState::ReadOnly && *state != Platform::LockState::ReadOnly) {
        *error = errno;
        *state = Platform::LockState::ReadOnly;
    }
    return true;
}

// The failure of a recovery that could not put right what a stopped run
// left, with the system's reason (errno); false for the caller to return.
bool cannot_put_right(const std::string &path)
{
    const char *reason = std::strerror(errno);
    DebugPrintf(
        "An earlier conversion of \"%s\" was stopped before it was complete, and what it left cannot be "
        "put right now; it stays as it is for the next conversion to complete.\nError given by the "
        "system: %s\n",
        path.c_str(), reason);
    return false;
}

// The failure of a run that cannot tell whether a stopped run left a record
// of the set, with the system's reason (errno); false for the caller to
// return.
bool cannot_tell(const std::string &path)
{
    const char *reason = std::strerror(errno);
    DebugPrintf("Whether an earlier conversion of \"%s\" was stopped before it was complete cannot be told, "
                "so nothing was changed.\nError given by the system: %s\n",
                path.c_str(), reason);
    return false;
}

// Puts right what a stopped run left of the set; false after a message.
bool recover(const std::string &path, const std::string &blob_dir)
{
    const std::string record = Utils::FileSet::RecordPath(path);
    switch (Utils::FileSet::Recover(path, blob_dir, kidsobjdb_is_blob_file_name)) {
    case Utils::FileSet::Recovery::Done:
        return true;
    case Utils::FileSet::Recovery::CannotTell:
        return cannot_tell(path);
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
    return cannot_put_right(path);
}

// Where the folder takes no new file and the run goes on without the lock,
// no stopped run's record is acted on (another run may be at work on it):
// true when there is none; false after a message when there is one, or
// when nobody can tell, lock_error being why the lock was not had.
bool no_record(const std::string &path, int lock_error)
{
    Platform::Folder folder;
    if (!folder.Open(path.substr(0, Platform::FolderPartLength(path)), false))
        return errno == ENOENT || errno == ENOTDIR || cannot_tell(path);
    const std::string record = Utils::FileSet::RecordPath(path);
    Platform::EntryKind kind = folder.Kind(record.substr(Platform::FolderPartLength(record)));
    if (kind == Platform::EntryKind::Missing)
        return true;
    if (kind == Platform::EntryKind::Unknown)
        return cannot_tell(path);
    errno = lock_error;
    return cannot_put_right(path);
}

} // namespace

bool KidsODBSetGuard::Take(const std::string &path, const std::string &blob_dir)
{
    Platform::LockState state;
    int lock_error;
    if (!take_locks(file_lock_, folder_lock_, path, blob_dir, &state, &lock_error))
        return false;
    // Without the lock, recovery runs only where the file system has no
    // locks at all (NoLocks), as it did before there was one.
    if (state == Platform::LockState::ReadOnly)
        return no_record(path, lock_error);
    return recover(path, blob_dir);
}
