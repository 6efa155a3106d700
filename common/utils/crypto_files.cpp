/*
 * Digests and compares files by reading them in chunks of at most 16 MiB. digest_file gets the
 * size through GetFileSize, opens the file through Platform::OpenFile, and passes each chunk to a
 * hash's update callback. The comparisons first check the sizes, then let compare_open_files read
 * equal chunks from both files and compare the chunks' SHA-1 digests. FileCloser closes every
 * opened file on each return path.
 */
#include "common/utils/crypto.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "common/md5.h"
#include "common/platform/filesystem.h"
#include "common/sha1.h"
#include "common/utils/files.h"

namespace {

// Files are read through one buffer of at most this many bytes.
constexpr uint64_t kChunk = 0x1000000;

// This is the GetFileSize result these functions treat as failure.
constexpr uint64_t kNoSize = UINT64_MAX;

// Owns a FILE and closes it on destruction, so early returns leak nothing; copying is deleted so
// no file is closed twice.
class FileCloser {
public:
    explicit FileCloser(FILE *file) : file_(file) {}
    ~FileCloser()
    {
        if (file_)
            std::fclose(file_);
    }
    FileCloser(const FileCloser &) = delete;
    FileCloser &operator=(const FileCloser &) = delete;
    FILE *get() const { return file_; }

private:
    FILE *file_;
};

// Feeds the whole file to update(context, bytes, length) and returns false
// when it cannot be examined, opened or read whole.
template <typename Update> bool digest_file(const std::string &path, Update update)
{
    uint64_t size = Utils::GetFileSize(path);
    if (size == kNoSize)
        return false;
    // An empty file is never opened; its digest is that of no bytes.
    if (size == 0)
        return true;

    FileCloser file(Platform::OpenFile(path, "rb"));
    if (!file.get())
        return false;
    // The buffer is no larger than the file, and nothrow makes an allocation failure return false
    // instead of throwing.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[std::min(size, kChunk)]);
    if (!buffer)
        return false;
    while (size > 0) {
        const uint64_t n = std::min(size, kChunk);
        // A short read fails the whole digest, and the caller then skips Final, so digest stays
        // untouched.
        if (std::fread(buffer.get(), 1, n, file.get()) != n)
            return false;
        // n never exceeds kChunk (2^24), so it fits the 32-bit length.
        update(buffer.get(), static_cast<uint32_t>(n));
        size -= n;
    }
    return true;
}

// Compares the first n bytes of two open files by the SHA-1 of each chunk.
bool compare_open_files(FILE *a, FILE *b, uint64_t n)
{
    if (n == 0)
        return true;
    // One buffer serves both files: each chunk of a is digested before the buffer is reused for b.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[std::min(n, kChunk)]);
    if (!buffer)
        return false;
    while (n > 0) {
        const uint64_t chunk = std::min(n, kChunk);
        uint8_t digest_a[20], digest_b[20];
        if (std::fread(buffer.get(), 1, chunk, a) != chunk)
            return false;
        Utils::Sha1(buffer.get(), static_cast<uint32_t>(chunk), digest_a);
        if (std::fread(buffer.get(), 1, chunk, b) != chunk)
            return false;
        Utils::Sha1(buffer.get(), static_cast<uint32_t>(chunk), digest_b);
        // Equal SHA-1 digests are taken as equal chunks.
        if (std::memcmp(digest_a, digest_b, sizeof(digest_a)) != 0)
            return false;
        n -= chunk;
    }
    return true;
}

} // namespace

namespace Utils {

bool FileSha1(const std::string &path, uint8_t *digest)
{
    SHA1_CTX context;
    __SHA1_Init(&context);
    if (!digest_file(path,
                     [&](const uint8_t *bytes, uint32_t length) { __SHA1_Update(&context, bytes, length); }))
        return false;
    __SHA1_Final(&context, digest);
    return true;
}

bool FileMd5(const std::string &path, uint8_t *digest)
{
    MD5_CTX context;
    __MD5_Init(&context);
    if (!digest_file(path,
                     [&](const uint8_t *bytes, uint32_t length) { __MD5_Update(&context, bytes, length); }))
        return false;
    __MD5_Final(digest, &context);
    return true;
}

bool CompareFiles(const std::string &path_a, const std::string &path_b)
{
    const uint64_t size_a = GetFileSize(path_a);
    const uint64_t size_b = GetFileSize(path_b);
    // Files of different sizes are never opened.
    if (size_a == kNoSize || size_b == kNoSize || size_a != size_b)
        return false;
    FileCloser a(Platform::OpenFile(path_a, "rb"));
    if (!a.get())
        return false;
    FileCloser b(Platform::OpenFile(path_b, "rb"));
    if (!b.get())
        return false;
    // Both files were just opened, so the comparison reads from their first byte.
    return compare_open_files(a.get(), b.get(), size_a);
}

bool CompareFilesPartial(const std::string &path_a, const std::string &path_b, uint64_t n)
{
    const uint64_t size_a = GetFileSize(path_a);
    const uint64_t size_b = GetFileSize(path_b);
    // Each file must hold at least n bytes; a shorter file gives false without being read.
    if (size_a == kNoSize || size_b == kNoSize || size_a < n || size_b < n)
        return false;
    FileCloser a(Platform::OpenFile(path_a, "rb"));
    if (!a.get())
        return false;
    FileCloser b(Platform::OpenFile(path_b, "rb"));
    if (!b.get())
        return false;
    return compare_open_files(a.get(), b.get(), n);
}

} // namespace Utils
