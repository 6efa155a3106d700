/*
 * Keeps the data in one new[] block of capacity bytes. The first file_size bytes are the data, and
 * file_pos is the cursor; file_pos never passes file_size, and file_size never passes capacity.
 * Write, Align, Load and LoadFromFile make room through Resize, while GetMemory and SetMemory hand
 * the block out or take one in. Derived streams set owns_memory and read_only, which decide
 * whether the block may be freed and written.
 */
#include "common/MemoryStream.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/debug.h"
#include "common/platform/filesystem.h"
#include "common/utils/files.h"

namespace {

// The block grows by at least this much, so that a stream written a few
// bytes at a time is reallocated rarely.
constexpr uint64_t kGrowthStep = 0x400000;

// Larger blocks are refused before asking the allocator.
constexpr uint64_t kMaxBlock = static_cast<uint64_t>(PTRDIFF_MAX);

} // namespace

MemoryStream::MemoryStream()
    : memory(nullptr), file_size(0), file_pos(0), capacity(0), owns_memory(true), read_only(false)
{
    // big_endian is inherited, so it is set in the body: a base's member cannot appear in this
    // constructor's initializer list.
    big_endian = false;
}

MemoryStream::~MemoryStream()
{
    if (owns_memory)
        delete[] memory;
}

bool MemoryStream::Resize(uint64_t size)
{
    STREAM_ASSERT(72, file_size <= capacity);

    // Resize(0) leaves the stream with no block at all: Read and FastRead then fail, and the next
    // Write allocates afresh.
    if (size == 0) {
        if (owns_memory)
            delete[] memory;
        memory = nullptr;
        file_size = file_pos = capacity = 0;
        return true;
    }

    if (memory && size <= capacity) {
        // Shrinking keeps the block: bytes cut off become data again when the
        // stream grows back within the capacity.
        file_size = size;
        if (file_pos > size)
            file_pos = size;
        return true;
    }

    if (!memory)
        STREAM_ASSERT(90, file_size == 0 && file_pos == 0 && capacity == 0);

    // Example: capacity 0x400000 and size 0x400001 give 0x800000, while size 0x1000000 from the
    // same capacity jumps straight to it. Testing before adding keeps the sum from overflowing.
    uint64_t new_capacity = (capacity > kMaxBlock - kGrowthStep) ? kMaxBlock : capacity + kGrowthStep;
    new_capacity = std::max(new_capacity, size);
    if (new_capacity > kMaxBlock)
        return false;
    uint8_t *block = new (std::nothrow) uint8_t[new_capacity];
    if (!block)
        return false;
    if (file_size > 0)
        std::memcpy(block, memory, file_size);
    // Everything past the data is zeroed, including bytes that an earlier shrink had cut off.
    std::memset(block + file_size, 0, new_capacity - file_size);
    if (owns_memory)
        delete[] memory;
    memory = block;
    owns_memory = true;
    capacity = new_capacity;
    file_size = size;
    return true;
}

bool MemoryStream::Read(void *destination, uint64_t count)
{
    // file_size - file_pos cannot wrap, because file_pos never passes file_size; unlike file_pos +
    // count, it cannot overflow for a huge count.
    if (!memory || count > file_size - file_pos)
        return false;
    if (count > 0)
        std::memcpy(destination, memory + file_pos, count);
    file_pos += count;
    STREAM_ASSERT(132, file_pos <= file_size);
    return true;
}

bool MemoryStream::FastRead(const uint8_t **pointer, uint64_t count)
{
    if (!memory || count > file_size - file_pos)
        return false;
    *pointer = memory + file_pos;
    file_pos += count;
    return true;
}

bool MemoryStream::FastRead(uint8_t **pointer, uint64_t count)
{
    if (read_only || !memory || count > file_size - file_pos)
        return false;
    *pointer = memory + file_pos;
    file_pos += count;
    return true;
}

bool MemoryStream::Write(const void *source, uint64_t count)
{
    if (read_only)
        return false;
    if (!memory) {
        // With no block, file_size is 0, so this is Resize(count); a zero count leaves memory null
        // and still succeeds.
        if (!Grow(static_cast<int64_t>(count)))
            return false;
    } else if (count > file_size - file_pos) {
        if (count > UINT64_MAX - file_pos)
            return false;
        // Example: with size 10, position 8 and 5 bytes, Grow(3) makes the size 13, exactly where
        // the write ends.
        if (!Grow(static_cast<int64_t>(file_pos + count - file_size)))
            return false;
    }
    if (count > 0)
        std::memcpy(memory + file_pos, source, count);
    file_pos += count;
    STREAM_ASSERT(153, file_pos <= file_size);
    return true;
}

bool MemoryStream::Seek(int64_t offset, int whence)
{
    // Unsigned arithmetic: a target before the start wraps to a huge value
    // and fails the test against the size.
    uint64_t target;
    switch (whence) {
    case 0:
        target = static_cast<uint64_t>(offset);
        break;
    case 1:
        target = file_pos + static_cast<uint64_t>(offset);
        break;
    case 2:
        target = file_size + static_cast<uint64_t>(offset);
        break;
    default:
        return false;
    }
    if (target > file_size)
        return false;
    file_pos = target;
    return true;
}

bool MemoryStream::Align(unsigned alignment)
{
    if (alignment <= 1)
        return true;
    const uint64_t remainder = file_pos % alignment;
    if (remainder == 0)
        return true;
    const uint64_t pad = alignment - remainder;
    // Checked only once padding is needed, so a read-only stream at an aligned position still
    // succeeds.
    if (read_only)
        return false;

    // Padding inside the capacity needs no Resize: those bytes already exist, are zeroed here and
    // become data when file_size is raised.
    if (!memory || pad > capacity - file_pos) {
        // Grow first so that a stream that cannot grow is left as it was.
        if (pad > UINT64_MAX - file_pos)
            return false;
        if (!Grow(static_cast<int64_t>(file_pos + pad - file_size)))
            return false;
    }
    std::memset(memory + file_pos, 0, pad);
    file_pos += pad;
    if (file_pos > file_size)
        file_size = file_pos;
    return true;
}

bool MemoryStream::Load(const uint8_t *buffer, size_t size)
{
    if (!Resize(size))
        return false;
    if (size > 0)
        std::memcpy(memory, buffer, size);
    return true;
}

uint8_t *MemoryStream::Save(size_t *size)
{
    // An empty stream returns NULL and leaves *size as it was.
    if (!memory || file_size == 0)
        return nullptr;
    uint8_t *copy = new uint8_t[file_size];
    std::memcpy(copy, memory, file_size);
    *size = file_size;
    return copy;
}

bool MemoryStream::Copy(const MemoryStream &other)
{
    if (&other == this)
        return true;
    if (!owns_memory)
        return false;

    uint8_t *block = nullptr;
    if (other.memory) {
        block = new (std::nothrow) uint8_t[other.capacity];
        if (!block)
            return false;
        // The whole capacity is copied, so the bytes past other's data come along too.
        std::memcpy(block, other.memory, other.capacity);
    }
    delete[] memory;
    memory = block;
    file_size = other.file_size;
    file_pos = other.file_pos;
    capacity = other.capacity;
    return true;
}

uint8_t *MemoryStream::GetMemory(bool release)
{
    if (read_only)
        return nullptr;
    uint8_t *block = memory;
    // memory is cleared before Resize(0) so that its delete[] skips the block now handed out.
    // Without owns_memory, the block is returned but stays in the stream.
    if (release && memory && owns_memory) {
        memory = nullptr;
        Resize(0);
    }
    return block;
}

bool MemoryStream::SetMemory(void *block, uint64_t size)
{
    if (!owns_memory)
        return false;
    delete[] memory;
    memory = static_cast<uint8_t *>(block);
    file_size = capacity = size;
    if (file_pos > size)
        file_pos = size;
    return true;
}

bool MemoryStream::LoadFromFile(const std::string &path, bool show_error)
{
    static const char kSignature[] = "virtual bool MemoryStream::LoadFromFile(const string&, bool)";
    const uint64_t size = Utils::GetFileSize(path);
    // UINT64_MAX is taken to mean a file that cannot be examined.
    if (size == UINT64_MAX) {
        if (show_error)
            DebugPrintf("%s: Cannot stat file \"%s\"\n", kSignature, path.c_str());
        return false;
    }
    // Only a regular file is read: a folder has a size but no bytes to read,
    // and the stream must not be resized for it.
    FILE *file = Platform::OpenRegularFile(path, "rb");
    if (!file) {
        if (show_error)
            DebugPrintf("%s: Cannot open file \"%s\".\n", kSignature, path.c_str());
        return false;
    }
    // Resized before reading, so a short read leaves the stream at the file's size with only part
    // of the file in it; an empty file frees the block.
    bool ok = Resize(size);
    if (ok && size > 0)
        ok = std::fread(memory, 1, size, file) == size;
    std::fclose(file);
    return ok;
}

bool MemoryStream::SaveToFile(const std::string &path, bool show_error, bool build_path)
{
    return Utils::WriteFileBool(path, memory, file_size, show_error, build_path);
}
