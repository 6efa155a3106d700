#include "common/platform/console.h"

#include <cstdio>
#include <cstring>
#include <io.h>

#include <windows.h>

namespace Platform {

namespace {

// Bytes of text converted at once. UTF-8 never takes fewer bytes than
// UTF-16 takes units, so the units of a piece fit as many wide characters.
const size_t kPieceBytes = 1024;

// The console window behind stream, or NULL when stream goes to a pipe, a
// file or nowhere.
HANDLE console_of(FILE *stream)
{
    int fd = _fileno(stream);
    if (fd < 0)
        return nullptr;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

} // namespace

int WriteText(FILE *stream, const char *text)
{
    HANDLE console = console_of(stream);
    if (console == nullptr)
        return std::fputs(text, stream);

    // What the stream still holds goes first, so that the order stays.
    if (std::fflush(stream) != 0)
        return EOF;
    // Converted a piece at a time through a buffer on the stack: the text
    // may be the message that reports running out of memory. A piece never
    // ends inside a character, so every character converts whole.
    const char *rest = text;
    size_t left = std::strlen(text);
    while (left > 0) {
        size_t piece = left;
        if (piece > kPieceBytes) {
            // Back to the first byte of the character cut (a character takes
            // at most 4 bytes; text that is no UTF-8 is cut where it is).
            piece = kPieceBytes;
            for (int back = 0; back < 3 && (static_cast<unsigned char>(rest[piece]) & 0xC0) == 0x80; back++)
                piece--;
        }
        wchar_t wide[kPieceBytes];
        int units = MultiByteToWideChar(CP_UTF8, 0, rest, static_cast<int>(piece), wide, kPieceBytes);
        if (units <= 0)
            return EOF;
        const wchar_t *next = wide;
        DWORD units_left = static_cast<DWORD>(units);
        while (units_left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(console, next, units_left, &written, nullptr) || written == 0)
                return EOF;
            next += written;
            units_left -= written;
        }
        rest += piece;
        left -= piece;
    }
    return 0;
}

void DiscardPendingInput()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE)
        return; // closed: the next read ends at once anyway

    DWORD mode = 0;
    if (GetConsoleMode(input, &mode)) {
        FlushConsoleInputBuffer(input);
    } else if (GetFileType(input) == FILE_TYPE_DISK) {
        std::fseek(stdin, 0, SEEK_END);
    }
    // A pipe cannot be skipped without blocking: it is left alone.
}

} // namespace Platform
