#include "common/platform/console.h"

#include <cstdio>
#include <cstring>
#include <io.h>

#include <windows.h>

namespace Platform {

namespace {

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
    int length = static_cast<int>(std::strlen(text));
    if (length == 0)
        return 0;
    int units = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    if (units <= 0)
        return EOF;
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, length, &wide[0], units);
    const wchar_t *next = wide.data();
    DWORD left = static_cast<DWORD>(units);
    while (left > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(console, next, left, &written, nullptr) || written == 0)
            return EOF;
        next += written;
        left -= written;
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
