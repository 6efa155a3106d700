#ifndef COMMON_UTILS_UCS2_H
#define COMMON_UTILS_UCS2_H

// Utils: 16-bit (UCS-2) text to and from UTF-8.
//
// UCS-2 has no surrogate pairs: every unit is one character of the Basic
// Multilingual Plane, written in at most three UTF-8 bytes. Neither direction
// reports errors: the first unit or byte sequence that cannot be converted
// ends the text, and the part before it is returned.

#include <string>

namespace Utils {

// UTF-8 of text; unit 0 adds nothing, a surrogate or 0xFFFF ends the text.
std::string Ucs2ToUtf8(const std::u16string &text);

// UCS-2 of text up to its first NUL byte; a stray or missing continuation
// byte ends the text. Overlong forms are not refused.
std::u16string Utf8ToUcs2(const std::string &text);

} // namespace Utils

#endif // COMMON_UTILS_UCS2_H
