#include "common/platform/win32/wide.h"

#include <algorithm>
#include <cerrno>

#include <windows.h>

#include "common/platform/filesystem.h"

namespace Platform {

namespace {

// From this length on a full path goes behind "\\?\": CreateDirectoryW
// refuses 248 units and more (it keeps room for an 8.3 name within
// MAX_PATH), the other calls MAX_PATH (260, the final 0 included).
const size_t kLongPath = MAX_PATH - 12;

bool is_separator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

bool starts_with(const std::wstring &text, const wchar_t *prefix)
{
    return text.compare(0, wcslen(prefix), prefix) == 0;
}

// The full path of path as the system resolves it ("." and ".." gone, the
// current folder or drive put in front, "/" turned into "\\"); empty when
// the system cannot tell.
std::wstring full_path(const std::wstring &path)
{
    wchar_t buffer[MAX_PATH];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, buffer, nullptr);
    if (length == 0)
        return std::wstring();
    if (length < MAX_PATH)
        return std::wstring(buffer, length);
    std::wstring full(length, L'\0'); // length counts the final 0 here
    length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (length == 0 || length >= full.size())
        return std::wstring();
    full.resize(length);
    return full;
}

} // namespace

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are 16-bit units");

bool ToWide(const std::string &text, std::wstring *wide)
{
    std::u16string units;
    if (!Utf8ToWidePath(text, &units)) {
        wide->clear();
        errno = EINVAL;
        return false;
    }
    wide->assign(units.begin(), units.end());
    return true;
}

std::wstring SystemPath(std::wstring path)
{
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        std::replace(path.begin(), path.end(), L'/', L'\\');
        if (starts_with(path, L"\\\\?\\"))
            return path; // taken as it is, whatever its length
    }
    std::wstring full = full_path(path);
    if (full.size() < kLongPath)
        return path;
    if (starts_with(full, L"\\\\.\\"))
        return L"\\\\?\\" + full.substr(4);
    if (starts_with(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\')
        return L"\\\\?\\" + full;
    return path;
}

bool ToWidePath(const std::string &path, std::wstring *wide)
{
    if (!ToWide(path, wide))
        return false;
    *wide = SystemPath(std::move(*wide));
    return true;
}

std::string FromWide(const wchar_t *text)
{
    return text ? WidePathToUtf8(std::u16string(reinterpret_cast<const char16_t *>(text))) : std::string();
}

std::string FromWide(const wchar_t *text, size_t length)
{
    std::string out;
    size_t start = 0;
    for (size_t i = 0; i <= length; i++) {
        if (i < length && text[i] != 0)
            continue;
        out += WidePathToUtf8(std::u16string(reinterpret_cast<const char16_t *>(text) + start, i - start));
        if (i < length)
            out += '\0';
        start = i + 1;
    }
    return out;
}

} // namespace Platform
