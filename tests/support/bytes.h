#ifndef TESTS_SUPPORT_BYTES_H
#define TESTS_SUPPORT_BYTES_H

// Bytes built from readable descriptions, for the unit tests, the end-to-end
// tests and the fuzz seeds: little-endian words, hexadecimal text and the bit
// patterns of floats. The words are put together here byte by byte, apart
// from the program's codec (common/coding.h), so that a test never takes its
// expected bytes from the code under test.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

// The bytes of a 16- or 32-bit word, least significant first.
inline std::string U16(uint16_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string U32(uint32_t value)
{
    return U16(static_cast<uint16_t>(value)) + U16(static_cast<uint16_t>(value >> 16));
}

// Words back to back.
inline std::string U32s(const std::vector<uint32_t> &words)
{
    std::string bytes;
    for (uint32_t word : words)
        bytes += U32(word);
    return bytes;
}

// The bit pattern of a float, and the float of a bit pattern.
inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// A float as the 32-bit word of its bit pattern.
inline std::string F32(float value)
{
    return U32(FloatBits(value));
}

// Overwrites the word at offset at of bytes (a std::string or a vector of
// bytes). REQUIRES: the word lies inside bytes.
template <typename Bytes> void SetU16(Bytes &bytes, size_t at, uint16_t value)
{
    const std::string word = U16(value);
    for (size_t i = 0; i < word.size(); i++)
        bytes[at + i] = static_cast<typename Bytes::value_type>(word[i]);
}

template <typename Bytes> void SetU32(Bytes &bytes, size_t at, uint32_t value)
{
    const std::string word = U32(value);
    for (size_t i = 0; i < word.size(); i++)
        bytes[at + i] = static_cast<typename Bytes::value_type>(word[i]);
}

// The word stored at bytes. REQUIRES: 2 or 4 bytes there.
inline uint16_t GetU16(const void *bytes)
{
    const unsigned char *b = static_cast<const unsigned char *>(bytes);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

inline uint32_t GetU32(const void *bytes)
{
    const unsigned char *b = static_cast<const unsigned char *>(bytes);
    return GetU16(b) | static_cast<uint32_t>(GetU16(b + 2)) << 16;
}

// The same bytes in a vector.
inline std::vector<uint8_t> ByteVector(const std::string &bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Two lower-case hexadecimal digits per byte, nothing between them.
inline std::string Hex(const void *bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    const unsigned char *b = static_cast<const unsigned char *>(bytes);
    std::string text;
    for (size_t i = 0; i < count; i++) {
        text += digits[b[i] >> 4];
        text += digits[b[i] & 15];
    }
    return text;
}

inline std::string Hex(const std::string &bytes)
{
    return Hex(bytes.data(), bytes.size());
}

// The bytes of text written as Hex writes them (either letter case).
// REQUIRES: an even number of hexadecimal digits.
inline std::vector<uint8_t> FromHex(const std::string &text)
{
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(digit(text[i]) << 4 | digit(text[i + 1])));
    return bytes;
}

// "0x" and the eight lower-case hexadecimal digits of value.
inline std::string Hex32(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", static_cast<unsigned>(value));
    return text;
}

} // namespace testing_support

#endif // TESTS_SUPPORT_BYTES_H
