// The roots of Windows paths: drives, network shares and the device
// namespaces "\\?\" and "\\.\".
#include "common/platform/paths.h"

#include <windows.h>

#include "common/platform/win32/wide.h"

namespace Platform {

namespace {

template <typename Char> bool is_separator(Char c)
{
    return c == Char('/') || c == Char('\\');
}

// The end of the name that starts at start: the next separator, or the end.
template <typename Path> size_t name_end(const Path &path, size_t start)
{
    size_t i = start;
    while (i < path.size() && !is_separator(path[i]))
        i++;
    return i;
}

// The end of "server\share" starting at start; the end of the path when the
// share is missing.
template <typename Path> size_t share_end(const Path &path, size_t start)
{
    size_t end = name_end(path, start);
    return end < path.size() ? name_end(path, end + 1) : end;
}

// True when the name from start to end is "UNC", in any letter case.
template <typename Path> bool is_unc(const Path &path, size_t start, size_t end)
{
    static const char unc[] = "UNC";
    if (end - start != 3)
        return false;
    for (size_t i = 0; i < 3; i++) {
        auto c = path[start + i];
        if (c != typename Path::value_type(unc[i]) && c != typename Path::value_type(unc[i] + ('a' - 'A')))
            return false;
    }
    return true;
}

template <typename Path> size_t root_length(const Path &path)
{
    typedef typename Path::value_type Char;
    if (path.size() >= 2 && path[1] == Char(':') &&
        ((path[0] >= Char('A') && path[0] <= Char('Z')) || (path[0] >= Char('a') && path[0] <= Char('z'))))
        return 2;
    if (path.size() < 2 || !is_separator(path[0]) || !is_separator(path[1]))
        return 0;
    // The device namespaces: the first name after the prefix is the volume
    // ("C:", "Volume{...}"), or "UNC", which a server and a share follow.
    if (path.size() >= 4 && (path[2] == Char('?') || path[2] == Char('.')) && is_separator(path[3])) {
        size_t end = name_end(path, 4);
        if (is_unc(path, 4, end) && end < path.size())
            return share_end(path, end + 1);
        return end;
    }
    return share_end(path, 2);
}

} // namespace

size_t PathRootLength(const std::string &path)
{
    return root_length(path);
}

size_t PathRootLength(const std::u16string &path)
{
    return root_length(path);
}

size_t FolderPartLength(const std::string &path)
{
    size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? root_length(path) : last + 1;
}

bool IsSingleName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

std::string EntryNameKey(std::string_view name)
{
    std::wstring wide;
    if (name.find('\0') != std::string_view::npos || !ToWide(std::string(name), &wide) || wide.empty())
        return std::string(name);
    // The invariant upper case, without linguistic rules: the ordinal case
    // folding with which the file system compares names.
    int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), int(wide.size()),
                               nullptr, 0, nullptr, nullptr, 0);
    std::wstring upper(size_t(length > 0 ? length : 0), L'\0');
    if (length <= 0 || LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(), int(wide.size()),
                                     &upper[0], length, nullptr, nullptr, 0) != length)
        return std::string(name);
    return FromWide(upper.data(), upper.size());
}

bool SameEntryName(std::string_view first, std::string_view second)
{
    return first == second || EntryNameKey(first) == EntryNameKey(second);
}

} // namespace Platform
