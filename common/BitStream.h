#ifndef COMMON_BITSTREAM_H
#define COMMON_BITSTREAM_H

#include <cstdint>

#include "common/BaseFile.h"

// A growable in-memory stream whose sizes, positions and counts are in bits.
//
// Bit order: stream bit k is bit 7 - (k mod 8) of byte k / 8, most significant
// bit first, and the caller's buffers of Read and Write are laid out the same
// way from the most significant bit of their first byte. Bits that are not
// transferred keep their value, in the stream and in the caller's last,
// partly filled byte alike.
//
// Invariants (checked by assertions that stop the program): pos_bits <=
// size_bits <= capacity_bits, size_bytes <= capacity_bytes, and with no
// block all six counts are 0. The stream never grows by less than 1024 bits.
class BitStream : public BaseFile {
public:
    BitStream();
    ~BitStream() override;
    BitStream(const BitStream &) = delete;
    BitStream &operator=(const BitStream &) = delete;

    // Sets the valid length to bits, growing the block when needed (new bits
    // zero) and pulling the position back when it lies beyond. False when the
    // block cannot grow.
    virtual bool Resize(uint64_t bits);

    // Copies bits from the position into destination and advances. False,
    // nothing changed, when fewer than bits valid bits follow the position.
    virtual bool Read(void *destination, uint64_t bits);

    // Copies bits from source into the stream at the position and advances,
    // growing the stream when the write ends past its size. False when it
    // cannot grow.
    virtual bool Write(const void *source, uint64_t bits);

    // Moves the position to offset from the start (whence 0), the position
    // (1) or the end (2). False for another whence or a target outside
    // [0, size_bits].
    bool Seek(int64_t offset, int whence);

    // The block. With release, a stream that owns its block hands it over
    // (free it with delete[]) and becomes empty; a stream over a caller's
    // buffer never lets go of it.
    uint8_t *GetMemory(bool release);

protected:
    // A stream over a buffer that the caller owns and that is never freed.
    BitStream(uint8_t *buffer, uint64_t bits);

    uint8_t *memory;
    uint64_t size_bytes;
    uint64_t size_bits;
    uint64_t pos_bytes;
    uint64_t pos_bits;
    uint64_t capacity_bytes;
    uint64_t capacity_bits;

private:
    bool owns_memory;
};

#endif // COMMON_BITSTREAM_H
