/*
 * Compresses with zlib, and inflates in one pass. For inflation it installs zalloc and zfree, so
 * zlib's allocations go through malloc and free.
 */
#include "common/utils/system.h"

#include <cstdlib>
#include <limits>

#include <zlib.h>

namespace Utils {

namespace {

voidpf zalloc(voidpf, uInt items, uInt size)
{
    // A product items * size that would overflow size_t yields Z_NULL, which zlib takes as out of
    // memory.
    if (size != 0 && items > std::numeric_limits<size_t>::max() / size)
        return Z_NULL;
    return std::malloc(static_cast<size_t>(items) * size);
}

void zfree(voidpf, voidpf address)
{
    std::free(address);
}

} // namespace

bool CompressZlib(void *dest, uint32_t *dest_length, const void *source, uint64_t source_length)
{
    // zlib counts in uLong, which is only 32 bits wide on some systems.
    if (source_length > (uint64_t(1) << 32) || source_length > std::numeric_limits<uLong>::max())
        return false;
    // compress takes the room in a uLongf and overwrites it with the compressed size.
    uLongf room = *dest_length;
    int result = compress(static_cast<Bytef *>(dest), &room, static_cast<const Bytef *>(source),
                          static_cast<uLong>(source_length));
    *dest_length = static_cast<uint32_t>(room); // never more than the room given
    return result == Z_OK;
}

bool UncompressZlib(void *dest, uint32_t *dest_length, const void *source, uint32_t source_length,
                    int window_bits)
{
    // Zero-initialising the stream leaves every field not set below, total_out among them, at
    // zero, as inflateInit2 expects.
    z_stream stream = {};
    stream.next_in = static_cast<Bytef *>(const_cast<void *>(source));
    stream.avail_in = source_length;
    stream.next_out = static_cast<Bytef *>(dest);
    stream.avail_out = *dest_length;
    stream.zalloc = zalloc;
    stream.zfree = zfree;
    stream.opaque = Z_NULL;

    if (inflateInit2(&stream, window_bits) != Z_OK)
        return false;
    inflate(&stream, Z_FINISH);
    *dest_length = static_cast<uint32_t>(stream.total_out);
    return inflateEnd(&stream) == Z_OK;
}

} // namespace Utils
