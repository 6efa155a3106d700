/*
 * Computes an MD5 digest in pieces. __MD5_Init sets the four chaining words and zeroes the byte
 * count, __MD5_Update keeps a partial block in the context's buffer and hands whole 64-byte blocks
 * to body, and __MD5_Final pads, appends the bit count and writes a, b, c, d little-endian. All
 * state lives in the MD5_CTX, so calls must run Init, any number of Updates, then Final; Final
 * zeroes the context.
 */
#include "common/md5.h"

#include <cstring>

#include "common/coding.h"

namespace {

inline uint32_t rol(uint32_t value, int bits)
{
    // bits always comes from kShift (4 to 23), so neither shift reaches 32.
    return (value << bits) | (value >> (32 - bits));
}

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z)
{
    // Takes y's bit where x's is set and z's elsewhere.
    return z ^ (x & (y ^ z));
}
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z)
{
    // Takes x's bit where z's is set and y's elsewhere.
    return y ^ (z & (x ^ y));
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z)
{
    return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z)
{
    return y ^ (x | ~z);
}

// Per-step shift amounts, four per round.
const int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(abs(sin(i + 1)) * 2^32) for the 64 steps.
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

} // namespace

const void *body(MD5_CTX *context, const void *data, size_t length)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    uint32_t a = context->a, b = context->b, c = context->c, d = context->d;

    // Only whole blocks are consumed; a tail under 64 bytes is left to the caller, located by the
    // returned pointer.
    for (; length >= 64; length -= 64, p += 64) {
        for (int i = 0; i < 16; i++)
            context->block[i] = DecodeFixed32(p + 4 * i);
        // Kept for the feed-forward additions after the 64 steps.
        const uint32_t saved_a = a, saved_b = b, saved_c = c, saved_d = d;
        for (int step = 0; step < 64; step++) {
            const int round = step / 16;
            uint32_t f;
            int index;
            switch (round) {
            case 0:
                f = F(b, c, d);
                index = step;
                break;
            case 1:
                f = G(b, c, d);
                // Message word order per round: step 16 gives index 1, step 17 gives 6. In the
                // next case step 32 gives 5, and in the default case step 48 gives 0.
                index = (5 * step + 1) & 15;
                break;
            case 2:
                f = H(b, c, d);
                index = (3 * step + 5) & 15;
                break;
            default:
                f = I(b, c, d);
                index = (7 * step) & 15;
                break;
            }
            const uint32_t sum = a + f + kSine[step] + context->block[index];
            // Rotates the registers: each step's result becomes the new b and the others move down
            // one place.
            a = d;
            d = c;
            c = b;
            b = b + rol(sum, kShift[round][step & 3]);
        }
        a += saved_a;
        b += saved_b;
        c += saved_c;
        d += saved_d;
    }

    context->a = a;
    context->b = b;
    context->c = c;
    context->d = d;
    return p;
}

void __MD5_Init(MD5_CTX *context)
{
    context->a = 0x67452301;
    context->b = 0xefcdab89;
    context->c = 0x98badcfe;
    context->d = 0x10325476;
    context->lo = 0;
    context->hi = 0;
}

void __MD5_Update(MD5_CTX *context, const void *data, uint32_t length)
{
    const uint8_t *p = static_cast<const uint8_t *>(data);
    const uint32_t saved_lo = context->lo;
    // lo keeps only 29 bits so that lo << 3 still fits 32 bits. A wrapped sum shows up as smaller:
    // lo 0x1fffffff plus 2 gives 1, so hi gains one.
    if ((context->lo = (saved_lo + length) & 0x1fffffff) < saved_lo)
        context->hi++;
    // Each unit of hi is 2^29 bytes, which is 2^32 bits, so hi is the bit count's high word.
    context->hi += length >> 29;

    // lo mod 64 equals the total mod 64, since 2^29 is a multiple of 64.
    const uint32_t used = saved_lo & 0x3f;
    if (used) {
        const uint32_t available = 64 - used;
        if (length < available) {
            std::memcpy(context->buffer + used, p, length);
            return;
        }
        std::memcpy(context->buffer + used, p, available);
        p += available;
        length -= available;
        body(context, context->buffer, 64);
    }
    if (length >= 64) {
        p = static_cast<const uint8_t *>(body(context, p, length & ~uint32_t(0x3f)));
        length &= 0x3f;
    }
    if (length > 0)
        std::memcpy(context->buffer, p, length);
}

void __MD5_Final(uint8_t digest[16], MD5_CTX *context)
{
    uint32_t used = context->lo & 0x3f;
    // used is at most 63 here, so the 0x80 marker always fits.
    context->buffer[used++] = 0x80;
    uint32_t available = 64 - used;
    // The 8-byte length no longer fits. For example, used 56 becomes 57 after the marker, leaving
    // 7 bytes, so this block is flushed and a fresh zeroed one is used.
    if (available < 8) {
        std::memset(context->buffer + used, 0, available);
        body(context, context->buffer, 64);
        used = 0;
        available = 64;
    }
    std::memset(context->buffer + used, 0, available - 8);

    // Bit count, little-endian.
    EncodeFixed32(context->buffer + 56, context->lo << 3);
    EncodeFixed32(context->buffer + 60, context->hi);
    body(context, context->buffer, 64);

    const uint32_t words[4] = {context->a, context->b, context->c, context->d};
    for (int i = 0; i < 4; i++)
        EncodeFixed32(digest + 4 * i, words[i]);
    // Also clears the buffered input; reuse needs a new __MD5_Init.
    std::memset(context, 0, sizeof(*context));
}
