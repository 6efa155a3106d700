#ifndef COMMON_UTILS_UNICODE_CASE_H
#define COMMON_UTILS_UNICODE_CASE_H

// Utils: upper case of UTF-8 text by Unicode's simple (one character to one
// character) mappings, taken from a table generated from the Unicode
// character database (scripts/gen-upper-case-table.py). The answer is the
// same on every system and never depends on the current locale. Characters
// whose upper case is several characters (U+00DF, U+FB00, ...) keep their
// own form, as they do in the file systems that ignore letter case.

#include <cstdint>
#include <string>

namespace Utils {

// The Unicode version of the mappings ("15.0.0"): that of the character
// database the table was generated from.
const char *UpperCaseUnicodeVersion();

// The simple upper-case mapping of the code point c; c itself when it has
// none (also for values that are not code points).
uint32_t SimpleUpperCase(uint32_t c);

// text with every character of well-formed UTF-8 replaced by its simple
// upper case; bytes that are not part of a well-formed sequence stay as they
// are. Two texts give the same result exactly when they differ only in such
// letter case, so the result serves as the key of a case-blind comparison.
std::string SimpleUpperCaseUtf8(const std::string &text);

} // namespace Utils

#endif // COMMON_UTILS_UNICODE_CASE_H
