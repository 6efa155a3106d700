// Creation of the directories of a path, for 8-bit and 16-bit paths.
#include "common/utils/files.h"

#include <cerrno>

#include "common/platform/filesystem.h"
#include "common/platform/paths.h"

namespace Utils {

namespace {

int make_dir(const std::string &path)
{
    return Platform::Mkdir(path);
}

int make_dir(const std::u16string &path)
{
    return Platform::WideMkdir(path);
}

template <typename Path> bool create_path(const Path &path, bool last_is_dir)
{
    typedef typename Path::value_type Unit;
    // An absolute path starts with an empty component or a drive, share or
    // device (Platform::PathRootLength): the root exists.
    const size_t root = Platform::PathRootLength(path);
    size_t component_start = 0; // the previous separator, or 0
    for (size_t i = 0; i < path.size(); i++) {
        if (path[i] != Unit('/') && path[i] != Unit('\\'))
            continue;
        if (i > root) {
            Path component = path.substr(component_start, i - component_start);
            bool skip = component.find(Unit('%')) != Path::npos || component.find(Unit(':')) != Path::npos;
            if (!skip && make_dir(path.substr(0, i)) != 0 && errno != EEXIST)
                return false;
        }
        component_start = i;
    }
    if (last_is_dir)
        return make_dir(path) == 0 || errno == EEXIST;
    return true;
}

} // namespace

bool CreatePath(const std::string &path, bool last_is_dir)
{
    return create_path(path, last_is_dir);
}

bool CreatePath(const std::u16string &path, bool last_is_dir)
{
    return create_path(path, last_is_dir);
}

} // namespace Utils
