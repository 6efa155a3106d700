// Whole-file writes and copies, for 8-bit and 16-bit paths.
#include "common/utils/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/debug.h"
#include "common/platform/filesystem.h"
#include "common/utils/ucs2.h"

namespace Utils {

namespace {

const uint64_t kCopyChunk = 16 * 1024 * 1024;

FILE *open_for_write(const std::string &path, bool build_path)
{
    return build_path ? fopen_create_path(path, "wb") : Platform::OpenFile(path, "wb");
}

FILE *open_for_write(const std::u16string &path, bool build_path)
{
    return build_path ? fopen_create_path(path, "wb") : Platform::WideFopen(path, u"wb");
}

// The path as the messages print it.
std::string printable(const std::string &path)
{
    return path;
}

std::string printable(const std::u16string &path)
{
    return Platform::WidePathToUtf8(path);
}

void report_write_failure(const std::string &path)
{
    const char *reason = std::strerror(errno);
    DebugPrintf("Cannot open for overwrite/create, the file \"%s\"\nError given by the system: %s\n",
                path.c_str(), reason);
}

template <typename Path>
uint64_t write_file(const Path &path, const uint8_t *data, uint64_t size, bool show_error, bool build_path)
{
    FILE *file = open_for_write(path, build_path);
    if (!file) {
        if (show_error)
            report_write_failure(printable(path));
        return UINT64_MAX;
    }
    uint64_t written = 0;
    if (size != 0 && size <= SIZE_MAX)
        written = std::fwrite(data, 1, static_cast<size_t>(size), file);
    // Bytes still buffered reach the disk only here: a failed flush or
    // close loses them, so the write as a whole counts as short.
    int saved_errno = errno;
    bool flushed = std::fflush(file) == 0;
    flushed = std::fclose(file) == 0 && flushed;
    if (!flushed)
        return 0;
    errno = saved_errno;
    return written;
}

template <typename Path>
bool write_file_bool(const Path &path, const uint8_t *data, uint64_t size, bool show_error, bool build_path)
{
    uint64_t written = WriteFileST(path, data, size, show_error, build_path);
    if (written == UINT64_MAX)
        return false;
    if (written == size)
        return true;
    if (show_error)
        report_write_failure(printable(path));
    return false;
}

} // namespace

FILE *fopen_create_path(const std::string &path, const char *mode)
{
    if (!CreatePath(path, false))
        return nullptr;
    return Platform::OpenFile(path, mode);
}

FILE *fopen_create_path(const std::u16string &path, const char *mode)
{
    if (!CreatePath(path, false))
        return nullptr;
    return Platform::WideFopen(path, Utf8ToUcs2(mode));
}

uint64_t WriteFileST(const std::string &path, const uint8_t *data, uint64_t size, bool show_error,
                     bool build_path)
{
    return write_file(path, data, size, show_error, build_path);
}

uint64_t WriteFileST(const std::u16string &path, const uint8_t *data, uint64_t size, bool show_error,
                     bool build_path)
{
    return write_file(path, data, size, show_error, build_path);
}

bool WriteFileBool(const std::string &path, const uint8_t *data, uint64_t size, bool show_error,
                   bool build_path)
{
    return write_file_bool(path, data, size, show_error, build_path);
}

bool WriteFileBool(const std::u16string &path, const uint8_t *data, uint64_t size, bool show_error,
                   bool build_path)
{
    return write_file_bool(path, data, size, show_error, build_path);
}

bool DoCopyFile(FILE *from, FILE *to, uint64_t size)
{
    if (size == 0)
        return true;
    size_t chunk_size = static_cast<size_t>(std::min(size, kCopyChunk));
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[chunk_size]);
    while (size > 0) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(size, chunk_size));
        if (std::fread(buffer.get(), 1, chunk, from) != chunk)
            return false;
        if (std::fwrite(buffer.get(), 1, chunk, to) != chunk)
            return false;
        size -= chunk;
    }
    return true;
}

bool DoCopyFile(const std::string &from, const std::string &to, bool build_path)
{
    FILE *source = Platform::OpenRegularFile(from, "rb");
    if (!source)
        return false;
    // Opening the target empties it: were it the source itself, the copy
    // would destroy the file and still report success.
    if (Platform::IsSameFile(source, to)) {
        std::fclose(source);
        return false;
    }
    FILE *target = open_for_write(to, build_path);
    if (!target) {
        std::fclose(source);
        return false;
    }
    uint64_t size = 0;
    bool ok = false;
    if (Platform::Seek64(source, 0, SEEK_END) == 0) {
        int64_t end = Platform::Tell64(source);
        if (end >= 0 && Platform::Seek64(source, 0, SEEK_SET) == 0) {
            size = static_cast<uint64_t>(end);
            ok = DoCopyFile(source, target, size);
        }
    }
    std::fclose(source);
    // The last chunk may still sit in the target's buffer.
    return std::fclose(target) == 0 && ok;
}

} // namespace Utils
