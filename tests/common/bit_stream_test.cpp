/*
 * Drives the bit streams through a probe that exposes their protected byte and bit counters, and
 * checks those counters as exact six-number snapshots after writes, reads, seeks, resizes and
 * memory hand-overs. The growable stream starts with no block, and its first three-bit write gives
 * it 1024 bits of capacity. The fixed stream wraps a caller's array, and its capacity is its bit
 * size rounded up to whole bytes. Bits are packed most significant first, so stream bit 0 is the
 * 0x80 bit of byte 0. The death tests corrupt the counters directly and expect Resize's assertions
 * to abort.
 */
#include "common/BitStream.h"
#include "common/FixedBitStream.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Opens the counts to the tests.
template <typename Base> struct Probe : Base {
    using Base::Base;
    using Base::capacity_bits;
    using Base::capacity_bytes;
    using Base::memory;
    using Base::pos_bits;
    using Base::pos_bytes;
    using Base::size_bits;
    using Base::size_bytes;
};
using BitProbe = Probe<BitStream>;
using FixedProbe = Probe<FixedBitStream>;

// One expected snapshot, in the order expect_counts checks it; size and capacity byte counts round
// up while pos_bytes rounds down, so 11 bits give size_bytes 2 but pos_bytes 1.
struct Counts {
    uint64_t size_bits, size_bytes, pos_bits, pos_bytes, capacity_bits, capacity_bytes;
};

// Reports every mismatched counter instead of stopping at the first one, each tagged with where so
// a failing snapshot in a sequence can be found.
template <typename S> void expect_counts(const S &s, const Counts &c, const char *where)
{
    EXPECT_EQ(s.size_bits, c.size_bits) << where;
    EXPECT_EQ(s.size_bytes, c.size_bytes) << where;
    EXPECT_EQ(s.pos_bits, c.pos_bits) << where;
    EXPECT_EQ(s.pos_bytes, c.pos_bytes) << where;
    EXPECT_EQ(s.capacity_bits, c.capacity_bits) << where;
    EXPECT_EQ(s.capacity_bytes, c.capacity_bytes) << where;
}

TEST(BitStream, WritesMostSignificantBitFirst)
{
    BitProbe s;
    uint8_t a0 = 0xA0, ff = 0xFF;
    // Only the top three bits of 0xA0, 101, are taken, so byte 0 reads 0xA0 and one byte of the
    // 128-byte block is in use.
    ASSERT_TRUE(s.Write(&a0, 3));
    expect_counts(s, {3, 1, 3, 0, 1024, 128}, "3 bits");
    EXPECT_EQ(s.memory[0], 0xA0);

    // Starting at bit 3, the eight ones fill the low five bits of byte 0 (101 11111 = 0xBF) and
    // the top three bits of byte 1 (111 00000 = 0xE0); byte 2 stays zero.
    ASSERT_TRUE(s.Write(&ff, 8));
    expect_counts(s, {11, 2, 11, 1, 1024, 128}, "11 bits");
    EXPECT_EQ(s.memory[0], 0xBF);
    EXPECT_EQ(s.memory[1], 0xE0);
    EXPECT_EQ(s.memory[2], 0x00);

    // Reads fill from the top bit and leave the rest of the last byte.
    struct Case {
        uint8_t fill;
        uint8_t first, second;
    } cases[] = {{0x00, 0xBF, 0xE0}, {0xFF, 0xBF, 0xFF}, {0x15, 0xBF, 0xF5}};
    // Only the top three bits of out[1] are written, so with fill 0x15 its low five bits 10101
    // survive and 0xE0 | 0x15 gives 0xF5.
    for (const Case &c : cases) {
        ASSERT_TRUE(s.Seek(0, 0));
        uint8_t out[2] = {c.fill, c.fill};
        ASSERT_TRUE(s.Read(out, 11));
        EXPECT_EQ(out[0], c.first) << int(c.fill);
        EXPECT_EQ(out[1], c.second) << int(c.fill);
        EXPECT_EQ(s.pos_bits, 11u);
    }

    // Overwriting inside the valid bits keeps the size.
    ASSERT_TRUE(s.Seek(1, 0));
    uint8_t zero = 0;
    // Clearing bits 1 and 2 turns 1011 1111 into 1001 1111, which is 0x9F; the size stays 11
    // because the write ends at bit 3.
    ASSERT_TRUE(s.Write(&zero, 2));
    EXPECT_EQ(s.size_bits, 11u);
    EXPECT_EQ(s.memory[0], 0x9F);
}

TEST(BitStream, ReadsAndSeeksStayInsideTheValidBits)
{
    BitProbe s;
    uint8_t bytes[2] = {0xBF, 0xE0};
    ASSERT_TRUE(s.Write(bytes, 11));

    ASSERT_TRUE(s.Seek(0, 0));
    uint8_t out[2] = {0x12, 0x34};
    // Twelve bits ask for one bit past the eleven valid ones, so the read fails before it touches
    // out or the position.
    EXPECT_FALSE(s.Read(out, 12));
    EXPECT_EQ(out[0], 0x12);
    EXPECT_EQ(out[1], 0x34);
    EXPECT_EQ(s.pos_bits, 0u);
    // An all-ones bit count, whose end would wrap past 64 bits, is refused as well.
    EXPECT_FALSE(s.Read(out, UINT64_MAX));

    // Whence 0 counts from the start, 1 from the current position and 2 from the end at bit 11,
    // and only targets in 0..11 succeed. For example, offset 7 from bit 4 lands on 11, while -5
    // from 4 would be -1. The INT64 extremes and whence values 3 and -1 are rejected and leave the
    // position at 4.
    struct Case {
        int64_t offset;
        int whence;
        bool ok;
        uint64_t pos; // after the seek, from position 4
    } cases[] = {
        {11, 0, true, 11},        {12, 0, false, 4},  {-1, 0, false, 4},        {0, 2, true, 11},
        {-11, 2, true, 0},        {-12, 2, false, 4}, {1, 2, false, 4},         {7, 1, true, 11},
        {-4, 1, true, 0},         {-5, 1, false, 4},  {INT64_MAX, 1, false, 4}, {INT64_MIN, 1, false, 4},
        {INT64_MIN, 2, false, 4}, {0, 3, false, 4},   {0, -1, false, 4},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(s.Seek(4, 0));
        EXPECT_EQ(s.Seek(c.offset, c.whence), c.ok) << c.offset << " " << c.whence;
        EXPECT_EQ(s.pos_bits, c.pos) << c.offset << " " << c.whence;
        EXPECT_EQ(s.pos_bytes, c.pos / 8);
    }

    // A stream with nothing written refuses even a zero-bit read, yet it accepts a seek to bit 0,
    // which is its end.
    BitProbe empty;
    EXPECT_FALSE(empty.Read(out, 0));
    EXPECT_TRUE(empty.Seek(0, 0));
    EXPECT_FALSE(empty.Seek(1, 0));
}

TEST(BitStream, GrowsByAtLeast1024BitsAndZeroesNewBits)
{
    BitProbe s;
    std::vector<uint8_t> ones(400, 0xFF);
    // From zero capacity the 2001 bits need 251 bytes, more than the 1024-bit step, so capacity
    // becomes exactly 2008 bits.
    ASSERT_TRUE(s.Write(ones.data(), 2001));
    expect_counts(s, {2001, 251, 2001, 250, 2008, 251}, "2001 bits");
    ASSERT_TRUE(s.Write(ones.data(), 1));
    EXPECT_EQ(s.capacity_bits, 2008u);

    // Ending at bit 2009 overruns 2008 by one bit. Growth takes the larger of capacity plus 1024
    // and the need, giving 3032 bits or 379 bytes, and the last bit lands as 0x80 in byte 251.
    ASSERT_TRUE(s.Write(ones.data(), 7)); // ends at 2009
    expect_counts(s, {2009, 252, 2009, 251, 3032, 379}, "past capacity");
    for (uint64_t i = 0; i < 251; ++i)
        ASSERT_EQ(s.memory[i], 0xFF) << i;
    EXPECT_EQ(s.memory[251], 0x80);
    for (uint64_t i = 252; i < 379; ++i)
        ASSERT_EQ(s.memory[i], 0x00) << i;

    // A write far past the end grows straight to what it needs.
    ASSERT_TRUE(s.Seek(0, 2));
    std::vector<uint8_t> big(1000, 0xAA);
    // Ending at 10009 bits needs 1252 bytes, while capacity plus 1024 would be only 4056 bits, so
    // capacity becomes 10016.
    ASSERT_TRUE(s.Write(big.data(), 8000));
    EXPECT_EQ(s.size_bits, 10009u);
    EXPECT_EQ(s.capacity_bits, 10016u);

    // Sizes whose sum passes 64 bits are refused, nothing changed.
    EXPECT_FALSE(s.Write(big.data(), UINT64_MAX));
    EXPECT_EQ(s.size_bits, 10009u);
}

TEST(BitStream, ResizeMovesThePositionBackAndZeroRelease)
{
    BitProbe s;
    uint8_t bytes[4] = {1, 2, 3, 4};
    ASSERT_TRUE(s.Write(bytes, 32));
    // Cutting below the position pulls it back to the new end at 20 bits, with pos_bytes 2; the
    // capacity is not shrunk.
    ASSERT_TRUE(s.Resize(20));
    expect_counts(s, {20, 3, 20, 2, 1024, 128}, "cut");
    // Growing keeps the position, and 100 bits round up to 13 bytes.
    ASSERT_TRUE(s.Resize(100));
    expect_counts(s, {100, 13, 20, 2, 1024, 128}, "longer, position kept");
    ASSERT_TRUE(s.Resize(0));
    expect_counts(s, {0, 0, 0, 0, 0, 0}, "empty");
    EXPECT_EQ(s.memory, nullptr);
}

TEST(BitStream, GetMemoryHandsOverTheBlock)
{
    BitProbe s;
    uint8_t byte = 0xC3;
    ASSERT_TRUE(s.Write(&byte, 8));
    uint8_t *kept = s.GetMemory(false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(s.memory, kept);

    // Passing true hands the block to the caller, who frees it with delete[], and resets the
    // stream, so a second hand-over returns nullptr.
    uint8_t *block = s.GetMemory(true);
    EXPECT_EQ(block, kept);
    EXPECT_EQ(block[0], 0xC3);
    EXPECT_EQ(s.memory, nullptr);
    expect_counts(s, {0, 0, 0, 0, 0, 0}, "released");
    delete[] block;
    EXPECT_EQ(s.GetMemory(true), nullptr);
}

TEST(FixedBitStream, WorksInsideTheCallersBuffer)
{
    uint8_t buffer[2] = {0x00, 0x00};
    {
        // Twelve bits over a two-byte array give a capacity of 16 bits, but writes and reads stay
        // within the 12-bit size.
        FixedProbe s(buffer, 12);
        expect_counts(s, {12, 2, 0, 0, 16, 2}, "made");
        uint8_t three = 0xC0;
        ASSERT_TRUE(s.Seek(10, 0));
        // Bits 10 and 11 are the 0x20 and 0x10 bits of byte 1, so the top two bits of 0xC0 turn
        // byte 1 into 0x30.
        EXPECT_TRUE(s.Write(&three, 2));
        EXPECT_EQ(buffer[1], 0x30);
        ASSERT_TRUE(s.Seek(10, 0));
        // Four bits from bit 10 would end at 14, which is past the 12-bit size though inside the
        // capacity, so the write fails and the position stays.
        EXPECT_FALSE(s.Write(&three, 4));
        EXPECT_EQ(s.pos_bits, 10u);
        EXPECT_FALSE(s.Resize(4));
        EXPECT_EQ(s.size_bits, 12u);

        uint8_t out = 0;
        ASSERT_TRUE(s.Seek(8, 0));
        ASSERT_TRUE(s.Read(&out, 4));
        EXPECT_EQ(out, 0x30);

        // The buffer is never handed over.
        EXPECT_EQ(s.GetMemory(true), buffer);
        EXPECT_EQ(s.memory, buffer);
    }
    EXPECT_EQ(buffer[1], 0x30); // still ours, untouched by the destructor

    FixedProbe odd(buffer, 9);
    expect_counts(odd, {9, 2, 0, 0, 16, 2}, "9 bits");
}

// Each block sets inconsistent counters and calls Resize, whose assertion text must match. The
// first block breaks size_bytes <= capacity_bytes, and the other two break the all-zero byte and
// bit counters that Resize checks for.
TEST(BitStreamDeathTest, BrokenInvariantsStopTheProgram)
{
    EXPECT_DEATH(
        {
            BitProbe s;
            s.size_bytes = 1;
            s.Resize(8);
        },
        "Assertion failed: size_bytes <= capacity_bytes, file BitStream, line 38");
    EXPECT_DEATH(
        {
            BitProbe s;
            s.capacity_bytes = 1;
            s.pos_bytes = 1;
            s.Resize(8);
        },
        "size_bytes == 0 && pos_bytes == 0 && capacity_bytes == 0, file BitStream, line 58");
    EXPECT_DEATH(
        {
            BitProbe s;
            s.pos_bits = 3;
            s.Resize(8);
        },
        "size_bits == 0 && pos_bits == 0 && capacity_bits == 0, file BitStream, line 59");
}

} // namespace
