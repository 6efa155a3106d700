/*
 * Writes unsigned and signed integers as decimal or lower-case hexadecimal text, with no locale
 * involved. Decimal goes through std::to_chars, and hexadecimal goes through one digit builder
 * that also pads to a fixed width. The vector joiners call UnsignedToString for each element.
 */
#include "common/utils/numbers.h"

#include <charconv>

namespace Utils {

namespace {

const char hex_digits[] = "0123456789abcdef";

// Lower-case hexadecimal of value, at least min_digits long.
std::string hex_text(uint64_t value, int min_digits, bool prefix)
{
    // Sixteen slots hold every digit of a 64-bit value; the widest padding any caller here asks
    // for is also 16.
    char digits[16];
    int count = 0;
    // Digits are stored lowest first and read back in reverse, and the do-while makes 0 give "0":
    // 26 with min_digits 4 stores 'a', '1', '0', '0' and yields "001a".
    do {
        digits[count++] = hex_digits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    while (count < min_digits)
        digits[count++] = '0';

    std::string text = prefix ? "0x" : "";
    while (count > 0)
        text += digits[--count];
    return text;
}

template <typename T> std::string join_unsigned(const std::vector<T> &values, bool hex)
{
    std::string text;
    for (T value : values) {
        if (!text.empty())
            text += ", ";
        text += UnsignedToString(value, hex);
    }
    return text;
}

} // namespace

std::string UnsignedToString(uint64_t value, bool hex)
{
    if (hex)
        return hex_text(value, 1, true);
    // 24 bytes exceed the 20 digits of the largest uint64_t, so to_chars always fits.
    char buffer[24];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string UnsignedToHexString(uint8_t value, bool fixed_width, bool prefix)
{
    return hex_text(value, fixed_width ? 2 : 1, prefix);
}

std::string UnsignedToHexString(uint16_t value, bool fixed_width, bool prefix)
{
    return hex_text(value, fixed_width ? 4 : 1, prefix);
}

std::string UnsignedToHexString(uint32_t value, bool fixed_width, bool prefix)
{
    return hex_text(value, fixed_width ? 8 : 1, prefix);
}

std::string UnsignedToHexString(uint64_t value, bool fixed_width, bool prefix)
{
    return hex_text(value, fixed_width ? 16 : 1, prefix);
}

std::string SignedToString(int64_t value)
{
    char buffer[24];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string ToSingleString(const std::vector<uint32_t> &values, bool hex)
{
    return join_unsigned(values, hex);
}

std::string ToSingleString(const std::vector<uint16_t> &values, bool hex)
{
    return join_unsigned(values, hex);
}

std::string ToSingleString(const std::vector<uint8_t> &values, bool hex)
{
    return join_unsigned(values, hex);
}

} // namespace Utils
