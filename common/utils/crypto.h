#ifndef COMMON_UTILS_CRYPTO_H
#define COMMON_UTILS_CRYPTO_H

// Utils: SHA-1 and MD5 digests, file comparison and AES.
//
// The AES operations work in place on the caller's buffer, with keys of 128,
// 192 or 256 bits (key_bits / 8 bytes at key). Their iv and counter blocks
// are only read.

#include <cstdint>
#include <string>

namespace Utils {

// SHA-1 of the length bytes at data into the 20 bytes at digest.
void Sha1(const void *data, uint32_t length, uint8_t *digest);
// MD5 of the length bytes at data into the 16 bytes at digest.
void Md5(const void *data, uint32_t length, uint8_t *digest);

// SHA-1 / MD5 of the whole file into digest. False, digest untouched, when
// the file cannot be examined, opened or fully read.
bool FileSha1(const std::string &path, uint8_t *digest);
bool FileMd5(const std::string &path, uint8_t *digest);
// True when both files have the same size and contents (compared chunk by
// chunk through their SHA-1); false also when either cannot be read.
bool CompareFiles(const std::string &path_a, const std::string &path_b);
// True when both files hold at least n bytes and their first n bytes agree.
bool CompareFilesPartial(const std::string &path_a, const std::string &path_b, uint64_t n);

// Encrypts size bytes (a multiple of 16) block by block. Any other size
// prints a "Bad function usage" message and leaves the data unchanged; an
// unsupported key size leaves it unchanged silently.
void AesEcbEncrypt(void *data, uint64_t size, const uint8_t *key, int key_bits);
// Decrypts size bytes block by block. When size is not a multiple of 16, no
// byte past size is read: the partial last block is completed with zero bytes,
// decrypted, and only its first size % 16 bytes are stored. That is not the
// plain text of a block whose last bytes were cut off (it needs all 16 bytes
// of the block): a caller that holds whole blocks, as Stream::CopyEx does,
// passes the size rounded up to 16 and drops the padding itself. An
// unsupported key size leaves the data unchanged.
void AesEcbDecrypt(void *data, uint64_t size, const uint8_t *key, int key_bits);

// True for the key sizes AES has (128, 192 and 256 bits). Any other size
// prints the "Bad function usage" key-size message that the CBC and CTR
// operations print, under the caller's signature text, and gives false.
bool CheckAesKeyBits(const char *signature, int key_bits);

// CBC over the size / 16 whole blocks, chained from the 16-byte iv; bytes
// after the last whole block stay as they are. An unsupported key size
// prints a "Bad function usage" message and leaves the data unchanged.
void AesCbcEncrypt(void *data, uint64_t size, const uint8_t *key, int key_bits, const uint8_t *iv);
void AesCbcDecrypt(void *data, uint64_t size, const uint8_t *key, int key_bits, const uint8_t *iv);

// XORs the size bytes with the key stream of the 16-byte counter block,
// counted up as a 128-bit big-endian number; the same call decrypts. An
// unsupported key size prints a "Bad function usage" message and leaves the
// data unchanged.
void AesCtrEncrypt(void *data, uint64_t size, const uint8_t *key, int key_bits, const uint8_t *counter);

} // namespace Utils

#endif // COMMON_UTILS_CRYPTO_H
