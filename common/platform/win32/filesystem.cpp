// File status, directories, files, 64-bit positions and 16-bit paths
// through the wide-character calls of Windows (_wstat64, _wmkdir, _wfopen,
// _wrename, _wremove, fseeko64): every UTF-8 path is handed over as UTF-16,
// in the form of SystemPath (wide.h).
#include "common/platform/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

#include <windows.h>

#include "common/platform/win32/wide.h"

namespace Platform {

namespace {

// A 16-bit path in the form the system's file calls take it.
std::wstring system_path(const std::u16string &path)
{
    return SystemPath(std::wstring(path.begin(), path.end()));
}

bool is_directory(const std::wstring &path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// _wfopen with an 8-bit mode.
FILE *open_wide(const std::wstring &path, const char *mode)
{
    std::wstring wide_mode;
    if (!ToWide(mode, &wide_mode))
        return nullptr;
    return _wfopen(path.c_str(), wide_mode.c_str());
}

} // namespace

bool Stat64(const std::string &path, FileStatus *status)
{
    std::wstring name;
    struct _stat64 st;
    if (!ToWidePath(path, &name) || _wstat64(name.c_str(), &st) != 0)
        return false;
    status->size = static_cast<uint64_t>(st.st_size);
    status->modified = st.st_mtime;
    status->accessed = st.st_atime;
    status->created = st.st_ctime; // the creation time on Windows
    status->is_regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    status->is_dir = (st.st_mode & _S_IFMT) == _S_IFDIR;
    return true;
}

int Mkdir(const std::string &path)
{
    std::wstring name;
    if (!ToWidePath(path, &name))
        return -1;
    return _wmkdir(name.c_str());
}

int RemoveFile(const std::string &path)
{
    std::wstring name;
    if (!ToWidePath(path, &name))
        return -1;
    if (is_directory(name)) {
        errno = EISDIR;
        return -1;
    }
    return _wremove(name.c_str());
}

int RemoveEmptyDir(const std::string &path)
{
    std::wstring name;
    if (!ToWidePath(path, &name))
        return -1;
    return _wrmdir(name.c_str());
}

FILE *OpenFile(const std::string &path, const char *mode)
{
    std::wstring name;
    if (!ToWidePath(path, &name))
        return nullptr;
    return open_wide(name, mode);
}

int RenameFile(const std::string &old_path, const std::string &new_path)
{
    std::wstring old_name, new_name;
    if (!ToWidePath(old_path, &old_name) || !ToWidePath(new_path, &new_name))
        return -1;
    return _wrename(old_name.c_str(), new_name.c_str());
}

FILE *OpenRegularFile(const std::string &path, const char *mode)
{
    std::wstring name;
    if (!ToWidePath(path, &name))
        return nullptr;
    if (is_directory(name)) {
        errno = EISDIR;
        return nullptr;
    }
    // Opening a device or a pipe does not block; reading it would, so
    // anything but a disk file is closed again at once.
    FILE *file = open_wide(name, mode);
    if (!file)
        return nullptr;
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) {
        std::fclose(file);
        errno = EINVAL;
        return nullptr;
    }
    return file;
}

bool IsSameFile(FILE *file, const std::string &path)
{
    BY_HANDLE_FILE_INFORMATION open_info;
    HANDLE open_handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (open_handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(open_handle, &open_info))
        return false;
    // Opened for no access at all, only to ask who it is; a folder needs
    // the backup flag to be opened.
    std::wstring name;
    if (!ToWidePath(path, &name))
        return false;
    HANDLE path_handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (path_handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION path_info;
    bool known = GetFileInformationByHandle(path_handle, &path_info);
    CloseHandle(path_handle);
    return known && open_info.dwVolumeSerialNumber == path_info.dwVolumeSerialNumber &&
           open_info.nFileIndexHigh == path_info.nFileIndexHigh &&
           open_info.nFileIndexLow == path_info.nFileIndexLow;
}

int Seek64(FILE *file, int64_t offset, int whence)
{
    return fseeko64(file, static_cast<_off64_t>(offset), whence);
}

int64_t Tell64(FILE *file)
{
    return static_cast<int64_t>(ftello64(file));
}

bool PrintToMemory(const std::function<bool(FILE *)> &print, std::string *out)
{
    // The runtime has no stream over memory: the bytes go through a fresh
    // file in the temporary folder (GetTempFileNameW creates it under a
    // unique name), opened in binary mode so that nothing is translated,
    // and deleted when it is closed.
    wchar_t folder[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length >= MAX_PATH + 1)
        return false;
    wchar_t name[MAX_PATH];
    if (GetTempFileNameW(folder, L"gc", 0, name) == 0)
        return false;
    FILE *stream = _wfopen(name, L"w+bD");
    if (!stream) {
        DeleteFileW(name);
        return false;
    }

    std::string text;
    bool ok = print(stream) && std::fflush(stream) == 0 && std::ferror(stream) == 0;
    int64_t size = ok && Seek64(stream, 0, SEEK_END) == 0 ? Tell64(stream) : -1;
    ok = ok && size >= 0 && Seek64(stream, 0, SEEK_SET) == 0;
    if (ok) {
        text.resize(static_cast<size_t>(size));
        ok = size == 0 || std::fread(&text[0], 1, text.size(), stream) == text.size();
    }
    std::fclose(stream);
    DeleteFileW(name); // gone already when the runtime honoured "D"
    if (ok)
        *out = std::move(text);
    return ok;
}

int WideMkdir(const std::u16string &path)
{
    return _wmkdir(system_path(path).c_str());
}

FILE *WideFopen(const std::u16string &path, const std::u16string &mode)
{
    return _wfopen(system_path(path).c_str(), reinterpret_cast<const wchar_t *>(mode.c_str()));
}

} // namespace Platform
