/*
 * Computes the name hash in one pass, carrying the power of 31 forward byte by byte.
 */
#include "converters/name_hash.h"

uint32_t name_hash(const std::string &name)
{
    uint32_t hash = 0;
    uint32_t power = 31;
    for (char c : name) {
        if (c == '\0')
            break; // a name ends at its first NUL
        // For example, byte 0xFF adds -1 times the current power.
        int32_t value = static_cast<int8_t>(static_cast<unsigned char>(c));
        hash += static_cast<uint32_t>(value) * power;
        power *= 31;
    }
    return hash;
}
