#ifndef CONVERTERS_NAME_HASH_H
#define CONVERTERS_NAME_HASH_H

#include <cstdint>
#include <string>

// The engine's 32-bit name hash: the sum of every byte, taken as a signed
// 8-bit value, times 31 raised to its position plus one, modulo 2^32. The
// empty name hashes to 0. Bytes from 0x80 up count as negative on every
// platform, whatever the signedness of char.
uint32_t name_hash(const std::string &name);

#endif // CONVERTERS_NAME_HASH_H
