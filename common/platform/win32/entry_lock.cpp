// The lock as a file held open without any sharing and marked to be deleted
// when its handle closes: while it is held every other open of it fails
// with a sharing violation, and closing it (or the death of the process,
// when the system closes its handles) removes it. A file that may not be
// deleted by us is held open for reading without any sharing instead, which
// keeps others away just as well; it stays when let go.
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

// The attributes of the entry at path, and in *error the reason when there
// are none.
DWORD look(const std::wstring &path, DWORD *error)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    *error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    return attributes;
}

// True for the answers of a file that stands but is closed to us: denied
// (also while it is on its way out), or held without sharing.
bool is_closed(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

} // namespace

LockState EntryLock::TryAcquire(const Folder &folder, const std::string &name)
{
    Release();
    std::wstring path;
    if (!Folder::Single(name) || !ToWidePath(folder.EntryPath(name), &path))
        return LockState::Failed;
    for (int attempt = 0; attempt < kAttempts; attempt++) {
        if (attempt > 0)
            Sleep(kPauseMs);
        // Looked at first: a link is never opened, since closing it would
        // remove it, nor is a device. A look that cannot tell is no answer
        // that the name is free.
        DWORD before_error;
        DWORD before = look(path, &before_error);
        if (int error = not_a_file_error(before)) {
            errno = error;
            return LockState::NotAFile;
        }
        if (before == INVALID_FILE_ATTRIBUTES && !IsMissingError(before_error) && !is_closed(before_error)) {
            errno = ErrnoOf(before_error);
            return LockState::Failed;
        }
        // Made exclusively when missing, and only opened when it stands:
        // an open that may also make the file is granted the delete on
        // close of a read-only file by some systems (wine).
        const bool missing = before == INVALID_FILE_ATTRIBUTES && IsMissingError(before_error);
        HANDLE handle = CreateFileW(
            path.c_str(), GENERIC_READ | DELETE, 0, nullptr, missing ? CREATE_NEW : OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            if (error == ERROR_SHARING_VIOLATION) {
                errno = EWOULDBLOCK;
                return LockState::Taken;
            }
            if (missing ? error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS : IsMissingError(error))
                continue; // made by another, or removed by its holder, since the look
            if (error != ERROR_ACCESS_DENIED && error != ERROR_WRITE_PROTECT) {
                errno = ErrnoOf(error);
                return LockState::Failed;
            }
            // Denied: a file on its way out (its attributes cannot be read
            // either), one that may not be deleted by us, or nothing there
            // and a folder that takes no new file from us.
            DWORD after_error;
            DWORD after = look(path, &after_error);
            if (int refusal = not_a_file_error(after)) {
                errno = refusal;
                return LockState::NotAFile;
            }
            if (after == INVALID_FILE_ATTRIBUTES) {
                if (missing && IsMissingError(after_error)) {
                    errno = EACCES;
                    return LockState::ReadOnly;
                }
                continue;
            }
            handle = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                error = GetLastError();
                if (error == ERROR_SHARING_VIOLATION) {
                    errno = EWOULDBLOCK;
                    return LockState::Taken;
                }
                if (error == ERROR_ACCESS_DENIED || IsMissingError(error))
                    continue;
                errno = ErrnoOf(error);
                return LockState::Failed;
            }
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(handle, &info)) {
            errno = ErrnoOf(GetLastError());
            CloseHandle(handle);
            return LockState::Failed;
        }
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // Made since it was looked at; a link opened to be deleted goes
            // as the handle closes.
            CloseHandle(handle);
            errno = ELOOP;
            return LockState::NotAFile;
        }
        handle_ = reinterpret_cast<intptr_t>(handle);
        return LockState::Held;
    }
    errno = EWOULDBLOCK;
    return LockState::Taken;
}

void EntryLock::Release()
{
    if (handle_ == kNone)
        return;
    CloseHandle(handle_of(handle_)); // which removes the file, unless it was held for reading
    handle_ = kNone;
}

} // namespace Platform
