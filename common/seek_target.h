#ifndef COMMON_SEEK_TARGET_H
#define COMMON_SEEK_TARGET_H

#include <cstdint>

// The position a seek reaches, or false when it would lie before the
// start or past 2^64: both then fail like a target past the end. whence is 0
// (from the start), 1 (from current) or 2 (from the end); any other value
// fails.
inline bool SeekTarget(int whence, uint64_t current, uint64_t end, int64_t offset, uint64_t *target)
{
    uint64_t base;
    switch (whence) {
    case 0:
        base = 0;
        break;
    case 1:
        base = current;
        break;
    case 2:
        base = end;
        break;
    default:
        return false;
    }
    if (offset < 0) {
        uint64_t back = static_cast<uint64_t>(-(offset + 1)) + 1;
        if (back > base)
            return false;
        *target = base - back;
    } else {
        *target = base + static_cast<uint64_t>(offset);
        if (*target < base)
            return false;
    }
    return true;
}

#endif // COMMON_SEEK_TARGET_H
