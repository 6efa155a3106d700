// Outputs replaced whole through a new file and MoveFileExW, and entries of
// untrusted folders opened without following reparse points. Paths arrive
// in UTF-8 and go to the wide-character calls as UTF-16.
#include "common/platform/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>

#include <windows.h>

#include "common/platform/paths.h"
#include "common/platform/temp_name.h"
#include "common/platform/win32/replace_path.h"
#include "common/platform/win32/wide.h"

namespace Platform {

namespace {

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

bool IsMissingError(unsigned long error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

int ErrnoOf(unsigned long error)
{
    // ENOENT is every caller's "nothing stands there", so it is given for
    // exactly those answers; a drive, a network or a name that fails says
    // nothing of what stands at the name, and gets an error of its own.
    if (IsMissingError(error))
        return ENOENT;
    switch (error) {
    case ERROR_INVALID_DRIVE:
        return ENODEV;
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
        return ENXIO;
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
        return EIO;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_BAD_PATHNAME:
        return EINVAL;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    default:
        return EINVAL;
    }
}

namespace {

void set_errno_from_system()
{
    errno = ErrnoOf(GetLastError());
}

FILE *fail_closing(HANDLE handle, int error)
{
    CloseHandle(handle);
    errno = error;
    return nullptr;
}

// A runtime stream over handle, which is closed when none can be had.
FILE *stream_over(HANDLE handle, int flags, const char *mode)
{
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0)
        return fail_closing(handle, EMFILE);
    FILE *file = _fdopen(fd, mode);
    if (!file) {
        int error = errno;
        _close(fd);
        errno = error;
    }
    return file;
}

} // namespace

FILE *CreateReplacementPath(const std::string &target, const std::string &temp, ReplaceRules rules,
                            bool *in_place)
{
    *in_place = false;
    if (target.empty()) {
        errno = ENOENT;
        return nullptr;
    }

    // What opening the target for writing would meet, without emptying it;
    // a folder, a read-only file or one that is locked refuses the access.
    std::wstring wide_target;
    if (!ToWidePath(target, &wide_target))
        return nullptr;
    HANDLE probe = CreateFileW(wide_target.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        if (GetFileType(probe) != FILE_TYPE_DISK) {
            if (!rules.replace_special) {
                *in_place = true;
                return stream_over(probe, _O_WRONLY, "wb"); // a device: written as it is
            }
            CloseHandle(probe);
        } else {
            BY_HANDLE_FILE_INFORMATION info;
            if (!GetFileInformationByHandle(probe, &info))
                return fail_closing(probe, ErrnoOf(GetLastError()));
            CloseHandle(probe);
            // Windows refuses to write a read-only file; the check is made
            // here as well, since the open above may be granted where Windows
            // is only emulated.
            bool link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            bool refused = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) || (link && !rules.replace_link);
            if (refused) {
                errno = EACCES;
                return nullptr;
            }
        }
    } else {
        DWORD error = GetLastError();
        if (!IsMissingError(error)) {
            errno = ErrnoOf(error);
            return nullptr;
        }
    }

    std::wstring wide_temp;
    if (!ToWidePath(temp, &wide_temp))
        return nullptr;
    HANDLE handle = CreateFileW(wide_temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_errno_from_system();
        return nullptr;
    }
    FILE *file = stream_over(handle, _O_WRONLY, "wb");
    if (!file) {
        int error = errno;
        DeleteFileW(wide_temp.c_str());
        errno = error;
    }
    return file;
}

FILE *OpenReplacement(const std::string &target, bool replace_link, std::string *temp_path)
{
    temp_path->clear();
    ReplaceRules rules;
    rules.replace_link = replace_link;
    std::string folder = target.substr(0, FolderPartLength(target));
    bool in_place = false;
    auto create = [&](const std::string &candidate) {
        return CreateReplacementPath(target, candidate, rules, &in_place);
    };
    FILE *file = CreateReplacementFile(folder, target.substr(folder.size()), create, temp_path);
    if (in_place)
        temp_path->clear(); // a device: there is no file to replace
    return file;
}

int CommitReplacement(const std::string &temp_path, const std::string &target)
{
    std::wstring wide_temp, wide_target;
    if (!ToWidePath(temp_path, &wide_temp) || !ToWidePath(target, &wide_target))
        return -1;
    if (!MoveFileExW(wide_temp.c_str(), wide_target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        set_errno_from_system();
        return -1;
    }
    return 0;
}

int DiscardReplacement(const std::string &temp_path)
{
    std::wstring wide_temp;
    if (!ToWidePath(temp_path, &wide_temp))
        return -1;
    if (!DeleteFileW(wide_temp.c_str())) {
        set_errno_from_system();
        return -1;
    }
    return 0;
}

FILE *OpenEntryNoFollow(const std::string &path, const char *mode)
{
    // The reparse point itself is opened, never what it leads to; a folder
    // opens only with the backup flag, and is then refused by its kind.
    std::wstring wide_path;
    if (!ToWidePath(path, &wide_path))
        return nullptr;
    HANDLE handle =
        CreateFileW(wide_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_errno_from_system();
        return nullptr;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return fail_closing(handle, EINVAL);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info))
        return fail_closing(handle, ErrnoOf(GetLastError()));
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return fail_closing(handle, ELOOP);
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return fail_closing(handle, EISDIR);
    return stream_over(handle, _O_RDONLY, mode);
}

} // namespace Platform
