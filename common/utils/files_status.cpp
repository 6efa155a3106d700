// File status, directory creation and removal, renaming.
#include "common/utils/files.h"

#include <cerrno>

#include "common/platform/filesystem.h"

namespace Utils {

bool FileExists(const std::string &path)
{
    Platform::FileStatus status;
    // False for a missing path and for a directory or any other entry that is not a regular file.
    return Platform::Stat64(path, &status) && status.is_regular;
}

bool DirExists(const std::string &path)
{
    // One trailing separator goes, except at the root ("/") and after a
    // drive ("C:\").
    std::string dir = path;
    // For example, "a/b/" becomes "a/b", while "/" (size 1) and "C:\" (":" before the separator)
    // are kept. Only one separator is dropped, so "a//" becomes "a/".
    if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\') && dir[dir.size() - 2] != ':')
        dir.pop_back();
    Platform::FileStatus status;
    return Platform::Stat64(dir, &status) && status.is_dir;
}

uint64_t GetFileSize(const std::string &path)
{
    Platform::FileStatus status;
    if (!Platform::Stat64(path, &status))
        return UINT64_MAX;
    return status.size;
}

bool GetFileDate(const std::string &path, int64_t *modified, int64_t *created, int64_t *accessed)
{
    Platform::FileStatus status;
    if (!Platform::Stat64(path, &status))
        return false;
    if (modified)
        *modified = status.modified;
    if (created)
        *created = status.created;
    if (accessed)
        *accessed = status.accessed;
    return true;
}

bool Mkdir(const std::string &path)
{
    // errno is read only when Platform::Mkdir has failed, so EEXIST comes from this call.
    return Platform::Mkdir(path) == 0 || errno == EEXIST;
}

bool RemoveFile(const std::string &path)
{
    return Platform::RemoveFile(path) == 0 || errno == ENOENT;
}

bool RemoveEmptyDir(const std::string &path)
{
    return Platform::RemoveEmptyDir(path) == 0 || errno == ENOENT;
}

bool RemoveDirFull(const std::string &path, bool show_ui, bool allow_undo, bool confirm)
{
    // A missing path, or one that is not a directory, counts as done, and nothing is removed.
    if (!DirExists(path))
        return true;
    // The flags are the inverse of the arguments: the defaults give kRemoveNoUi |
    // kRemoveNoConfirmation.
    unsigned flags = 0;
    if (!show_ui)
        flags |= Platform::kRemoveNoUi;
    if (allow_undo)
        flags |= Platform::kRemoveAllowUndo;
    if (!confirm)
        flags |= Platform::kRemoveNoConfirmation;
    return Platform::RemoveTree(path, flags);
}

bool RenameFile(const std::string &old_path, const std::string &new_path)
{
    return Platform::RenameFile(old_path, new_path) == 0;
}

} // namespace Utils
