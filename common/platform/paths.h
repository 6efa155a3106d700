#ifndef COMMON_PLATFORM_PATHS_H
#define COMMON_PLATFORM_PATHS_H

// Platform: how the system reads the start of a path. Paths are UTF-8
// strings or 16-bit units (the 16-bit paths of Utils); "/" and "\" both
// separate components.

#include <cstddef>
#include <string>

namespace Platform {

// The length of the root of path: its leading part that names a volume (a
// drive, a network share, a device) rather than a folder on one. A root is
// never created as a folder, and its separators keep their meaning: two at
// the start of a Windows path are not one.
//
// Windows, either separator: "C:" (2), "\\server\share", "\\?\C:",
// "\\.\C:", "\\?\UNC\server\share", "\\?\" or "\\.\" and the one name after
// it ("\\?\Volume{...}"); a server without a share is the whole path.
// 0 for a relative path and for one from the root of the current drive
// ("\dir"), and for every POSIX path: there "/" is the empty name before the
// first separator, and a leading "//" is read as "/".
size_t PathRootLength(const std::string &path);
size_t PathRootLength(const std::u16string &path);

} // namespace Platform

#endif // COMMON_PLATFORM_PATHS_H
