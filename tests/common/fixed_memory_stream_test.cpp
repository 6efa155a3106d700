/*
 * Checks a stream that works in place over a caller's buffer of fixed length. Reads and writes
 * move one position inside that buffer. A write, copy or alignment that would end past the last
 * byte fails and leaves both the bytes and the position as they were. Every call that would
 * resize, replace or hand over the buffer is refused. Over const bytes the stream only reads, and
 * it returns no pointer through which the bytes could be written.
 */
#include "common/FixedMemoryStream.h"

#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

// Builds a string of exactly count bytes, so a buffer holding zeros or no terminator compares
// whole.
std::string Text(const uint8_t *bytes, size_t count)
{
    return std::string(reinterpret_cast<const char *>(bytes), count);
}

TEST(FixedMemoryStream, ReadsAndOverwritesTheCallersBuffer)
{
    uint8_t buffer[10];
    std::memcpy(buffer, "0123456789", 10);
    FixedMemoryStream s(buffer, 10);
    EXPECT_EQ(s.GetSize(), 10u);
    EXPECT_EQ(s.Tell(), 0u);

    char out[10];
    ASSERT_TRUE(s.Read(out, 4));
    ASSERT_TRUE(s.Read(out + 4, 6));
    EXPECT_EQ(std::string(out, 10), "0123456789");
    // After the two reads the position is 10, the end, so one more byte fails while a zero-byte
    // read there still succeeds.
    EXPECT_FALSE(s.Read(out, 1));
    EXPECT_TRUE(s.Read(out, 0));

    // With origin 0 the offset counts from byte 0, as the later Tell of 8 after Seek(8, 0) shows.
    ASSERT_TRUE(s.Seek(2, 0));
    ASSERT_TRUE(s.Write("ab", 2));
    EXPECT_EQ(Text(buffer, 10), "01ab456789");
    EXPECT_EQ(s.GetMemory(false), buffer);

    // A write that would end past byte 10 fails and writes nothing.
    ASSERT_TRUE(s.Seek(8, 0));
    EXPECT_FALSE(s.Write("xyz", 3));
    // Position 8 plus this count overflows 64 bits, and it is still turned away like the short
    // overrun above.
    EXPECT_FALSE(s.Write("xyz", UINT64_MAX));
    EXPECT_EQ(Text(buffer, 10), "01ab456789");
    EXPECT_EQ(s.Tell(), 8u);
    EXPECT_EQ(s.GetSize(), 10u);
    ASSERT_TRUE(s.Write("xy", 2));
    EXPECT_EQ(Text(buffer, 10), "01ab4567xy");
}

TEST(FixedMemoryStream, NeverResizesOrReplacesTheBuffer)
{
    uint8_t buffer[6] = {1, 2, 3, 4, 5, 6};
    FixedMemoryStream s(buffer, 6);
    const uint8_t other[3] = {9, 9, 9};
    EXPECT_FALSE(s.Load(other, 3));
    EXPECT_FALSE(s.Load(other, 0));
    EXPECT_FALSE(s.LoadFromFile("anything", true));
    // Resize is refused even to the size the buffer already has, and so is a resize to zero.
    EXPECT_FALSE(s.Resize(6));
    EXPECT_FALSE(s.Resize(0));
    EXPECT_FALSE(s.Grow(1));
    EXPECT_EQ(s.GetSize(), 6u);

    // The buffer is never given away, replaced or released.
    EXPECT_EQ(s.GetMemory(true), buffer);
    EXPECT_EQ(s.GetMemory(false), buffer);
    EXPECT_EQ(s.GetSize(), 6u);
    uint8_t *block = new uint8_t[2];
    EXPECT_FALSE(s.SetMemory(block, 2));
    delete[] block;
    MemoryStream source;
    ASSERT_TRUE(source.Write("abc", 3));
    EXPECT_FALSE(s.Copy(source));
    EXPECT_EQ(s.GetMemory(false), buffer);
    EXPECT_EQ(buffer[0], 1);
}

TEST(FixedMemoryStream, AlignInsideTheBufferOnly)
{
    uint8_t buffer[8];
    std::memset(buffer, 0xAA, sizeof(buffer));
    FixedMemoryStream s(buffer, 8);
    ASSERT_TRUE(s.Seek(5, 0));
    // From position 5, aligning to 4 pads up to 8, so bytes 5 to 7 become zero while byte 4 keeps
    // its 0xAA.
    ASSERT_TRUE(s.Align(4));
    EXPECT_EQ(s.Tell(), 8u);
    EXPECT_EQ(buffer[4], 0xAA);
    EXPECT_EQ(buffer[5], 0);
    EXPECT_EQ(buffer[7], 0);

    uint8_t six[6];
    std::memset(six, 0xAA, sizeof(six));
    FixedMemoryStream short_stream(six, 6);
    ASSERT_TRUE(short_stream.Seek(6, 0));
    // At 6 the next multiple of 4 is 8, past the 6-byte end, so alignment fails even though the
    // position is already at the end.
    EXPECT_FALSE(short_stream.Align(4));
    ASSERT_TRUE(short_stream.Seek(5, 0));
    EXPECT_FALSE(short_stream.Align(4)); // would pass the end: nothing written
    EXPECT_EQ(six[5], 0xAA);
    EXPECT_EQ(short_stream.Tell(), 5u);
    // Steps of 1 and 0 need no padding, so both succeed at any position.
    EXPECT_TRUE(short_stream.Align(1));
    EXPECT_TRUE(short_stream.Align(0));
}

TEST(FixedMemoryStream, CopyIntoTheBuffer)
{
    MemoryStream src;
    ASSERT_TRUE(src.Write("abcdef", 6));
    ASSERT_TRUE(src.Seek(1, 0));

    uint8_t buffer[5] = {'-', '-', '-', '-', '-'};
    FixedMemoryStream s(buffer, 5);
    ASSERT_TRUE(s.Seek(1, 0));
    EXPECT_FALSE(s.Copy(&src, 5)); // 4 bytes remain in the buffer
    EXPECT_FALSE(s.Copy(&src, UINT64_MAX));
    EXPECT_EQ(src.Tell(), 1u);
    // Three bytes from source position 1 ("bcd") land at buffer positions 1 to 3, and both
    // positions advance by 3.
    ASSERT_TRUE(s.Copy(&src, 3));
    EXPECT_EQ(Text(buffer, 5), "-bcd-");
    EXPECT_EQ(s.Tell(), 4u);
    EXPECT_EQ(src.Tell(), 4u);

    // The source runs short: nothing moves.
    ASSERT_TRUE(s.Seek(0, 0));
    // Only 1 byte is left after source position 5, so a copy of 2 fails before the destination
    // moves.
    ASSERT_TRUE(src.Seek(5, 0));
    EXPECT_FALSE(s.Copy(&src, 2));
    EXPECT_EQ(s.Tell(), 0u);

    // A stream copying into itself is refused, and the buffer keeps its bytes.
    EXPECT_FALSE(s.Copy(&s, 1));
    EXPECT_EQ(Text(buffer, 5), "-bcd-");
}

// Over const bytes the stream reads like any other and turns every write
// away, with the bytes and the position left as they were.
TEST(FixedMemoryStream, ReadOnlyBytesAreOnlyRead)
{
    const uint8_t bytes[8] = {'0', '1', '2', '3', '4', '5', '6', '7'};
    FixedMemoryStream s(bytes, sizeof(bytes));
    EXPECT_EQ(s.GetSize(), 8u);

    char out[3];
    ASSERT_TRUE(s.Read(out, 3));
    EXPECT_EQ(std::string(out, 3), "012");
    const uint8_t *view = nullptr;
    // FastRead hands back a pointer into the caller's bytes at the current position and advances
    // past them without copying.
    ASSERT_TRUE(s.FastRead(&view, 2));
    EXPECT_EQ(view, bytes + 3);
    EXPECT_EQ(s.Tell(), 5u);
    // From position 5 in 8 bytes, 4 would end at 9, so the view is refused.
    EXPECT_FALSE(s.FastRead(&view, 4));

    uint8_t *writable = nullptr;
    // Asking for a writable pointer over const bytes fails and leaves the pointer null.
    EXPECT_FALSE(s.FastRead(&writable, 1));
    EXPECT_EQ(writable, nullptr);
    EXPECT_FALSE(s.Write("x", 1));
    // Even a write of zero bytes is refused over const bytes.
    EXPECT_FALSE(s.Write("x", 0));
    EXPECT_FALSE(s.Align(4)); // would write zeros at 5, 6 and 7
    EXPECT_TRUE(s.Align(1));
    MemoryStream source;
    ASSERT_TRUE(source.Write("abc", 3));
    ASSERT_TRUE(source.Seek(0, 0));
    EXPECT_FALSE(s.Copy(&source, 1));
    EXPECT_EQ(source.Tell(), 0u);
    EXPECT_FALSE(s.CopyEx(&source, 1, Stream::HASH_NONE, nullptr, Stream::CIPHER_NONE, nullptr, 0,
                          Stream::CIPHER_NONE, nullptr, 0));
    EXPECT_EQ(s.GetMemory(false), nullptr);
    EXPECT_EQ(s.GetMemory(true), nullptr);
    EXPECT_FALSE(s.Load(bytes, 2));
    EXPECT_FALSE(s.Resize(2));

    EXPECT_EQ(s.Tell(), 5u);
    EXPECT_EQ(s.GetSize(), 8u);
    EXPECT_EQ(Text(bytes, 8), "01234567");
    ASSERT_TRUE(s.Seek(0, 0));
    ASSERT_TRUE(s.Read(out, 3));
    EXPECT_EQ(std::string(out, 3), "012");
}

TEST(FixedMemoryStream, EmptyAndNullBuffers)
{
    uint8_t byte = 0;
    FixedMemoryStream empty(&byte, 0);
    EXPECT_TRUE(empty.Read(&byte, 0));
    EXPECT_FALSE(empty.Read(&byte, 1));
    EXPECT_FALSE(empty.Write(&byte, 1));

    // Over a null buffer even a zero-byte read or view fails, unlike the empty buffer above.
    FixedMemoryStream none(static_cast<uint8_t *>(nullptr), 0);
    EXPECT_FALSE(none.Read(&byte, 0));
    EXPECT_FALSE(none.Write(&byte, 1));
    uint8_t *where = nullptr;
    EXPECT_FALSE(none.FastRead(&where, 0));
}

} // namespace
