// MtlFile: the binary form on its own, hostile bytes and text, and the
// all_resolved flag of the text writer.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converters/MtlFile.h"
#include "converters/name_hash.h"
#include "support/temp_dir.h"

namespace {

std::vector<uint8_t> le32(const std::vector<uint32_t> &words)
{
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}

std::vector<uint8_t> save(MtlFile &mtl)
{
    size_t size = 0;
    uint8_t *buffer = mtl.Save(&size);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    delete[] buffer;
    return bytes;
}

} // namespace

TEST(MtlFile, BinaryFormAndMatpalCount)
{
    MtlFile mtl;
    mtl.material_hashes = {0x11, 0x22};
    mtl.matpal_ids = {{3, 0xFFFFFFFFu}, {}};
    mtl.cloth_pairs = {{1, 2}};
    mtl.ponytail_pairs = {{3, 4}};
    // The largest id + 1 wraps to 0.
    const std::vector<uint8_t> expected = le32({2, 0, 1, 1, 0x11, 2, 3, 0xFFFFFFFFu, 0x22, 0, 1, 2, 3, 4});
    EXPECT_EQ(save(mtl), expected);

    // Read back, with bytes after the last pair ignored and any matpal count.
    std::vector<uint8_t> bytes = expected;
    bytes[4] = 0x55;
    bytes.push_back(0xAB);
    MtlFile loaded;
    ASSERT_TRUE(loaded.Load(bytes.data(), bytes.size()));
    EXPECT_EQ(loaded.material_hashes, mtl.material_hashes);
    EXPECT_EQ(loaded.matpal_ids, mtl.matpal_ids);
    EXPECT_EQ(loaded.cloth_pairs, mtl.cloth_pairs);
    EXPECT_EQ(loaded.ponytail_pairs, mtl.ponytail_pairs);

    // Every cut short of the whole fails.
    for (size_t size = 0; size < expected.size(); ++size)
        EXPECT_FALSE(loaded.Load(expected.data(), size)) << size;

    MtlFile empty;
    EXPECT_EQ(save(empty), le32({0, 1, 0, 0}));
}

TEST(MtlFile, AnyBytesLoadOrFailCleanly)
{
    // Random data, and random counts over a few bytes: no crash, and
    // whatever loads saves and loads again to the same table.
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> bytes(rng() % 64);
        for (uint8_t &b : bytes)
            b = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : rng() % 3);
        MtlFile mtl;
        if (!mtl.Load(bytes.data(), bytes.size()))
            continue;
        std::vector<uint8_t> saved = save(mtl);
        MtlFile again;
        ASSERT_TRUE(again.Load(saved.data(), saved.size()));
        EXPECT_EQ(again.material_hashes, mtl.material_hashes);
        EXPECT_EQ(again.matpal_ids, mtl.matpal_ids);
    }
}

TEST(MtlFile, AnyTextLoadsOrFailsCleanly)
{
    testing_support::TempDir dir;
    std::mt19937 rng(12);
    const std::string alphabet = "0123456789,;#_HASHx \t\r\n\xEF\xBB\xBF";
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int n = int(rng() % 80); n > 0; --n)
            text += alphabet[rng() % alphabet.size()];
        dir.write("t.mtl.txt", text);
        MtlFile mtl;
        if (mtl.LoadFromTextFile(dir.file("t.mtl.txt"))) {
            EXPECT_EQ(mtl.material_hashes.size(), mtl.matpal_ids.size());
        }
    }
    MtlFile mtl;
    EXPECT_FALSE(mtl.LoadFromTextFile(dir.file("missing.mtl.txt")));
}

TEST(MtlFile, AllResolvedFlag)
{
    testing_support::TempDir dir;
    MtlFile mtl;
    mtl.material_hashes = {name_hash("MPR_Muscle_Character_KASCOS001_armour")};
    mtl.matpal_ids = {{}};
    bool all_resolved = false;
    // Only the full pass knows this name.
    ASSERT_TRUE(mtl.SaveToTextFile(dir.file("x.mtl.txt"), &all_resolved, false));
    EXPECT_FALSE(all_resolved);
    ASSERT_TRUE(mtl.SaveToTextFile(dir.file("x.mtl.txt"), &all_resolved, true));
    EXPECT_TRUE(all_resolved);
    ASSERT_TRUE(mtl.SaveToTextFile(dir.file("y.mtl.txt"), nullptr, false));

    // An output that cannot be written: false, the flag left true.
    all_resolved = false;
    EXPECT_FALSE(mtl.SaveToTextFile(dir.file("no/such/folder/x.mtl.txt"), &all_resolved, false));
    EXPECT_TRUE(all_resolved);
}

TEST(MtlFile, EmptyModelNameIsStillTried)
{
    // A file name with nothing before its first '.' gives the empty model
    // name, and its candidates are tried like any other.
    testing_support::TempDir dir;
    MtlFile mtl;
    mtl.material_hashes = {name_hash("MPR_Muscle_Character__armour_BLEND")};
    mtl.matpal_ids = {{2}};
    bool all_resolved = false;
    ASSERT_TRUE(mtl.SaveToTextFile(dir.file(".mtl.txt"), &all_resolved, false));
    EXPECT_TRUE(all_resolved);
    EXPECT_NE(dir.read(".mtl.txt").find("\r\nMPR_Muscle_Character__armour_BLEND,2\r\n"), std::string::npos);
}
