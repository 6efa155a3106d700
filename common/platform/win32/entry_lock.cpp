// The lock as a file held open without any sharing and deleted when its
// handle closes (or the process dies, when the system closes its handles):
// while it is held every other open of it fails. A new file is made to be
// deleted on close from the start. An existing one is opened as it is (a
// reparse point never followed), and marked to be deleted only once the
// handle shows a regular file, so that nothing else that a race puts at the
// name is ever removed. While marked it is denied to every other open,
// which counts as held once it stays so over a few tries. A file that
// may not be deleted by us is held open without any sharing all the same,
// which keeps others away just as well; it stays when let go.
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

const DWORD kNoFollow = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;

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

// True when the call that just failed with error met the lock of another
// holder: the file open without sharing. A file marked by its holder to go
// when it lets go is denied to every open, as one on its way out after its
// holder let it go is for a moment (while another program, such as a virus
// scanner, has it open): that denial is asked again, and counts as held
// only when it stays.
bool is_held(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION;
}

// The attributes of the entry at path, and in *error the reason when there
// are none; *held when the look met a holder's lock (is_held).
DWORD look(const std::wstring &path, DWORD *error, bool *held)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    *error = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_SUCCESS;
    *held = attributes == INVALID_FILE_ATTRIBUTES && is_held(*error);
    return attributes;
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
        // Looked at first, so that a link or a device is never opened. A
        // look that cannot tell is no answer that the name is free.
        DWORD before_error;
        bool held;
        DWORD before = look(path, &before_error, &held);
        if (int error = not_a_file_error(before)) {
            errno = error;
            return LockState::NotAFile;
        }
        if (held) {
            errno = EWOULDBLOCK;
            return LockState::Taken;
        }
        if (before == INVALID_FILE_ATTRIBUTES && !IsMissingError(before_error) &&
            before_error != ERROR_ACCESS_DENIED) {
            errno = ErrnoOf(before_error);
            return LockState::Failed;
        }
        // Made exclusively when missing, and then ours from the start: an
        // exclusive create never opens what stands at the name. What stands
        // there is only opened, and marked to go once it shows a regular
        // file.
        const bool missing = before == INVALID_FILE_ATTRIBUTES && IsMissingError(before_error);
        bool to_mark = !missing;
        HANDLE handle =
            CreateFileW(path.c_str(), GENERIC_READ | DELETE, 0, nullptr, missing ? CREATE_NEW : OPEN_EXISTING,
                        missing ? kNoFollow | FILE_FLAG_DELETE_ON_CLOSE : kNoFollow, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            if (is_held(error)) {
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
            DWORD after = look(path, &after_error, &held);
            if (int refusal = not_a_file_error(after)) {
                errno = refusal;
                return LockState::NotAFile;
            }
            if (held) {
                errno = EWOULDBLOCK;
                return LockState::Taken;
            }
            if (after == INVALID_FILE_ATTRIBUTES) {
                if (missing && IsMissingError(after_error)) {
                    errno = EACCES;
                    return LockState::ReadOnly;
                }
                continue;
            }
            handle = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, kNoFollow, nullptr);
            if (handle == INVALID_HANDLE_VALUE) {
                error = GetLastError();
                if (is_held(error)) {
                    errno = EWOULDBLOCK;
                    return LockState::Taken;
                }
                if (error == ERROR_ACCESS_DENIED || IsMissingError(error))
                    continue;
                errno = ErrnoOf(error);
                return LockState::Failed;
            }
            to_mark = false;
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(handle, &info)) {
            errno = ErrnoOf(GetLastError());
            CloseHandle(handle);
            return LockState::Failed;
        }
        if (int refusal = not_a_file_error(info.dwFileAttributes)) {
            // Put there since it was looked at; never marked, so closed as
            // it is.
            CloseHandle(handle);
            errno = refusal;
            return LockState::NotAFile;
        }
        if (to_mark) {
            FILE_DISPOSITION_INFO disposition = {TRUE};
            if (!SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition))) {
                const DWORD error = GetLastError();
                if (error != ERROR_ACCESS_DENIED) {
                    CloseHandle(handle);
                    errno = ErrnoOf(error);
                    return LockState::Failed;
                }
                // May not be deleted by us (read-only): held all the same,
                // and it stays.
            }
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
    CloseHandle(handle_of(handle_)); // which removes the file, unless it may not be deleted by us
    handle_ = kNone;
}

} // namespace Platform
