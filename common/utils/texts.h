#ifndef COMMON_UTILS_TEXTS_H
#define COMMON_UTILS_TEXTS_H

// Utils: GUID, colour, hex dump and model file name texts.

#include <cstdint>
#include <string>

namespace Utils {

// The 36-character text of the 16 bytes at guid: lower-case digit pairs in
// byte order, dashes after bytes 3, 5, 7 and 9 ("00112233-4455-...").
std::string GUID2String(const uint8_t *guid);

// Stores the 16 bytes of a GUID text (digits in either case) at guid. False
// for any other length, a missing dash or a non-digit; the bytes decoded
// before the fault are then already stored.
bool String2GUID(uint8_t *guid, const std::string &text);

// "#" and upper-case hex digits: 8 of the whole colour with
// include_high_byte, else 6 of its low 24 bits.
std::string ColorToString(uint32_t color, bool include_high_byte);

// Each byte as two upper-case hex digits, with "0x" before each one when
// prefix is set and a blank between bytes when spaced is set; "" for size 0.
std::string BinaryString(const uint8_t *data, uint64_t size, bool spaced, bool prefix);

// Fills the size bytes at buffer from a dump as BinaryString writes it:
// blanks and a lower-case "0x" may stand anywhere, digits in either case.
// False, with the buffer untouched, for any other byte or when the text
// does not hold exactly two digits for each byte of the buffer.
bool BinaryStringToBuf(const std::string &text, uint8_t *buffer, uint64_t size);

// The model file name "0x<first in lower-case hex>_<second as signed
// decimal><suffix>", e.g. "0xff_3.bin"; a null suffix counts as "".
std::string VelkModelFileName(uint32_t first, uint32_t second, const char *suffix);

} // namespace Utils

#endif // COMMON_UTILS_TEXTS_H
