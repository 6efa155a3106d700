/*
 * Implements the stream operations that need only the virtual Read, Write, Resize, GetSize and
 * Tell, so every derived stream gets them: growing, chunked copying, zero padding, and CopyEx,
 * which can hash, decrypt and encrypt while copying. It also holds the fatal report behind
 * STREAM_ASSERT. Copies stage data in one heap buffer of at most 16 MiB.
 */
#include "common/Stream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "common/sha1.h"
#include "common/utils/crypto.h"

namespace {

// Copies move data through one buffer of at most this many bytes.
constexpr uint64_t kCopyChunk = 0x1000000;

constexpr uint64_t kAesBlock = 16;

uint64_t round_up_to_block(uint64_t n)
{
    return (n + kAesBlock - 1) / kAesBlock * kAesBlock;
}

} // namespace

// Example: common/MemoryStream.cpp is reported as MemoryStream, since everything from the first
// dot of the base name is cut.
void StreamAssertFailed(const char *condition, const char *source_path, int line)
{
    std::string name = source_path;
    size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition, name.c_str(), line);
    std::fflush(stderr);
    std::abort();
}

bool Stream::Grow(int64_t delta)
{
    // A negative delta wraps on the cast, so the unsigned sum shrinks by its magnitude; size 100
    // and delta -30 give Resize(70).
    return Resize(GetSize() + static_cast<uint64_t>(delta));
}

bool Stream::Copy(Stream *src, uint64_t size)
{
    if (size == 0)
        return true;
    if (src == this)
        return false;

    // The buffer holds one chunk and never more than the copy needs; a failed allocation fails the
    // copy before any byte moves.
    const uint64_t buffer_size = std::min(size, kCopyChunk);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[buffer_size]);
    if (!buffer)
        return false;

    while (size > 0) {
        const uint64_t n = std::min(size, kCopyChunk);
        if (!src->Read(buffer.get(), n) || !Write(buffer.get(), n))
            return false;
        size -= n;
    }
    return true;
}

bool Stream::Align(unsigned alignment)
{
    if (alignment <= 1)
        return true;
    const uint64_t remainder = Tell() % alignment;
    if (remainder == 0)
        return true;

    // Padding goes out in writes of at most 256 zero bytes; Tell 300 with alignment 512 writes 212
    // bytes in one write.
    static const uint8_t zeros[256] = {};
    uint64_t pad = alignment - remainder;
    while (pad > 0) {
        const uint64_t n = std::min<uint64_t>(pad, sizeof(zeros));
        if (!Write(zeros, n))
            return false;
        pad -= n;
    }
    return true;
}

bool Stream::CopyEx(Stream *src, uint64_t size, Hash hash, uint8_t *digest, Cipher in_cipher,
                    const uint8_t *in_key, int in_key_bits, Cipher out_cipher, const uint8_t *out_key,
                    int out_key_bits)
{
    const bool hashing = (hash == HASH_SHA1);
    const bool decrypting = (in_cipher == CIPHER_AES_ECB);
    const bool encrypting = (out_cipher == CIPHER_AES_ECB);
    // The AES steps leave their data as it is for a key size AES does not
    // have: the plain text would be written as if encrypted, the cipher text
    // as if decrypted.
    static const char kSignature[] = "virtual bool Stream::CopyEx(Stream*, uint64_t, Stream::Hash, "
                                     "uint8_t*, Stream::Cipher, const uint8_t*, int, Stream::Cipher, "
                                     "const uint8_t*, int)";
    if (decrypting && !Utils::CheckAesKeyBits(kSignature, in_key_bits))
        return false;
    if (encrypting && !Utils::CheckAesKeyBits(kSignature, out_key_bits))
        return false;
    if (src == this && size > 0)
        return false;

    // Chunks of kCopyChunk bytes are whole AES blocks, so only a last chunk
    // can need rounding up to the block size.
    uint64_t buffer_size = size;
    // Example: 40 bytes with a cipher get a 48-byte buffer, with room for the padded read or the
    // zero padding; 16 MiB - 1 bytes or more use the full chunk.
    if (size > kCopyChunk - 1)
        buffer_size = kCopyChunk;
    else if ((decrypting || encrypting) && size % kAesBlock != 0)
        buffer_size = round_up_to_block(size);
    std::unique_ptr<uint8_t[]> buffer;
    if (buffer_size > 0) {
        buffer.reset(new (std::nothrow) uint8_t[buffer_size]);
        if (!buffer)
            return false;
    }

    SHA1_CTX context;
    if (hashing)
        __SHA1_Init(&context);

    while (size > 0) {
        const uint64_t n = std::min(size, kCopyChunk);
        uint64_t read_length = n;
        bool last = false;
        // Example: 40 bytes to decrypt read 48 bytes from the source; all 48 are decrypted, but
        // only the first 40 are written.
        if (decrypting && n % kAesBlock != 0) {
            // The source holds the data padded to whole blocks.
            read_length = round_up_to_block(n);
            last = true;
        }
        if (!src->Read(buffer.get(), read_length))
            return false;
        // Taken before decryption, so the digest covers the bytes as they came from the source,
        // the cipher text when decrypting.
        if (hashing)
            __SHA1_Update(&context, buffer.get(), static_cast<uint32_t>(n));
        if (decrypting)
            Utils::AesEcbDecrypt(buffer.get(), read_length, in_key, in_key_bits);

        uint64_t write_length = n;
        if (encrypting) {
            write_length = round_up_to_block(n);
            // Example: a 40-byte chunk is zero-filled to 48 and written as 48 encrypted bytes, so
            // the output grows by more than size.
            std::memset(buffer.get() + n, 0, write_length - n);
            Utils::AesEcbEncrypt(buffer.get(), write_length, out_key, out_key_bits);
        }
        if (!Write(buffer.get(), write_length))
            return false;
        if (last)
            break;
        size -= n;
    }

    if (hashing)
        __SHA1_Final(&context, digest);
    return true;
}
