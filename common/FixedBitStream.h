#ifndef COMMON_FIXEDBITSTREAM_H
#define COMMON_FIXEDBITSTREAM_H

#include <cstdint>

#include "common/BitStream.h"

// A bit stream over a buffer of the caller's that never grows: reads and
// writes work inside its bits, and a write that would end past them fails.
// The buffer stays the caller's and outlives the stream.
class FixedBitStream : public BitStream {
public:
    // Stream over the first bits bits of buffer (bits / 8 bytes, rounded up).
    FixedBitStream(uint8_t *buffer, uint64_t bits);

    // Always false: the buffer's size is fixed.
    bool Resize(uint64_t bits) override;
};

#endif // COMMON_FIXEDBITSTREAM_H
