/*
 * Both directions walk their input once and build the result by hand with bit masks. A character
 * below 0x80 takes one byte, one below 0x800 takes two, and any other takes three.
 */
#include "common/utils/ucs2.h"

namespace Utils {

std::string Ucs2ToUtf8(const std::u16string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text) {
        if (unit == 0)
            continue;
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            // E.g. U+00E9: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else if ((unit >= 0xD800 && unit <= 0xDFFF) || unit == 0xFFFF) {
            break;
        } else {
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

std::u16string Utf8ToUcs2(const std::string &text)
{
    std::u16string out;
    const size_t size = text.size();
    // Yields the low six bits of a byte 0x80 to 0xBF at pos; past the end, or for any other byte,
    // it gives false, which ends the conversion.
    auto continuation = [&](size_t pos, unsigned &bits) {
        if (pos >= size)
            return false;
        unsigned byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80 || byte > 0xBF)
            return false;
        bits = byte & 0x3F;
        return true;
    };

    size_t pos = 0;
    while (pos < size) {
        unsigned lead = static_cast<unsigned char>(text[pos]);
        if (lead == 0)
            break;
        if (lead < 0x80) {
            out += static_cast<char16_t>(lead);
            pos++;
        } else if (lead < 0xC0) {
            break;
        } else if (lead < 0xE0) {
            unsigned second;
            if (!continuation(pos + 1, second))
                break;
            // E.g. C3 A9: (0x03 << 6) | 0x29 = 0xE9.
            out += static_cast<char16_t>(((lead & 0x1F) << 6) | second);
            pos += 2;
        } else {
            // Four-byte leads are read as three-byte ones; their top bits drop.
            unsigned second, third;
            if (!continuation(pos + 1, second) || !continuation(pos + 2, third))
                break;
            // E.g. E2 82 AC: (0x2 << 12) | (0x02 << 6) | 0x2C = 0x20AC.
            out += static_cast<char16_t>(((lead & 0x0F) << 12) | (second << 6) | third);
            pos += 3;
        }
    }
    return out;
}

} // namespace Utils
