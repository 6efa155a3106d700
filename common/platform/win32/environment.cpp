// Temporary file names (GetTempPathA, GetTempFileNameA), exclusive creation of
// new files and the version resource of executables (the version API).
#include "common/platform/environment.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace Platform {

char PathSeparator()
{
    return '\\';
}

std::string TempFileName(const std::string &prefix, uint32_t unique)
{
    // A folder that does not fit gives the length it needs, not 0: refused
    // as well, since the buffer then holds nothing.
    char folder[246];
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder)
        return "";
    // With a non-zero number the call only makes the name up; it neither
    // creates the file nor tests whether one exists.
    char name[MAX_PATH];
    if (GetTempFileNameA(folder, prefix.c_str(), unique, name) == 0)
        return "";
    return name;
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

bool ReadFileVersion(const std::string &path, uint32_t &version_ms, uint32_t &version_ls)
{
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    if (size == 0)
        return false;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()))
        return false;
    void *value = nullptr;
    UINT length = 0;
    char root[] = "\\";
    if (!VerQueryValueA(block.data(), root, &value, &length) || value == nullptr || length == 0)
        return false;
    // The whole fixed file information must lie inside the block, however
    // short a damaged resource claims its value to be.
    const char *start = static_cast<const char *>(value);
    if (length < sizeof(VS_FIXEDFILEINFO) || start < block.data() ||
        sizeof(VS_FIXEDFILEINFO) > static_cast<size_t>(block.data() + block.size() - start))
        return false;
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, start, sizeof info);
    if (info.dwSignature != 0xFEEF04BD)
        return false;
    version_ms = info.dwFileVersionMS;
    version_ls = info.dwFileVersionLS;
    return true;
}

} // namespace Platform
