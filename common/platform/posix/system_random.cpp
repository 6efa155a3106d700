/*
 * Fills a buffer with random bytes for cryptographic use, asking getrandom first and reading
 * /dev/urandom only when the kernel lacks that call.
 */
#include "common/platform/system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace Platform {

namespace {

// Reads from the random device when the kernel lacks getrandom.
RandomResult read_urandom(uint8_t *out, uint64_t size)
{
    int fd;
    do {
        fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return RandomResult::SourceUnavailable;

    RandomResult result = RandomResult::Ok;
    while (size > 0) {
        ssize_t got = read(fd, out, size);
        if (got < 0 && errno == EINTR)
            continue;
        // A read of zero bytes ends the loop as a failure, so it cannot spin forever.
        if (got <= 0) {
            result = RandomResult::ReadFailed;
            break;
        }
        out += got;
        size -= static_cast<uint64_t>(got);
    }
    close(fd);
    return result;
}

} // namespace

RandomResult GetCryptoRandom(void *buffer, uint64_t size)
{
    uint8_t *out = static_cast<uint8_t *>(buffer);
    while (size > 0) {
        // Flags 0 read the urandom pool; a large request can come back short, so the loop carries
        // on from where it stopped.
        ssize_t got = getrandom(out, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Only the rest of the buffer goes to the fallback; bytes already filled stay.
            if (errno == ENOSYS)
                return read_urandom(out, size);
            return RandomResult::ReadFailed;
        }
        if (got == 0)
            return RandomResult::ReadFailed;
        out += got;
        size -= static_cast<uint64_t>(got);
    }
    return RandomResult::Ok;
}

} // namespace Platform
