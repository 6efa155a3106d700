#include "common/platform/console.h"

#include <cstdio>

#include <windows.h>

namespace Platform {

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
