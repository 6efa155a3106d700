// The recursive delete through the shell: SHFileOperationW with FO_DELETE.
// The shell removes links inside the tree as links; what it must never be
// handed is checked here first.
#include "common/platform/filesystem.h"

#include <cstring>

#include <windows.h>

// Needs the declarations of windows.h.
#include <shellapi.h>

#include "common/platform/win32/wide.h"

namespace Platform {

namespace {

bool is_separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

std::wstring full_path(const std::wstring &path)
{
    DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::wstring();
    std::wstring full(size, L'\0');
    DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size)
        return std::wstring();
    full.resize(length);
    return full;
}

std::wstring without_trailing_separators(std::wstring path)
{
    while (path.size() > 1 && is_separator(path.back()))
        path.pop_back();
    return path;
}

// Compared as the file system compares names: in any letter case, by the
// system's own table.
bool same_path(const std::wstring &a, const std::wstring &b)
{
    std::wstring left = without_trailing_separators(a);
    std::wstring right = without_trailing_separators(b);
    return CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

// True when full names the root of a drive or share, or a volume mounted on
// a folder.
bool is_root(const std::wstring &full)
{
    wchar_t volume[MAX_PATH + 1];
    if (!GetVolumePathNameW(full.c_str(), volume, MAX_PATH + 1))
        return true; // cannot tell: take no risk
    return same_path(full, volume);
}

// True when full names the current directory or a folder that holds it.
bool holds_current_directory(const std::wstring &full)
{
    wchar_t current[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, current);
    if (length == 0 || length >= MAX_PATH + 1)
        return true; // cannot tell: take no risk
    const std::wstring here = without_trailing_separators(current);
    const std::wstring dir = without_trailing_separators(full);
    if (here.size() > dir.size() && is_separator(here[dir.size()]))
        return same_path(here.substr(0, dir.size()), dir);
    return same_path(here, dir);
}

} // namespace

bool RemoveTree(const std::string &path, unsigned flags)
{
    // The shell expands wildcards in the names it is given: a path holding
    // one could delete far more than one tree.
    std::wstring name;
    if (path.empty() || path.find_first_of("*?") != std::string::npos || !ToWidePath(path, &name))
        return false;

    std::wstring target = without_trailing_separators(name);
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return false; // a link to a directory: its target is not ours to delete

    std::wstring full = full_path(target);
    if (full.empty() || is_root(full) || holds_current_directory(full))
        return false;

    // The shell takes a list of names, each ended by a NUL, the list by a
    // second one.
    std::wstring from = full;
    from.push_back(L'\0');
    from.push_back(L'\0');

    SHFILEOPSTRUCTW operation;
    std::memset(&operation, 0, sizeof operation);
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = static_cast<FILEOP_FLAGS>(flags);
    return SHFileOperationW(&operation) == 0 && !operation.fAnyOperationsAborted;
}

} // namespace Platform
