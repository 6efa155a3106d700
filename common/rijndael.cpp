/*
 * Encrypts and decrypts single 16-byte blocks with Rijndael (AES) under 128-, 192- or 256-bit
 * keys, using 32-bit lookup tables that are computed at compile time. rijndaelSetupEncrypt expands
 * a key into 4 * (nrounds + 1) round-key words and returns the round count, or 0 for any other key
 * size. rijndaelSetupDecrypt runs that expansion and then reworks the schedule in place. A block
 * call must get the rk array and the nrounds from the matching setup call; rk needs room for up to
 * 60 words (14 rounds). Each block is read as four big-endian words and gets the first round key,
 * nrounds - 1 table rounds, and a last round without MixColumns.
 */
#include "common/rijndael.h"

#include <array>

namespace {

// The round tables are derived at compile time from the S-box, which is
// itself built from its definition: the multiplicative inverse in GF(2^8)
// followed by the affine transform.

constexpr uint8_t xtime(uint8_t x)
{
    // Doubling in GF(2^8): shift left, and reduce by 0x1b when the top bit falls out; xtime(0x80)
    // = 0x00 ^ 0x1b = 0x1b.
    return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

// Shift-and-add multiplication: each set bit of b adds the matching doubling of a, so gmul(s, 3) =
// s ^ xtime(s).
constexpr uint8_t gmul(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

constexpr uint8_t rotl8(uint8_t x, int bits)
{
    return uint8_t((x << bits) | (x >> (8 - bits)));
}

// Te1 to Te3 are Te0 rotated, one per byte position of the state word, so a round needs no shifts
// of the table values. Te4 and Td4 hold the plain (inverse) S-box byte in all four bytes, for the
// last round, which masks out one.
struct Tables {
    uint8_t sbox[256] = {};
    uint8_t inv_sbox[256] = {};
    uint32_t Te0[256] = {}, Te1[256] = {}, Te2[256] = {}, Te3[256] = {}, Te4[256] = {};
    uint32_t Td0[256] = {}, Td1[256] = {}, Td2[256] = {}, Td3[256] = {}, Td4[256] = {};
};

// bits must be between 1 and 31; here it is only 8, 16 or 24.
constexpr uint32_t ror32(uint32_t x, int bits)
{
    return (x >> bits) | (x << (32 - bits));
}

constexpr Tables make_tables()
{
    // Powers and logarithms of the generator 3: the inverse of 3^k is
    // 3^(255 - k). (A search for each inverse would take more steps than
    // compilers allow a constant expression by default.)
    uint8_t power[255] = {};
    uint8_t logarithm[256] = {};
    // p ^ xtime(p) is 3p, and 3 generates all 255 nonzero elements, so each nonzero byte gets one
    // logarithm; logarithm[0] is never read.
    uint8_t p = 1;
    for (int k = 0; k < 255; k++) {
        power[k] = p;
        logarithm[p] = uint8_t(k);
        p = uint8_t(p ^ xtime(p));
    }
    Tables t;
    for (int i = 0; i < 256; i++) {
        // Zero has no inverse and maps to 0. For i = 1 the logarithm is 0, and power[255 % 255] =
        // power[0] = 1.
        const uint8_t inverse = i == 0 ? 0 : power[(255 - logarithm[i]) % 255];
        // The affine transform; for i = 0 it leaves 0x63, the value that the assertion below
        // checks.
        const uint8_t s = uint8_t(inverse ^ rotl8(inverse, 1) ^ rotl8(inverse, 2) ^ rotl8(inverse, 3) ^
                                  rotl8(inverse, 4) ^ 0x63);
        t.sbox[i] = s;
        // The S-box is a bijection, so every entry of inv_sbox is written exactly once.
        t.inv_sbox[s] = uint8_t(i);
    }
    for (int i = 0; i < 256; i++) {
        const uint8_t s = t.sbox[i];
        // Column (2s, s, s, 3s) of MixColumns, most significant byte first.
        const uint32_t e =
            (uint32_t(gmul(s, 2)) << 24) | (uint32_t(s) << 16) | (uint32_t(s) << 8) | gmul(s, 3);
        t.Te0[i] = e;
        t.Te1[i] = ror32(e, 8);
        t.Te2[i] = ror32(e, 16);
        t.Te3[i] = ror32(e, 24);
        t.Te4[i] = 0x01010101u * s;

        const uint8_t v = t.inv_sbox[i];
        // Column (14v, 9v, 13v, 11v) of the inverse MixColumns.
        const uint32_t d = (uint32_t(gmul(v, 14)) << 24) | (uint32_t(gmul(v, 9)) << 16) |
                           (uint32_t(gmul(v, 13)) << 8) | gmul(v, 11);
        t.Td0[i] = d;
        t.Td1[i] = ror32(d, 8);
        t.Td2[i] = ror32(d, 16);
        t.Td3[i] = ror32(d, 24);
        t.Td4[i] = 0x01010101u * v;
    }
    return t;
}

// A constant expression: the tables exist before the program runs, and no call has to build them
// first.
constexpr Tables kTables = make_tables();
static_assert(kTables.sbox[0x00] == 0x63 && kTables.sbox[0x53] == 0xed && kTables.sbox[0xff] == 0x16,
              "S-box differs from the standard's");

constexpr const uint32_t *Te0 = kTables.Te0, *Te1 = kTables.Te1, *Te2 = kTables.Te2, *Te3 = kTables.Te3,
                         *Te4 = kTables.Te4;
constexpr const uint32_t *Td0 = kTables.Td0, *Td1 = kTables.Td1, *Td2 = kTables.Td2, *Td3 = kTables.Td3,
                         *Td4 = kTables.Td4;

// Round constants of the key expansion, in the top byte.
constexpr uint32_t kRcon[10] = {0x01000000, 0x02000000, 0x04000000, 0x08000000, 0x10000000,
                                0x20000000, 0x40000000, 0x80000000, 0x1B000000, 0x36000000};

inline uint32_t load_be(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void store_be(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// SubWord of the key expansion applied after RotWord.
inline uint32_t sub_rot(uint32_t w)
{
    // RotWord moves the top byte to the bottom, so each output byte comes from the byte one place
    // lower in w.
    return (Te4[(w >> 16) & 0xff] & 0xff000000) ^ (Te4[(w >> 8) & 0xff] & 0x00ff0000) ^
           (Te4[w & 0xff] & 0x0000ff00) ^ (Te4[w >> 24] & 0x000000ff);
}

inline uint32_t sub_word(uint32_t w)
{
    return (Te4[w >> 24] & 0xff000000) ^ (Te4[(w >> 16) & 0xff] & 0x00ff0000) ^
           (Te4[(w >> 8) & 0xff] & 0x0000ff00) ^ (Te4[w & 0xff] & 0x000000ff);
}

} // namespace

int rijndaelSetupEncrypt(uint32_t *rk, const uint8_t *key, int key_bits)
{
    int nk;
    // nk key words give nrounds = nk + 6 (10, 12 or 14) and total = 44, 52 or 60 round-key words.
    switch (key_bits) {
    case 128:
        nk = 4;
        break;
    case 192:
        nk = 6;
        break;
    case 256:
        nk = 8;
        break;
    default:
        return 0;
    }
    const int nrounds = nk + 6;
    const int total = 4 * (nrounds + 1);
    for (int i = 0; i < nk; i++)
        rk[i] = load_be(key + 4 * i);
    for (int i = nk; i < total; i++) {
        uint32_t temp = rk[i - 1];
        // i / nk - 1 is at most 9: for nk = 4, i = 40 gives index 9; the longer keys stop at 7 and
        // 6.
        if (i % nk == 0)
            temp = sub_rot(temp) ^ kRcon[i / nk - 1];
        else if (nk > 6 && i % nk == 4)
            temp = sub_word(temp);
        rk[i] = rk[i - nk] ^ temp;
    }
    return nrounds;
}

int rijndaelSetupDecrypt(uint32_t *rk, const uint8_t *key, int key_bits)
{
    const int nrounds = rijndaelSetupEncrypt(rk, key, key_bits);
    if (nrounds == 0)
        return 0;
    // Round keys in reverse order.
    for (int i = 0, j = 4 * nrounds; i < j; i += 4, j -= 4) {
        for (int k = 0; k < 4; k++) {
            const uint32_t temp = rk[i + k];
            rk[i + k] = rk[j + k];
            rk[j + k] = temp;
        }
    }
    // The inner round keys through the inverse MixColumns (Td of the S-box
    // value cancels the S-box inside the table).
    for (int i = 4; i < 4 * nrounds; i++) {
        const uint32_t w = rk[i];
        rk[i] = Td0[Te4[w >> 24] & 0xff] ^ Td1[Te4[(w >> 16) & 0xff] & 0xff] ^
                Td2[Te4[(w >> 8) & 0xff] & 0xff] ^ Td3[Te4[w & 0xff] & 0xff];
    }
    return nrounds;
}

void rijndaelEncrypt(const uint32_t *rk, int nrounds, const uint8_t plaintext[16], uint8_t ciphertext[16])
{
    uint32_t s0 = load_be(plaintext) ^ rk[0];
    uint32_t s1 = load_be(plaintext + 4) ^ rk[1];
    uint32_t s2 = load_be(plaintext + 8) ^ rk[2];
    uint32_t s3 = load_be(plaintext + 12) ^ rk[3];

    // Each new word takes its bytes from the four state words in turn, s0 to s3 for t0, which
    // performs ShiftRows together with SubBytes and MixColumns.
    for (int round = 1; round < nrounds; round++) {
        rk += 4;
        const uint32_t t0 =
            Te0[s0 >> 24] ^ Te1[(s1 >> 16) & 0xff] ^ Te2[(s2 >> 8) & 0xff] ^ Te3[s3 & 0xff] ^ rk[0];
        const uint32_t t1 =
            Te0[s1 >> 24] ^ Te1[(s2 >> 16) & 0xff] ^ Te2[(s3 >> 8) & 0xff] ^ Te3[s0 & 0xff] ^ rk[1];
        const uint32_t t2 =
            Te0[s2 >> 24] ^ Te1[(s3 >> 16) & 0xff] ^ Te2[(s0 >> 8) & 0xff] ^ Te3[s1 & 0xff] ^ rk[2];
        const uint32_t t3 =
            Te0[s3 >> 24] ^ Te1[(s0 >> 16) & 0xff] ^ Te2[(s1 >> 8) & 0xff] ^ Te3[s2 & 0xff] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    // Last round: no MixColumns.
    store_be(ciphertext, (Te4[s0 >> 24] & 0xff000000) ^ (Te4[(s1 >> 16) & 0xff] & 0x00ff0000) ^
                             (Te4[(s2 >> 8) & 0xff] & 0x0000ff00) ^ (Te4[s3 & 0xff] & 0x000000ff) ^ rk[0]);
    store_be(ciphertext + 4, (Te4[s1 >> 24] & 0xff000000) ^ (Te4[(s2 >> 16) & 0xff] & 0x00ff0000) ^
                                 (Te4[(s3 >> 8) & 0xff] & 0x0000ff00) ^ (Te4[s0 & 0xff] & 0x000000ff) ^
                                 rk[1]);
    store_be(ciphertext + 8, (Te4[s2 >> 24] & 0xff000000) ^ (Te4[(s3 >> 16) & 0xff] & 0x00ff0000) ^
                                 (Te4[(s0 >> 8) & 0xff] & 0x0000ff00) ^ (Te4[s1 & 0xff] & 0x000000ff) ^
                                 rk[2]);
    store_be(ciphertext + 12, (Te4[s3 >> 24] & 0xff000000) ^ (Te4[(s0 >> 16) & 0xff] & 0x00ff0000) ^
                                  (Te4[(s1 >> 8) & 0xff] & 0x0000ff00) ^ (Te4[s2 & 0xff] & 0x000000ff) ^
                                  rk[3]);
}

void rijndaelDecrypt(const uint32_t *rk, int nrounds, const uint8_t ciphertext[16], uint8_t plaintext[16])
{
    uint32_t s0 = load_be(ciphertext) ^ rk[0];
    uint32_t s1 = load_be(ciphertext + 4) ^ rk[1];
    uint32_t s2 = load_be(ciphertext + 8) ^ rk[2];
    uint32_t s3 = load_be(ciphertext + 12) ^ rk[3];

    for (int round = 1; round < nrounds; round++) {
        rk += 4;
        // The bytes come from the state words in the opposite direction (s3 before s1), which
        // undoes ShiftRows.
        const uint32_t t0 =
            Td0[s0 >> 24] ^ Td1[(s3 >> 16) & 0xff] ^ Td2[(s2 >> 8) & 0xff] ^ Td3[s1 & 0xff] ^ rk[0];
        const uint32_t t1 =
            Td0[s1 >> 24] ^ Td1[(s0 >> 16) & 0xff] ^ Td2[(s3 >> 8) & 0xff] ^ Td3[s2 & 0xff] ^ rk[1];
        const uint32_t t2 =
            Td0[s2 >> 24] ^ Td1[(s1 >> 16) & 0xff] ^ Td2[(s0 >> 8) & 0xff] ^ Td3[s3 & 0xff] ^ rk[2];
        const uint32_t t3 =
            Td0[s3 >> 24] ^ Td1[(s2 >> 16) & 0xff] ^ Td2[(s1 >> 8) & 0xff] ^ Td3[s0 & 0xff] ^ rk[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    // Inverse S-box only, then the last round key, which the reversal made the encryption's first
    // round key, untransformed.
    store_be(plaintext, (Td4[s0 >> 24] & 0xff000000) ^ (Td4[(s3 >> 16) & 0xff] & 0x00ff0000) ^
                            (Td4[(s2 >> 8) & 0xff] & 0x0000ff00) ^ (Td4[s1 & 0xff] & 0x000000ff) ^ rk[0]);
    store_be(plaintext + 4, (Td4[s1 >> 24] & 0xff000000) ^ (Td4[(s0 >> 16) & 0xff] & 0x00ff0000) ^
                                (Td4[(s3 >> 8) & 0xff] & 0x0000ff00) ^ (Td4[s2 & 0xff] & 0x000000ff) ^ rk[1]);
    store_be(plaintext + 8, (Td4[s2 >> 24] & 0xff000000) ^ (Td4[(s1 >> 16) & 0xff] & 0x00ff0000) ^
                                (Td4[(s0 >> 8) & 0xff] & 0x0000ff00) ^ (Td4[s3 & 0xff] & 0x000000ff) ^ rk[2]);
    store_be(plaintext + 12, (Td4[s3 >> 24] & 0xff000000) ^ (Td4[(s2 >> 16) & 0xff] & 0x00ff0000) ^
                                 (Td4[(s1 >> 8) & 0xff] & 0x0000ff00) ^ (Td4[s0 & 0xff] & 0x000000ff) ^
                                 rk[3]);
}
