/*
 * Checks the text helpers in Utils against fixed results: GUID text both ways, colour strings, hex
 * dumps of byte buffers and their parsing back, and model file names. Every parse check first
 * fills its output with 0x5A, so the comparison afterwards shows exactly which bytes the call
 * wrote.
 */
#include "common/utils/texts.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;

const char sample_guid_text[] = "00112233-4455-6677-8899-aabbccddeeff";

Bytes sample_guid()
{
    Bytes guid;
    // Byte i is i * 0x11, so i = 10 gives 0xAA; in order the sixteen bytes are the digit pairs of
    // sample_guid_text.
    for (int i = 0; i < 16; i++)
        guid.push_back(static_cast<uint8_t>(i * 0x11));
    return guid;
}

TEST(GuidText, WritesAndReadsBack)
{
    Bytes guid = sample_guid();
    // GUID2String writes lowercase hex with dashes after bytes 4, 6, 8 and 10.
    EXPECT_EQ(Utils::GUID2String(guid.data()), sample_guid_text);

    // Both letter cases must parse to the same bytes.
    for (std::string text :
         {std::string(sample_guid_text), std::string("00112233-4455-6677-8899-AABBCCDDEEFF")}) {
        Bytes back(16, 0x5A);
        EXPECT_TRUE(Utils::String2GUID(back.data(), text)) << text;
        EXPECT_EQ(back, guid) << text;
    }
}

TEST(GuidText, Rejections)
{
    // A text whose length differs from 36 stores nothing, even with valid digits. A 36-character
    // text is stored byte by byte up to the first bad character, so '+' after the fourth group
    // leaves bytes 0..9.
    struct Case {
        std::string text;
        size_t bytes_stored; // bytes completed before the fault
    } cases[] = {
        {std::string("{") + sample_guid_text + "}", 0},
        {std::string(" ") + sample_guid_text, 0},
        {std::string(sample_guid_text) + " ", 0},
        {std::string(" ") + std::string(sample_guid_text).substr(1), 0},
        {std::string(sample_guid_text).substr(1), 0},
        {"001122334-455-6677-8899-aabbccddeeff", 4}, // dash at 9 instead of 8
        {"00112233-4455-6677-8899-aabbccddeefg", 15},
        {"00112233-4455-6677-8899+aabbccddeeff", 10},
        {"0g112233-4455-6677-8899-aabbccddeeff", 0},
        {"", 0},
    };
    Bytes guid = sample_guid();
    for (const Case &c : cases) {
        Bytes out(16, 0x5A);
        EXPECT_FALSE(Utils::String2GUID(out.data(), c.text)) << c.text;
        for (size_t i = 0; i < 16; i++)
            EXPECT_EQ(out[i], i < c.bytes_stored ? guid[i] : 0x5A) << c.text << " byte " << i;
    }
}

TEST(ColorText, Cases)
{
    // true writes all four bytes as eight uppercase digits and false drops the top byte, so
    // 0x11223344 gives #223344; both pad with zeros.
    EXPECT_EQ(Utils::ColorToString(0x11223344, true), "#11223344");
    EXPECT_EQ(Utils::ColorToString(0x11223344, false), "#223344");
    EXPECT_EQ(Utils::ColorToString(0xFF, true), "#000000FF");
    EXPECT_EQ(Utils::ColorToString(0xFF, false), "#0000FF");
    EXPECT_EQ(Utils::ColorToString(0xABCDEF01, true), "#ABCDEF01");
    EXPECT_EQ(Utils::ColorToString(0, false), "#000000");
}

TEST(BinaryString, Flags)
{
    const Bytes bytes = {0x01, 0xAB};
    // The first flag puts one space between bytes and none at the end, and the second puts 0x
    // before each byte; a length of 0 gives "" under every flag.
    EXPECT_EQ(Utils::BinaryString(bytes.data(), 2, false, false), "01AB");
    EXPECT_EQ(Utils::BinaryString(bytes.data(), 2, true, false), "01 AB");
    EXPECT_EQ(Utils::BinaryString(bytes.data(), 2, false, true), "0x010xAB");
    EXPECT_EQ(Utils::BinaryString(bytes.data(), 2, true, true), "0x01 0xAB");
    for (bool spaced : {false, true})
        for (bool prefix : {false, true})
            EXPECT_EQ(Utils::BinaryString(bytes.data(), 0, spaced, prefix), "");
}

TEST(BinaryStringToBuf, ReadsEveryDumpFormBack)
{
    Bytes data;
    // i * 7 + 3 wraps modulo 256, and since 7 is odd each byte value appears once; i = 37 gives
    // 262, stored as 6.
    for (int i = 0; i < 256; i++)
        data.push_back(static_cast<uint8_t>(i * 7 + 3));
    for (bool spaced : {false, true}) {
        for (bool prefix : {false, true}) {
            std::string text = Utils::BinaryString(data.data(), data.size(), spaced, prefix);
            Bytes back(data.size() + 1, 0x5A); // one guard byte past the buffer
            EXPECT_TRUE(Utils::BinaryStringToBuf(text, back.data(), data.size())) << text;
            EXPECT_EQ(Bytes(back.begin(), back.end() - 1), data);
            // The guard byte keeps its fill, so the parser writes exactly size bytes.
            EXPECT_EQ(back.back(), 0x5A);
        }
    }
}

// BinaryStringToBuf skips whitespace and bytes above 0x7F and accepts a lowercase 0x before a
// byte. It rejects 0X, letters past f and punctuation, and it needs exactly two digits per byte of
// size; each failing case leaves the buffer at its fill.
TEST(BinaryStringToBuf, Cases)
{
    struct Case {
        std::string text;
        uint64_t size;
        bool ok;
        Bytes out; // the buffer after the call; it starts as 0x5A bytes
    } cases[] = {
        {"0x1F", 1, true, {0x1F}},
        {"1f", 1, true, {0x1F}},
        {"1 F", 1, true, {0x1F}},
        {"\t0x1f\r\n", 1, true, {0x1F}},
        {"\x80"
         "1\xFF"
         "f",
         1,
         true,
         {0x1F}},
        {"0X1F", 1, false, {0x5A}},
        {"0x1G", 1, false, {0x5A}},
        {"1F,", 1, false, {0x5A}},
        {"x1F", 1, false, {0x5A}},
        {"", 0, true, {}},
        {"   ", 0, true, {}},
        {"0x", 0, true, {}},
        {"", 2, false, {0x5A, 0x5A}},
        {"1F", 2, false, {0x5A, 0x5A}},     // too few digits
        {"1F2", 2, false, {0x5A, 0x5A}},    // odd count
        {"1F2A3B", 2, false, {0x5A, 0x5A}}, // too many: never written past the end
        {"0x1F 0x2A", 2, true, {0x1F, 0x2A}},
        {"1F2A", 2, true, {0x1F, 0x2A}},
        {"00x1", 1, true, {0x01}}, // only the "0" before the "x" is dropped
    };
    for (const Case &c : cases) {
        Bytes buffer(c.out.size(), 0x5A);
        EXPECT_EQ(Utils::BinaryStringToBuf(c.text, buffer.data(), c.size), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(buffer, c.out) << '"' << c.text << '"';
    }
}

TEST(VelkModelFileName, Cases)
{
    // The first number is written as unpadded lowercase hex after 0x and the second as a signed
    // 32-bit decimal, so 4294967295 gives -1. A null suffix adds nothing and a 3000-character
    // suffix is kept whole.
    EXPECT_EQ(Utils::VelkModelFileName(255, 3, ".bin"), "0xff_3.bin");
    EXPECT_EQ(Utils::VelkModelFileName(16, 4294967295u, ""), "0x10_-1");
    EXPECT_EQ(Utils::VelkModelFileName(0, 2147483648u, ".mdl"), "0x0_-2147483648.mdl");
    EXPECT_EQ(Utils::VelkModelFileName(0xDEADBEEF, 0, nullptr), "0xdeadbeef_0");
    std::string long_suffix(3000, 's');
    EXPECT_EQ(Utils::VelkModelFileName(1, 1, long_suffix.c_str()), "0x1_1" + long_suffix);
}

} // namespace
