#ifndef CONVERTERS_CRACK_NAMES_H
#define CONVERTERS_CRACK_NAMES_H

// Rules shared by the material and texture-id text tables for the names the
// crackers find.

#include <cstdint>
#include <string>

// The unresolved form of a name hash: "HASH_0x" and lower-case hexadecimal
// digits without leading zeros.
std::string UnresolvedName(uint32_t hash);

// True when name, written as a field of a text table, reads back as the same
// name: no ',', CR or LF; no blank (0x00 to 0x20) at either end; not empty
// and not "NULL"; and not starting with ';', '#' or "HASH_" (in any case),
// which the readers take as a comment, a section mark or a number. Names
// that fail are written in their unresolved form instead.
bool NameReadsBack(const std::string &name);

// text without a UTF-8 byte-order mark at its start.
std::string WithoutByteOrderMark(const std::string &text);

#endif // CONVERTERS_CRACK_NAMES_H
