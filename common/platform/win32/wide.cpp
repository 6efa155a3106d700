#include "common/platform/win32/wide.h"

#include <cerrno>

#include "common/platform/filesystem.h"

namespace Platform {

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
