#ifndef COMMON_MEMORYSTREAM_H
#define COMMON_MEMORYSTREAM_H

// A stream kept in one block of memory that grows in steps of 4 MiB (or
// straight to the needed size when one step is not enough).

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/Stream.h"

class MemoryStream : public Stream {
public:
    MemoryStream();
    ~MemoryStream() override;
    MemoryStream(const MemoryStream &) = delete;
    MemoryStream &operator=(const MemoryStream &) = delete;

    // Replaces the data with the size bytes of buffer (the position keeps its
    // value, cut to the new size). False when the stream cannot be resized.
    bool Load(const uint8_t *buffer, size_t size) override;
    // Replaces the data with the whole file. False when the file cannot be
    // examined, opened or fully read (the data may then be partly replaced).
    bool LoadFromFile(const std::string &path, bool show_error = true) override;
    // A new[] copy of the data and its size in *size; NULL when there is none.
    uint8_t *Save(size_t *size) override;
    // Writes the data as the whole file (an empty stream makes an empty file).
    bool SaveToFile(const std::string &path, bool show_error = true, bool build_path = false) override;

    uint64_t GetSize() const override { return file_size; }
    bool Resize(uint64_t size) override;
    bool Read(void *destination, uint64_t count) override;
    bool Write(const void *source, uint64_t count) override;
    bool Seek(int64_t offset, int whence) override;
    uint64_t Tell() override { return file_pos; }
    bool Align(unsigned alignment) override;
    using Stream::Copy;

    // Makes this stream an independent copy of other's block, size and
    // position (big_endian stays). False, nothing changed, on a fixed stream
    // or when memory runs out.
    bool Copy(const MemoryStream &other);
    // The block. With release, the caller takes the block (delete[]) and the
    // stream becomes empty; a fixed stream never gives its buffer away, and a
    // read-only one returns NULL.
    uint8_t *GetMemory(bool release);
    // Adopts block (from new[]) as the whole data, releasing the current one;
    // the position is cut to size. False, with block still the caller's, on a
    // fixed stream.
    bool SetMemory(void *block, uint64_t size);
    // As Read, but stores in *pointer where the count bytes lie in the block
    // instead of copying them. The pointer lives until the block changes.
    // The writable pointer is refused (false) on a read-only stream.
    bool FastRead(uint8_t **pointer, uint64_t count);
    bool FastRead(const uint8_t **pointer, uint64_t count);

protected:
    uint8_t *memory;
    uint64_t file_size;
    uint64_t file_pos;
    uint64_t capacity;
    // Clear for a stream over a caller's buffer, which it never releases.
    bool owns_memory;
    // Set for a stream over read-only bytes: every write fails, and no pointer
    // through which they could be written is handed out.
    bool read_only;
};

#endif // COMMON_MEMORYSTREAM_H
