#ifndef COMMON_FILESTREAM_H
#define COMMON_FILESTREAM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/Stream.h"

// A Stream that works on a file through buffered C file functions, seen
// through a window: after SetRegion, positions, sizes and seeks are relative
// to the region's start and the stream's size is the region's length. Stream
// position p is file offset window_start + p.
//
// Reads are not bounded by the window (they succeed while the file has the
// bytes); writes extend it. Failures leave the position and the file's
// position as they were.
class FileStream : public Stream {
public:
    // A stream without a file that will open files with mode (such as "rb").
    explicit FileStream(const std::string &mode);
    ~FileStream() override;
    FileStream(const FileStream &) = delete;
    FileStream &operator=(const FileStream &) = delete;

    // Opens path with the stream's mode (a mode beginning with 'w' creates
    // the missing folders first); the window becomes the whole file. False,
    // with a message when show_error is set, when it cannot be opened.
    bool LoadFromFile(const std::string &path, bool show_error = true) override;

    // A new[] copy of the window's bytes with their count; null when the
    // window is empty, no file is open or the bytes cannot be read.
    uint8_t *Save(size_t *size) override;

    // Copies the window into a new file at path. False when no file is open,
    // the output cannot be created (or is the open file itself) or the copy
    // fails; the position is kept.
    bool SaveToFile(const std::string &path, bool show_error = true, bool build_path = false) override;

    uint64_t GetSize() const override;
    // Sets the window's size, at most window_limit; the file is neither cut
    // nor extended.
    bool Resize(uint64_t size) override;
    bool Read(void *destination, uint64_t count) override;
    bool Write(const void *source, uint64_t count) override;
    bool Seek(int64_t offset, int whence) override;
    uint64_t Tell() override;

    // Closes the file and opens the same path again with mode (window again
    // the whole file). False, printing nothing, when no file is open or the
    // new open fails.
    virtual bool Reopen(const std::string &mode);

    // Restricts the stream to length bytes from file offset start and moves
    // to the region's start. False, window unchanged, when the region does
    // not lie within the file as opened.
    bool SetRegion(uint64_t start, uint64_t length);

    // Closes the file and clears the window; the mode and path stay.
    void Reset();

private:
    // C requires a seek between a read and a following write (and back).
    enum class LastIo { None, Read, Write };

    bool SeekFile(uint64_t offset);
    bool SwitchTo(LastIo next);

    FILE *file;
    std::string mode;
    uint64_t window_size;
    uint64_t window_pos;
    uint64_t window_limit;
    uint64_t window_start;
    uint64_t file_length;
    std::string path;
    LastIo last_io;
};

#endif // COMMON_FILESTREAM_H
