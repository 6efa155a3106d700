#ifndef COMMON_PLATFORM_PATHS_H
#define COMMON_PLATFORM_PATHS_H

// Platform: how the system reads the start of a path. Paths are UTF-8
// strings or 16-bit units (the 16-bit paths of Utils); "/" and "\" both
// separate components.

#include <cstddef>
#include <string>
#include <string_view>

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

// The one rule that splits a path into the folder it names and the entry in
// that folder: the length of the folder part, with its final separator.
// That is the path up to its last "/" or "\"; without one, its root (on
// Windows the drive of "C:name"); 0 for a name alone. The entry's name is
// what follows.
size_t FolderPartLength(const std::string &path);

// The one rule for the name of an entry within a folder, which must never
// lead out of it: not empty, not "." or "..", without "/", "\" or NUL, and
// on Windows without ":" (a drive, or a stream of another file).
bool IsSingleName(const std::string &name);

// The spelling of an entry's name that stands for every name the system
// takes as that entry's own: name itself on POSIX, where names are bytes;
// on Windows its upper-case form, since its file systems ignore letter case
// (in every script, through the system's own upper-case table). Two names
// are one entry's exactly when their keys are equal. Text that is not
// UTF-8 is its own key.
std::string EntryNameKey(std::string_view name);

// Whether first and second name one entry to the system: EntryNameKey of
// both is the same.
bool SameEntryName(std::string_view first, std::string_view second);

} // namespace Platform

#endif // COMMON_PLATFORM_PATHS_H
