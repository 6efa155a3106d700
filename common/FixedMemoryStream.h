#ifndef COMMON_FIXEDMEMORYSTREAM_H
#define COMMON_FIXEDMEMORYSTREAM_H

// A stream over a buffer that the caller owns: it can be read and overwritten
// in place but never grows, shrinks, is replaced or released by the stream.
// This is the bounds-checked cursor through which binary input is parsed.
// Over read-only bytes (the constructor that takes them as const) it only
// reads: every write fails and nothing changes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/MemoryStream.h"

class FixedMemoryStream : public MemoryStream {
public:
    // A stream over the size bytes at buffer, positioned at 0.
    FixedMemoryStream(uint8_t *buffer, uint64_t size);
    // A read-only stream over the size bytes at buffer, positioned at 0:
    // Write, Align (where it would write), Copy into it and the FastRead that
    // hands out a writable pointer fail, and GetMemory returns NULL.
    FixedMemoryStream(const uint8_t *buffer, uint64_t size);
    ~FixedMemoryStream() override;

    // Always false: the buffer cannot be replaced.
    bool Load(const uint8_t *buffer, size_t size) override;
    bool LoadFromFile(const std::string &path, bool show_error = true) override;
    bool Resize(uint64_t size) override;
    // Reads size bytes from src straight into the buffer at the position;
    // false, nothing changed, when they do not fit or src fails.
    bool Copy(Stream *src, uint64_t size) override;
    using MemoryStream::Copy;
};

#endif // COMMON_FIXEDMEMORYSTREAM_H
