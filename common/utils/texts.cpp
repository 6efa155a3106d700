/*
 * Builds and parses text forms of GUIDs, colours and byte dumps with the nibble tables and
 * hex_value. String2GUID relies on is_guid_dash_position marking the same four places where
 * GUID2String inserts its dashes.
 */
#include "common/utils/texts.h"

#include <cstring>
#include <vector>

#include "common/utils/numbers.h"

namespace Utils {

namespace {

const char lower_digits[] = "0123456789abcdef";
const char upper_digits[] = "0123456789ABCDEF";

// Gives the value 0 to 15 of one hexadecimal digit in either case, and -1 for any other byte.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Upper-case hexadecimal of value, exactly digits long.
std::string upper_hex(uint32_t value, int digits)
{
    std::string text(static_cast<size_t>(digits), '0');
    // Fills from the right, so bits of value beyond digits * 4 are dropped; e.g. 0x1A2B3C with 6
    // digits gives "1A2B3C".
    for (int i = digits - 1; i >= 0; i--) {
        text[static_cast<size_t>(i)] = upper_digits[value & 0xF];
        value >>= 4;
    }
    return text;
}

bool is_guid_dash_position(size_t pos)
{
    // Eight digits and a dash put the first dash at 8; each later group of four digits and a dash
    // adds 5, giving 13, 18 and 23.
    return pos == 8 || pos == 13 || pos == 18 || pos == 23;
}

} // namespace

std::string GUID2String(const uint8_t *guid)
{
    std::string text;
    text.reserve(36);
    for (int i = 0; i < 16; i++) {
        text += lower_digits[guid[i] >> 4];
        text += lower_digits[guid[i] & 0xF];
        if (i == 3 || i == 5 || i == 7 || i == 9)
            text += '-';
    }
    return text;
}

bool String2GUID(uint8_t *guid, const std::string &text)
{
    if (text.size() != 36)
        return false;

    size_t byte_index = 0;
    int high = -1;
    for (size_t pos = 0; pos < 36; pos++) {
        if (is_guid_dash_position(pos)) {
            if (text[pos] != '-')
                return false;
            continue;
        }
        int digit = hex_value(text[pos]);
        if (digit < 0)
            return false;
        // high keeps the first digit of a pair until the second arrives; 36 positions less 4
        // dashes leave exactly 32 digits, so 16 bytes are written.
        if (high < 0) {
            high = digit;
        } else {
            guid[byte_index++] = static_cast<uint8_t>((high << 4) | digit);
            high = -1;
        }
    }
    return true;
}

std::string ColorToString(uint32_t color, bool include_high_byte)
{
    if (include_high_byte)
        return "#" + upper_hex(color, 8);
    // E.g. 0x80FF0000 without the high byte gives "#FF0000".
    return "#" + upper_hex(color & 0xFFFFFF, 6);
}

std::string BinaryString(const uint8_t *data, uint64_t size, bool spaced, bool prefix)
{
    std::string text;
    for (uint64_t i = 0; i < size; i++) {
        if (spaced && i != 0)
            text += ' ';
        // E.g. the bytes 0x0A and 0xFF, spaced and prefixed, give "0x0A 0xFF".
        if (prefix)
            text += "0x";
        text += upper_digits[data[i] >> 4];
        text += upper_digits[data[i] & 0xF];
    }
    return text;
}

bool BinaryStringToBuf(const std::string &text, uint8_t *buffer, uint64_t size)
{
    // The whole text is checked, and its digits gathered, before anything
    // is written, so a rejected text leaves the buffer as it was.
    std::string digits;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        if (static_cast<signed char>(c) <= 0x20)
            continue;
        // A '0' followed by 'x' is dropped together with the 'x'; a '0' followed by anything else
        // counts as a digit.
        if (c == '0' && i + 1 < text.size() && text[i + 1] == 'x') {
            i++;
            continue;
        }
        if (hex_value(c) < 0)
            return false;
        digits += c;
    }

    // Two digits for each byte of the buffer, no more and no fewer: a dump
    // of another length was written for another buffer.
    if (digits.size() % 2 != 0 || digits.size() / 2 != size)
        return false;

    std::vector<uint8_t> bytes(digits.size() / 2);
    for (size_t i = 0; i < bytes.size(); i++)
        bytes[i] = static_cast<uint8_t>((hex_value(digits[2 * i]) << 4) | hex_value(digits[2 * i + 1]));
    if (!bytes.empty())
        std::memcpy(buffer, bytes.data(), bytes.size());
    return true;
}

std::string VelkModelFileName(uint32_t first, uint32_t second, const char *suffix)
{
    std::string text = UnsignedToHexString(first, false, true);
    text += '_';
    // Read as signed, so 0xFFFFFFFF appears as "-1".
    text += SignedToString(static_cast<int32_t>(second));
    // The suffix is appended as given, with no dot added.
    if (suffix != nullptr)
        text += suffix;
    return text;
}

} // namespace Utils
