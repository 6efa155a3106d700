/*
 * Unit tests for MemoryStream's in-memory block. The block's capacity grows in steps beyond what a
 * write needs, and reads, writes, seeks, aligns and copies move a position that stays within the
 * data size. Ownership of the block can be handed out through GetMemory and Save, or taken in
 * through SetMemory and Copy. ProbeStream re-exports the protected members so tests can see the
 * block pointer and capacity directly. Most failing calls are checked to leave size, position and
 * block unchanged, and the death tests pin the exact assertion text for broken invariants.
 */
#include "common/MemoryStream.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Exposes the block's bookkeeping so the growth rule can be checked.
class ProbeStream : public MemoryStream {
public:
    using MemoryStream::capacity;
    using MemoryStream::file_pos;
    using MemoryStream::file_size;
    using MemoryStream::memory;
};

// One mebibyte; the growth step checked below is four of these.
constexpr uint64_t kMiB = 0x100000;

// Byte i is first + i, wrapping past 255, so a copy with bytes out of order or shifted does not
// compare equal.
std::vector<uint8_t> Bytes(uint64_t count, uint8_t first = 1)
{
    std::vector<uint8_t> bytes(count);
    for (uint64_t i = 0; i < count; i++)
        bytes[i] = static_cast<uint8_t>(first + i);
    return bytes;
}

TEST(MemoryStream, NewStreamIsEmpty)
{
    ProbeStream s;
    EXPECT_EQ(s.memory, nullptr);
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_EQ(s.Tell(), 0u);
    EXPECT_EQ(s.capacity, 0u);
    uint8_t byte;
    EXPECT_FALSE(s.Read(&byte, 0)); // no block: even an empty read fails
    size_t size = 77;
    EXPECT_EQ(s.Save(&size), nullptr);
    EXPECT_EQ(s.GetMemory(true), nullptr);
}

TEST(MemoryStream, GrowthRule)
{
    ProbeStream s;
    ASSERT_TRUE(s.Write("abc", 3));
    // The first growth takes a full 4 MiB step even for 3 bytes.
    EXPECT_EQ(s.capacity, 4 * kMiB);
    EXPECT_EQ(s.GetSize(), 3u);
    EXPECT_EQ(s.Tell(), 3u);
    size_t size = 0;
    uint8_t *copy = s.Save(&size);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(copy), size), "abc");
    delete[] copy;

    // Filling the first step exactly does not grow; one byte more adds 4 MiB.
    std::vector<uint8_t> rest(4 * kMiB - 3, 0xEE);
    ASSERT_TRUE(s.Write(rest.data(), rest.size()));
    EXPECT_EQ(s.capacity, 4 * kMiB);
    ASSERT_TRUE(s.Write("z", 1));
    EXPECT_EQ(s.capacity, 8 * kMiB);
    // The old contents moved with the block.
    EXPECT_EQ(std::memcmp(s.memory, "abc\xEE", 4), 0);
    EXPECT_EQ(s.memory[4 * kMiB], 'z');

    ProbeStream big;
    std::vector<uint8_t> five(5 * kMiB, 7);
    ASSERT_TRUE(big.Write(five.data(), five.size()));
    // A first write bigger than the step gets exactly what it needs, and the next growth adds 4
    // MiB to that: 5 + 4 = 9 MiB. Every case here fits capacity = max(needed, old capacity + 4
    // MiB).
    EXPECT_EQ(big.capacity, 5 * kMiB);
    ASSERT_TRUE(big.Write("x", 1));
    EXPECT_EQ(big.capacity, 9 * kMiB);
    EXPECT_EQ(big.GetSize(), 5 * kMiB + 1);
}

TEST(MemoryStream, WriteBelowEndOverwritesInPlace)
{
    MemoryStream s;
    ASSERT_TRUE(s.Write("abcdef", 6));
    ASSERT_TRUE(s.Seek(2, 0));
    ASSERT_TRUE(s.Write("XY", 2));
    EXPECT_EQ(s.GetSize(), 6u);
    EXPECT_EQ(s.Tell(), 4u);
    ASSERT_TRUE(s.Write("1234", 4)); // passes the end: the data grows
    EXPECT_EQ(s.GetSize(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s.GetMemory(false)), 8), "abXY1234");
}

TEST(MemoryStream, SeekCases)
{
    // whence 0 counts from the start, 1 from the position and 2 from the end, and any other value
    // fails. The target must land in 0..10 inclusive, or the seek fails and leaves the position
    // where it was. For example, start 5 with offset -6 and whence 1 gives -1, which is refused,
    // so Tell stays 5. The INT64_MIN and INT64_MAX rows check that the sum is refused rather than
    // wrapping back into range.
    struct Case {
        uint64_t start;
        int64_t offset;
        int whence;
        bool ok;
        uint64_t end;
    } cases[] = {
        {3, 0, 2, true, 10},         {3, 1, 2, false, 3},  {3, -10, 2, true, 0}, {3, -11, 2, false, 3},
        {3, -1, 0, false, 3},        {3, 10, 0, true, 10}, {3, 11, 0, false, 3}, {5, -2, 1, true, 3},
        {5, -6, 1, false, 5},        {5, 5, 1, true, 10},  {5, 6, 1, false, 5},  {5, INT64_MIN, 1, false, 5},
        {5, INT64_MAX, 2, false, 5}, {5, 0, 3, false, 5},  {5, 0, -1, false, 5},
    };
    for (const Case &c : cases) {
        MemoryStream s;
        ASSERT_TRUE(s.Write("0123456789", 10));
        ASSERT_TRUE(s.Seek(static_cast<int64_t>(c.start), 0));
        EXPECT_EQ(s.Seek(c.offset, c.whence), c.ok) << c.offset << " whence " << c.whence;
        EXPECT_EQ(s.Tell(), c.end) << c.offset << " whence " << c.whence;
    }
}

TEST(MemoryStream, ReadNeverPassesTheEnd)
{
    MemoryStream s;
    ASSERT_TRUE(s.Write("abcdefg", 7));
    ASSERT_TRUE(s.Seek(4, 0));
    // Reading 4 bytes from position 4 of 7 passes the end, so nothing may be copied and the
    // position must not move.
    char out[8] = "-------";
    EXPECT_FALSE(s.Read(out, 4));
    EXPECT_EQ(s.Tell(), 4u);
    EXPECT_STREQ(out, "-------");
    // Counts that would wrap the end position around.
    EXPECT_FALSE(s.Read(out, UINT64_MAX));
    EXPECT_FALSE(s.Read(out, UINT64_MAX - 2));
    uint8_t *where = nullptr;
    // FastRead gives a pointer into the block instead of copying; on failure the pointer is left
    // as it was.
    EXPECT_FALSE(s.FastRead(&where, UINT64_MAX - 3));
    EXPECT_EQ(where, nullptr);
    EXPECT_EQ(s.Tell(), 4u);

    EXPECT_TRUE(s.Read(out, 0));
    ASSERT_TRUE(s.Read(out, 3));
    EXPECT_EQ(std::string(out, 3), "efg");
    EXPECT_EQ(s.Tell(), 7u);

    ASSERT_TRUE(s.Seek(1, 0));
    ASSERT_TRUE(s.FastRead(&where, 2));
    // The pointer is the block's own memory at the old position, and the position then advances
    // past the bytes handed out.
    EXPECT_EQ(where, s.GetMemory(false) + 1);
    EXPECT_EQ(s.Tell(), 3u);
}

TEST(MemoryStream, WriteThatCannotGrowChangesNothing)
{
    MemoryStream s;
    ASSERT_TRUE(s.Write("abc", 3));
    const uint8_t *block = s.GetMemory(false);
    EXPECT_FALSE(s.Write("x", UINT64_MAX));     // the end position would wrap
    EXPECT_FALSE(s.Write("x", UINT64_MAX - 3)); // far too big to allocate
    EXPECT_EQ(s.GetMemory(false), block);
    EXPECT_EQ(s.GetSize(), 3u);
    EXPECT_EQ(s.Tell(), 3u);
    EXPECT_FALSE(s.Grow(-4)); // size - 4 wraps around to a huge size
    EXPECT_EQ(s.GetSize(), 3u);
}

TEST(MemoryStream, ResizeShrinksInPlaceAndGrowsBack)
{
    ProbeStream s;
    ASSERT_TRUE(s.Write("abcdefgh", 8));
    uint8_t *block = s.memory;
    // Shrinking keeps the same block and pulls the position back to the new size, from 8 to 3.
    ASSERT_TRUE(s.Resize(3));
    EXPECT_EQ(s.memory, block);
    EXPECT_EQ(s.GetSize(), 3u);
    EXPECT_EQ(s.Tell(), 3u);
    // The bytes cut off by the shrink are still in the block, so growing back shows "def" rather
    // than zeros.
    ASSERT_TRUE(s.Grow(3));
    EXPECT_EQ(s.GetSize(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s.memory), 6), "abcdef");
    EXPECT_EQ(s.Tell(), 3u);
    // Growing past the capacity zeroes the new bytes and keeps the position.
    ASSERT_TRUE(s.Resize(5 * kMiB));
    // 5 MiB is needed, and 4 MiB plus one step gives 8 MiB, the larger of the two.
    EXPECT_EQ(s.capacity, 8 * kMiB);
    EXPECT_EQ(s.memory[6], 0);
    EXPECT_EQ(s.memory[8 * kMiB - 1], 0);
    EXPECT_EQ(s.Tell(), 3u);
    // Resizing to zero frees the block and resets the capacity to 0.
    ASSERT_TRUE(s.Resize(0));
    EXPECT_EQ(s.memory, nullptr);
    EXPECT_EQ(s.capacity, 0u);
    EXPECT_EQ(s.Tell(), 0u);
}

TEST(MemoryStream, AlignCases)
{
    // Align moves the position up to the next multiple of alignment and overwrites the skipped
    // bytes with zeros, even inside the data. It grows the size when the new position passes the
    // end, and 0 or 1 leave the position as it is. For example, position 9 with alignment 4 goes
    // to 12 and the size from 10 to 12, while position 6 goes to 8 inside the data, so the size
    // stays 10. With alignment 3, 10 goes to 12, so the value need not be a power of two.
    struct Case {
        uint64_t pos;
        unsigned alignment;
        uint64_t end_pos;
        uint64_t end_size;
    } cases[] = {
        {6, 4, 8, 10}, {8, 4, 8, 10}, {9, 4, 12, 12}, {10, 16, 16, 16},
        {7, 0, 7, 10}, {7, 1, 7, 10}, {0, 4, 0, 10},  {10, 3, 12, 12},
    };
    for (const Case &c : cases) {
        MemoryStream s;
        ASSERT_TRUE(s.Write("0123456789", 10));
        ASSERT_TRUE(s.Seek(static_cast<int64_t>(c.pos), 0));
        EXPECT_TRUE(s.Align(c.alignment)) << c.pos << " " << c.alignment;
        EXPECT_EQ(s.Tell(), c.end_pos) << c.pos << " " << c.alignment;
        EXPECT_EQ(s.GetSize(), c.end_size) << c.pos << " " << c.alignment;
        const uint8_t *data = s.GetMemory(false);
        for (uint64_t i = c.pos; i < c.end_pos; i++)
            EXPECT_EQ(data[i], 0) << "byte " << i;
    }

    // Bytes cut off by a shrink are zeroed when an alignment passes them.
    MemoryStream s;
    ASSERT_TRUE(s.Write("abcdefgh", 8));
    ASSERT_TRUE(s.Resize(5));
    ASSERT_TRUE(s.Align(8));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s.GetMemory(false)), 8), std::string("abcde\0\0\0", 8));

    MemoryStream empty;
    EXPECT_TRUE(empty.Align(4));
    EXPECT_EQ(empty.GetSize(), 0u);
}

TEST(MemoryStream, GetMemoryAndSave)
{
    MemoryStream s;
    ASSERT_TRUE(s.Write("abcd", 4));
    uint8_t *kept = s.GetMemory(false);
    EXPECT_EQ(s.GetMemory(false), kept);
    EXPECT_EQ(s.GetSize(), 4u);

    // GetMemory(true) hands the block to the caller, who frees it with delete[], and leaves the
    // stream empty with no block.
    uint8_t *taken = s.GetMemory(true);
    EXPECT_EQ(taken, kept);
    EXPECT_EQ(s.GetMemory(false), nullptr);
    EXPECT_EQ(s.GetSize(), 0u);
    EXPECT_EQ(s.Tell(), 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(taken), 4), "abcd");
    delete[] taken;

    // The emptied stream can be used again.
    ASSERT_TRUE(s.Write("xy", 2));
    EXPECT_EQ(s.GetSize(), 2u);

    // A resized-to-empty stream with a block gives no buffer from Save.
    MemoryStream shrunk;
    ASSERT_TRUE(shrunk.Write("ab", 2));
    ASSERT_TRUE(shrunk.Seek(0, 0));
    // Loading zero bytes leaves size 0 but keeps a block, and Save still gives no buffer.
    ASSERT_TRUE(shrunk.Load(nullptr, 0));
    size_t size = 0;
    EXPECT_EQ(shrunk.Save(&size), nullptr);
}

TEST(MemoryStream, LoadKeepsThePositionWithinTheNewSize)
{
    MemoryStream s;
    ASSERT_TRUE(s.Write("abcdef", 6));
    const std::vector<uint8_t> data = Bytes(4, 'A');
    // Load replaces the data and clamps the position to the new size, from 6 to 4; a longer load
    // after seeking to 1 keeps 1.
    ASSERT_TRUE(s.Load(data.data(), data.size()));
    EXPECT_EQ(s.GetSize(), 4u);
    EXPECT_EQ(s.Tell(), 4u);
    ASSERT_TRUE(s.Seek(1, 0));
    const std::vector<uint8_t> longer = Bytes(9, 'a');
    ASSERT_TRUE(s.Load(longer.data(), longer.size()));
    EXPECT_EQ(s.Tell(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s.GetMemory(false)), 9), "abcdefghi");
}

TEST(MemoryStream, SetMemoryAndCopyFromAnother)
{
    MemoryStream s;
    ASSERT_TRUE(s.Write("0123456789", 10));
    uint8_t *block = new uint8_t[4]{'w', 'x', 'y', 'z'};
    // SetMemory takes the caller's new[] block as the stream's data, with size and capacity 4 and
    // the position at the end.
    EXPECT_TRUE(s.SetMemory(block, 4));
    EXPECT_EQ(s.GetMemory(false), block);
    EXPECT_EQ(s.GetSize(), 4u);
    EXPECT_EQ(s.Tell(), 4u);
    // The adopted block is the capacity: the next write grows by a step.
    ASSERT_TRUE(s.Write("!", 1));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s.GetMemory(false)), 5), "wxyz!");

    ProbeStream copy;
    ASSERT_TRUE(copy.Write("old", 3));
    ASSERT_TRUE(s.Seek(2, 0));
    // Copy gives the copy its own block, with the source's size, position and capacity.
    ASSERT_TRUE(copy.Copy(s));
    EXPECT_NE(copy.memory, s.GetMemory(false));
    EXPECT_EQ(copy.GetSize(), 5u);
    EXPECT_EQ(copy.Tell(), 2u);
    EXPECT_EQ(copy.capacity, 4 + 4 * kMiB);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(copy.memory), 5), "wxyz!");
    EXPECT_TRUE(copy.Copy(copy)); // itself: nothing changes
    EXPECT_EQ(copy.GetSize(), 5u);

    MemoryStream empty;
    // Copying an empty stream leaves the copy with no block.
    ASSERT_TRUE(copy.Copy(empty));
    EXPECT_EQ(copy.memory, nullptr);
    EXPECT_EQ(copy.GetSize(), 0u);
}

TEST(MemoryStream, StreamCopy)
{
    MemoryStream src;
    const std::vector<uint8_t> data = Bytes(100);
    ASSERT_TRUE(src.Write(data.data(), data.size()));
    ASSERT_TRUE(src.Seek(10, 0));

    MemoryStream dst;
    ASSERT_TRUE(dst.Write("head", 4));
    // Copy(&src, n) takes n bytes from src's position and writes them at dst's position, advancing
    // both: src goes from 10 to 60 and dst from 4 to 54.
    ASSERT_TRUE(dst.Copy(&src, 50));
    EXPECT_EQ(src.Tell(), 60u);
    EXPECT_EQ(dst.Tell(), 54u);
    EXPECT_EQ(std::memcmp(dst.GetMemory(false) + 4, data.data() + 10, 50), 0);

    EXPECT_TRUE(dst.Copy(&src, 0));
    EXPECT_FALSE(dst.Copy(&src, 41)); // only 40 remain
    // A source that is too short fails before anything moves: src's position and dst's size are
    // unchanged.
    EXPECT_EQ(src.Tell(), 60u);
    EXPECT_EQ(dst.GetSize(), 54u);

    // A stream copied into itself stays as it was.
    EXPECT_FALSE(src.Copy(&src, 10));
    EXPECT_EQ(src.GetSize(), 100u);
    EXPECT_EQ(src.Tell(), 60u);
    EXPECT_EQ(std::memcmp(src.GetMemory(false), data.data(), data.size()), 0);
}

TEST(MemoryStream, CopyCrossesTransferChunks)
{
    MemoryStream src;
    // The size is well past 16 MiB and not a round value, so a copy done in pieces ends on a
    // partial one. The i >> 16 term changes the pattern every 64 KiB, so a piece copied to the
    // wrong offset would not match.
    const uint64_t size = 0x1000000 + 1234;
    std::vector<uint8_t> data(size);
    for (uint64_t i = 0; i < size; i++)
        data[i] = static_cast<uint8_t>(i * 7 + (i >> 16));
    ASSERT_TRUE(src.Write(data.data(), size));
    ASSERT_TRUE(src.Seek(0, 0));
    MemoryStream dst;
    ASSERT_TRUE(dst.Copy(&src, size));
    ASSERT_EQ(dst.GetSize(), size);
    EXPECT_EQ(std::memcmp(dst.GetMemory(false), data.data(), size), 0);
}

// The expected texts are matched in full, including the file label and the line that the assertion
// reports.
TEST(MemoryStreamDeathTest, CorruptedMembersStopWithTheCondition)
{
    // A NULL block that claims a size breaks the invariants.
    EXPECT_DEATH(
        {
            MemoryStream s;
            s.SetMemory(nullptr, 8);
            s.Write("x", 1);
        },
        "Assertion failed: file_size == 0 && file_pos == 0 && capacity == 0, file MemoryStream, line 90\n");
    // A capacity forced below the size trips the size-within-capacity check when Resize runs.
    EXPECT_DEATH(
        {
            ProbeStream s;
            s.Write("abc", 3);
            s.capacity = 1;
            s.Resize(2);
        },
        "Assertion failed: file_size <= capacity, file MemoryStream, line 72\n");
}

} // namespace
