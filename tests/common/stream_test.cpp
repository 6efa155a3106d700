/*
 * Tests Stream::CopyEx and the base Stream::Align through MemoryStream. StreamOf builds each
 * source from Pattern bytes and rewinds it. CopyEx then moves a count of bytes into a destination,
 * optionally decrypting on read, hashing and encrypting on write, and Contents reads back what the
 * destination holds. Expected results are rebuilt by hand with Utils::AesEcbDecrypt, AesEcbEncrypt
 * and Sha1 and compared byte for byte.
 */
#include "common/Stream.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/MemoryStream.h"
#include "common/utils/crypto.h"

namespace {

// Only slices are used: kKey + 16 as a 128-bit key, and kKey as a 192- or 256-bit key, so 16, 24
// or 32 bytes of it.
const uint8_t kKey[32] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6, 0xab, 0xf7, 0x15,
                          0x88, 0x09, 0xcf, 0x4f, 0x3c, 1,    2,    3,    4,    5,    6,
                          7,    8,    9,    10,   11,   12,   13,   14,   15,   16};

// Repeatable test bytes, truncated to 8 bits. With seed 7, byte 2 is 7 + 26 + 0 = 33, and the i >>
// 9 term adds 1 more every 512 bytes.
std::vector<uint8_t> Pattern(uint64_t count, uint8_t seed)
{
    std::vector<uint8_t> bytes(count);
    for (uint64_t i = 0; i < count; i++)
        bytes[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 9));
    return bytes;
}

std::vector<uint8_t> Sha1Of(const uint8_t *data, uint64_t count)
{
    std::vector<uint8_t> digest(20);
    Utils::Sha1(data, static_cast<uint32_t>(count), digest.data());
    return digest;
}

std::vector<uint8_t> Contents(MemoryStream &s)
{
    // A null block yields an empty vector rather than a range that starts at null.
    const uint8_t *block = s.GetMemory(false);
    return block ? std::vector<uint8_t>(block, block + s.GetSize()) : std::vector<uint8_t>();
}

MemoryStream *StreamOf(const std::vector<uint8_t> &bytes)
{
    MemoryStream *s = new MemoryStream;
    EXPECT_TRUE(s->Write(bytes.data(), bytes.size()));
    // Rewound to the start so CopyEx reads from byte 0; the caller owns the returned stream.
    EXPECT_TRUE(s->Seek(0, 0));
    return s;
}

// The read and write lengths and the bytes written for 20 bytes under each
// combination of ciphers; the digest always covers the 20 bytes as read.
TEST(StreamCopyEx, CipherCombinations)
{
    const std::vector<uint8_t> source_bytes = Pattern(40, 7);
    struct Case {
        Stream::Cipher in, out;
        // read and written are the source position and destination size after copying 20 bytes.
        // AES works in 16-byte blocks, so 20 rounds up to 32 on the encrypted side.
        uint64_t read, written;
    } cases[] = {
        {Stream::CIPHER_NONE, Stream::CIPHER_NONE, 20, 20},
        {Stream::CIPHER_AES_ECB, Stream::CIPHER_NONE, 32, 20},
        {Stream::CIPHER_NONE, Stream::CIPHER_AES_ECB, 20, 32},
        {Stream::CIPHER_AES_ECB, Stream::CIPHER_AES_ECB, 32, 32},
    };
    for (const Case &c : cases) {
        std::unique_ptr<MemoryStream> src(StreamOf(source_bytes));
        MemoryStream dst;
        uint8_t digest[20] = {};
        ASSERT_TRUE(
            dst.CopyEx(src.get(), 20, Stream::HASH_SHA1, digest, c.in, kKey + 16, 128, c.out, kKey, 256));
        EXPECT_EQ(src->Tell(), c.read);
        EXPECT_EQ(dst.GetSize(), c.written);
        // The digest covers the 20 plaintext bytes in every case, taken after decryption and
        // before encryption.
        EXPECT_EQ(std::vector<uint8_t>(digest, digest + 20), Sha1Of(source_bytes.data(), 20));

        // The same transformation done by hand.
        std::vector<uint8_t> expected(source_bytes.begin(), source_bytes.begin() + c.read);
        // The steps mirror what CopyEx is expected to do: decrypt the 32 read bytes, cut them to
        // 20, then for output zero-pad to 32 and encrypt.
        if (c.in == Stream::CIPHER_AES_ECB)
            Utils::AesEcbDecrypt(expected.data(), expected.size(), kKey + 16, 128);
        expected.resize(20);
        if (c.out == Stream::CIPHER_AES_ECB) {
            expected.resize(32, 0);
            Utils::AesEcbEncrypt(expected.data(), expected.size(), kKey, 256);
        }
        EXPECT_EQ(Contents(dst), expected) << c.in << "/" << c.out;
    }
}

TEST(StreamCopyEx, EncryptThenDecryptAcrossChunks)
{
    // 0x1000000 is a multiple of 16, so only the 20 tail bytes get padded. 20 becomes 32, which is
    // why the encrypted size is size + 12.
    const uint64_t size = 0x1000000 + 20; // a whole chunk and a partial block
    const std::vector<uint8_t> plain = Pattern(size, 3);
    std::unique_ptr<MemoryStream> src(StreamOf(plain));

    MemoryStream encrypted;
    uint8_t digest[20];
    ASSERT_TRUE(encrypted.CopyEx(src.get(), size, Stream::HASH_SHA1, digest, Stream::CIPHER_NONE, nullptr, 0,
                                 Stream::CIPHER_AES_ECB, kKey, 192));
    EXPECT_EQ(encrypted.GetSize(), size + 12);
    EXPECT_EQ(std::vector<uint8_t>(digest, digest + 20), Sha1Of(plain.data(), size));

    ASSERT_TRUE(encrypted.Seek(0, 0));
    MemoryStream decrypted;
    // Decrypting asks for size plaintext bytes but must consume the padded size + 12 encrypted
    // bytes.
    ASSERT_TRUE(decrypted.CopyEx(&encrypted, size, Stream::HASH_NONE, nullptr, Stream::CIPHER_AES_ECB, kKey,
                                 192, Stream::CIPHER_NONE, nullptr, 0));
    EXPECT_EQ(encrypted.Tell(), size + 12);
    EXPECT_TRUE(Contents(decrypted) == plain);
}

TEST(StreamCopyEx, ZeroBytesAndFailures)
{
    const std::vector<uint8_t> bytes = Pattern(10, 1);
    std::unique_ptr<MemoryStream> src(StreamOf(bytes));
    MemoryStream dst;
    uint8_t digest[20] = {};
    // A zero count is accepted even with both ciphers on. Nothing is read or written, and the
    // digest is SHA-1 of empty input.
    ASSERT_TRUE(dst.CopyEx(src.get(), 0, Stream::HASH_SHA1, digest, Stream::CIPHER_AES_ECB, kKey, 128,
                           Stream::CIPHER_AES_ECB, kKey, 128));
    EXPECT_EQ(std::vector<uint8_t>(digest, digest + 20), Sha1Of(nullptr, 0));
    EXPECT_EQ(src->Tell(), 0u);
    EXPECT_EQ(dst.GetSize(), 0u);
    EXPECT_TRUE(dst.Copy(src.get(), 0));

    // Too few source bytes: 11 wanted; 10 bytes padded to 16 when encrypted.
    EXPECT_FALSE(dst.CopyEx(src.get(), 11, Stream::HASH_NONE, nullptr, Stream::CIPHER_NONE, nullptr, 0,
                            Stream::CIPHER_NONE, nullptr, 0));
    // Decrypting 10 bytes needs 16 encrypted bytes, but only 10 exist. Neither failure moves the
    // source or writes to the destination.
    EXPECT_FALSE(dst.CopyEx(src.get(), 10, Stream::HASH_NONE, nullptr, Stream::CIPHER_AES_ECB, kKey, 128,
                            Stream::CIPHER_NONE, nullptr, 0));
    EXPECT_EQ(src->Tell(), 0u);
    EXPECT_EQ(dst.GetSize(), 0u);

    // Into itself: nothing changes.
    EXPECT_FALSE(src->CopyEx(src.get(), 4, Stream::HASH_NONE, nullptr, Stream::CIPHER_NONE, nullptr, 0,
                             Stream::CIPHER_NONE, nullptr, 0));
    EXPECT_EQ(Contents(*src), bytes);
    EXPECT_EQ(src->Tell(), 0u);

    // Encrypting or decrypting with a key size AES does not have is refused
    // before anything is read or written, with the key-size message.
    for (int bits : {0, 64, 129, 512}) {
        for (bool decrypt : {false, true}) {
            uint8_t untouched[20] = {};
            // Captures the message CopyEx prints for the bad key size so it can be compared
            // exactly.
            testing::internal::CaptureStderr();
            if (decrypt)
                EXPECT_FALSE(dst.CopyEx(src.get(), 10, Stream::HASH_SHA1, untouched, Stream::CIPHER_AES_ECB,
                                        kKey, bits, Stream::CIPHER_NONE, nullptr, 0));
            else
                EXPECT_FALSE(dst.CopyEx(src.get(), 10, Stream::HASH_SHA1, untouched, Stream::CIPHER_NONE,
                                        nullptr, 0, Stream::CIPHER_AES_ECB, kKey, bits));
            EXPECT_EQ(testing::internal::GetCapturedStderr(),
                      "virtual bool Stream::CopyEx(Stream*, uint64_t, Stream::Hash, uint8_t*, "
                      "Stream::Cipher, const uint8_t*, int, Stream::Cipher, const uint8_t*, int): Bad "
                      "function usage. Key size must be 128, 192 or 256 bits (got " +
                          std::to_string(bits) + ")\n");
            EXPECT_EQ(src->Tell(), 0u) << bits;
            EXPECT_EQ(dst.GetSize(), 0u) << bits;
            // The digest buffer stays zeroed, so the key-size check comes before any hashing.
            EXPECT_EQ(std::vector<uint8_t>(untouched, untouched + 20), std::vector<uint8_t>(20, 0)) << bits;
        }
    }

    // Values other than 1 mean no digest and no cipher.
    ASSERT_TRUE(dst.CopyEx(src.get(), 10, static_cast<Stream::Hash>(2), nullptr,
                           static_cast<Stream::Cipher>(7), nullptr, 0, static_cast<Stream::Cipher>(-1),
                           nullptr, 0));
    // With every hash and cipher value unrecognized, the 10 bytes come through unchanged.
    EXPECT_EQ(Contents(dst), bytes);
}

// The default alignment of Stream, as used by streams that are not in memory.
class DefaultAlignStream : public MemoryStream {
public:
    // Calls the base implementation directly, skipping MemoryStream's own Align.
    bool Align(unsigned alignment) override { return Stream::Align(alignment); }
};

TEST(StreamAlign, DefaultWritesZeroBytes)
{
    // pos bytes of 0xFF are written first, and end is the position after aligning. Aligning 6 to 4
    // gives 8, alignment 0 or 1 leaves 7, and aligning 1 to 300 pads 299 zeros.
    struct Case {
        uint64_t pos;
        unsigned alignment;
        uint64_t end;
    } cases[] = {{6, 4, 8}, {8, 4, 8}, {7, 0, 7}, {7, 1, 7}, {1, 300, 300}};
    for (const Case &c : cases) {
        DefaultAlignStream s;
        const std::vector<uint8_t> fill(c.pos, 0xFF);
        ASSERT_TRUE(s.Write(fill.data(), fill.size()));
        EXPECT_TRUE(s.Align(c.alignment));
        EXPECT_EQ(s.Tell(), c.end);
        std::vector<uint8_t> expected = fill;
        // Only the padding that Align adds is zero; the 0xFF prefix stays.
        expected.resize(c.end, 0);
        EXPECT_EQ(Contents(s), expected);
    }
}

} // namespace
