// Whole-file and region reads.
#include "common/utils/files.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "common/debug.h"
#include "common/platform/filesystem.h"
#include "common/platform/folder.h"

namespace Utils {

namespace {

// Size of an open file, measured from its end; the file is left at its
// start. False when it cannot be positioned.
bool measure(FILE *file, uint64_t *size)
{
    if (Platform::Seek64(file, 0, SEEK_END) != 0)
        return false;
    int64_t end = Platform::Tell64(file);
    if (end < 0 || Platform::Seek64(file, 0, SEEK_SET) != 0)
        return false;
    *size = static_cast<uint64_t>(end);
    return true;
}

// A new[] buffer of size bytes (extra more), or NULL when it cannot be had:
// then, with show_error, the reason is told before the read's failure.
uint8_t *allocate(uint64_t size, uint64_t extra, bool show_error)
{
    uint8_t *buffer =
        size > SIZE_MAX - extra ? nullptr : new (std::nothrow) uint8_t[static_cast<size_t>(size + extra)];
    if (!buffer && show_error)
        DebugPrintf("Out of memory.\n");
    return buffer;
}

// Reads exactly size bytes into buffer.
bool read_all(FILE *file, uint8_t *buffer, uint64_t size)
{
    return size == 0 || std::fread(buffer, 1, static_cast<size_t>(size), file) == size;
}

void read_failure(const std::string &path, bool show_error)
{
    if (show_error)
        DebugPrintf("Read failure on file \"%s\"\n", path.c_str());
}

// Closes a file whose reading failed; NULL after the message.
uint8_t *close_after_failure(FILE *file, const std::string &path, bool show_error)
{
    std::fclose(file);
    read_failure(path, show_error);
    return nullptr;
}

// The length bytes of an open file from its current position, in a new[]
// buffer; the file is closed. NULL after the message when they cannot all
// be had.
uint8_t *read_and_close(FILE *file, uint64_t length, const std::string &path, bool show_error)
{
    uint8_t *buffer = allocate(length, 0, show_error);
    if (!buffer || !read_all(file, buffer, length)) {
        delete[] buffer;
        return close_after_failure(file, path, show_error);
    }
    std::fclose(file);
    return buffer;
}

void open_failure(const std::string &path, bool show_error)
{
    if (show_error)
        ReportReadFailure(path);
}

} // namespace

void ReportReadFailure(const std::string &path)
{
    const char *reason = std::strerror(errno);
    DebugPrintf("Cannot open file \"%s\" for reading.\nError given by the system: %s", path.c_str(), reason);
}

uint8_t *ReadFile(const std::string &path, uint64_t *size, bool show_error)
{
    FILE *file = Platform::OpenRegularFile(path, "rb");
    if (!file) {
        open_failure(path, show_error);
        return nullptr;
    }
    uint64_t length = 0;
    uint8_t *buffer = measure(file, &length) ? read_and_close(file, length, path, show_error)
                                             : close_after_failure(file, path, show_error);
    if (buffer)
        *size = length;
    return buffer;
}

EntryRead ReadFolderEntry(const Platform::Folder &folder, const std::string &name, uint64_t max_size,
                          uint8_t **data, uint64_t *size, bool show_error)
{
    if (folder.ReadWhole(name, max_size, data, size) == 0)
        return EntryRead::Done;
    switch (errno) {
    case ELOOP:
    case EISDIR:
    case EINVAL:
        return EntryRead::NotAFile;
    case EFBIG:
        return EntryRead::TooLarge;
    case ENOMEM:
        if (show_error)
            DebugPrintf("Out of memory.\n");
        read_failure(folder.EntryPath(name), show_error);
        return EntryRead::Failed;
    case EIO:
        read_failure(folder.EntryPath(name), show_error);
        return EntryRead::Failed;
    default:
        open_failure(folder.EntryPath(name), show_error);
        return EntryRead::Failed;
    }
}

EntryRead MeasureFolderEntry(const Platform::Folder &folder, const std::string &name, uint64_t *size,
                             bool show_error)
{
    if (folder.Measure(name, size) == 0)
        return EntryRead::Done;
    if (errno == ELOOP || errno == EISDIR || errno == EINVAL)
        return EntryRead::NotAFile;
    open_failure(folder.EntryPath(name), show_error);
    return EntryRead::Failed;
}

uint8_t *ReadFileFrom(const std::string &path, uint64_t offset, uint64_t size, bool show_error)
{
    FILE *file = Platform::OpenRegularFile(path, "rb");
    if (!file) {
        if (show_error)
            DebugPrintf("Cannot open file \"%s\" for reading.\n", path.c_str());
        return nullptr;
    }

    // The region is checked against the file before anything is allocated,
    // so a region past the end never costs a buffer of its size.
    uint64_t length = 0;
    uint8_t *buffer = nullptr;
    bool ok = measure(file, &length) && offset <= length && size <= length - offset &&
              Platform::Seek64(file, static_cast<int64_t>(offset), SEEK_SET) == 0 &&
              (buffer = allocate(size, 0, show_error)) != nullptr && read_all(file, buffer, size);
    std::fclose(file);
    if (!ok) {
        delete[] buffer;
        read_failure(path, show_error);
        return nullptr;
    }
    return buffer;
}

bool ReadTextFile(const std::string &path, std::string &text, bool show_error)
{
    FILE *file = Platform::OpenRegularFile(path, "rb");
    if (!file) {
        if (show_error)
            DebugPrintf("Cannot open file \"%s\" for reading.\n", path.c_str());
        return false;
    }

    uint64_t length = 0;
    uint8_t *buffer = nullptr;
    bool ok = measure(file, &length) && (buffer = allocate(length, 1, show_error)) != nullptr &&
              read_all(file, buffer, length);
    std::fclose(file);
    if (!ok) {
        delete[] buffer;
        read_failure(path, show_error);
        return false;
    }
    buffer[length] = 0;
    const char *chars = reinterpret_cast<const char *>(buffer);
    text.assign(chars, std::strlen(chars));
    delete[] buffer;
    return true;
}

} // namespace Utils
