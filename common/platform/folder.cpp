// What the folder handle does alike on every system.
#include "common/platform/folder.h"

#include <cerrno>
#include <utility>

#include "common/platform/paths.h"

namespace Platform {

Folder::~Folder()
{
    Close();
}

Folder::Folder(Folder &&other) noexcept : path_(std::move(other.path_)), handle_(other.handle_)
{
    other.handle_ = kClosed;
}

Folder &Folder::operator=(Folder &&other) noexcept
{
    if (this != &other) {
        Close();
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        other.handle_ = kClosed;
    }
    return *this;
}

bool Folder::Single(const std::string &name)
{
    if (IsSingleName(name))
        return true;
    errno = EINVAL;
    return false;
}

bool Folder::Single(const std::string &first, const std::string &second)
{
    return Single(first) && Single(second);
}

std::string Folder::EntryPath(const std::string &name) const
{
    std::string out;
    EntryPath(name, &out);
    return out;
}

void Folder::EntryPath(const std::string &name, std::string *out) const
{
    out->assign(path_);
    if (!path_.empty() && path_.back() != '/' && path_.back() != '\\')
        out->push_back('/');
    out->append(name);
}

} // namespace Platform
