// Cross-checks the digests and AES modes against the system's openssl
// command on random data of many lengths. Skipped where openssl is missing,
// or cannot compute an algorithm's published test vector (an openssl built
// or configured without it, as a stricter or newer one may be).

#include "common/utils/crypto.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bytes.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

using testing_support::FromHex;
using testing_support::Hex;

// Standard output of command; empty when it could not be run.
std::string Capture(const std::string &command)
{
    // Reads the pipe to its end in 4 KiB chunks. pclose's status is not used, so the result is
    // whatever the command printed.
    std::string output;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        output.append(chunk, n);
    pclose(pipe);
    return output;
}

bool HaveOpenssl()
{
    // The shell's exit status is zero only when openssl ran and succeeded; its output is
    // discarded.
    return std::system("openssl version >/dev/null 2>&1") == 0;
}

class CryptoVsOpenssl : public testing::Test {
protected:
    void SetUp() override
    {
        // Every test of this fixture is skipped when openssl cannot be run.
        if (!HaveOpenssl())
            GTEST_SKIP() << "openssl is not installed";
    }

    // Bytes come from the fixed-seed generator, so each run draws the same data, and the order of
    // calls decides which bytes each test gets.
    std::vector<uint8_t> Random(size_t count)
    {
        std::vector<uint8_t> bytes(count);
        for (uint8_t &b : bytes)
            b = static_cast<uint8_t>(rng_());
        return bytes;
    }

    // Runs "openssl <args> -in IN -out OUT" over data; false when it fails.
    bool RunOpenssl(const std::string &args, const std::vector<uint8_t> &data, std::vector<uint8_t> *out)
    {
        dir_.write("in.bin", data);
        // The old output is removed first, so a run that fails to write it cannot leave the
        // previous result to be read.
        std::filesystem::remove(dir_.path() / "out.bin");
        // Paths are quoted for the shell, and openssl's error messages are discarded.
        const std::string command = "openssl " + args + " -in '" + dir_.file("in.bin") + "' -out '" +
                                    dir_.file("out.bin") + "' 2>/dev/null";
        const bool ran = std::system(command.c_str()) == 0;
        // Output is read whether or not the command succeeded, and callers decide from the return
        // value.
        const std::string bytes = testing_support::ReadBytes(dir_.path() / "out.bin");
        out->assign(bytes.begin(), bytes.end());
        return ran;
    }

    // OUT of "openssl <args> -in IN -out OUT" over data.
    std::vector<uint8_t> Openssl(const std::string &args, const std::vector<uint8_t> &data)
    {
        std::vector<uint8_t> out;
        // A failed run counts as a test failure, and whatever output was read is still returned
        // for comparison.
        EXPECT_TRUE(RunOpenssl(args, data, &out)) << args;
        return out;
    }

    std::string OpensslDigest(const char *name, const std::vector<uint8_t> &data)
    {
        dir_.write("in.bin", data);
        const std::string out =
            Capture("openssl dgst -" + std::string(name) + " -r '" + dir_.file("in.bin") + "'");
        // With -r, openssl prints the hex digest followed by a space and the file name, so the
        // text before the first space is the digest.
        return out.substr(0, out.find(' '));
    }

    std::mt19937 rng_{12345};
    TempDir dir_;
};

// Lengths around the 16-byte AES block and the 64-byte digest block, including 55 and 56, where
// digest padding first needs a second block, plus lengths well past one block.
const size_t kLengths[] = {0, 1, 15, 16, 17, 55, 56, 63, 64, 65, 100, 127, 128, 129, 1000, 4095, 65537};

TEST_F(CryptoVsOpenssl, Digests)
{
    // The digests of "abc" (FIPS 180, RFC 1321).
    const std::vector<uint8_t> abc = {'a', 'b', 'c'};
    // A wrong or empty answer here means this openssl cannot serve as the reference, so the test
    // skips rather than fails.
    if (OpensslDigest("sha1", abc) != "a9993e364706816aba3e25717850c26c9cd0d89d" ||
        OpensslDigest("md5", abc) != "900150983cd24fb0d6963f7d28e17f72")
        GTEST_SKIP() << "openssl here does not compute SHA-1 and MD5";
    for (size_t length : kLengths) {
        const std::vector<uint8_t> data = Random(length);
        uint8_t sha1[20], md5[16];
        // The lengths are narrowed to 32 bits, as the digest functions take them; every length in
        // kLengths fits.
        Utils::Sha1(data.data(), static_cast<uint32_t>(length), sha1);
        Utils::Md5(data.data(), static_cast<uint32_t>(length), md5);
        EXPECT_EQ(Hex(sha1, 20), OpensslDigest("sha1", data)) << length;
        EXPECT_EQ(Hex(md5, 16), OpensslDigest("md5", data)) << length;
    }
}

TEST_F(CryptoVsOpenssl, AesModes)
{
    // The example block of FIPS 197 under the keys 00 01 02 ... of each size.
    const std::vector<uint8_t> block = FromHex("00112233445566778899aabbccddeeff");
    const char *const known[] = {"69c4e0d86a7b0430d8cdb78070b4c55a", "dda97ca4864cdfe06eaf70a0ec0d7191",
                                 "8ea2b7ca516745bfeafc49904b496089"};
    for (int size = 0; size < 3; size++) {
        // Sizes 0, 1 and 2 give 128-, 192- and 256-bit keys of 16, 24 and 32 bytes.
        const int key_bits = 128 + 64 * size;
        std::vector<uint8_t> key(key_bits / 8);
        for (size_t i = 0; i < key.size(); i++)
            key[i] = static_cast<uint8_t>(i);
        std::vector<uint8_t> out;
        const std::string args =
            "enc -aes-" + std::to_string(key_bits) + "-ecb -nopad -K " + Hex(key.data(), key.size());
        // If openssl fails or returns a different block, the whole test is skipped, since no later
        // comparison against it would mean anything.
        if (!RunOpenssl(args, block, &out) || Hex(out.data(), out.size()) != known[size])
            GTEST_SKIP() << "openssl here does not compute AES-" << key_bits;
    }

    for (int key_bits : {128, 192, 256}) {
        // The key and IV are drawn once per key size, before the data for each length.
        const std::vector<uint8_t> key = Random(key_bits / 8);
        const std::vector<uint8_t> iv = Random(16);
        const std::string cipher = "enc -aes-" + std::to_string(key_bits);
        const std::string key_args = " -K " + Hex(key.data(), key.size());
        const std::string iv_args = " -iv " + Hex(iv.data(), iv.size());

        for (size_t length : kLengths) {
            const std::vector<uint8_t> data = Random(length);
            // whole rounds length down to a multiple of 16, so 17 gives 16, 15 gives 0 and 65537
            // gives 65536. ECB and CBC are compared only on these whole blocks, which is what the
            // -nopad runs take.
            const size_t whole = length - length % 16;
            const std::vector<uint8_t> blocks(data.begin(), data.begin() + whole);
            const std::string what = std::to_string(key_bits) + " bits, " + std::to_string(length) + " bytes";

            std::vector<uint8_t> ecb = blocks;
            Utils::AesEcbEncrypt(ecb.data(), ecb.size(), key.data(), key_bits);
            EXPECT_EQ(ecb, Openssl(cipher + "-ecb -nopad" + key_args, blocks)) << "ECB " << what;
            Utils::AesEcbDecrypt(ecb.data(), ecb.size(), key.data(), key_bits);
            EXPECT_EQ(ecb, blocks) << "ECB back " << what;

            // Decrypting any length: a partial last block is taken as
            // completed with zeros, and only its first bytes are kept.
            std::vector<uint8_t> padded = data;
            // Rounds up to whole blocks, so 17 bytes become 32, the last 15 of them zero.
            padded.resize((length + 15) / 16 * 16, 0);
            std::vector<uint8_t> expected = Openssl(cipher + "-ecb -d -nopad" + key_args, padded);
            expected.resize(length);
            std::vector<uint8_t> decrypted = data;
            Utils::AesEcbDecrypt(decrypted.data(), decrypted.size(), key.data(), key_bits);
            EXPECT_EQ(decrypted, expected) << "ECB decrypt " << what;

            std::vector<uint8_t> cbc = blocks;
            Utils::AesCbcEncrypt(cbc.data(), cbc.size(), key.data(), key_bits, iv.data());
            EXPECT_EQ(cbc, Openssl(cipher + "-cbc -nopad" + key_args + iv_args, blocks)) << "CBC " << what;
            // Decrypting with the same IV must restore the original blocks.
            Utils::AesCbcDecrypt(cbc.data(), cbc.size(), key.data(), key_bits, iv.data());
            EXPECT_EQ(cbc, blocks) << "CBC back " << what;

            std::vector<uint8_t> ctr = data;
            // CTR needs no padding, so the full length, partial last block included, is compared
            // with openssl's -ctr output.
            Utils::AesCtrEncrypt(ctr.data(), ctr.size(), key.data(), key_bits, iv.data());
            EXPECT_EQ(ctr, Openssl(cipher + "-ctr" + key_args + iv_args, data)) << "CTR " << what;
        }
    }
}

} // namespace
