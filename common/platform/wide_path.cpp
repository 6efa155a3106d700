#include "common/platform/filesystem.h"

#include "common/utf8.h"

namespace Platform {

// Not tied to any system: the Windows build crosses between UTF-8 and UTF-16
// at every system call, and the POSIX build takes 16-bit paths through them.
std::string WidePathToUtf8(const std::u16string &path)
{
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); i++) {
        uint32_t c = path[i];
        if (c == 0)
            break;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
            path[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (path[i + 1] - 0xDC00);
            i++;
        }
        AppendUtf8(c, &out);
    }
    return out;
}

bool Utf8ToWidePath(const std::string &path, std::u16string *wide)
{
    wide->clear();
    const unsigned char *p = reinterpret_cast<const unsigned char *>(path.data());
    const unsigned char *end = p + path.size();
    while (p < end && *p != 0) {
        uint32_t c = 0;
        size_t length = DecodeUtf8(p, end, &c, true);
        if (length == 0) {
            wide->clear();
            return false;
        }
        p += length;
        // A pair spelled as two lone surrogates would be a second name
        // for the four-byte form of its character.
        if (c >= 0xDC00 && c <= 0xDFFF && !wide->empty() && wide->back() >= 0xD800 &&
            wide->back() <= 0xDBFF) {
            wide->clear();
            return false;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            wide->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            wide->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            wide->push_back(static_cast<char16_t>(c));
        }
    }
    return true;
}

} // namespace Platform
