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
    // A path that is all folder part ends in a separator, or is a drive
    // alone ("C:", its current folder), which a "/" would turn into the
    // drive's root.
    if (FolderPartLength(path_) != path_.size())
        out->push_back('/');
    out->append(name);
}

} // namespace Platform
