/*
 * Tests BaseFile's byte-order and raw-image helpers: swapping values, resolving offsets into an
 * image or through offset tables, adjusting tables in place, finding the highest entry, and
 * writing and reading string lists. little() gives a default BaseFile and big() one with
 * big_endian set, so the same call can be checked under both orders.
 */
#include "common/BaseFile.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bytes.h"

namespace {

BaseFile little()
{
    return BaseFile();
}

BaseFile big()
{
    BaseFile file;
    file.big_endian = true;
    return file;
}

TEST(ByteOrder, ValuesSwapOnlyWhenBigEndian)
{
    EXPECT_EQ(little().val16(0x1234), 0x1234);
    // Values swap only when big_endian is set; little() returns them as given.
    EXPECT_EQ(big().val16(0x1234), 0x3412);
    EXPECT_EQ(little().val32(0x12345678u), 0x12345678u);
    EXPECT_EQ(big().val32(0x12345678u), 0x78563412u);
    EXPECT_EQ(big().val64(0x0102030405060708ULL), 0x0807060504030201ULL);
    EXPECT_EQ(little().val64(0x0102030405060708ULL), 0x0102030405060708ULL);

    EXPECT_EQ(little().val_float(1.5f), 1.5f);
    // 0x3F800000 -> 0x0000803F
    EXPECT_EQ(testing_support::FloatBits(big().val_float(1.0f)), 0x0000803Fu);

    uint8_t out[7] = {};
    // The destination is at an odd address. The bytes of 1.0f land little-endian at out+1 to
    // out+4, and the bytes around them stay 0.
    little().copy_float(out + 1, 1.0f); // unaligned destination
    EXPECT_EQ(std::vector<uint8_t>(out, out + 7), (std::vector<uint8_t>{0, 0, 0, 0x80, 0x3F, 0, 0}));
    big().copy_float(out + 2, 1.0f);
    EXPECT_EQ(std::vector<uint8_t>(out + 2, out + 6), (std::vector<uint8_t>{0x3F, 0x80, 0, 0}));
}

TEST(OffsetHelpers, PointersAndTables)
{
    uint8_t image[16] = {};
    EXPECT_EQ(little().GetOffsetPtr(image, 5), image + 5);
    // In a big-endian file the offset is swapped before use, so 0x05000000 becomes 5. Passing true
    // as the third argument uses it as it stands.
    EXPECT_EQ(big().GetOffsetPtr(image, 0x05000000u), image + 5);
    EXPECT_EQ(big().GetOffsetPtr(image, 5, true), image + 5);
    uint32_t table[] = {3, 0x09000000u};
    EXPECT_EQ(little().GetOffsetPtr(image, table, 0), image + 3);
    EXPECT_EQ(big().GetOffsetPtr(image, table, 1), image + 9);

    uint32_t mod[] = {10, 0xFFFFFFFFu, 7};
    // Adds 5 to the first 2 entries modulo 2^32, so 0xFFFFFFFF + 5 gives 4.
    little().ModTable(mod, 2, 5);
    EXPECT_EQ(mod[0], 15u);
    EXPECT_EQ(mod[1], 4u); // modulo 2^32
    EXPECT_EQ(mod[2], 7u); // past count: untouched
    uint32_t big_mod[] = {0x0A000000u};
    // The entry reads as 10 once swapped, and 10 - 11 wraps to 0xFFFFFFFF, which is the same in
    // both byte orders.
    big().ModTable(big_mod, 1, -11);
    EXPECT_EQ(big_mod[0], 0xFFFFFFFFu);

    // 0xFFFFFFFF means no entry above 0, as with all zeros or an empty table. Ties keep the first
    // index, so 5, 9, 9 gives 1. Swapped, {0x01000000, 2} reads 1 and 2 and gives index 1; as
    // stored it gives 0.
    struct Case {
        std::vector<uint32_t> table;
        bool big_endian, native;
        uint32_t index;
    } cases[] = {
        {{0, 0}, false, false, 0xFFFFFFFFu},
        {{5, 9, 9}, false, false, 1},
        {{}, false, false, 0xFFFFFFFFu},
        {{0x80000000u, 1}, false, false, 0}, // unsigned comparison
        {{0x01000000u, 0x00000002u}, true, false, 1},
        {{0x01000000u, 0x00000002u}, true, true, 0},
    };
    for (const Case &c : cases) {
        BaseFile file;
        file.big_endian = c.big_endian;
        EXPECT_EQ(file.GetHighestValueIdx(c.table.data(), static_cast<uint32_t>(c.table.size()), c.native),
                  c.index);
    }
}

TEST(StringLists, WriteFindAndAddress)
{
    std::vector<std::string> list = {"ab", "c"};
    uint8_t block[8];
    std::memset(block, 0x55, sizeof(block));
    // Each string is written with its NUL, back to back, and the result points past the last NUL.
    // "ab\0c\0" is 5 bytes, so byte 5 keeps its 0x55 fill.
    EXPECT_EQ(BaseFile::WriteStringList(block, list), block + 5);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(block), 6), std::string("ab\0c\0\x55", 6));
    EXPECT_EQ(BaseFile::WriteStringList(block, {}), block);

    const char *text = reinterpret_cast<const char *>(block);
    // FindString looks at the first count strings and only matches whole strings, so "a" is not
    // found and "c" is out of reach with a count of 1.
    EXPECT_EQ(BaseFile::FindString(text, "c", 2), text + 3);
    EXPECT_EQ(BaseFile::FindString(text, "ab", 2), text);
    EXPECT_EQ(BaseFile::FindString(text, "c", 1), nullptr);
    EXPECT_EQ(BaseFile::FindString(text, "a", 2), nullptr);
    EXPECT_EQ(BaseFile::FindString(text, "ab", 0), nullptr);

    // An offset is the base plus every string before it with its NUL, so "c" is at 16 + 3 = 19. An
    // empty name gives 0 and an absent one 0xFFFFFFFF.
    EXPECT_EQ(BaseFile::GetStringOffset(16, list, "c"), 19u);
    EXPECT_EQ(BaseFile::GetStringOffset(16, list, "ab"), 16u);
    EXPECT_EQ(BaseFile::GetStringOffset(16, list, ""), 0u);
    EXPECT_EQ(BaseFile::GetStringOffset(16, list, "d"), 0xFFFFFFFFu);

    // Written at its offset, every item reads back through its offset.
    std::vector<uint8_t> image(16 + 5);
    BaseFile::WriteStringList(image.data() + 16, list);
    for (const std::string &item : list)
        EXPECT_EQ(little().GetString(image.data(), BaseFile::GetStringOffset(16, list, item)), item);
    // 0x13000000 is 19 swapped, the offset of "c".
    EXPECT_EQ(big().GetString(image.data(), 0x13000000u), "c");
    EXPECT_EQ(little().GetString(nullptr, 0), ""); // base never read
}

TEST(StringLists, SixteenBitStrings)
{
    // Units at an odd offset, stored little-endian: 'A', U+00E9, U+20AC, 0.
    const uint8_t image[] = {0xEE, 'A', 0, 0xE9, 0, 0xAC, 0x20, 0, 0};
    std::u16string expected = u"A\u00e9\u20ac";
    EXPECT_EQ(little().GetString16(image, 1), expected);
    EXPECT_EQ(big().GetString16(image, 0x01000000u), expected); // units are never swapped
    EXPECT_EQ(little().GetString16AsUtf8(image, 1), "A\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(little().GetString16(nullptr, 0), u"");
    EXPECT_EQ(little().GetString16AsUtf8(nullptr, 0), "");
}

} // namespace
