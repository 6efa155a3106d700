// The temporary folder (GetTempPathA) and exclusive creation of new files.
#include "common/platform/environment.h"

#include <windows.h>

namespace Platform {

char PathSeparator()
{
    return '\\';
}

std::string GetTempFolder()
{
    char folder[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder)
        return "";
    std::string result(folder, length);
    if (result.back() != '\\' && result.back() != '/')
        result += '\\';
    return result;
}

CreateResult CreateNewFile(const std::string &path)
{
    // CREATE_NEW fails on anything already there, a link included; the
    // file inherits the access rules of its folder (the user's own for the
    // temporary folder).
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) ? CreateResult::Exists
                                                                             : CreateResult::Failed;
    }
    CloseHandle(file);
    return CreateResult::Created;
}

} // namespace Platform
