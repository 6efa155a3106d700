/*
 * Implements FileStream on a C FILE. LoadFromFile opens the file, measures it by seeking to the
 * end, and sets file_length and the window to the whole file. Positional calls map window position
 * p to file offset window_start + p through SeekFile. Read and Write go through SwitchTo, so a
 * seek always separates a read from a following write and the reverse. A failed transfer clears
 * the error flag and seeks back to where it started. Save and SaveToFile read the window from its
 * start and then restore the caller's position.
 */
#include "common/FileStream.h"

#include <new>

#include "common/debug.h"
#include "common/platform/filesystem.h"
#include "common/seek_target.h"
#include "common/utils/files.h"

FileStream::FileStream(const std::string &open_mode)
    : file(nullptr), mode(open_mode), window_size(0), window_pos(0), window_limit(0), window_start(0),
      file_length(0), last_io(LastIo::None)
{
    Reset();
}

FileStream::~FileStream()
{
    Reset();
}

void FileStream::Reset()
{
    // Resetting big_endian too makes a reused stream start like a new one.
    big_endian = false;
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    window_size = window_pos = window_limit = window_start = file_length = 0;
    last_io = LastIo::None;
}

bool FileStream::SeekFile(uint64_t offset)
{
    // Seek64 takes a signed offset, so larger offsets are refused rather than turned negative.
    if (file == nullptr || offset > static_cast<uint64_t>(INT64_MAX))
        return false;
    if (Platform::Seek64(file, static_cast<int64_t>(offset), SEEK_SET) != 0)
        return false;
    // A successful seek already satisfies C's read/write switching rule, so the next transfer of
    // either kind needs no extra seek.
    last_io = LastIo::None;
    return true;
}

// Repositions the file in place when the direction of transfer changes.
bool FileStream::SwitchTo(LastIo next)
{
    // A zero seek from the current position moves nothing but lets the FILE switch between reading
    // and writing.
    if (last_io != LastIo::None && last_io != next && Platform::Seek64(file, 0, SEEK_CUR) != 0)
        return false;
    last_io = next;
    return true;
}

bool FileStream::LoadFromFile(const std::string &new_path, bool show_error)
{
    // An earlier file is closed first, so after a failed open the stream has no file.
    if (file != nullptr) {
        std::fclose(file);
        file = nullptr;
    }
    last_io = LastIo::None;

    // A reading mode opens regular files only: the C runtime of some systems
    // opens a folder for reading and measures it as a huge file.
    if (!mode.empty() && mode[0] == 'w')
        file = Utils::fopen_create_path(new_path, mode.c_str());
    else if (!mode.empty() && mode[0] == 'r')
        file = Platform::OpenRegularFile(new_path, mode.c_str());
    else
        file = Platform::OpenFile(new_path, mode.c_str());

    // length stays -1 when the end cannot be found, which fails the open below.
    int64_t length = -1;
    if (file != nullptr && Platform::Seek64(file, 0, SEEK_END) == 0)
        length = Platform::Tell64(file);
    if (file == nullptr || length < 0 || Platform::Seek64(file, 0, SEEK_SET) != 0) {
        if (file != nullptr) {
            std::fclose(file);
            file = nullptr;
        }
        if (show_error)
            DebugPrintf("%s: Cannot open file \"%s\"\n",
                        "virtual bool FileStream::LoadFromFile(const string&, bool)", new_path.c_str());
        return false;
    }

    // file_length keeps the length as opened; SetRegion checks against it even after writes have
    // grown the window.
    file_length = window_limit = window_size = static_cast<uint64_t>(length);
    window_start = 0;
    window_pos = 0;
    path = new_path;
    return true;
}

bool FileStream::Reopen(const std::string &new_mode)
{
    if (file == nullptr)
        return false;
    std::fclose(file);
    file = nullptr;
    mode = new_mode;
    std::string same_path = path;
    return LoadFromFile(same_path, false);
}

bool FileStream::SetRegion(uint64_t start, uint64_t length)
{
    // Written as a subtraction so that start + length cannot overflow: with a 100-byte file, start
    // 90 and length 20 fail.
    if (start > file_length || length > file_length - start)
        return false;
    window_start = start;
    window_size = window_limit = length;
    // Moves both window_pos and the FILE to the region's first byte.
    return Seek(0, 0);
}

uint64_t FileStream::GetSize() const
{
    return window_size;
}

uint64_t FileStream::Tell()
{
    return window_pos;
}

bool FileStream::Seek(int64_t offset, int whence)
{
    uint64_t target;
    if (!SeekTarget(whence, window_pos, window_size, offset, &target))
        return false;
    // The check against UINT64_MAX - window_start keeps the file offset from wrapping.
    if (target > window_size || file == nullptr || target > UINT64_MAX - window_start ||
        !SeekFile(window_start + target))
        return false;
    window_pos = target;
    return true;
}

bool FileStream::Read(void *destination, uint64_t count)
{
    // fread and fwrite take size_t, so larger counts are refused.
    if (file == nullptr || count > SIZE_MAX || count > UINT64_MAX - window_pos)
        return false;
    if (count == 0)
        return true;
    // Remembered so that a short read can be undone.
    int64_t before = Platform::Tell64(file);
    if (before < 0 || !SwitchTo(LastIo::Read))
        return false;
    // A short read may still advance the FILE, so the stream seeks back, keeping Tell and the file
    // in agreement.
    if (std::fread(destination, 1, static_cast<size_t>(count), file) != count) {
        std::clearerr(file);
        SeekFile(static_cast<uint64_t>(before));
        return false;
    }
    window_pos += count;
    return true;
}

bool FileStream::Write(const void *source, uint64_t count)
{
    if (file == nullptr || count > SIZE_MAX || count > UINT64_MAX - window_pos)
        return false;
    if (count == 0)
        return true;
    int64_t before = Platform::Tell64(file);
    if (before < 0 || !SwitchTo(LastIo::Write))
        return false;
    if (std::fwrite(source, 1, static_cast<size_t>(count), file) != count) {
        std::clearerr(file);
        SeekFile(static_cast<uint64_t>(before));
        return false;
    }
    window_pos += count;
    // A write past the window's end widens it: size 10, position 8 and 5 bytes written give size
    // 13, and window_limit rises to 13 too.
    if (window_pos > window_size) {
        window_size = window_pos;
        if (window_pos > window_limit)
            window_limit = window_pos;
    }
    return true;
}

bool FileStream::Resize(uint64_t size)
{
    // window_limit is the largest size the window has reached, so the size can shrink and grow
    // back up to it but not beyond.
    if (size > window_limit)
        return false;
    window_size = size;
    // The file follows a position cut back to the new end, so the next
    // transfer happens where Tell says.
    if (window_pos > size) {
        if (file != nullptr && !SeekFile(window_start + size))
            return false;
        window_pos = size;
    }
    return true;
}

uint8_t *FileStream::Save(size_t *size)
{
    if (window_size == 0 || file == nullptr || window_size > SIZE_MAX)
        return nullptr;
    uint8_t *copy = new (std::nothrow) uint8_t[static_cast<size_t>(window_size)];
    if (copy == nullptr)
        return nullptr;

    uint64_t saved = window_pos;
    // Read fills every byte of copy, so it is left uninitialised.
    bool ok = Seek(0, 0) && Read(copy, window_size);
    // Back to where the caller was, also when a read past the window had
    // left the position beyond its end.
    if (!Seek(static_cast<int64_t>(saved), 0) && SeekFile(window_start + saved))
        window_pos = saved;
    if (!ok) {
        delete[] copy;
        return nullptr;
    }
    *size = static_cast<size_t>(window_size);
    return copy;
}

bool FileStream::SaveToFile(const std::string &out_path, bool show_error, bool build_path)
{
    if (file == nullptr)
        return false;

    // Opening the stream's own file with "wb" would empty it before the copy.
    bool same = Platform::IsSameFile(file, out_path);
    FILE *out = nullptr;
    if (!same)
        out = build_path ? Utils::fopen_create_path(out_path, "wb") : Platform::OpenFile(out_path, "wb");
    if (out == nullptr) {
        if (show_error)
            DebugPrintf("%s: Cannot open/create file \"%s\"\n",
                        "virtual bool FileStream::SaveToFile(const string&, bool, bool)", out_path.c_str());
        return false;
    }

    uint64_t saved = window_pos;
    // Marking the FILE as read makes a later Write seek before writing.
    bool ok = Seek(0, 0) && SwitchTo(LastIo::Read) && Utils::DoCopyFile(file, out, window_size);
    // out is closed even after a failed copy; a failing fclose, which can flush buffered data,
    // also fails the save.
    ok = std::fclose(out) == 0 && ok;
    if (!Seek(static_cast<int64_t>(saved), 0) && SeekFile(window_start + saved))
        window_pos = saved;
    return ok;
}
