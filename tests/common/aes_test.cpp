/*
 * Tests the rijndael block routines and the Utils AES wrappers for ECB, CBC and CTR, using
 * known-answer vectors and single blocks encrypted straight with the routines. Every case uses the
 * fixed key kKey at the size given. The tests check round trips, in-place operation, partial last
 * blocks, and the exact stderr text when a length or key size is refused. EncryptBlock is the
 * reference from which the mode tests rebuild the bytes they expect.
 */
#include "common/rijndael.h"
#include "common/utils/crypto.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bytes.h"

namespace {

using testing_support::FromHex;

// The uint8_t cast wraps modulo 256, so Sequence(3, 0xFE) gives FE FF 00.
std::vector<uint8_t> Sequence(size_t count, uint8_t first = 0)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; i++)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

const std::vector<uint8_t> kPlain = FromHex("00112233445566778899aabbccddeeff");
const std::vector<uint8_t> kKey = Sequence(32); // 000102...1f; shorter keys use its start

// One known-answer case: the key size in bits, the round count the setup must return for it, and
// the hex cipher of kPlain.
struct Vector {
    int key_bits;
    int rounds;
    const char *cipher;
};
// FIPS-197, appendix C.
const Vector kVectors[] = {
    {128, 10, "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {192, 12, "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {256, 14, "8ea2b7ca516745bfeafc49904b496089"},
};

// The encrypted form of one block under kKey, straight from the routines.
std::vector<uint8_t> EncryptBlock(const std::vector<uint8_t> &block, int key_bits)
{
    // The array is sized for a 256-bit schedule, so all three key sizes fit. The round count that
    // setup returns is passed on to rijndaelEncrypt.
    uint32_t rk[RKLENGTH(256)];
    const int rounds = rijndaelSetupEncrypt(rk, kKey.data(), key_bits);
    std::vector<uint8_t> out(16);
    rijndaelEncrypt(rk, rounds, block.data(), out.data());
    return out;
}

TEST(Rijndael, StandardVectorsBothWaysInPlace)
{
    for (const Vector &v : kVectors) {
        uint32_t rk[RKLENGTH(256)];
        ASSERT_EQ(rijndaelSetupEncrypt(rk, kKey.data(), v.key_bits), v.rounds);
        std::vector<uint8_t> block = kPlain;
        // Input and output are the same pointer, so this checks that encryption works in place.
        rijndaelEncrypt(rk, v.rounds, block.data(), block.data());
        EXPECT_EQ(block, FromHex(v.cipher)) << v.key_bits;

        // The decrypt schedule is set up over the same rk array and replaces the encrypt schedule.
        ASSERT_EQ(rijndaelSetupDecrypt(rk, kKey.data(), v.key_bits), v.rounds);
        std::vector<uint8_t> back(16);
        // Decrypts once into a separate buffer and then in place, so both paths are checked
        // against the same cipher block.
        rijndaelDecrypt(rk, v.rounds, block.data(), back.data());
        EXPECT_EQ(back, kPlain) << v.key_bits;
        rijndaelDecrypt(rk, v.rounds, block.data(), block.data());
        EXPECT_EQ(block, kPlain) << v.key_bits;
    }
    uint32_t rk[RKLENGTH(256)];
    // These sizes, and 160 for decryption below, must be refused with a round count of 0.
    for (int bits : {0, 64, 127, 129, 512})
        EXPECT_EQ(rijndaelSetupEncrypt(rk, kKey.data(), bits), 0) << bits;
    EXPECT_EQ(rijndaelSetupDecrypt(rk, kKey.data(), 160), 0);
}

TEST(AesEcb, WholeBlocks)
{
    for (const Vector &v : kVectors) {
        std::vector<uint8_t> data = kPlain;
        // Two identical plaintext blocks: ECB must turn each one into the same vector cipher
        // block.
        data.insert(data.end(), kPlain.begin(), kPlain.end());
        Utils::AesEcbEncrypt(data.data(), data.size(), kKey.data(), v.key_bits);
        const std::vector<uint8_t> cipher = FromHex(v.cipher);
        EXPECT_TRUE(std::equal(cipher.begin(), cipher.end(), data.begin()));
        EXPECT_TRUE(std::equal(cipher.begin(), cipher.end(), data.begin() + 16));
        Utils::AesEcbDecrypt(data.data(), data.size(), kKey.data(), v.key_bits);
        EXPECT_TRUE(std::equal(kPlain.begin(), kPlain.end(), data.begin()));
        EXPECT_TRUE(std::equal(kPlain.begin(), kPlain.end(), data.begin() + 16));
    }
}

TEST(AesEcb, RefusedSizesAndKeys)
{
    // 20 is not a multiple of 16, so the call must refuse and leave all 20 bytes as they were.
    const std::vector<uint8_t> original = Sequence(20, 0x40);
    std::vector<uint8_t> data = original;
    testing::internal::CaptureStderr();
    Utils::AesEcbEncrypt(data.data(), 20, kKey.data(), 128);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "void Utils::AesEcbEncrypt(void*, size_t, const uint8_t*, int): Bad function usage. Encryption "
              "function requires a size multiple of block_size");
    EXPECT_EQ(data, original);

    testing::internal::CaptureStderr();
    // A 64-bit key and a 0-bit key are refused silently, with nothing on stderr, and the data
    // stays equal to original.
    Utils::AesEcbEncrypt(data.data(), 16, kKey.data(), 64);
    Utils::AesEcbDecrypt(data.data(), 16, kKey.data(), 64);
    Utils::AesEcbEncrypt(data.data(), 20, kKey.data(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(data, original);
}

// A partial last block is decrypted as if completed with zeros, reading no
// byte past the size. The expected bytes are openssl's ("enc -d -nopad
// -aes-N-ecb") for the blocks completed with zeros.
TEST(AesEcb, DecryptPartialLastBlockReadsOnlyTheCallersBytes)
{
    // 32-byte buffer, 20 bytes decrypted: the first block in place, then the
    // first 4 bytes of the second; bytes 20 to 31 are neither read nor written.
    std::vector<uint8_t> data = Sequence(32, 0x80);
    const std::vector<uint8_t> original = data;
    Utils::AesEcbDecrypt(data.data(), 20, kKey.data(), 256);
    std::vector<uint8_t> expected = FromHex("c5a1b7b9f3c0eaaf6dccda543f8b18e1590c2170");
    // Bytes 20 to 31 must keep the values they had before the call.
    expected.insert(expected.end(), original.begin() + 20, original.end());
    EXPECT_EQ(data, expected);

    // An exact-size heap buffer: the sanitizers catch a read past its end.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[5]{1, 2, 3, 4, 5});
    // A lone 5-byte block gives 5 decrypted bytes, with nothing written or read past the fifth.
    Utils::AesEcbDecrypt(exact.get(), 5, kKey.data(), 128);
    EXPECT_EQ(std::vector<uint8_t>(exact.get(), exact.get() + 5), FromHex("ffd3c7ba45"));
}

TEST(AesCbc, ChainsWholeBlocksAndLeavesTheTail)
{
    const std::vector<uint8_t> iv = Sequence(16, 0xA0);
    const std::vector<uint8_t> original = Sequence(36, 3);
    std::vector<uint8_t> data = original;
    const std::vector<uint8_t> iv_before = iv;
    // The iv is passed in as const and must come back unchanged from both directions.
    Utils::AesCbcEncrypt(data.data(), data.size(), kKey.data(), 192, iv.data());
    EXPECT_EQ(iv, iv_before);

    // Builds the CBC chain by hand: each block is XORed with the previous cipher block (the iv for
    // the first) and then encrypted on its own.
    std::vector<uint8_t> block(16);
    for (int i = 0; i < 16; i++)
        block[i] = original[i] ^ iv[i];
    const std::vector<uint8_t> c0 = EncryptBlock(block, 192);
    for (int i = 0; i < 16; i++)
        block[i] = original[16 + i] ^ c0[i];
    const std::vector<uint8_t> c1 = EncryptBlock(block, 192);
    EXPECT_TRUE(std::equal(c0.begin(), c0.end(), data.begin()));
    EXPECT_TRUE(std::equal(c1.begin(), c1.end(), data.begin() + 16));
    // 36 bytes hold two whole blocks. The 4-byte tail is neither padded nor encrypted, so it stays
    // plain.
    EXPECT_TRUE(std::equal(data.begin() + 32, data.end(), original.begin() + 32));

    Utils::AesCbcDecrypt(data.data(), data.size(), kKey.data(), 192, iv.data());
    EXPECT_EQ(data, original);
    EXPECT_EQ(iv, iv_before);
}

TEST(AesCtr, CounterStreamAndCarries)
{
    // Each case pairs a starting counter with the counter for the second block, so the increment
    // is checked as one big-endian 128-bit number: ...aaffff carries into ...ab0000, and all ones
    // wraps to all zeros.
    struct Case {
        const char *counter;
        const char *second_counter;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "000102030405060708090a0b0c0d0e10"},
        {"00000000000000000000000000aaffff", "00000000000000000000000000ab0000"},
        {"ffffffffffffffffffffffffffffffff", "00000000000000000000000000000000"},
    };
    for (const Case &c : cases) {
        const std::vector<uint8_t> counter = FromHex(c.counter);
        const std::vector<uint8_t> original = Sequence(20, 9);
        std::vector<uint8_t> data = original;
        // 20 bytes use one whole keystream block and the first 4 bytes of the next.
        Utils::AesCtrEncrypt(data.data(), 20, kKey.data(), 128, counter.data());
        // The caller's counter is not advanced by the call.
        EXPECT_EQ(counter, FromHex(c.counter));

        const std::vector<uint8_t> k0 = EncryptBlock(counter, 128);
        const std::vector<uint8_t> k1 = EncryptBlock(FromHex(c.second_counter), 128);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(data[i], original[i] ^ k0[i]) << c.counter << " byte " << i;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(data[16 + i], original[16 + i] ^ k1[i]) << c.counter << " byte " << 16 + i;

        // CTR is its own inverse, so encrypting again from the same counter restores the data.
        Utils::AesCtrEncrypt(data.data(), 20, kKey.data(), 128, counter.data());
        EXPECT_EQ(data, original);
    }

    // A partial single block, and nothing at all.
    const std::vector<uint8_t> counter(16, 0);
    std::vector<uint8_t> five = Sequence(5);
    Utils::AesCtrEncrypt(five.data(), 5, kKey.data(), 256, counter.data());
    const std::vector<uint8_t> k = EncryptBlock(counter, 256);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(five[i], static_cast<uint8_t>(i) ^ k[i]);
    // A null buffer with length 0 must go through without touching memory.
    Utils::AesCtrEncrypt(nullptr, 0, kKey.data(), 256, counter.data());
}

TEST(AesCbcCtr, UnsupportedKeySizeLeavesTheDataInTheClear)
{
    const std::vector<uint8_t> original = Sequence(32, 1);
    const std::vector<uint8_t> iv(16, 0x5A);
    struct Case {
        // All three wrappers share one signature, so a single table of function pointers drives
        // them.
        void (*op)(void *, uint64_t, const uint8_t *, int, const uint8_t *);
        const char *signature;
    } cases[] = {
        {Utils::AesCbcEncrypt,
         "void Utils::AesCbcEncrypt(void*, size_t, const uint8_t*, int, const uint8_t*)"},
        {Utils::AesCbcDecrypt,
         "void Utils::AesCbcDecrypt(void*, size_t, const uint8_t*, int, const uint8_t*)"},
        {Utils::AesCtrEncrypt,
         "void Utils::AesCtrEncrypt(void*, size_t, const uint8_t*, int, const uint8_t*)"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> data = original;
        testing::internal::CaptureStderr();
        // A 100-bit key is refused. Each wrapper prints its own signature with the size it got and
        // leaves the data unchanged.
        c.op(data.data(), data.size(), kKey.data(), 100, iv.data());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string(c.signature) +
                      ": Bad function usage. Key size must be 128, 192 or 256 bits (got 100)\n");
        EXPECT_EQ(data, original) << c.signature;
    }
}

} // namespace
