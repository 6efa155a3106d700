// POSIX paths have one root, "/", which needs no name of its own.
#include "common/platform/paths.h"

namespace Platform {

size_t PathRootLength(const std::string &)
{
    return 0;
}

size_t PathRootLength(const std::u16string &)
{
    return 0;
}

} // namespace Platform
