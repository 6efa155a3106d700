// Taking paths apart and joining them.
#include "common/utils/files.h"

#include <algorithm>

namespace Utils {

namespace {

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
    for (char c : path) {
        if (c == '\\')
            c = '/';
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
