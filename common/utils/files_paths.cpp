// Taking paths apart and joining them.
#include "common/utils/files.h"

#include <algorithm>

#include "common/platform/paths.h"

namespace Utils {

namespace {

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// Position of the last "/" or "\", npos when there is neither.
size_t last_separator(const std::string &path)
{
    return path.find_last_of("/\\");
}

} // namespace

std::string GetFileNameString(const std::string &path)
{
    size_t pos = last_separator(path);
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string GetDirNameString(const std::string &path)
{
    size_t pos = last_separator(path);
    return pos == std::string::npos ? path : path.substr(0, pos);
}

std::string NormalizePath(const std::string &path)
{
    std::string out;
    out.reserve(path.size());
    size_t i = 0;
    // Two separators that open a root (a network share or a device on
    // Windows) are not one: collapsed, they would name the root of the
    // current drive instead.
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]) &&
        Platform::PathRootLength(path) > 0) {
        out = "//";
        i = 2;
    }
    for (; i < path.size(); i++) {
        char c = path[i] == '\\' ? '/' : path[i];
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    return out;
}

std::string MakePathString(const std::string &dir, const std::string &name)
{
    if (dir.empty())
        return NormalizePath(name);
    if (dir.back() == '/' || dir.back() == '\\')
        return NormalizePath(dir + name);
    return NormalizePath(dir + "/" + name);
}

std::string WindowsPath(const std::string &path)
{
    std::string out = path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

} // namespace Utils
