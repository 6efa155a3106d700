// A helper the end-to-end tests start under wine to hold a file open as an
// editor may on Windows: reading and writing shared, deleting not, so that
// the file can be neither removed nor renamed while it is held.
//   hold_open FILE READY STOP [exclusive]
// opens FILE, creates READY, and holds FILE until STOP appears (at most 60
// seconds). Ends with 0, or 1 when FILE cannot be opened. With "exclusive"
// nothing is shared, as another run of the converter holds its lock file.
#include <windows.h>

#include <shellapi.h>

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || (argc != 4 && !(argc == 5 && lstrcmpW(argv[4], L"exclusive") == 0)))
        return 2;
    DWORD share = argc == 5 ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE held =
        CreateFileW(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 1;
    HANDLE ready =
        CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready != INVALID_HANDLE_VALUE)
        CloseHandle(ready);
    for (int i = 0; i < 600 && GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES; i++)
        Sleep(100);
    CloseHandle(held);
    return 0;
}
