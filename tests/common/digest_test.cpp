/*
 * Checks the SHA-1 and MD5 code against published digests, both through the one-shot Utils calls
 * and through the Init, Update and Final steps fed in pieces. The piecewise path must match the
 * one-shot digest for every piece size and leave its context zeroed after Final. Further cases hit
 * the padding edges, a length whose sum with a pending byte passes 2^32, and the value the MD5
 * block routine returns.
 */
#include "common/md5.h"
#include "common/sanitizers.h"
#include "common/sha1.h"
#include "common/utils/crypto.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bytes.h"
#include "support/zero_region.h"

namespace {

using testing_support::Hex;

// One-shot SHA-1 of data as hex; the length is narrowed to uint32_t, which every input here fits.
std::string Sha1Hex(const std::string &data)
{
    uint8_t digest[20];
    Utils::Sha1(data.data(), static_cast<uint32_t>(data.size()), digest);
    return Hex(digest, 20);
}

std::string Md5Hex(const std::string &data)
{
    uint8_t digest[16];
    Utils::Md5(data.data(), static_cast<uint32_t>(data.size()), digest);
    return Hex(digest, 16);
}

TEST(Sha1, PublishedVectors)
{
    EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // A million bytes, so the digest runs over many 64-byte blocks.
    EXPECT_EQ(Sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Md5, PublishedVectors)
{
    struct Case {
        const char *text;
        const char *digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Md5Hex(c.text), c.digest) << '"' << c.text << '"';
}

// Feeding the message in pieces of every size gives the one-shot digest, and
// Final leaves the context zeroed.
TEST(Digests, PiecewiseUpdatesAndWipedContext)
{
    std::string message;
    // Byte values step by 37 and wrap past 255, so neighbouring bytes always differ.
    for (int i = 0; i < 300; i++)
        message += static_cast<char>(i * 37 + 11);
    const std::string sha1_whole = Sha1Hex(message);
    const std::string md5_whole = Md5Hex(message);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(message.data());

    // Sizes on both sides of the 64-byte block and of the 55/56-byte padding edge, so pieces both
    // fill and straddle blocks.
    for (uint32_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 200u}) {
        SHA1_CTX sha;
        MD5_CTX md5;
        __SHA1_Init(&sha);
        __MD5_Init(&md5);
        for (uint32_t at = 0; at < message.size(); at += piece) {
            // The last piece is whatever remains: with pieces of 64, the 300 bytes go as four full
            // pieces and then n = 300 - 256 = 44.
            const uint32_t n = std::min<uint32_t>(piece, static_cast<uint32_t>(message.size()) - at);
            __SHA1_Update(&sha, bytes + at, n);
            __MD5_Update(&md5, bytes + at, n);
        }
        uint8_t sha_digest[20], md5_digest[16];
        __SHA1_Final(&sha, sha_digest);
        // The argument order differs: MD5 Final takes the digest first, SHA-1 Final takes the
        // context first.
        __MD5_Final(md5_digest, &md5);
        EXPECT_EQ(Hex(sha_digest, 20), sha1_whole) << "pieces of " << piece;
        EXPECT_EQ(Hex(md5_digest, 16), md5_whole) << "pieces of " << piece;

        // Buffers of zeros as large as each context, so memcmp checks every byte Final left
        // behind.
        const std::vector<uint8_t> zeros_sha(sizeof(sha), 0), zeros_md5(sizeof(md5), 0);
        EXPECT_EQ(std::memcmp(&sha, zeros_sha.data(), sizeof(sha)), 0);
        EXPECT_EQ(std::memcmp(&md5, zeros_md5.data(), sizeof(md5)), 0);
    }
}

// Messages around the padding boundaries (55, 56, 64 bytes) of both digests.
TEST(Digests, PaddingBoundaries)
{
    EXPECT_EQ(Sha1Hex(std::string(55, 'a')), "c1c8bbdc22796e28c0e15163d20899b65621d65a");
    EXPECT_EQ(Sha1Hex(std::string(56, 'a')), "c2db330f6083854c99d4b5bfb6e8f29f201be699");
    EXPECT_EQ(Sha1Hex(std::string(64, 'a')), "0098ba824b5c16427bd7a1122a5a442a25ec644d");
    EXPECT_EQ(Md5Hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(Md5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(Md5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

// One byte pending, then a length of 0xFFFFFFFF: the pending count plus the
// length passes 2^32, which must neither wrap nor overrun the context's
// buffer. The digests are those of 2^32 zero bytes (sha1sum and md5sum). The
// two digests are separate tests so that they can run side by side. They are
// skipped where no such region can be mapped, and in the sanitizer build,
// where hashing 4 GiB takes minutes.
const uint64_t kFourGiB = uint64_t(1) << 32;
const char kNoFourGiB[] = "no 4 GiB of zeros to hash here";

TEST(Sha1, LengthNearFourGiBAfterAPendingByte)
{
    // Under the address sanitizer a size of 0 asks for no region, so data() is null and the test
    // skips.
    testing_support::ZeroRegion zeros(kAddressSanitizer ? 0 : kFourGiB);
    if (!zeros.data())
        GTEST_SKIP() << kNoFourGiB;
    SHA1_CTX context;
    __SHA1_Init(&context);
    __SHA1_Update(&context, zeros.data(), 1);
    // The same region is hashed again: 1 + 0xFFFFFFFF = 2^32 bytes in all.
    __SHA1_Update(&context, zeros.data(), 0xFFFFFFFFu);
    uint8_t digest[20];
    __SHA1_Final(&context, digest);
    EXPECT_EQ(Hex(digest, 20), "1bf99ee9f374e58e201e4dda4f474e570eb77229");
}

TEST(Md5, LengthNearFourGiBAfterAPendingByte)
{
    testing_support::ZeroRegion zeros(kAddressSanitizer ? 0 : kFourGiB);
    if (!zeros.data())
        GTEST_SKIP() << kNoFourGiB;
    MD5_CTX context;
    __MD5_Init(&context);
    __MD5_Update(&context, zeros.data(), 1);
    __MD5_Update(&context, zeros.data(), 0xFFFFFFFFu);
    uint8_t digest[16];
    __MD5_Final(digest, &context);
    EXPECT_EQ(Hex(digest, 16), "c9a5a6878d97b48cc965c1e41859f034");
}

TEST(Md5, BodyReturnsThePointerPastTheBlocks)
{
    MD5_CTX context;
    __MD5_Init(&context);
    uint8_t data[128] = {};
    // body consumes whole 64-byte blocks and returns the pointer after the last one: 128 bytes are
    // two blocks, giving data + 128, and a size of 0 gives back data unchanged.
    EXPECT_EQ(body(&context, data, 128), data + 128);
    EXPECT_EQ(body(&context, data, 0), data);
}

} // namespace
