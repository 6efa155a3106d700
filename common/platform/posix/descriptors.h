#ifndef COMMON_PLATFORM_POSIX_DESCRIPTORS_H
#define COMMON_PLATFORM_POSIX_DESCRIPTORS_H

// Streams over open file descriptors, shared by the POSIX implementation
// files; nothing outside common/platform/posix/ includes this.

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

// The one answer for an entry of mode that is no regular file: ELOOP for a
// link, EISDIR for a folder, EINVAL for a pipe, a device or a socket.
inline int NotAFileError(mode_t mode)
{
    return S_ISLNK(mode) ? ELOOP : S_ISDIR(mode) ? EISDIR : EINVAL;
}

// Closes fd, keeping the errno of the failure that made the caller give it
// up; returns NULL for the caller to return.
inline FILE *CloseFailing(int fd)
{
    int error = errno;
    close(fd);
    errno = error;
    return nullptr;
}

// A stream over fd, cleared of O_NONBLOCK (which an open may set so that a
// pipe does not wait); fd is closed when no stream can be had.
inline FILE *StreamOver(int fd, const char *mode)
{
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_NONBLOCK))
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *file = fdopen(fd, mode);
    return file ? file : CloseFailing(fd);
}

// A stream over the file open as fd (opened with O_NONBLOCK) when it is a
// regular file; otherwise fd is closed and the result is NULL, with errno
// EISDIR for a folder and EINVAL for any other kind.
inline FILE *RegularFileStream(int fd, const char *mode)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return CloseFailing(fd);
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        errno = NotAFileError(st.st_mode); // never a link: opened, not looked at
        return nullptr;
    }
    return StreamOver(fd, mode);
}

} // namespace Platform

#endif // COMMON_PLATFORM_POSIX_DESCRIPTORS_H
