#ifndef COMMON_UTILS_NUMBERS_H
#define COMMON_UTILS_NUMBERS_H

// Utils: numbers, hashes, floats and versions to and from text.
//
// Writing is strict: one value always gives the same text, hexadecimal in
// lower case, a prefix "0x". Reading is lenient the way a scanf conversion is
// (leading white space, a sign, digits, anything after them ignored), but
// never depends on the C locale and always has a defined result: a number
// with more digits than its type holds wraps modulo 2^32 or 2^64, and a "-"
// negates modulo the same width. Each reader returns its default when the
// text holds no number.

#include <cstdint>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace Utils {

// Decimal text of value; with hex, "0x" and lower-case digits, no leading zeros.
std::string UnsignedToString(uint64_t value, bool hex = false);

// Lower-case hexadecimal text of value. fixed_width pads with zeros to the
// full width of the type (2, 4, 8 or 16 digits); prefix puts "0x" in front.
std::string UnsignedToHexString(uint8_t value, bool fixed_width, bool prefix);
std::string UnsignedToHexString(uint16_t value, bool fixed_width, bool prefix);
std::string UnsignedToHexString(uint32_t value, bool fixed_width, bool prefix);
std::string UnsignedToHexString(uint64_t value, bool fixed_width, bool prefix);

// Decimal text of value, with "-" when negative.
std::string SignedToString(int64_t value);

// The text a default-configured string stream writes for value.
template <typename T> std::string ToString(const T &value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Each value as UnsignedToString(value, hex), joined with ", "; "" when empty.
std::string ToSingleString(const std::vector<uint32_t> &values, bool hex = false);
std::string ToSingleString(const std::vector<uint16_t> &values, bool hex = false);
std::string ToSingleString(const std::vector<uint8_t> &values, bool hex = false);

// Shortest-enough text of value that reads back to the same bits: up to nine
// significant digits, an exponent of at least three digits ("1e+010"), ".0"
// added when the text would otherwise read as an integer. Infinities are
// "inf" and "-inf"; the default quiet NaN (0x7fc00000) is "nan"; any other
// NaN states its sign and all 32 bits, e.g. "-nan(0xffc00000)".
std::string FloatToString(float value);

// Reads a float from the front of text as a "%f" conversion would: leading
// white space, an optional sign, decimal digits with an optional point and
// exponent, or "inf"/"infinity"/"nan" in any case; also reads the NaN form
// FloatToString writes back to its exact bits. Returns false, value
// untouched, when no number starts the text. Every float reader shares this.
bool ScanFloat(const std::string &text, float &value);

// Decimal, "0x" hexadecimal or zero-led decimal number; default when none.
// "00" and longer runs of zeros alone give the default, not 0.
uint32_t GetUnsigned(const std::string &text, uint32_t default_value);

// As GetUnsigned with 64-bit numbers.
uint64_t GetUnsigned64(const std::string &text, uint64_t default_value);

// Signed decimal or "0x" hexadecimal (the 32 bits as they are); default for
// no number and for any other text that begins with "0" ("012", "00").
int32_t GetSigned(const std::string &text, int32_t default_value);

// "true", "false", "0" in any case, or a non-zero unsigned number (true);
// default otherwise.
bool GetBoolean(const std::string &text, bool default_value);

// The float that ScanFloat reads from text, or the default.
float GetFloat(const std::string &text, float default_value);

// The number 0 to 9999 held as four ASCII digits in a packed version word
// (units in the lowest byte); 0xFFFFFFFF when a byte is not a digit.
uint32_t GetShortVersion(uint32_t packed);

// The packed version word of a number 0 to 9999; 0xFFFFFFFF above 9999.
uint32_t GetLongVersion(uint32_t number);

} // namespace Utils

#endif // COMMON_UTILS_NUMBERS_H
