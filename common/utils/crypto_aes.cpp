/*
 * Builds ECB, CBC and CTR modes over the table-driven Rijndael cipher, working in place on the
 * caller's buffer. Every call first checks the key size. The ECB functions return silently on a
 * bad key; the others print through report_bad_key. The ECB functions expand the key into a stack
 * schedule. CBC and CTR pass each block through AesEcbEncrypt or AesEcbDecrypt as a single 16-byte
 * call, so the key schedule is rebuilt for every block. No state is kept between calls.
 */
#include "common/utils/crypto.h"

#include <cstring>

#include "common/debug.h"
#include "common/rijndael.h"

namespace {

constexpr uint64_t kBlock = 16;

bool supported_key(int key_bits)
{
    return key_bits == 128 || key_bits == 192 || key_bits == 256;
}

void report_bad_key(const char *signature, int key_bits)
{
    DebugPrintf("%s: Bad function usage. Key size must be 128, 192 or 256 bits (got %d)\n", signature,
                key_bits);
}

} // namespace

namespace Utils {

void AesEcbEncrypt(void *data, uint64_t size, const uint8_t *key, int key_bits)
{
    if (!supported_key(key_bits))
        return;
    // RKLENGTH(256) is 60 words, the largest schedule, so this array fits all three key sizes.
    uint32_t rk[RKLENGTH(256)];
    const int nrounds = rijndaelSetupEncrypt(rk, key, key_bits);
    // The key is checked before the size, so a bad key with a bad size prints nothing.
    if (size % kBlock != 0) {
        DebugPrintf("%s: Bad function usage. Encryption function requires a size multiple of block_size",
                    "void Utils::AesEcbEncrypt(void*, size_t, const uint8_t*, int)");
        return;
    }
    uint8_t *bytes = static_cast<uint8_t *>(data);
    for (uint64_t i = 0; i < size; i += kBlock)
        rijndaelEncrypt(rk, nrounds, bytes + i, bytes + i);
}

void AesEcbDecrypt(void *data, uint64_t size, const uint8_t *key, int key_bits)
{
    if (!supported_key(key_bits))
        return;
    uint32_t rk[RKLENGTH(256)];
    const int nrounds = rijndaelSetupDecrypt(rk, key, key_bits);
    uint8_t *bytes = static_cast<uint8_t *>(data);
    // With size 37, whole is 32 and rest is 5: two blocks are decrypted in place, then 5 bytes
    // plus 11 zeros are decrypted and only the first 5 are kept.
    const uint64_t whole = size - size % kBlock;
    for (uint64_t i = 0; i < whole; i += kBlock)
        rijndaelDecrypt(rk, nrounds, bytes + i, bytes + i);

    const uint64_t rest = size % kBlock;
    if (rest > 0) {
        // Only the caller's bytes are read: the partial block is completed
        // with zeros in a block of our own.
        uint8_t block[kBlock] = {};
        std::memcpy(block, bytes + whole, rest);
        rijndaelDecrypt(rk, nrounds, block, block);
        std::memcpy(bytes + whole, block, rest);
    }
}

// Lets a caller check the key size under its own signature before it does any work.
bool CheckAesKeyBits(const char *signature, int key_bits)
{
    if (supported_key(key_bits))
        return true;
    report_bad_key(signature, key_bits);
    return false;
}

void AesCbcEncrypt(void *data, uint64_t size, const uint8_t *key, int key_bits, const uint8_t *iv)
{
    if (!supported_key(key_bits)) {
        report_bad_key("void Utils::AesCbcEncrypt(void*, size_t, const uint8_t*, int, const uint8_t*)",
                       key_bits);
        return;
    }
    // chain starts as the iv and then holds the previous ciphertext block.
    uint8_t chain[kBlock];
    std::memcpy(chain, iv, kBlock);
    uint8_t *bytes = static_cast<uint8_t *>(data);
    // The bound stops before a partial tail: with size 40, blocks at 0 and 16 are processed and
    // bytes 32 to 39 stay as they are.
    for (uint64_t i = 0; i + kBlock <= size; i += kBlock) {
        uint8_t *block = bytes + i;
        for (uint64_t j = 0; j < kBlock; j++)
            block[j] ^= chain[j];
        AesEcbEncrypt(block, kBlock, key, key_bits);
        std::memcpy(chain, block, kBlock);
    }
}

void AesCbcDecrypt(void *data, uint64_t size, const uint8_t *key, int key_bits, const uint8_t *iv)
{
    if (!supported_key(key_bits)) {
        report_bad_key("void Utils::AesCbcDecrypt(void*, size_t, const uint8_t*, int, const uint8_t*)",
                       key_bits);
        return;
    }
    uint8_t chain[kBlock];
    std::memcpy(chain, iv, kBlock);
    uint8_t *bytes = static_cast<uint8_t *>(data);
    for (uint64_t i = 0; i + kBlock <= size; i += kBlock) {
        uint8_t *block = bytes + i;
        uint8_t encrypted[kBlock];
        // The ciphertext is saved before decryption overwrites it, because it chains into the next
        // block.
        std::memcpy(encrypted, block, kBlock);
        AesEcbDecrypt(block, kBlock, key, key_bits);
        for (uint64_t j = 0; j < kBlock; j++)
            block[j] ^= chain[j];
        std::memcpy(chain, encrypted, kBlock);
    }
}

void AesCtrEncrypt(void *data, uint64_t size, const uint8_t *key, int key_bits, const uint8_t *counter)
{
    if (!supported_key(key_bits)) {
        report_bad_key("void Utils::AesCtrEncrypt(void*, size_t, const uint8_t*, int, const uint8_t*)",
                       key_bits);
        return;
    }
    // A local copy is counted up, so the caller's counter is only read.
    uint8_t ctr[kBlock];
    std::memcpy(ctr, counter, kBlock);
    uint8_t *bytes = static_cast<uint8_t *>(data);
    for (uint64_t i = 0; i < size; i += kBlock) {
        uint8_t stream_block[kBlock];
        std::memcpy(stream_block, ctr, kBlock);
        AesEcbEncrypt(stream_block, kBlock, key, key_bits);
        // The last block may be short: with size 20, the second key-stream block supplies only 4
        // bytes.
        const uint64_t n = (size - i < kBlock) ? size - i : kBlock;
        for (uint64_t j = 0; j < n; j++)
            bytes[i + j] ^= stream_block[j];
        // Count up, big-endian; a carry out of the first byte is dropped.
        for (int j = int(kBlock) - 1; j >= 0; j--) {
            // Counting up stops at the first byte that does not wrap: ... 00 FF becomes ... 01 00.
            if (++ctr[j] != 0)
                break;
        }
    }
}

} // namespace Utils
