/*
 * Writes console text unchanged, and drops input waiting on stdin: a terminal's pending input is
 * flushed, and a regular file is skipped to its end.
 */
#include "common/platform/console.h"

#include <cstdio>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace Platform {

int WriteText(FILE *stream, const char *text)
{
    return std::fputs(text, stream);
}

void DiscardPendingInput()
{
    int fd = fileno(stdin);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return; // closed: the next read ends at once anyway

    if (isatty(fd)) {
        tcflush(fd, TCIFLUSH);
    } else if (S_ISREG(st.st_mode)) {
        // A pipe or device is left as it is, since only a regular file can seek.
        std::fseek(stdin, 0, SEEK_END);
    }
}

} // namespace Platform
