// Whole-file writes and copies, for 8-bit and 16-bit paths.
#include "common/utils/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/debug.h"
#include "common/platform/filesystem.h"
#include "common/platform/paths.h"
#include "common/utils/file_set.h"
#include "common/utils/ucs2.h"

namespace Utils {

namespace {

const uint64_t kCopyChunk = 16 * 1024 * 1024;

FILE *open_for_write(const std::string &path, bool build_path)
{
    return build_path ? fopen_create_path(path, "wb") : Platform::OpenFile(path, "wb");
}

// The path as the messages print it and as the platform takes it: UTF-8.
std::string utf8(const std::string &path)
{
    return path;
}

std::string utf8(const std::u16string &path)
{
    return Platform::WidePathToUtf8(path);
}

} // namespace

bool FlushAndClose(FILE *file, int error)
{
    if (std::fflush(file) != 0 && error == 0)
        error = errno;
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    if (error != 0)
        errno = error;
    return error == 0;
}

void ReportWriteFailure(const std::string &path)
{
    const char *reason = std::strerror(errno);
    DebugPrintf("Cannot open for overwrite/create, the file \"%s\"\nError given by the system: %s\n",
                path.c_str(), reason);
}

namespace {

// Removes a new file that will not be put in place, keeping errno for the
// message about why.
void drop(const std::string &temp_path)
{
    int error = errno;
    Platform::DiscardReplacement(temp_path);
    errno = error;
}

// What writing the new content of a file came to.
struct Written {
    uint64_t count = 0;    // bytes handed over to the file
    bool complete = false; // all of them, flushed and closed
    std::string temp_path; // the new file to put in place; "" when none
};

// Writes data into the new file that is to replace path (or into path
// itself, when that is a device or a pipe). False when nothing could be
// opened (reported with show_error). An incomplete new file is removed.
template <typename Path>
bool write_replacement(const Path &path, const uint8_t *data, uint64_t size, bool show_error, bool build_path,
                       Written *result)
{
    FILE *file = nullptr;
    if (!build_path || CreatePath(path, false))
        file = Platform::OpenReplacement(utf8(path), false, &result->temp_path);
    if (!file) {
        if (show_error)
            ReportWriteFailure(utf8(path));
        return false;
    }
    uint64_t written = 0;
    if (size != 0 && size <= SIZE_MAX)
        written = std::fwrite(data, 1, static_cast<size_t>(size), file);
    // Bytes still buffered reach the disk only here: a failed flush or
    // close loses them, so the write as a whole counts as short.
    int saved_errno = errno;
    bool flushed = std::fflush(file) == 0;
    flushed = std::fclose(file) == 0 && flushed;
    if (flushed)
        errno = saved_errno;
    result->count = flushed ? written : 0;
    result->complete = flushed && written == size;
    if (!result->complete && !result->temp_path.empty()) {
        drop(result->temp_path);
        result->temp_path.clear();
    }
    return true;
}

// Puts the complete new file in the place of target; removes it when that
// fails.
bool put_in_place(const std::string &temp_path, const std::string &target)
{
    if (temp_path.empty() || Platform::CommitReplacement(temp_path, target) == 0)
        return true;
    drop(temp_path);
    return false;
}

// Writes the file and puts it in place. UINT64_MAX when it cannot be
// opened (reported with show_error); otherwise the count, with *complete
// telling whether path now holds every byte.
template <typename Path>
uint64_t write_file(const Path &path, const uint8_t *data, uint64_t size, bool show_error, bool build_path,
                    bool *complete)
{
    Written result;
    *complete = false;
    if (!write_replacement(path, data, size, show_error, build_path, &result))
        return UINT64_MAX;
    if (!result.complete)
        return result.count;
    if (!put_in_place(result.temp_path, utf8(path)))
        return 0;
    *complete = true;
    return result.count;
}

template <typename Path>
bool write_file_bool(const Path &path, const uint8_t *data, uint64_t size, bool show_error, bool build_path)
{
    bool complete = false;
    if (write_file(path, data, size, show_error, build_path, &complete) == UINT64_MAX)
        return false; // reported already
    if (!complete && show_error)
        ReportWriteFailure(utf8(path));
    return complete;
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
    bool complete = false;
    return write_file(path, data, size, show_error, build_path, &complete);
}

uint64_t WriteFileST(const std::u16string &path, const uint8_t *data, uint64_t size, bool show_error,
                     bool build_path)
{
    bool complete = false;
    return write_file(path, data, size, show_error, build_path, &complete);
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

namespace {

// Converted text is written in pieces of about this size.
const size_t kTextChunk = 256 * 1024;

} // namespace

TextFileWriter::~TextFileWriter()
{
    if (file_) {
        std::fclose(file_);
        if (!temp_path_.empty())
            drop(temp_path_);
    }
}

bool TextFileWriter::Open(const std::string &path, FileSet *set)
{
    target_ = path;
    if (set) {
        // The set keeps the new file (path is its main file).
        in_set_ = true;
        bool in_place = false;
        int folder = set->MainFolder();
        file_ = folder < 0 ? nullptr
                           : set->Create(folder, path.substr(Platform::FolderPartLength(path)), &in_place);
    } else {
        file_ = Platform::OpenReplacement(path, false, &temp_path_);
    }
    if (!file_)
        return false;
    // The pieces are buffered here already.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    buffer_.reset(new char[kTextChunk]);
    return true;
}

void TextFileWriter::Append(const char *bytes, size_t size)
{
    while (size > kTextChunk - used_) {
        size_t part = kTextChunk - used_;
        std::memcpy(buffer_.get() + used_, bytes, part);
        used_ += part;
        bytes += part;
        size -= part;
        Flush();
    }
    std::memcpy(buffer_.get() + used_, bytes, size);
    used_ += size;
}

void TextFileWriter::WriteLine(const char *line, size_t size)
{
    if (!buffer_)
        return; // not open
    Append(line, size);
    Append("\r\n", 2);
}

void TextFileWriter::Write(const char *text, size_t size)
{
    if (!buffer_)
        return; // not open
    // Runs of bytes up to each LF are copied whole, the LF replaced by CR LF.
    const char *end = text + size;
    while (text != end) {
        const char *line_end = static_cast<const char *>(std::memchr(text, '\n', size_t(end - text)));
        const char *run_end = line_end ? line_end : end;
        Append(text, size_t(run_end - text));
        if (!line_end)
            break;
        Append("\r\n", 2);
        text = line_end + 1;
    }
}

bool TextFileWriter::Flush()
{
    if (!failed_ && used_ != 0 && std::fwrite(buffer_.get(), 1, used_, file_) != used_)
        failed_ = true;
    used_ = 0;
    return !failed_;
}

bool TextFileWriter::FlushAndClose()
{
    if (!file_) {
        errno = EBADF;
        return false;
    }
    bool written = Flush();
    int saved_errno = errno;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written)
        errno = saved_errno;
    return written && closed;
}

bool TextFileWriter::Commit()
{
    if (in_set_) {
        errno = EINVAL;
        return false;
    }
    if (FlushAndClose())
        return put_in_place(temp_path_, target_);
    if (!temp_path_.empty())
        drop(temp_path_);
    return false;
}

bool TextFileWriter::Close()
{
    if (!in_set_) {
        errno = EINVAL;
        return false;
    }
    return FlushAndClose();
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
