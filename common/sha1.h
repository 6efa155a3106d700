#ifndef COMMON_SHA1_H
#define COMMON_SHA1_H

// SHA-1 (FIPS 180-1): 160-bit digest of a byte sequence.

#include <cstdint>

struct SHA1_CTX {
    uint32_t state[5];
    uint32_t count[2];  // bits absorbed so far: low word, then high word
    uint8_t buffer[64]; // partial block not yet compressed
};

// Starts a digest.
void __SHA1_Init(SHA1_CTX *context);
// Absorbs length bytes of data.
void __SHA1_Update(SHA1_CTX *context, const uint8_t *data, uint32_t length);
// Pads the message, writes the 20-byte digest and wipes the context.
void __SHA1_Final(SHA1_CTX *context, uint8_t digest[20]);
// One compression of a 64-byte block into state.
void SHA1Transform(uint32_t state[5], const uint8_t block[64]);

#endif // COMMON_SHA1_H
