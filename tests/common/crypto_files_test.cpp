/*
 * Checks the crypto file helpers on files made in a temporary directory. File SHA-1 and MD5
 * digests must equal the digests of the same bytes computed in memory, and the file comparisons
 * must report equality over whole files or over a leading byte count, with a missing file giving
 * false.
 */
#include "common/utils/crypto.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Digest of data held in memory, 20 bytes for SHA-1 and otherwise 16 for MD5; the length is
// narrowed to 32 bits, as the helpers take it.
std::vector<uint8_t> Digest(const std::string &data, bool sha1)
{
    std::vector<uint8_t> digest(sha1 ? 20 : 16);
    if (sha1)
        Utils::Sha1(data.data(), static_cast<uint32_t>(data.size()), digest.data());
    else
        Utils::Md5(data.data(), static_cast<uint32_t>(data.size()), digest.data());
    return digest;
}

TEST(FileDigests, WholeFilesEmptyFilesAndMissingFiles)
{
    TempDir dir;
    std::string big(0x1000000 + 77, '\0'); // more than one read chunk
    for (size_t i = 0; i < big.size(); i++)
        big[i] = static_cast<char>(i * 31 + (i >> 12));
    dir.write("big.bin", big);
    dir.write("empty.bin", std::string());
    dir.write("small.bin", std::string("abc"));

    for (const char *name : {"big.bin", "empty.bin", "small.bin"}) {
        const std::string contents = dir.read(name);
        // Prefilled with 0xEE so that an output left untouched shows up as a mismatch.
        std::vector<uint8_t> sha1(20, 0xEE), md5(16, 0xEE);
        EXPECT_TRUE(Utils::FileSha1(dir.file(name), sha1.data())) << name;
        EXPECT_TRUE(Utils::FileMd5(dir.file(name), md5.data())) << name;
        EXPECT_EQ(sha1, Digest(contents, true)) << name;
        EXPECT_EQ(md5, Digest(contents, false)) << name;
    }

    // Shared by both calls and checked over all 20 bytes, to show that a missing file writes
    // nothing.
    std::vector<uint8_t> untouched(20, 0xEE);
    EXPECT_FALSE(Utils::FileSha1(dir.file("missing.bin"), untouched.data()));
    EXPECT_FALSE(Utils::FileMd5(dir.file("missing.bin"), untouched.data()));
    EXPECT_EQ(untouched, std::vector<uint8_t>(20, 0xEE));
}

TEST(CompareFiles, Cases)
{
    TempDir dir;
    dir.write("a", std::string("0123456789abcdef"));
    dir.write("same", std::string("0123456789abcdef"));
    dir.write("last", std::string("0123456789abcdeX"));
    dir.write("later", std::string("0123456789XYZ"));
    dir.write("short", std::string("012345678"));
    dir.write("empty1", std::string());
    dir.write("empty2", std::string());

    EXPECT_TRUE(Utils::CompareFiles(dir.file("a"), dir.file("same")));
    EXPECT_FALSE(Utils::CompareFiles(dir.file("a"), dir.file("last")));
    EXPECT_FALSE(Utils::CompareFiles(dir.file("a"), dir.file("short")));
    EXPECT_FALSE(Utils::CompareFiles(dir.file("a"), dir.file("missing")));
    EXPECT_FALSE(Utils::CompareFiles(dir.file("missing"), dir.file("missing")));
    EXPECT_TRUE(Utils::CompareFiles(dir.file("empty1"), dir.file("empty2")));

    // The strings "0123456789abcdef" and "0123456789XYZ" agree on their first 10 bytes only.
    EXPECT_TRUE(Utils::CompareFilesPartial(dir.file("a"), dir.file("later"), 10));
    EXPECT_FALSE(Utils::CompareFilesPartial(dir.file("a"), dir.file("later"), 11));
    // short holds nine bytes, so asking for ten fails even though all nine match.
    EXPECT_FALSE(Utils::CompareFilesPartial(dir.file("a"), dir.file("short"), 10));
    EXPECT_TRUE(Utils::CompareFilesPartial(dir.file("a"), dir.file("short"), 9));
    EXPECT_TRUE(Utils::CompareFilesPartial(dir.file("a"), dir.file("empty1"), 0));
    // Even a zero-byte comparison fails when one of the files is missing.
    EXPECT_FALSE(Utils::CompareFilesPartial(dir.file("a"), dir.file("missing"), 0));
}

} // namespace
