// POSIX stand-ins for the C runtime's _stat64, _mkdir, _wmkdir, _wfopen,
// fseeko64 and ftello64, opening, renaming and removing files, the removal
// of empty directories, regular files opened for reading (through links or
// not), and a stream printed into memory.
#include "common/platform/filesystem.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/platform/posix/descriptors.h"

static_assert(sizeof(off_t) == 8, "files above 2 GiB need a 64-bit off_t");

namespace Platform {

namespace {

int64_t creation_time(const std::string &path, const struct stat &st)
{
#if defined(__linux__) && defined(STATX_BTIME)
    struct statx sx;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return sx.stx_btime.tv_sec;
#else
    (void)path;
#endif
    return st.st_ctime;
}

} // namespace

bool Stat64(const std::string &path, FileStatus *status)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return false;
    status->size = static_cast<uint64_t>(st.st_size);
    status->modified = st.st_mtime;
    status->accessed = st.st_atime;
    status->created = creation_time(path, st);
    status->is_regular = S_ISREG(st.st_mode);
    status->is_dir = S_ISDIR(st.st_mode);
    return true;
}

int Mkdir(const std::string &path)
{
    return mkdir(path.c_str(), 0777);
}

int RemoveFile(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return -1;
    }
    return unlink(path.c_str());
}

int RemoveEmptyDir(const std::string &path)
{
    return rmdir(path.c_str());
}

FILE *OpenFile(const std::string &path, const char *mode)
{
    return std::fopen(path.c_str(), mode);
}

int RenameFile(const std::string &old_path, const std::string &new_path)
{
    return std::rename(old_path.c_str(), new_path.c_str());
}

FILE *OpenRegularFile(const std::string &path, const char *mode)
{
    // O_NONBLOCK keeps a FIFO without a writer from hanging the open; it is
    // cleared again before the file is used.
    const int access = std::strchr(mode, '+') ? O_RDWR : O_RDONLY;
    int fd = open(path.c_str(), access | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    return RegularFileStream(fd, mode);
}

FILE *OpenEntryNoFollow(const std::string &path, const char *mode)
{
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Some systems say EMLINK or EFTYPE for a link: one answer for all.
        struct stat st;
        if (errno != ENOENT && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            errno = ELOOP;
        return nullptr;
    }
    return RegularFileStream(fd, mode);
}

bool IsSameFile(FILE *file, const std::string &path)
{
    struct stat open_st;
    struct stat path_st;
    if (fstat(fileno(file), &open_st) != 0 || stat(path.c_str(), &path_st) != 0)
        return false;
    return open_st.st_dev == path_st.st_dev && open_st.st_ino == path_st.st_ino;
}

int Seek64(FILE *file, int64_t offset, int whence)
{
    return fseeko(file, static_cast<off_t>(offset), whence);
}

int64_t Tell64(FILE *file)
{
    return static_cast<int64_t>(ftello(file));
}

bool PrintToMemory(const std::function<bool(FILE *)> &print, std::string *out)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&buffer, &size);
    if (!stream)
        return false;
    bool ok = print(stream) && std::ferror(stream) == 0;
    ok = std::fclose(stream) == 0 && ok && buffer != nullptr;
    if (ok)
        out->assign(buffer, size);
    std::free(buffer);
    return ok;
}

int WideMkdir(const std::u16string &path)
{
    return Mkdir(WidePathToUtf8(path));
}

FILE *WideFopen(const std::u16string &path, const std::u16string &mode)
{
    return OpenFile(WidePathToUtf8(path), WidePathToUtf8(mode).c_str());
}

} // namespace Platform
