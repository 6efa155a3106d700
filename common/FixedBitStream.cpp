/*
 * A BitStream over a caller's buffer whose length never changes.
 */
#include "common/FixedBitStream.h"

FixedBitStream::FixedBitStream(uint8_t *buffer, uint64_t bits) : BitStream(buffer, bits)
{
}

bool FixedBitStream::Resize(uint64_t)
{
    return false;
}
