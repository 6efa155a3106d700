// Environment variables, temporary file names (GetTempPathW,
// GetTempFileNameW), exclusive creation of new files and the version
// resource of executables (the version API), all through the wide calls.
#include "common/platform/environment.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/platform/win32/wide.h"

namespace Platform {

char PathSeparator()
{
    return '\\';
}

bool GetEnv(const std::string &name, std::string *value)
{
    std::wstring wide_name;
    if (!ToWide(name, &wide_name))
        return false;
    const wchar_t *text = _wgetenv(wide_name.c_str());
    if (text == nullptr)
        return false;
    *value = FromWide(text);
    return true;
}

std::string TempFileName(const std::string &prefix, uint32_t unique)
{
    // A folder that does not fit gives the length it needs, not 0: refused
    // as well, since the buffer then holds nothing.
    const DWORD folder_room = 246;
    wchar_t folder[folder_room];
    DWORD length = GetTempPathW(folder_room, folder);
    std::wstring wide_prefix;
    if (length == 0 || length >= folder_room || !ToWide(prefix, &wide_prefix))
        return "";
    // With a non-zero number the call only makes the name up; it neither
    // creates the file nor tests whether one exists.
    wchar_t name[MAX_PATH];
    if (GetTempFileNameW(folder, wide_prefix.c_str(), unique, name) == 0)
        return "";
    return FromWide(name);
}

CreateResult CreateNewFile(const std::string &path)
{
    // CREATE_NEW fails on anything already there, a link included; the
    // file inherits the access rules of its folder (the user's own for the
    // temporary folder).
    std::wstring name;
    if (!ToWidePath(path, &name))
        return CreateResult::Failed;
    HANDLE file =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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
    std::wstring name;
    if (!ToWidePath(path, &name))
        return false;
    DWORD size = GetFileVersionInfoSizeW(name.c_str(), nullptr);
    if (size == 0)
        return false;
    std::vector<char> block(size);
    if (!GetFileVersionInfoW(name.c_str(), 0, size, block.data()))
        return false;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", &value, &length) || value == nullptr || length == 0)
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
