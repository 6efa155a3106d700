/*
 * Moves little-endian words between streams and host memory through the inline codecs of coding.h.
 * Reads fetch all the bytes in one Read straight into the destination and convert them there.
 * Writes encode through a 4096-byte stack buffer, one Write per chunk, so the caller's words stay
 * untouched.
 */
#include "common/coding.h"

#include <cstdint>

#include "common/Stream.h"

namespace {

// Runs of words are written through a buffer of this many bytes.
constexpr size_t kWriteChunk = 4096;

template <size_t kWidth, void (*kDecode)(void *, const uint8_t *, size_t)>
bool read_words(Stream &stream, void *dst, size_t count)
{
    if (count == 0)
        return true;
    // The product count * width could wrap size_t, so such counts fail before reading; with 4-byte
    // words, any count above SIZE_MAX / 4 is refused.
    if (count > SIZE_MAX / kWidth || !stream.Read(dst, uint64_t(count) * kWidth))
        return false;
    // Converted in place: the bytes as stored become host-order words.
    kDecode(dst, static_cast<const uint8_t *>(dst), count);
    return true;
}

template <size_t kWidth, void (*kEncode)(uint8_t *, const void *, size_t)>
bool write_words(Stream &stream, const void *src, size_t count)
{
    const uint8_t *words = static_cast<const uint8_t *>(src);
    uint8_t buffer[kWriteChunk];
    while (count > 0) {
        // Chunks hold whole words: 2048 words of 2 bytes or 1024 of 4 fill the buffer, so 3000
        // 32-bit words go out as 1024, 1024 and 952.
        const size_t n = count < kWriteChunk / kWidth ? count : kWriteChunk / kWidth;
        kEncode(buffer, words, n);
        if (!stream.Write(buffer, uint64_t(n) * kWidth))
            return false;
        words += n * kWidth;
        count -= n;
    }
    return true;
}

} // namespace

bool ReadFixed32(Stream &stream, uint32_t *value)
{
    uint8_t bytes[4];
    if (!stream.Read(bytes, sizeof(bytes)))
        return false;
    *value = DecodeFixed32(bytes);
    return true;
}

bool ReadFixed16Array(Stream &stream, void *dst, size_t count)
{
    return read_words<2, DecodeFixed16Array>(stream, dst, count);
}

bool ReadFixed32Array(Stream &stream, void *dst, size_t count)
{
    return read_words<4, DecodeFixed32Array>(stream, dst, count);
}

bool WriteFixed32(Stream &stream, uint32_t value)
{
    uint8_t bytes[4];
    EncodeFixed32(bytes, value);
    return stream.Write(bytes, sizeof(bytes));
}

bool WriteFixed16Array(Stream &stream, const void *src, size_t count)
{
    return write_words<2, EncodeFixed16Array>(stream, src, count);
}

bool WriteFixed32Array(Stream &stream, const void *src, size_t count)
{
    return write_words<4, EncodeFixed32Array>(stream, src, count);
}
