#ifndef COMMON_MD5_H
#define COMMON_MD5_H

// MD5 (RFC 1321): 128-bit digest of a byte sequence.

#include <cstddef>
#include <cstdint>

struct MD5_CTX {
    uint32_t lo, hi; // bytes absorbed: low 29 bits in lo, the rest in hi
    uint32_t a, b, c, d;
    uint8_t buffer[64]; // partial block not yet processed
    uint32_t block[16]; // work area of body()
};

// Starts a digest.
void __MD5_Init(MD5_CTX *context);
// Absorbs length bytes of data.
void __MD5_Update(MD5_CTX *context, const void *data, uint32_t length);
// Pads the message, writes the 16-byte digest and wipes the context. Note
// the order of the arguments: digest first.
void __MD5_Final(uint8_t digest[16], MD5_CTX *context);
// Processes the whole 64-byte blocks of data (length a multiple of 64);
// returns the pointer just past them.
const void *body(MD5_CTX *context, const void *data, size_t length);

#endif // COMMON_MD5_H
