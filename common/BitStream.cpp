/*
 * Implements BitStream's bit-addressed block. Read and Write move bits one at a time between the
 * block and the caller's buffer through get_bit and set_bit, most significant bit first. Write
 * grows the block through Resize when a transfer runs past the end. Resize either frees everything
 * for 0, changes only the counts within capacity, or allocates a larger zeroed block and copies
 * the valid bytes. pos_bytes and size_bytes are always recomputed from their bit counts. A stream
 * over a caller's buffer (owns_memory false) never grows or frees it.
 */
#include "common/BitStream.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/Stream.h"
#include "common/seek_target.h"

namespace {

// Invariant checks report the fixed line of each check, so the report reads
// the same in every build; the report itself is the stream classes' one.
#define BITSTREAM_ASSERT(line, condition)                                                                    \
    ((condition) ? static_cast<void>(0) : StreamAssertFailed(#condition, __FILE__, line))

// The smallest growth step: an empty stream asked for 3 bits gets a 1024-bit (128-byte) block.
const uint64_t growth_bits = 1024;

// Rounds up to whole bytes: 9 bits need 2 bytes, 16 bits need 2.
uint64_t bytes_for(uint64_t bits)
{
    return bits / 8 + (bits % 8 != 0);
}

// Index 10 is bit 7 - 2 = 5 of byte 1, counting from the least significant bit.
bool get_bit(const uint8_t *bytes, uint64_t index)
{
    return (bytes[index / 8] >> (7 - index % 8)) & 1;
}

void set_bit(uint8_t *bytes, uint64_t index, bool value)
{
    // 0x80 shifted right puts index 0 of each byte on its most significant bit, matching get_bit.
    uint8_t mask = static_cast<uint8_t>(0x80u >> (index % 8));
    if (value)
        bytes[index / 8] |= mask;
    else
        bytes[index / 8] &= static_cast<uint8_t>(~mask);
}

} // namespace

BitStream::BitStream()
    : memory(nullptr), size_bytes(0), size_bits(0), pos_bytes(0), pos_bits(0), capacity_bytes(0),
      capacity_bits(0), owns_memory(true)
{
}

BitStream::BitStream(uint8_t *buffer, uint64_t bits) : BitStream()
{
    owns_memory = false;
    if (buffer == nullptr)
        return;
    // The capacity is the length rounded up to whole bytes, which must fit.
    if (bits > (UINT64_MAX & ~uint64_t(7)))
        bits = UINT64_MAX & ~uint64_t(7);
    memory = buffer;
    size_bits = bits;
    size_bytes = bytes_for(bits);
    capacity_bytes = size_bytes;
    // Capacity is whole bytes: 13 bits give size_bytes 2 and capacity_bits 16, so Resize up to 16
    // works in place.
    capacity_bits = capacity_bytes * 8;
}

BitStream::~BitStream()
{
    if (owns_memory)
        delete[] memory;
}

bool BitStream::Resize(uint64_t bits)
{
    BITSTREAM_ASSERT(38, size_bytes <= capacity_bytes);

    if (bits == 0) {
        if (owns_memory)
            delete[] memory;
        memory = nullptr;
        size_bytes = size_bits = pos_bytes = pos_bits = capacity_bytes = capacity_bits = 0;
        return true;
    }

    // Within capacity only the counts change; a position past the new end is pulled back, e.g.
    // pos_bits 40 with Resize(20) gives pos_bits 20 and pos_bytes 2.
    if (memory != nullptr && bits <= capacity_bits) {
        size_bits = bits;
        size_bytes = bytes_for(bits);
        if (bits < pos_bits) {
            pos_bits = bits;
            pos_bytes = bits / 8;
        }
        return true;
    }

    if (memory == nullptr) {
        BITSTREAM_ASSERT(58, size_bytes == 0 && pos_bytes == 0 && capacity_bytes == 0);
        BITSTREAM_ASSERT(59, size_bits == 0 && pos_bits == 0 && capacity_bits == 0);
    }
    // A borrowed buffer cannot be replaced, so a size beyond its capacity fails here.
    if (!owns_memory)
        return false;

    // Capacity plus 1024 bits, saturating at UINT64_MAX instead of wrapping; a larger request
    // wins.
    uint64_t wanted = capacity_bits > UINT64_MAX - growth_bits ? UINT64_MAX : capacity_bits + growth_bits;
    if (bits > wanted)
        wanted = bits;
    // capacity_bits is set to the byte count times 8, so the bit count rounded up to a whole byte
    // must still fit in 64 bits.
    if (wanted > UINT64_MAX - 7)
        return false;
    uint64_t new_capacity_bytes = bytes_for(wanted);
    if (new_capacity_bytes > SIZE_MAX)
        return false;
    // The () zero-fills the new block, and nothrow turns an allocation failure into false.
    uint8_t *block = new (std::nothrow) uint8_t[static_cast<size_t>(new_capacity_bytes)]();
    if (block == nullptr)
        return false;
    // Only the valid bytes are copied; everything after them stays zero.
    if (memory != nullptr)
        std::memcpy(block, memory, static_cast<size_t>(size_bytes));
    delete[] memory;

    memory = block;
    capacity_bytes = new_capacity_bytes;
    capacity_bits = new_capacity_bytes * 8;
    size_bits = bits;
    size_bytes = bytes_for(bits);
    return true;
}

bool BitStream::Read(void *destination, uint64_t bits)
{
    // By the invariant size_bits - pos_bits cannot wrap, and comparing against it avoids computing
    // pos_bits + bits.
    if (memory == nullptr || bits > size_bits - pos_bits)
        return false;
    uint8_t *out = static_cast<uint8_t *>(destination);
    for (uint64_t i = 0; i < bits; ++i)
        set_bit(out, i, get_bit(memory, pos_bits + i));
    pos_bits += bits;
    pos_bytes = pos_bits / 8;
    return true;
}

bool BitStream::Write(const void *source, uint64_t bits)
{
    // With no block all counts are 0, so this asks for exactly bits.
    if (memory == nullptr) {
        if (bits > UINT64_MAX - size_bits || !Resize(size_bits + bits))
            return false;
    } else if (bits > size_bits - pos_bits) {
        if (bits > UINT64_MAX - pos_bits || !Resize(pos_bits + bits))
            return false;
    }
    if (bits == 0)
        return true;
    const uint8_t *in = static_cast<const uint8_t *>(source);
    for (uint64_t i = 0; i < bits; ++i)
        set_bit(memory, pos_bits + i, get_bit(in, i));
    pos_bits += bits;
    pos_bytes = pos_bits / 8;
    return true;
}

bool BitStream::Seek(int64_t offset, int whence)
{
    uint64_t target;
    // SeekTarget turns whence and offset into an absolute bit; the result must also lie within
    // size_bits.
    if (!SeekTarget(whence, pos_bits, size_bits, offset, &target))
        return false;
    if (target > size_bits)
        return false;
    pos_bits = target;
    pos_bytes = target / 8;
    return true;
}

uint8_t *BitStream::GetMemory(bool release)
{
    uint8_t *block = memory;
    if (release && block != nullptr && owns_memory) {
        // memory is cleared first, so the delete[] in Resize(0) sees null and the returned block
        // survives while every count becomes 0.
        memory = nullptr;
        Resize(0);
    }
    return block;
}
