/*
 * Binds a MemoryStream to a caller's buffer. Clearing owns_memory keeps the base destructor and
 * SetMemory from releasing or replacing it, and the overrides below refuse to reload or resize it.
 */
#include "common/FixedMemoryStream.h"

FixedMemoryStream::FixedMemoryStream(uint8_t *buffer, uint64_t size)
{
    memory = buffer;
    // Capacity equals the size, so a Write past the end reaches Resize, which fails here.
    file_size = capacity = size;
    file_pos = 0;
    owns_memory = false;
}

FixedMemoryStream::FixedMemoryStream(const uint8_t *buffer, uint64_t size)
    // The bytes are never written: read_only turns every write away.
    : FixedMemoryStream(const_cast<uint8_t *>(buffer), size)
{
    read_only = true;
}

FixedMemoryStream::~FixedMemoryStream()
{
    // The buffer is the caller's.
    memory = nullptr;
}

bool FixedMemoryStream::Load(const uint8_t *, size_t)
{
    return false;
}

bool FixedMemoryStream::LoadFromFile(const std::string &, bool)
{
    return false;
}

bool FixedMemoryStream::Resize(uint64_t)
{
    return false;
}

bool FixedMemoryStream::Copy(Stream *src, uint64_t size)
{
    // A stream copied into itself succeeds only for zero bytes.
    if (src == this)
        return size == 0;
    if (!memory || read_only || size > file_size - file_pos)
        return false;
    if (!src->Read(memory + file_pos, size))
        return false;
    file_pos += size;
    return true;
}
