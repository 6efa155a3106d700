/*
 * Computes SHA-1 in streaming form. __SHA1_Init loads the starting state and zeroes the bit count.
 * __SHA1_Update gathers bytes in context->buffer and runs SHA1Transform on each full 64-byte
 * block. __SHA1_Final pads the message, appends the bit count, writes the state as the digest and
 * wipes the context. Call Init, then any number of Updates, then Final once; after that the
 * context must be initialised again before reuse.
 */
#include "common/sha1.h"

#include <cstring>

namespace {

// Callers pass only 1, 5 and 30, so neither shift reaches 32.
inline uint32_t rol(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

} // namespace

void SHA1Transform(uint32_t state[5], const uint8_t block[64])
{
    uint32_t w[80];
    // The first 16 schedule words are the block read big-endian: bytes 01 02 03 04 give
    // 0x01020304.
    for (int i = 0; i < 16; i++)
        w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
               (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; i++)
        w[i] = rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    // There are 80 rounds in four stages of 20, each stage with its own f and k.
    for (int i = 0; i < 80; i++) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const uint32_t t = rol(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rol(b, 30);
        b = a;
        a = t;
    }
    // Adding the result to the incoming state carries the state from block to block.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void __SHA1_Init(SHA1_CTX *context)
{
    context->state[0] = 0x67452301;
    context->state[1] = 0xEFCDAB89;
    context->state[2] = 0x98BADCFE;
    context->state[3] = 0x10325476;
    context->state[4] = 0xC3D2E1F0;
    context->count[0] = context->count[1] = 0;
}

void __SHA1_Update(SHA1_CTX *context, const uint8_t *data, uint32_t length)
{
    // count[0] counts bits, so >> 3 gives bytes and & 63 gives the bytes already buffered: after
    // 70 bytes, count[0] is 560 and used is 6.
    uint32_t used = (context->count[0] >> 3) & 63;
    // The bit count is 64 bits split over two words: a wrap of the low word carries one, and
    // length >> 29 adds the bits of length << 3 that fall out of it.
    const uint32_t low = context->count[0] + (length << 3);
    if (low < context->count[0])
        context->count[1]++;
    context->count[0] = low;
    context->count[1] += length >> 29;

    // Compared as differences, never as sums: a length near 4 GiB would
    // wrap a sum and send the copy below past the 64-byte buffer.
    uint32_t i = 0;
    if (length >= 64 - used) {
        // With used 6 and length 130, 58 bytes fill the buffer, one block goes straight from data
        // + 58, and the last 8 bytes start a new buffer.
        i = 64 - used;
        std::memcpy(context->buffer + used, data, i);
        SHA1Transform(context->state, context->buffer);
        for (; length - i >= 64; i += 64)
            SHA1Transform(context->state, data + i);
        used = 0;
    }
    if (length > i)
        std::memcpy(context->buffer + used, data + i, length - i);
}

void __SHA1_Final(SHA1_CTX *context, uint8_t digest[20])
{
    uint8_t length_bytes[8];
    // The count is taken before padding, because the padding's own Updates raise it.
    for (int i = 0; i < 8; i++) // bit count, big-endian
        length_bytes[i] = uint8_t(context->count[i < 4 ? 1 : 0] >> ((3 - (i & 3)) * 8));

    static const uint8_t pad_start = 0x80;
    static const uint8_t zero = 0;
    __SHA1_Update(context, &pad_start, 1);
    // Mask 504 keeps bits 3 to 8, the byte count mod 64 times 8; zeros go in until 56 bytes are in
    // the block, which leaves room for the 8-byte count.
    while ((context->count[0] & 504) != 448)
        __SHA1_Update(context, &zero, 1);
    __SHA1_Update(context, length_bytes, 8);

    for (int i = 0; i < 20; i++)
        digest[i] = uint8_t(context->state[i >> 2] >> ((3 - (i & 3)) * 8));
    // Nothing of the message stays in the context.
    std::memset(context, 0, sizeof(*context));
}
