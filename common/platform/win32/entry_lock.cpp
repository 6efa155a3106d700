// The lock as a file held open without any sharing and marked to be deleted
// when its handle closes: while it is held every other open of it fails
// with a sharing violation, and closing it (or the death of the process,
// when the system closes its handles) removes it.
#include "common/platform/entry_lock.h"

#include <cerrno>

#include <windows.h>

#include "common/platform/win32/replace_path.h"
#include "common/platform/win32/wide.h"

namespace Platform {

namespace {

// A file whose holder has just let it go may still be on its way out for a
// moment (another program, such as a virus scanner, may have it open), and
// while it is, every open is denied. It is asked for again this often, this
// many milliseconds apart, before it counts as held.
const int kAttempts = 5;
const DWORD kPauseMs = 20;

HANDLE handle_of(intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

bool is_missing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The error for an entry with attributes that is no regular file, or 0.
int not_a_file_error(DWORD attributes)
{
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return ELOOP;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EISDIR;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return EINVAL;
    return 0;
}

} // namespace

bool EntryLock::TryAcquire(const Folder &folder, const std::string &name)
{
    Release();
    std::wstring path;
    if (!ToWidePath(folder.EntryPath(name), &path))
        return false;
    for (int attempt = 0; attempt < kAttempts; attempt++) {
        if (attempt > 0)
            Sleep(kPauseMs);
        // Looked at first: a link is never opened, since closing it would
        // remove it, nor is a device.
        DWORD before = GetFileAttributesW(path.c_str());
        bool was_missing = before == INVALID_FILE_ATTRIBUTES && is_missing(GetLastError());
        if (int error = not_a_file_error(before)) {
            errno = error;
            return false;
        }
        HANDLE handle = CreateFileW(
            path.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_ALWAYS,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            BY_HANDLE_FILE_INFORMATION info;
            int error = 0;
            if (!GetFileInformationByHandle(handle, &info))
                error = ErrnoOf(GetLastError());
            else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                error = ELOOP; // made since it was looked at; the link goes as the handle closes
            if (error != 0) {
                CloseHandle(handle);
                errno = error;
                return false;
            }
            handle_ = reinterpret_cast<intptr_t>(handle);
            return true;
        }
        DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) {
            errno = EWOULDBLOCK;
            return false;
        }
        if (error != ERROR_ACCESS_DENIED) {
            errno = ErrnoOf(error);
            return false;
        }
        // Denied: a file on its way out (its attributes cannot be read
        // either), or something we may not take.
        DWORD after = GetFileAttributesW(path.c_str());
        DWORD after_error = after == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
        if (after != INVALID_FILE_ATTRIBUTES && (after & FILE_ATTRIBUTE_READONLY)) {
            errno = EACCES;
            return false;
        }
        if (int refusal = not_a_file_error(after)) {
            errno = refusal;
            return false;
        }
        if (was_missing && is_missing(after_error)) {
            errno = EACCES; // nothing there: the folder takes no new file from us
            return false;
        }
    }
    errno = EWOULDBLOCK;
    return false;
}

void EntryLock::Release()
{
    if (handle_ == kNone)
        return;
    CloseHandle(handle_of(handle_)); // which removes the file
    handle_ = kNone;
}

} // namespace Platform
