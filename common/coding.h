#ifndef COMMON_CODING_H
#define COMMON_CODING_H

// Little-endian words. Every binary form this program reads or writes stores
// its 16-, 32- and 64-bit words least significant byte first, whatever the
// host; these functions are the one place where words become bytes and
// bytes become words. Pointers to bytes need not be aligned.

#include <cstddef>
#include <cstdint>
#include <cstring>

class Stream;

// REQUIRES: dst has room for the 2, 4 or 8 bytes written.
inline void EncodeFixed16(uint8_t *dst, uint16_t value)
{
    dst[0] = static_cast<uint8_t>(value);
    dst[1] = static_cast<uint8_t>(value >> 8);
}

inline void EncodeFixed32(uint8_t *dst, uint32_t value)
{
    dst[0] = static_cast<uint8_t>(value);
    dst[1] = static_cast<uint8_t>(value >> 8);
    dst[2] = static_cast<uint8_t>(value >> 16);
    dst[3] = static_cast<uint8_t>(value >> 24);
}

inline void EncodeFixed64(uint8_t *dst, uint64_t value)
{
    EncodeFixed32(dst, static_cast<uint32_t>(value));
    EncodeFixed32(dst + 4, static_cast<uint32_t>(value >> 32));
}

// REQUIRES: src holds the 2, 4 or 8 bytes read.
inline uint16_t DecodeFixed16(const uint8_t *src)
{
    return static_cast<uint16_t>(src[0] | src[1] << 8);
}

inline uint32_t DecodeFixed32(const uint8_t *src)
{
    return static_cast<uint32_t>(src[0]) | static_cast<uint32_t>(src[1]) << 8 |
           static_cast<uint32_t>(src[2]) << 16 | static_cast<uint32_t>(src[3]) << 24;
}

inline uint64_t DecodeFixed64(const uint8_t *src)
{
    return static_cast<uint64_t>(DecodeFixed32(src)) | static_cast<uint64_t>(DecodeFixed32(src + 4)) << 32;
}

namespace coding_detail {

template <typename Word, void (*kEncode)(uint8_t *, Word)>
inline void EncodeArray(uint8_t *dst, const void *src, size_t count)
{
    const uint8_t *words = static_cast<const uint8_t *>(src);
    for (size_t i = 0; i < count; i++) {
        Word word;
        std::memcpy(&word, words + sizeof(Word) * i, sizeof(Word));
        kEncode(dst + sizeof(Word) * i, word);
    }
}

template <typename Word, Word (*kDecode)(const uint8_t *)>
inline void DecodeArray(void *dst, const uint8_t *src, size_t count)
{
    uint8_t *words = static_cast<uint8_t *>(dst);
    for (size_t i = 0; i < count; i++) {
        const Word word = kDecode(src + sizeof(Word) * i);
        std::memcpy(words + sizeof(Word) * i, &word, sizeof(Word));
    }
}

} // namespace coding_detail

// Runs of words: count words stored back to back, such as an on-disk record
// whose fields are all 32-bit words or an array of values. On the host
// side they are host-order words in memory of any type (a float travels as
// its bit pattern). dst and src may be the same memory (a conversion in
// place), but must not overlap otherwise.
// REQUIRES: both sides hold count words of the width named.
inline void EncodeFixed16Array(uint8_t *dst, const void *src, size_t count)
{
    coding_detail::EncodeArray<uint16_t, EncodeFixed16>(dst, src, count);
}

inline void EncodeFixed32Array(uint8_t *dst, const void *src, size_t count)
{
    coding_detail::EncodeArray<uint32_t, EncodeFixed32>(dst, src, count);
}

inline void DecodeFixed16Array(void *dst, const uint8_t *src, size_t count)
{
    coding_detail::DecodeArray<uint16_t, DecodeFixed16>(dst, src, count);
}

inline void DecodeFixed32Array(void *dst, const uint8_t *src, size_t count)
{
    coding_detail::DecodeArray<uint32_t, DecodeFixed32>(dst, src, count);
}

// The same on a stream, at its position: a read fails when the stream's Read
// of all the bytes it needs fails; a write fails when the stream cannot take
// the bytes. Zero words are read and written without touching the stream.

// Reads one 32-bit word into *value.
bool ReadFixed32(Stream &stream, uint32_t *value);
// Reads count words into dst (see the runs of words above).
bool ReadFixed16Array(Stream &stream, void *dst, size_t count);
bool ReadFixed32Array(Stream &stream, void *dst, size_t count);

// Writes one 32-bit word.
bool WriteFixed32(Stream &stream, uint32_t value);
// Writes count words from src (see the runs of words above); a failed write
// may leave part of them written.
bool WriteFixed16Array(Stream &stream, const void *src, size_t count);
bool WriteFixed32Array(Stream &stream, const void *src, size_t count);

#endif // COMMON_CODING_H
