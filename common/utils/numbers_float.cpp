#include "common/utils/numbers.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace Utils {

namespace {

// The NaN written as plain "nan": the positive quiet NaN with no payload.
const uint32_t default_nan_bits = 0x7FC00000;

uint32_t float_bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float bits_float(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool is_nan_bits(uint32_t bits)
{
    return (bits & 0x7F800000) == 0x7F800000 && (bits & 0x007FFFFF) != 0;
}

char lower_ascii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_nocase(const char *p, const char *end, const char *word)
{
    for (; *word != '\0'; p++, word++) {
        if (p == end || lower_ascii(*p) != *word)
            return false;
    }
    return true;
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower_ascii(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads "(0x" and exactly eight hexadecimal digits and ")" at p into bits.
bool read_nan_bits(const char *p, const char *end, uint32_t &bits)
{
    if (end - p < 12 || p[0] != '(' || p[1] != '0' || lower_ascii(p[2]) != 'x' || p[11] != ')')
        return false;
    uint32_t value = 0;
    for (int i = 3; i < 11; i++) {
        int digit = hex_value(p[i]);
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    bits = value;
    return true;
}

// Decides between infinity and zero for a decimal number too large or too
// small for a float, from the position of its first significant digit.
bool decimal_overflows(const char *p, const char *end)
{
    long magnitude = 0;
    bool seen_nonzero = false;
    bool after_point = false;
    for (; p != end; p++) {
        char c = *p;
        if (c == '.') {
            after_point = true;
        } else if (c >= '0' && c <= '9') {
            if (!seen_nonzero && c != '0') {
                seen_nonzero = true;
                if (after_point)
                    magnitude--;
            } else if (!seen_nonzero && after_point) {
                magnitude--;
            } else if (seen_nonzero && !after_point) {
                magnitude++;
            }
        } else {
            break; // the exponent marker
        }
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        p++;
        bool negative = false;
        if (p != end && (*p == '+' || *p == '-')) {
            negative = *p == '-';
            p++;
        }
        long exponent = 0;
        for (; p != end && *p >= '0' && *p <= '9'; p++) {
            if (exponent < 100000)
                exponent = exponent * 10 + (*p - '0');
        }
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude >= 0;
}

} // namespace

std::string FloatToString(float value)
{
    uint32_t bits = float_bits(value);
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    if (is_nan_bits(bits)) {
        if (bits == default_nan_bits)
            return "nan";
        std::string text = (bits & 0x80000000) ? "-nan(" : "nan(";
        return text + UnsignedToHexString(bits, true, true) + ")";
    }

    // Same text as "%.9g" of the value widened to a double, in the C locale
    // whatever the process locale is.
    char buffer[48];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                                std::chars_format::general, 9);
    std::string text(buffer, result.ptr);

    // The exponent always has at least three digits (1e+010, 9.99999975e-005)
    // so that every platform writes the same text.
    size_t e = text.find('e');
    if (e != std::string::npos) {
        size_t digits = e + 2; // after the exponent's sign
        while (text.size() - digits < 3)
            text.insert(digits, "0");
    } else if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

bool ScanFloat(const std::string &text, float &value)
{
    const char *p = text.data();
    const char *end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r'))
        p++;

    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        p++;
    }
    if (p == end || *p == '+' || *p == '-')
        return false;

    if (starts_with_nocase(p, end, "nan")) {
        // The bits stated after the NaN are taken as they are; a bare "nan"
        // is the default quiet NaN with the sign given.
        uint32_t bits;
        if (read_nan_bits(p + 3, end, bits) && is_nan_bits(bits)) {
            value = bits_float(bits);
            return true;
        }
        value = bits_float(default_nan_bits | (negative ? 0x80000000 : 0));
        return true;
    }

    float result = 0;
    std::from_chars_result scan = std::from_chars(p, end, result, std::chars_format::general);
    if (scan.ec == std::errc::result_out_of_range) {
        result = decimal_overflows(p, scan.ptr) ? std::numeric_limits<float>::infinity() : 0.0f;
    } else if (scan.ec != std::errc()) {
        return false;
    }
    value = negative ? -result : result;
    return true;
}

float GetFloat(const std::string &text, float default_value)
{
    float value;
    if (!ScanFloat(text, value))
        return default_value;
    return value;
}

} // namespace Utils
