#ifndef COMMON_PLATFORM_WIN32_WIDE_H
#define COMMON_PLATFORM_WIN32_WIDE_H

// The crossing between the UTF-8 of the rest of the tree and the UTF-16 of
// the system's wide-character calls. Only the Windows implementation files
// include this (and the tests of the forms paths take there).

#include <string>

namespace Platform {

// The UTF-16 form of UTF-8 text, up to its first NUL byte, unit for unit:
// for texts that are not paths, and for names the system does not resolve
// (relative to a folder handle). False, with errno EINVAL, when it is not
// well-formed UTF-8.
bool ToWide(const std::string &text, std::wstring *wide);

// The form in which a UTF-16 path goes to the system's file calls. A path
// that begins with two separators (a network share, "\\?\", "\\.\") gets
// "\" for every "/": in a "\\?\" path the system takes the rest as it is,
// where "/" would be part of a name. A path whose full form is too long for
// the system's ordinary limits (260 units, 248 for a folder) is handed over
// as its full form behind "\\?\" ("\\?\UNC\" for a share), which has none:
// the same file, whatever the system's long-path setting. Any other path is
// returned as it is.
std::wstring SystemPath(std::wstring path);

// ToWide, then SystemPath: for every path that the system resolves.
bool ToWidePath(const std::string &path, std::wstring *wide);

// The UTF-8 form of UTF-16 text from the system, up to its first 0 unit.
std::string FromWide(const wchar_t *text);

// As above, for length units that may hold 0 units, which are kept.
std::string FromWide(const wchar_t *text, size_t length);

} // namespace Platform

#endif // COMMON_PLATFORM_WIN32_WIDE_H
