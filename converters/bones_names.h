#ifndef CONVERTERS_BONES_NAMES_H
#define CONVERTERS_BONES_NAMES_H

#include <cstddef>

// The built-in bones names table in the text names syntax: lines of "0x",
// eight lower-case hexadecimal digits, a comma, the name and CR LF, ordered
// by name, each hash the name_hash of its name. Generated at build time from
// converters/data/bones_names.txt; bones_names_size bytes followed by a NUL.
extern const unsigned char bones_names[];
extern const size_t bones_names_size;

#endif // CONVERTERS_BONES_NAMES_H
