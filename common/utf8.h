#ifndef COMMON_UTF8_H
#define COMMON_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>

// The one reading and writing of UTF-8 sequences for names and paths.

// Decodes the sequence at the start of [p, end): stores its code point in
// *code and returns its length in bytes (1 to 4). Returns 0 when no
// well-formed sequence starts there: a continuation byte, a lead byte
// without all its continuation bytes, an overlong form, a value above
// U+10FFFF, and a surrogate (U+D800 to U+DFFF) unless allow_surrogates. The
// latter admits the three-byte form that Windows paths use for a surrogate
// that is not part of a pair.
inline size_t DecodeUtf8(const unsigned char *p, const unsigned char *end, uint32_t *code,
                         bool allow_surrogates = false)
{
    if (p >= end)
        return 0;
    unsigned char lead = p[0];
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    size_t length;
    uint32_t value;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED && !allow_surrogates)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (static_cast<size_t>(end - p) < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 1; i < length; i++) {
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    *code = value;
    return length;
}

// Appends the UTF-8 form of code (at most U+10FFFF) to out.
inline void AppendUtf8(uint32_t code, std::string *out)
{
    if (code < 0x80) {
        *out += static_cast<char>(code);
    } else if (code < 0x800) {
        *out += static_cast<char>(0xC0 | (code >> 6));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out += static_cast<char>(0xE0 | (code >> 12));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | (code >> 18));
        *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

#endif // COMMON_UTF8_H
