// The recursive delete through the shell: SHFileOperationA with FO_DELETE.
// The shell removes links inside the tree as links; what it must never be
// handed is checked here first.
#include "common/platform/filesystem.h"

#include <cstring>

#include <windows.h>

// Needs the declarations of windows.h.
#include <shellapi.h>

namespace Platform {

namespace {

bool is_separator(char c)
{
    return c == '\\' || c == '/';
}

std::string full_path(const std::string &path)
{
    DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::string();
    std::string full(size, '\0');
    DWORD length = GetFullPathNameA(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size)
        return std::string();
    full.resize(length);
    return full;
}

std::string without_trailing_separators(std::string path)
{
    while (path.size() > 1 && is_separator(path.back()))
        path.pop_back();
    return path;
}

bool same_path(const std::string &a, const std::string &b)
{
    return _stricmp(without_trailing_separators(a).c_str(), without_trailing_separators(b).c_str()) == 0;
}

// True when full names the root of a drive or share, or a volume mounted on
// a folder.
bool is_root(const std::string &full)
{
    char volume[MAX_PATH + 1];
    if (!GetVolumePathNameA(full.c_str(), volume, sizeof volume))
        return true; // cannot tell: take no risk
    return same_path(full, volume);
}

// True when full names the current directory or a folder that holds it.
bool holds_current_directory(const std::string &full)
{
    char current[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(sizeof current, current);
    if (length == 0 || length >= sizeof current)
        return true; // cannot tell: take no risk
    const std::string here = without_trailing_separators(current);
    const std::string dir = without_trailing_separators(full);
    if (here.size() > dir.size() && is_separator(here[dir.size()]))
        return _strnicmp(here.c_str(), dir.c_str(), dir.size()) == 0;
    return same_path(here, dir);
}

} // namespace

bool RemoveTree(const std::string &path, unsigned flags)
{
    // The shell expands wildcards in the names it is given: a path holding
    // one could delete far more than one tree.
    if (path.empty() || path.find_first_of("*?") != std::string::npos)
        return false;

    std::string target = without_trailing_separators(path);
    DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return false; // a link to a directory: its target is not ours to delete

    std::string full = full_path(target);
    if (full.empty() || is_root(full) || holds_current_directory(full))
        return false;

    // The shell takes a list of names, each ended by a NUL, the list by a
    // second one.
    std::string from = full;
    from.push_back('\0');
    from.push_back('\0');

    SHFILEOPSTRUCTA operation;
    std::memset(&operation, 0, sizeof operation);
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = static_cast<FILEOP_FLAGS>(flags);
    return SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
}

} // namespace Platform
