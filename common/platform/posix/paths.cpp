// POSIX paths have one root, "/", which needs no name of its own.
#include "common/platform/paths.h"

#include <string>

namespace Platform {

size_t PathRootLength(const std::string &)
{
    return 0;
}

size_t PathRootLength(const std::u16string &)
{
    return 0;
}

size_t FolderPartLength(const std::string &path)
{
    // Either separator ends the folder part, so "a/b\c" gives 4 and a bare name gives 0.
    size_t last = path.find_last_of("/\\");
    return last == std::string::npos ? 0 : last + 1;
}

bool IsSingleName(const std::string &name)
{
    // The three-byte string keeps NUL in the set, so a name with an embedded NUL byte is refused
    // too.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string EntryNameKey(std::string_view name)
{
    // Names match only byte for byte, so the key is the name itself.
    return std::string(name);
}

bool SameEntryName(std::string_view first, std::string_view second)
{
    return first == second;
}

} // namespace Platform
