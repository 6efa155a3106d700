// Listing of one directory with FindFirstFileExW / FindNextFileW; names come
// back as UTF-8.
#include "common/platform/filesystem.h"

#include <algorithm>

#include <windows.h>

#include "common/platform/win32/wide.h"

namespace Platform {

// Fills entries with the names matching pattern, leaving out "." and "..", sorted by name; returns
// 0, or a Windows error code with entries left empty.
int FindFiles(const std::string &pattern, std::vector<DirEntry> *entries)
{
    entries->clear();
    std::wstring wide_pattern;
    if (!ToWidePath(pattern, &wide_pattern))
        return ERROR_INVALID_NAME;
    WIN32_FIND_DATAW data;
    HANDLE search =
        FindFirstFileExW(wide_pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // A failure that sets no error code is still reported as non-zero (ERROR_GEN_FAILURE), so
        // it is never taken for success.
        return error != 0 ? static_cast<int>(error) : static_cast<int>(ERROR_GEN_FAILURE);
    }

    DWORD error = ERROR_SUCCESS;
    do {
        std::string name = FromWide(data.cFileName);
        // In a do-while, continue jumps to the loop condition, so FindNextFileW still moves to the
        // next entry.
        if (name.empty() || name == "." || name == "..")
            continue;
        DirEntry entry;
        entry.name = name;
        entry.is_dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // Symbolic links and junctions: never descended into.
        entry.is_link =
            (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK || data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
        entries->push_back(std::move(entry));
    } while (FindNextFileW(search, &data));
    // The loop ends only when FindNextFileW fails; any code but ERROR_NO_MORE_FILES means the
    // listing broke off, so the partial list is dropped.
    error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        entries->clear();
        return error != 0 ? static_cast<int>(error) : static_cast<int>(ERROR_GEN_FAILURE);
    }

    // This compares the UTF-8 bytes, so the order is case-sensitive: "B" comes before "a".
    std::sort(entries->begin(), entries->end(),
              [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return 0;
}

} // namespace Platform
