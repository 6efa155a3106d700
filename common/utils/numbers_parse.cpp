#include "common/utils/numbers.h"

#include "common/utils/strings.h"

namespace Utils {

namespace {

bool is_scan_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int digit_value(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads an integer from text starting at start the way one scanf conversion
// does: white space, an optional sign, for hex an optional "0x"/"0X", then
// digits up to the first byte that is not one. The value wraps modulo 2^64
// (callers narrow it further), so every text has a defined result. Returns
// false when no digit follows.
bool scan_integer(const std::string &text, size_t start, bool hex, uint64_t &value)
{
    size_t pos = start;
    while (pos < text.size() && is_scan_space(text[pos]))
        pos++;

    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        pos++;
    }

    // "0x" counts as a prefix only when a digit follows it; otherwise the
    // "0" alone is the number.
    if (hex && pos + 2 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X') &&
        digit_value(text[pos + 2], true) >= 0)
        pos += 2;

    const uint64_t base = hex ? 16 : 10;
    uint64_t result = 0;
    bool any_digit = false;
    for (; pos < text.size(); pos++) {
        int digit = digit_value(text[pos], hex);
        if (digit < 0)
            break;
        result = result * base + static_cast<uint64_t>(digit);
        any_digit = true;
    }
    if (!any_digit)
        return false;

    value = negative ? 0 - result : result;
    return true;
}

// The shared steps of the unsigned readers; the 64-bit result is narrowed by
// the caller.
bool read_unsigned(const std::string &text, uint64_t &value)
{
    if (text.empty())
        return false;
    if (text[0] != '0')
        return scan_integer(text, 0, false, value);
    if (text.size() == 1) {
        value = 0;
        return true;
    }
    if (text[1] == 'x') {
        if (text.size() == 2)
            return false;
        return scan_integer(text, 2, true, value);
    }

    size_t first = 1;
    while (first < text.size() && text[first] == '0')
        first++;
    if (first == text.size())
        return false;
    return scan_integer(text, first, false, value);
}

} // namespace

uint32_t GetUnsigned(const std::string &text, uint32_t default_value)
{
    uint64_t value;
    if (!read_unsigned(text, value))
        return default_value;
    return static_cast<uint32_t>(value);
}

uint64_t GetUnsigned64(const std::string &text, uint64_t default_value)
{
    uint64_t value;
    if (!read_unsigned(text, value))
        return default_value;
    return value;
}

int32_t GetSigned(const std::string &text, int32_t default_value)
{
    if (text.empty())
        return default_value;

    uint64_t value;
    bool ok;
    if (text[0] != '0') {
        ok = scan_integer(text, 0, false, value);
    } else if (text.size() == 1) {
        return 0;
    } else if (text[1] == 'x' && text.size() > 2) {
        ok = scan_integer(text, 2, true, value);
    } else {
        return default_value;
    }
    if (!ok)
        return default_value;
    // The low 32 bits as a two's complement number.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

bool GetBoolean(const std::string &text, bool default_value)
{
    std::string lower = ToLowerCase(text);
    if (lower == "false" || lower == "0")
        return false;
    if (lower == "true")
        return true;
    if (GetUnsigned(lower, 0) != 0)
        return true;
    return default_value;
}

} // namespace Utils
