/*
 * Checks the fixed-width little-endian coding helpers: single 16-, 32- and 64-bit words stored
 * into and read from raw bytes, arrays converted in both directions, and stream forms that move
 * those bytes through FixedMemoryStream and MemoryStream. Expected bytes are spelled out least
 * significant first, so the layout is pinned whatever the host byte order. Buffers start at odd
 * offsets so no access may assume alignment, and guard bytes show that nothing outside a word is
 * written. A stream read that does not fit fails without moving the stream or changing its
 * destination, and a write that does not fit leaves the remaining bytes unwritten.
 */
#include "common/coding.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "common/FixedMemoryStream.h"
#include "common/MemoryStream.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One value paired with its expected bytes, least significant first.
template <typename Word> struct WordCase {
    Word value;
    Bytes bytes;
};

// Each value is written and read at every offset within a word, so that no
// access relies on alignment, and the bytes around it stay untouched.
template <typename Word>
void ExpectStored(const std::vector<WordCase<Word>> &cases, void (*encode)(uint8_t *, Word),
                  Word (*decode)(const uint8_t *))
{
    // Offsets 0 to 7 cover every misalignment of an 8-byte word; the 17 bytes hold offset 7, eight
    // word bytes and a trailing guard.
    for (size_t offset = 0; offset < 8; offset++) {
        for (const WordCase<Word> &c : cases) {
            uint8_t buffer[17];
            // Filling with 0xEE marks every byte the encoder must leave alone.
            std::memset(buffer, 0xEE, sizeof(buffer));
            encode(buffer + offset, c.value);
            EXPECT_EQ(Bytes(buffer + offset, buffer + offset + sizeof(Word)), c.bytes) << std::hex << c.value;
            EXPECT_EQ(buffer[offset + sizeof(Word)], 0xEE) << "wrote past the word";
            if (offset > 0) {
                EXPECT_EQ(buffer[offset - 1], 0xEE) << "wrote before the word";
            }
            // Decoding both the literal bytes and the freshly encoded copy checks the decoder
            // independently of the encoder.
            EXPECT_EQ(decode(c.bytes.data()), c.value);
            EXPECT_EQ(decode(buffer + offset), c.value) << "offset " << offset;
        }
    }
}

// The bytes are pinned literally, least significant first.
TEST(Coding, WordsAreStoredLeastSignificantByteFirst)
{
    ExpectStored<uint16_t>({{0, {0, 0}},
                            {1, {1, 0}},
                            {0x00FF, {0xFF, 0}},
                            {0x0100, {0, 1}},
                            {0x8000, {0, 0x80}},
                            {0x1234, {0x34, 0x12}},
                            {0xFFFF, {0xFF, 0xFF}}},
                           EncodeFixed16, DecodeFixed16);
    ExpectStored<uint32_t>({{0, {0, 0, 0, 0}},
                            {0x12345678, {0x78, 0x56, 0x34, 0x12}},
                            {0x000000FF, {0xFF, 0, 0, 0}},
                            {0x80000000, {0, 0, 0, 0x80}},
                            {0x7FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
                            {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}}},
                           EncodeFixed32, DecodeFixed32);
    ExpectStored<uint64_t>({{0, {0, 0, 0, 0, 0, 0, 0, 0}},
                            {0x0102030405060708, {8, 7, 6, 5, 4, 3, 2, 1}},
                            {0x00000000FFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
                            {0x8000000000000000, {0, 0, 0, 0, 0, 0, 0, 0x80}},
                            {0xFFFFFFFFFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}},
                           EncodeFixed64, DecodeFixed64);
}

// Every 16-bit value, and 32- and 64-bit values around each power of two,
// come back as they went in.
TEST(Coding, RoundTrips)
{
    uint8_t buffer[9];
    // All 65536 values go through an odd address, and the counter is 32-bit so the loop can pass
    // 0xFFFF and end.
    for (uint32_t v = 0; v <= 0xFFFF; v++) {
        EncodeFixed16(buffer + 1, uint16_t(v));
        ASSERT_EQ(DecodeFixed16(buffer + 1), v);
    }
    for (int bit = 0; bit < 64; bit++) {
        // uint64_t(-1) wraps to all ones, so adding it subtracts one. For bit 0 the values are 1,
        // 2 and 0, and for bit 63 they include 0x7FFFFFFFFFFFFFFF and 0x8000000000000001.
        for (uint64_t delta : {uint64_t(0), uint64_t(1), uint64_t(-1)}) {
            const uint64_t v = (uint64_t(1) << bit) + delta;
            EncodeFixed64(buffer + 1, v);
            EXPECT_EQ(DecodeFixed64(buffer + 1), v);
            // The 32-bit check takes the low half of the same values, so for bits 32 and up it
            // sees 0, 1 and 0xFFFFFFFF.
            EncodeFixed32(buffer + 1, uint32_t(v));
            EXPECT_EQ(DecodeFixed32(buffer + 1), uint32_t(v));
        }
    }
}

// A record of 32-bit fields and floats travel by their bit patterns,
// signalling NaN payloads, negative zero and denormals included.
TEST(Coding, ArraysOfWords)
{
    struct Record {
        uint32_t a;
        uint32_t b;
        float f[3];
    };
    float nan;
    // The float gets this bit pattern through memcpy; records are compared with memcmp rather than
    // ==, so the NaN matches itself and -0.0 stays apart from 0.0.
    const uint32_t nan_bits = 0x7F800001;
    std::memcpy(&nan, &nan_bits, 4);
    const Record record = {0x11223344, 0xFFFFFFFF, {-0.0f, nan, std::numeric_limits<float>::denorm_min()}};
    // Two words come first, then three floats: -0.0f is 0x80000000, the NaN is 0x7F800001 and
    // denorm_min is 0x00000001, each laid out low byte first.
    const Bytes expected = {0x44, 0x33, 0x22, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,
                            0,    0x80, 1,    0,    0x80, 0x7F, 1,    0,    0, 0};

    uint8_t bytes[1 + sizeof(Record)];
    // The count is in 32-bit words, five for the 20-byte record, and the output starts one byte
    // in.
    EncodeFixed32Array(bytes + 1, &record, 5);
    EXPECT_EQ(Bytes(bytes + 1, bytes + 1 + sizeof(Record)), expected);

    Record back;
    std::memset(&back, 0, sizeof(back));
    DecodeFixed32Array(&back, bytes + 1, 5);
    EXPECT_EQ(std::memcmp(&back, &record, sizeof(Record)), 0);

    // In place: the stored bytes become the host-order record.
    Record in_place;
    std::memcpy(&in_place, expected.data(), sizeof(in_place));
    // Source and destination are the same memory, so decoding must work in place.
    DecodeFixed32Array(&in_place, reinterpret_cast<const uint8_t *>(&in_place), 5);
    EXPECT_EQ(std::memcmp(&in_place, &record, sizeof(Record)), 0);

    const uint16_t shorts[3] = {0x0102, 0xFFFE, 0};
    uint8_t short_bytes[7];
    // 0x0102 becomes the bytes 2, 1, and 0xFFFE becomes 0xFE, 0xFF.
    EncodeFixed16Array(short_bytes + 1, shorts, 3);
    EXPECT_EQ(Bytes(short_bytes + 1, short_bytes + 7), (Bytes{2, 1, 0xFE, 0xFF, 0, 0}));
    uint16_t shorts_back[3] = {};
    DecodeFixed16Array(shorts_back, short_bytes + 1, 3);
    EXPECT_EQ(std::memcmp(shorts_back, shorts, sizeof(shorts)), 0);
}

TEST(Coding, ReadsFromAStream)
{
    const uint8_t bytes[] = {0x78, 0x56, 0x34, 0x12, 2, 1, 4, 3, 0xAA, 0xBB, 0xCC};
    FixedMemoryStream stream(bytes, sizeof(bytes));
    uint32_t word = 0;
    ASSERT_TRUE(ReadFixed32(stream, &word));
    EXPECT_EQ(word, 0x12345678u);
    uint16_t shorts[2] = {};
    ASSERT_TRUE(ReadFixed16Array(stream, shorts, 2));
    EXPECT_EQ(shorts[0], 0x0102);
    EXPECT_EQ(shorts[1], 0x0304);

    // Three bytes are left: a word does not fit, and nothing moves.
    EXPECT_FALSE(ReadFixed32(stream, &word));
    EXPECT_EQ(word, 0x12345678u);
    uint32_t words[2] = {7, 7};
    EXPECT_FALSE(ReadFixed32Array(stream, words, 1));
    EXPECT_FALSE(ReadFixed16Array(stream, shorts, 2));
    // A count whose byte size cannot fit in size_t also fails and moves nothing, as Tell still
    // reports 8.
    EXPECT_FALSE(ReadFixed32Array(stream, words, SIZE_MAX / 2));
    EXPECT_EQ(stream.Tell(), 8u);
    // A two-byte read still fits in the three bytes left, turning 0xAA, 0xBB into 0xBBAA.
    EXPECT_TRUE(ReadFixed16Array(stream, shorts, 1));
    EXPECT_EQ(shorts[0], 0xBBAA);

    // Zero words read without touching the stream, even one with no data.
    MemoryStream empty;
    // Zero words with a null pointer succeed on an empty stream, while a single word fails on it.
    EXPECT_TRUE(ReadFixed32Array(empty, nullptr, 0));
    EXPECT_FALSE(ReadFixed32(empty, &word));
}

TEST(Coding, WritesToAStream)
{
    MemoryStream stream;
    ASSERT_TRUE(WriteFixed32(stream, 0x12345678));
    const uint16_t shorts[2] = {0x0102, 0x0304};
    ASSERT_TRUE(WriteFixed16Array(stream, shorts, 2));
    ASSERT_TRUE(WriteFixed32Array(stream, nullptr, 0));
    size_t size = 0;
    // Save returns a block of size bytes, which the test frees with delete[].
    uint8_t *saved = stream.Save(&size);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(Bytes(saved, saved + size), (Bytes{0x78, 0x56, 0x34, 0x12, 2, 1, 4, 3}));
    delete[] saved;

    // Runs longer than the writer's buffer arrive whole and in order.
    std::vector<uint32_t> words(3000);
    for (size_t i = 0; i < words.size(); i++)
        words[i] = uint32_t(i * 0x01010101u);
    MemoryStream long_run;
    ASSERT_TRUE(WriteFixed32Array(long_run, words.data(), words.size()));
    ASSERT_EQ(long_run.GetSize(), 4 * words.size());
    // GetMemory(false) leaves ownership with long_run, so the bytes are read in place and not
    // freed here.
    const uint8_t *written = long_run.GetMemory(false);
    for (size_t i = 0; i < words.size(); i++)
        ASSERT_EQ(DecodeFixed32(written + 4 * i), words[i]) << i;

    // A stream that cannot take the bytes fails the write.
    uint8_t buffer[6] = {};
    FixedMemoryStream fixed(buffer, sizeof(buffer));
    EXPECT_TRUE(WriteFixed32(fixed, 0xAABBCCDD));
    // Only two bytes remain after the first word, so both four-byte writes fail and the last two
    // bytes stay zero.
    EXPECT_FALSE(WriteFixed32(fixed, 1));
    EXPECT_FALSE(WriteFixed16Array(fixed, shorts, 2));
    EXPECT_EQ(Bytes(buffer, buffer + 6), (Bytes{0xDD, 0xCC, 0xBB, 0xAA, 0, 0}));
}

} // namespace
