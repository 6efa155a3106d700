// A folder held open as a handle without delete sharing, so that it can be
// neither removed nor renamed (nor replaced by a link) while we work in it;
// its entries are reached through its path with the wide-character calls,
// reparse points never followed.
#include "common/platform/folder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <io.h>
#include <new>

#include <windows.h>

#include "common/platform/fault_injection.h"
#include "common/platform/filesystem.h"
#include "common/platform/paths.h"
#include "common/platform/win32/replace_path.h"
#include "common/platform/win32/wide.h"

namespace Platform {

namespace {

HANDLE handle_of(intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

int fail_with_system_error()
{
    errno = ErrnoOf(GetLastError());
    return -1;
}

// True when a test's hook answers call on name in the system's place, with
// its error left for GetLastError as the system call would leave it (which
// is then not made).
bool injected(FaultCall call, const std::string &name)
{
    unsigned long error = InjectedFault(call, name);
    if (error == 0)
        return false;
    SetLastError(static_cast<DWORD>(error));
    return true;
}

// True for the answer of a search with a wildcard in a folder that stands
// (held open) when no entry matches: no entries, not a missing folder.
bool found_no_entry(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND;
}

// Whether name may be the short (8.3) name of an entry of another name:
// every such short name holds a '~'.
bool may_be_short_name(const std::string &name)
{
    return IsSingleName(name) && name.find('~') != std::string::npos;
}

// Whether two names are one to the file system, which ignores letter case.
bool same_name(const wchar_t *first, const std::wstring &second)
{
    return CompareStringOrdinal(first, -1, second.c_str(), -1, TRUE) == CSTR_EQUAL;
}

} // namespace

bool Folder::Open(const std::string &path, bool refuse_link)
{
    Close();
    std::wstring wide;
    if (!ToWidePath(path.empty() ? std::string(".") : path, &wide))
        return false;
    // Opened for no access but its attributes; the backup flag lets a folder
    // be opened at all. Without delete sharing nobody may remove or rename
    // it while it is open.
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (refuse_link ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE handle = injected(FaultCall::Open, path)
                        ? INVALID_HANDLE_VALUE
                        : CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail_with_system_error();
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    int error = 0;
    if (!GetFileInformationByHandle(handle, &info))
        error = ErrnoOf(GetLastError());
    else if (refuse_link && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        error = ELOOP;
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        error = ENOENT; // Windows' own answer for a file taken as a folder
    if (error != 0) {
        CloseHandle(handle);
        errno = error;
        return false;
    }
    path_ = path;
    handle_ = reinterpret_cast<intptr_t>(handle);
    return true;
}

void Folder::Close()
{
    if (handle_ != kClosed) {
        CloseHandle(handle_of(handle_));
        handle_ = kClosed;
    }
}

EntryKind Folder::Kind(const std::string &name) const
{
    std::wstring wide;
    if (!Single(name) || !ToWidePath(EntryPath(name), &wide))
        return EntryKind::Unknown;
    DWORD attributes =
        injected(FaultCall::Kind, name) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        errno = ErrnoOf(error);
        return IsMissingError(error) ? EntryKind::Missing : EntryKind::Unknown;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return EntryKind::Special;
    return EntryKind::File;
}

int Folder::Measure(const std::string &name, uint64_t *size) const
{
    std::wstring wide;
    if (!Single(name) || !ToWidePath(EntryPath(name), &wide))
        return -1;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (injected(FaultCall::Measure, name) ||
        !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data))
        return fail_with_system_error();
    if (data.dwFileAttributes &
        (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
        errno = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? ELOOP
                : (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)   ? EISDIR
                                                                       : EINVAL;
        return -1;
    }
    *size = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return 0;
}

int Folder::ReadWhole(const std::string &name, uint64_t max_size, uint8_t **data, uint64_t *size) const
{
    if (!Single(name))
        return -1;
    if (injected(FaultCall::ReadWhole, name))
        return fail_with_system_error(); // as the open of the file would
    FILE *file = OpenEntryNoFollow(EntryPath(name), "rb");
    if (!file)
        return -1;
    int error = 0;
    uint8_t *buffer = nullptr;
    int64_t length = _filelengthi64(_fileno(file));
    if (length < 0) {
        error = errno;
    } else if ((*size = uint64_t(length)) > max_size) {
        error = EFBIG;
    } else if (*size > SIZE_MAX || !(buffer = new (std::nothrow) uint8_t[*size ? size_t(*size) : 1])) {
        error = ENOMEM;
    } else if (*size != 0 && std::fread(buffer, 1, size_t(*size), file) != *size) {
        error = std::ferror(file) ? errno : EIO;
    }
    std::fclose(file);
    if (error != 0) {
        delete[] buffer;
        errno = error;
        return -1;
    }
    *data = buffer;
    return 0;
}

FILE *Folder::CreateReplacement(const std::string &name, const std::string &temp_name, ReplaceRules rules,
                                bool *in_place, bool *existed) const
{
    *in_place = false;
    if (!Single(name, temp_name))
        return nullptr;
    if (existed)
        *existed = Kind(name) != EntryKind::Missing;
    if (injected(FaultCall::CreateReplacement, name)) {
        fail_with_system_error(); // as the creation of the new file would
        return nullptr;
    }
    return CreateReplacementPath(EntryPath(name), EntryPath(temp_name), rules, in_place);
}

int Folder::WriteReplacement(const std::string &name, const std::string &temp_name, ReplaceRules rules,
                             const void *data, uint64_t size, bool *existed) const
{
    if (!rules.replace_special) {
        errno = EINVAL;
        return -1;
    }
    bool in_place = false;
    FILE *file = CreateReplacement(name, temp_name, rules, &in_place, existed);
    if (!file)
        return -1;
    bool written = size == 0 || std::fwrite(data, 1, size_t(size), file) == size;
    int error = errno;
    if (std::fflush(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written)
        return 0;
    Remove(temp_name);
    errno = error;
    return -1;
}

int Folder::KeepAside(const std::string &name, const std::string &backup_name, bool *linked) const
{
    *linked = false;
    std::wstring from, to;
    if (!Single(name, backup_name) || !ToWidePath(EntryPath(name), &from) ||
        !ToWidePath(EntryPath(backup_name), &to))
        return -1;
    if (Kind(name) == EntryKind::Folder) {
        errno = EACCES; // a folder is never a file of the set; Windows' answer to writing one
        return -1;
    }
    // A rename, which fails when another program holds the file open without
    // letting it be deleted: then nothing has changed.
    return !injected(FaultCall::KeepAside, name) && MoveFileExW(from.c_str(), to.c_str(), 0)
               ? 0
               : fail_with_system_error();
}

int Folder::Rename(const std::string &from, const std::string &to) const
{
    std::wstring wide_from, wide_to;
    if (!Single(from, to) || !ToWidePath(EntryPath(from), &wide_from) || !ToWidePath(EntryPath(to), &wide_to))
        return -1;
    return !injected(FaultCall::Rename, from) &&
                   MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING)
               ? 0
               : fail_with_system_error();
}

int Folder::PutInPlace(const std::string &temp_name, const std::string &name, bool) const
{
    // Never replacing: KeepAside moved any earlier file away, so an entry
    // found at name now is another file reached through its short name.
    std::wstring wide_temp, wide_name;
    if (!Single(temp_name, name) || !ToWidePath(EntryPath(temp_name), &wide_temp) ||
        !ToWidePath(EntryPath(name), &wide_name))
        return -1;
    return !injected(FaultCall::PutInPlace, name) && MoveFileExW(wide_temp.c_str(), wide_name.c_str(), 0)
               ? 0
               : fail_with_system_error();
}

int Folder::Remove(const std::string &name) const
{
    std::wstring wide;
    if (!Single(name) || !ToWidePath(EntryPath(name), &wide))
        return -1;
    DWORD attributes =
        injected(FaultCall::Remove, name) ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return fail_with_system_error();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            errno = EISDIR;
            return -1;
        }
        // A link to a folder goes as a folder goes; what it leads to stays.
        return RemoveDirectoryW(wide.c_str()) ? 0 : fail_with_system_error();
    }
    return DeleteFileW(wide.c_str()) ? 0 : fail_with_system_error();
}

int Folder::RemoveEmptyFolder(const std::string &name) const
{
    std::wstring wide;
    if (!Single(name) || !ToWidePath(EntryPath(name), &wide))
        return -1;
    const EntryKind kind = Kind(name);
    if (kind == EntryKind::Missing || kind == EntryKind::Unknown)
        return -1; // the look's own error: ENOENT only when nothing stands there
    if (kind != EntryKind::Folder) {
        errno = ENOTDIR; // a link to a folder is not removed
        return -1;
    }
    return !injected(FaultCall::RemoveEmptyFolder, name) && RemoveDirectoryW(wide.c_str())
               ? 0
               : fail_with_system_error();
}

int Folder::List(std::vector<std::string> *names) const
{
    names->clear();
    std::wstring pattern;
    if (!ToWidePath(EntryPath("*"), &pattern))
        return errno;
    WIN32_FIND_DATAW data;
    HANDLE search =
        injected(FaultCall::List, path_)
            ? INVALID_HANDLE_VALUE
            : FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return ErrnoOf(GetLastError());
    do {
        std::string name = FromWide(data.cFileName);
        if (!name.empty() && name != "." && name != "..")
            names->push_back(name);
    } while (FindNextFileW(search, &data));
    DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        names->clear();
        return ErrnoOf(error);
    }
    return 0;
}

int Folder::IsAliasOfOther(const std::string &name, bool *alias) const
{
    *alias = false;
    if (!Single(name))
        return -1;
    if (!may_be_short_name(name))
        return 0;
    std::wstring wide, given;
    if (!ToWidePath(EntryPath(name), &wide) || !ToWide(name, &given))
        return -1;
    WIN32_FIND_DATAW data;
    HANDLE search =
        injected(FaultCall::AliasLook, name)
            ? INVALID_HANDLE_VALUE
            : FindFirstFileExW(wide.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        errno = ErrnoOf(error);
        return IsMissingError(error) ? 0 : -1; // nothing of that name: no alias either
    }
    FindClose(search);
    *alias = !same_name(data.cFileName, given);
    return 0;
}

int Folder::MayBeAliasOfOther(const std::string &name, bool *alias) const
{
    if (IsAliasOfOther(name, alias) != 0)
        return -1;
    if (*alias || !may_be_short_name(name))
        return 0;
    // A search for name itself finds only the entry of that name when one
    // stands (wine looks it up directly): every entry is looked at.
    std::wstring pattern, given;
    if (!ToWidePath(EntryPath("*"), &pattern) || !ToWide(name, &given))
        return -1;
    WIN32_FIND_DATAW data;
    HANDLE search =
        injected(FaultCall::AliasLook, name)
            ? INVALID_HANDLE_VALUE
            : FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        errno = ErrnoOf(error);
        return found_no_entry(error) ? 0 : -1; // an empty folder holds no other entry
    }
    bool found = false;
    do {
        found = data.cAlternateFileName[0] != L'\0' && same_name(data.cAlternateFileName, given) &&
                !same_name(data.cFileName, given);
    } while (!found && FindNextFileW(search, &data));
    DWORD error = found ? ERROR_NO_MORE_FILES : GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        errno = ErrnoOf(error);
        return -1;
    }
    *alias = found;
    return 0;
}

bool KeepsNameAsGiven(const std::string &name)
{
    return name.empty() || (name.back() != '.' && name.back() != ' ');
}

} // namespace Platform
