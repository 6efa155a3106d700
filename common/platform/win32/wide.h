#ifndef COMMON_PLATFORM_WIN32_WIDE_H
#define COMMON_PLATFORM_WIN32_WIDE_H

// The crossing between the UTF-8 of the rest of the tree and the UTF-16 of
// the system's wide-character calls. Only the Windows implementation files
// include this.

#include <string>

namespace Platform {

// The UTF-16 form of a UTF-8 path or text, up to its first NUL byte. False,
// with errno EINVAL, when it is not well-formed UTF-8.
bool ToWide(const std::string &text, std::wstring *wide);

// The UTF-8 form of UTF-16 text from the system, up to its first 0 unit.
std::string FromWide(const wchar_t *text);

// As above, for length units that may hold 0 units, which are kept.
std::string FromWide(const wchar_t *text, size_t length);

} // namespace Platform

#endif // COMMON_PLATFORM_WIN32_WIDE_H
