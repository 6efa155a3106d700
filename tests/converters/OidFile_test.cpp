/*
 * Tests OidFile's binary loading and text saving, using hand-built byte images. The binary form is
 * one 4-byte header word followed by 12-byte entries (id, name hash, third word). The local
 * helpers form a pipeline: oid_bytes builds the image, load runs Load on an exact-size copy and
 * captures stderr, and save writes the text to a temporary file and reads it back. The cases show
 * that sizes under 4 fail silently, while other sizes that are not 4 + 12n fail with a message,
 * and that a failed load leaves no entries. They also show that names come from a built-in hash
 * table, and that Reset keeps that table.
 */
#include "converters/OidFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bytes.h"
#include "support/temp_dir.h"

namespace {

// Every saved text starts with this header. One "id,name" line per entry follows, all with CRLF
// endings, and the text ends with an empty CRLF line.
const char kHeader[] = ";\r\n; object id,name\r\n;\r\n";
// Printed only for sizes of 4 or more that are not 4 plus a multiple of 12. In the table below
// these are 5, 17 and 27. Shorter inputs fail without any message.
const char kInvalidSize[] = "virtual bool OidFile::Load(const uint8_t*, size_t): Invalid size.\n";

// An object-id file: the header word, then (id, hash, third word) entries.
std::vector<uint8_t> oid_bytes(uint32_t header, const std::vector<std::vector<uint32_t>> &entries)
{
    // The third word of each entry goes into the image, but the saved text never shows it: only
    // the id and the name are written.
    std::string bytes = testing_support::U32(header);
    for (const std::vector<uint32_t> &entry : entries)
        bytes += testing_support::U32s(entry);
    return testing_support::ByteVector(bytes);
}

// Loads size bytes (an exact-size copy) and returns the result and stderr.
bool load(OidFile &oid, const std::vector<uint8_t> &bytes, size_t size, std::string *err)
{
    // The copy ends exactly at size, so a read past size leaves the allocation instead of landing
    // on the later bytes of the vector. A size of 0 gives a valid empty array.
    std::unique_ptr<uint8_t[]> data(new uint8_t[size]);
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size), data.get());
    // Only the Load call is inside the capture, so err holds exactly what that one load printed.
    testing::internal::CaptureStderr();
    bool result = oid.Load(data.get(), size);
    *err = testing::internal::GetCapturedStderr();
    return result;
}

// Each call overwrites the same "out.txt". Returning its text lets the tests compare the whole
// file in one check.
std::string save(OidFile &oid, const testing_support::TempDir &dir, bool *all_resolved)
{
    std::string path = dir.file("out.txt");
    EXPECT_TRUE(oid.SaveToTextFile(path, all_resolved));
    return dir.read("out.txt");
}

// Each entry occupies 12 bytes after the 4-byte header, so only the sizes 4, 16 and 28 are
// complete images here.
TEST(OidFile, LoadChecksTheSize)
{
    std::vector<uint8_t> bytes = oid_bytes(7, {{1, 2, 3}, {4, 5, 6}});
    struct Case {
        size_t size;
        bool result;
        std::string err;
    } cases[] = {
        {0, false, ""},
        {1, false, ""},
        {3, false, ""},
        {4, true, ""},
        {5, false, kInvalidSize},
        {16, true, ""},
        {17, false, kInvalidSize},
        {27, false, kInvalidSize},
        {28, true, ""},
    };
    testing_support::TempDir dir;
    for (const Case &c : cases) {
        OidFile oid;
        // A good load first: a failing one must leave no entries behind.
        std::string err;
        // A good two-entry load comes first, so the failing load that follows must clear the
        // table. Otherwise the saved text would still show the old entries.
        ASSERT_TRUE(load(oid, bytes, bytes.size(), &err));
        EXPECT_EQ(load(oid, bytes, c.size, &err), c.result) << c.size;
        EXPECT_EQ(err, c.err) << c.size;
        // A successful size gives (size - 4) / 12 entries. For 28 that is 2, so the lines
        // "1,HASH_0x2" and "4,HASH_0x5" are expected. Decimal digits work as the hex part here
        // because 2 and 5 are single digits.
        size_t entries = c.result ? (c.size - 4) / 12 : 0;
        std::string text = kHeader;
        for (size_t i = 0; i < entries; i++)
            text += std::to_string(1 + 3 * i) + ",HASH_0x" + std::to_string(2 + 3 * i) + "\r\n";
        EXPECT_EQ(save(oid, dir, nullptr), text + "\r\n") << c.size;
    }
}

TEST(OidFile, SaveNamesEntriesFromTheBuiltInTable)
{
    // The header word and the third words carry arbitrary values. The expected text shows that
    // neither one affects what is written.
    std::vector<uint8_t> bytes = oid_bytes(0xAABBCCDD, {
                                                           {0, 0x0696CA22, 9},
                                                           {0xFFFFFFFF, 0xF4596A3A, 9},
                                                           {42, 0x1F, 9},
                                                           {7, 0x77549016, 0},
                                                       });
    OidFile oid;
    std::string err;
    ASSERT_TRUE(load(oid, bytes, bytes.size(), &err));
    testing_support::TempDir dir;
    bool all_resolved = true;
    const std::string expected = std::string(kHeader) + "0,root\r\n"
                                                        "4294967295,CN_L_Contact01\r\n"
                                                        "42,HASH_0x1f\r\n"
                                                        "7,F_C_01\r\n"
                                                        "\r\n";
    // Hash 0x1F is not in the table, so it is written as HASH_0x1f in lower-case hex and the flag
    // turns false. The ids print as unsigned decimal, so 0xFFFFFFFF becomes 4294967295.
    EXPECT_EQ(save(oid, dir, &all_resolved), expected);
    EXPECT_FALSE(all_resolved);

    // Reset keeps the names; a fully named file resolves everything.
    oid.Reset();
    bytes = oid_bytes(0, {{1, 0x100ACC99, 0}});
    ASSERT_TRUE(load(oid, bytes, bytes.size(), &err));
    EXPECT_EQ(save(oid, dir, &all_resolved), std::string(kHeader) + "1,obj_move\r\n\r\n");
    EXPECT_TRUE(all_resolved);
}

TEST(OidFile, SaveFailuresReturnFalse)
{
    OidFile oid;
    testing_support::TempDir dir;
    // A folder stands where the output file should go, so opening it for writing fails.
    std::filesystem::create_directory(dir.path() / "folder");

    bool all_resolved = false;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(oid.SaveToTextFile(dir.file("folder"), &all_resolved));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot open \"" + dir.file("folder") + "\" for writing.\n");
    // The flag was false beforehand and is true afterwards, although nothing was written. Callers
    // must check the return value before trusting the flag.
    EXPECT_TRUE(all_resolved);

    // A device that takes no bytes: the writes fail when they are flushed.
    if (std::filesystem::exists("/dev/full")) {
        std::vector<uint8_t> bytes = oid_bytes(0, {{1, 2, 3}});
        std::string err;
        ASSERT_TRUE(load(oid, bytes, bytes.size(), &err));
        // A null flag pointer is accepted. The failure shows in the return value once the buffered
        // text cannot be flushed.
        EXPECT_FALSE(oid.SaveToTextFile("/dev/full", nullptr));
    }
}

} // namespace
