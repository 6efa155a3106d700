// A folder held open as a descriptor; its entries are reached relative to
// it (openat, fstatat, renameat, linkat, unlinkat), links never followed.
#include "common/platform/folder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "common/platform/fault_injection.h"
#include "common/platform/posix/descriptors.h"
#include "common/platform/posix/replace_at.h"

namespace Platform {

namespace {

// The folder is only searched through its descriptor (every entry is
// reached with the *at calls), never read: where the system can, it is
// opened for that alone, so that a folder that may be searched and written
// but not listed (a drop folder) is opened too. List opens it again for
// reading, which listing needs.
#ifdef O_PATH
const int kFolderAccess = O_PATH;
#else
const int kFolderAccess = O_RDONLY;
#endif

int fd_of(intptr_t handle)
{
    return static_cast<int>(handle);
}

// True when a test's hook answers call on name in the system's place, with
// its error in errno as the system call would leave it (which is then not
// made).
bool injected(FaultCall call, const std::string &name)
{
    unsigned long error = InjectedFault(call, name);
    if (error == 0)
        return false;
    errno = static_cast<int>(error);
    return true;
}

// renameat that fails with EEXIST rather than replace an entry at to;
// EINVAL or ENOSYS where the system or the file system cannot.
int RenameNoReplaceAt(int fd, const char *from, const char *to)
{
#ifdef RENAME_NOREPLACE
    return renameat2(fd, from, fd, to, RENAME_NOREPLACE);
#else
    (void)fd;
    (void)from;
    (void)to;
    errno = ENOSYS;
    return -1;
#endif
}

// Writes size bytes at data to fd, as many calls as it takes.
bool write_all(int fd, const void *data, uint64_t size)
{
    const char *next = static_cast<const char *>(data);
    while (size > 0) {
        size_t chunk = size > (1u << 30) ? size_t(1) << 30 : size_t(size);
        ssize_t written = write(fd, next, chunk);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        size -= uint64_t(written);
    }
    return true;
}

} // namespace

bool Folder::Open(const std::string &path, bool refuse_link)
{
    Close();
    // A final '/' would make the system follow a link at the last component.
    std::string name = path;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    if (name.empty())
        name = ".";
    int flags = kFolderAccess | O_DIRECTORY | O_CLOEXEC | (refuse_link ? O_NOFOLLOW : 0);
    int fd = injected(FaultCall::Open, path) ? -1 : open(name.c_str(), flags);
    if (fd < 0) {
        // One answer for a link (some systems say ENOTDIR or EMLINK) and for
        // anything else that is no folder.
        int error = errno;
        struct stat st;
        if (error != ENOENT && lstat(name.c_str(), &st) == 0)
            error = S_ISLNK(st.st_mode) && refuse_link ? ELOOP : S_ISDIR(st.st_mode) ? error : ENOTDIR;
        errno = error;
        return false;
    }
    path_ = path;
    handle_ = fd;
    return true;
}

void Folder::Close()
{
    if (handle_ != kClosed) {
        close(fd_of(handle_));
        handle_ = kClosed;
    }
}

EntryKind Folder::Kind(const std::string &name) const
{
    if (!Single(name))
        return EntryKind::Unknown;
    struct stat st;
    if (injected(FaultCall::Kind, name) ||
        fstatat(fd_of(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? EntryKind::Missing : EntryKind::Unknown;
    if (S_ISREG(st.st_mode))
        return EntryKind::File;
    if (S_ISDIR(st.st_mode))
        return EntryKind::Folder;
    if (S_ISLNK(st.st_mode))
        return EntryKind::Link;
    return EntryKind::Special;
}

int Folder::Measure(const std::string &name, uint64_t *size) const
{
    if (!Single(name))
        return -1;
    struct stat st;
    if (injected(FaultCall::Measure, name) ||
        fstatat(fd_of(handle_), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = NotAFileError(st.st_mode);
        return -1;
    }
    *size = uint64_t(st.st_size);
    return 0;
}

int Folder::ReadWhole(const std::string &name, uint64_t max_size, uint8_t **data, uint64_t *size) const
{
    if (!Single(name))
        return -1;
    // O_NONBLOCK: a pipe opens at once instead of waiting for a writer; it
    // is then refused by its kind, as is anything else but a regular file.
    int fd =
        injected(FaultCall::ReadWhole, name)
            ? -1
            : openat(fd_of(handle_), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        CloseFailing(fd);
        return -1;
    }
    int error = 0;
    uint8_t *buffer = nullptr;
    if (!S_ISREG(st.st_mode)) {
        error = NotAFileError(st.st_mode);
    } else if ((*size = uint64_t(st.st_size)) > max_size) {
        error = EFBIG;
    } else if (*size > SIZE_MAX || !(buffer = new (std::nothrow) uint8_t[*size ? size_t(*size) : 1])) {
        error = ENOMEM;
    } else {
        for (uint64_t got = 0; got < *size && error == 0;) {
            size_t chunk = *size - got > (uint64_t(1) << 30) ? size_t(1) << 30 : size_t(*size - got);
            ssize_t n = read(fd, buffer + got, chunk);
            if (n > 0)
                got += uint64_t(n);
            else if (n == 0)
                error = EIO; // shorter than its size said
            else if (errno != EINTR)
                error = errno;
        }
    }
    close(fd);
    if (error != 0) {
        delete[] buffer;
        errno = error;
        return -1;
    }
    *data = buffer;
    return 0;
}

FILE *Folder::CreateReplacement(const std::string &name, const std::string &temp_name, ReplaceRules rules,
                                bool *in_place, bool *existed) const
{
    *in_place = false;
    if (!Single(name, temp_name) || injected(FaultCall::CreateReplacement, name))
        return nullptr;
    return CreateReplacementAt(fd_of(handle_), name, temp_name, rules, in_place, existed);
}

int Folder::WriteReplacement(const std::string &name, const std::string &temp_name, ReplaceRules rules,
                             const void *data, uint64_t size, bool *existed) const
{
    if (!Single(name, temp_name))
        return -1;
    if (!rules.replace_special) {
        errno = EINVAL;
        return -1;
    }
    bool in_place = false;
    int fd = injected(FaultCall::CreateReplacement, name)
                 ? -1
                 : CreateReplacementFdAt(fd_of(handle_), name, temp_name, rules, &in_place, existed);
    if (fd < 0)
        return -1;
    bool written = write_all(fd, data, size);
    int error = errno;
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written)
        return 0;
    unlinkat(fd_of(handle_), temp_name.c_str(), 0);
    errno = error;
    return -1;
}

int Folder::KeepAside(const std::string &name, const std::string &backup_name, bool *linked) const
{
    *linked = false;
    if (!Single(name, backup_name))
        return -1;
    int fd = fd_of(handle_);
    if (!injected(FaultCall::KeepAside, name) && linkat(fd, name.c_str(), fd, backup_name.c_str(), 0) == 0) {
        *linked = true;
        return 0;
    }
    if (errno == EPERM && Kind(name) == EntryKind::Folder) {
        errno = EISDIR; // a folder is never a file of the set
        return -1;
    }
    if (errno == EEXIST || errno == ENOENT)
        return -1;
    // A file system without links (or a special file it will not link):
    // the file moves aside instead.
    struct stat st;
    if (fstatat(fd, backup_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    return renameat(fd, name.c_str(), fd, backup_name.c_str());
}

int Folder::Rename(const std::string &from, const std::string &to) const
{
    if (!Single(from, to) || injected(FaultCall::Rename, from))
        return -1;
    return renameat(fd_of(handle_), from.c_str(), fd_of(handle_), to.c_str());
}

int Folder::PutInPlace(const std::string &temp_name, const std::string &name, bool earlier_linked) const
{
    if (!Single(temp_name, name))
        return -1;
    int fd = fd_of(handle_);
    const bool faulted = injected(FaultCall::PutInPlace, name);
    if (earlier_linked)
        return faulted ? -1 : renameat(fd, temp_name.c_str(), fd, name.c_str());
    if (!faulted && RenameNoReplaceAt(fd, temp_name.c_str(), name.c_str()) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system that cannot rename without replacing: a second link,
    // which is never made over an entry, then the new file's own name goes.
    if (linkat(fd, temp_name.c_str(), fd, name.c_str(), 0) != 0)
        return -1;
    unlinkat(fd, temp_name.c_str(), 0);
    return 0;
}

int Folder::Remove(const std::string &name) const
{
    if (!Single(name))
        return -1;
    if (!injected(FaultCall::Remove, name) && unlinkat(fd_of(handle_), name.c_str(), 0) == 0)
        return 0;
    if (errno == EPERM && Kind(name) == EntryKind::Folder)
        errno = EISDIR; // what Linux says; other systems say EPERM
    return -1;
}

int Folder::RemoveEmptyFolder(const std::string &name) const
{
    if (!Single(name) || injected(FaultCall::RemoveEmptyFolder, name))
        return -1;
    return unlinkat(fd_of(handle_), name.c_str(), AT_REMOVEDIR);
}

int Folder::List(std::vector<std::string> *names) const
{
    names->clear();
    int fd = injected(FaultCall::List, path_)
                 ? -1
                 : openat(fd_of(handle_), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    DIR *dir = fdopendir(fd);
    if (!dir) {
        int error = errno;
        close(fd);
        return error;
    }
    errno = 0;
    while (struct dirent *entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names->push_back(entry->d_name);
        errno = 0;
    }
    int error = errno;
    closedir(dir);
    if (error != 0)
        names->clear();
    return error;
}

int Folder::IsAliasOfOther(const std::string &name, bool *alias) const
{
    *alias = false; // a POSIX file has no second spelling
    return Single(name) ? 0 : -1;
}

int Folder::MayBeAliasOfOther(const std::string &name, bool *alias) const
{
    return IsAliasOfOther(name, alias);
}

bool KeepsNameAsGiven(const std::string &)
{
    return true;
}

} // namespace Platform
