#ifndef COMMON_RIJNDAEL_H
#define COMMON_RIJNDAEL_H

// AES (FIPS-197) block cipher, table-driven: 16-byte blocks, keys of 128,
// 192 or 256 bits. A key schedule needs RKLENGTH(key_bits) 32-bit words.

#include <cstdint>

#define KEYLENGTH(key_bits) ((key_bits) / 8)
#define RKLENGTH(key_bits) ((key_bits) / 8 + 28)
#define NROUNDS(key_bits) ((key_bits) / 32 + 6)

// Fills the encryption schedule rk from key; returns the number of rounds
// (10, 12 or 14), or 0 for a key_bits other than 128, 192 or 256.
int rijndaelSetupEncrypt(uint32_t *rk, const uint8_t *key, int key_bits);
// Fills the decryption schedule rk from key; returns as rijndaelSetupEncrypt.
int rijndaelSetupDecrypt(uint32_t *rk, const uint8_t *key, int key_bits);
// Encrypts one block; plaintext and ciphertext may be the same bytes.
void rijndaelEncrypt(const uint32_t *rk, int nrounds, const uint8_t plaintext[16], uint8_t ciphertext[16]);
// Decrypts one block; ciphertext and plaintext may be the same bytes.
void rijndaelDecrypt(const uint32_t *rk, int nrounds, const uint8_t ciphertext[16], uint8_t plaintext[16]);

#endif // COMMON_RIJNDAEL_H
