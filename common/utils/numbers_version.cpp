#include "common/utils/numbers.h"

namespace Utils {

// A packed version word keeps the digits as ASCII bytes, units lowest, so the
// little-endian bytes on disk spell the number backwards.

uint32_t GetShortVersion(uint32_t packed)
{
    uint32_t number = 0;
    uint32_t weight = 1;
    for (int i = 0; i < 4; i++) {
        uint32_t byte = (packed >> (8 * i)) & 0xFF;
        if (byte < '0' || byte > '9')
            return 0xFFFFFFFF;
        number += (byte - '0') * weight;
        weight *= 10;
    }
    return number;
}

uint32_t GetLongVersion(uint32_t number)
{
    if (number > 9999)
        return 0xFFFFFFFF;
    uint32_t packed = 0;
    for (int i = 0; i < 4; i++) {
        packed |= ('0' + number % 10) << (8 * i);
        number /= 10;
    }
    return packed;
}

} // namespace Utils
