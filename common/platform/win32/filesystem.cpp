// File status, directories, 64-bit positions and 16-bit paths through the
// C runtime of Windows (_stat64, _mkdir, _wmkdir, _wfopen, fseeko64).
#include "common/platform/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <direct.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

#include <windows.h>

namespace Platform {

namespace {

const wchar_t *wide(const std::u16string &text)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are 16-bit units");
    return reinterpret_cast<const wchar_t *>(text.c_str());
}

bool is_directory(const std::string &path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

bool Stat64(const std::string &path, FileStatus *status)
{
    struct _stat64 st;
    if (_stat64(path.c_str(), &st) != 0)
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
    return _mkdir(path.c_str());
}

int RemoveFile(const std::string &path)
{
    if (is_directory(path)) {
        errno = EISDIR;
        return -1;
    }
    return std::remove(path.c_str());
}

int RemoveEmptyDir(const std::string &path)
{
    return _rmdir(path.c_str());
}

FILE *OpenRegularFile(const std::string &path, const char *mode)
{
    if (is_directory(path)) {
        errno = EISDIR;
        return nullptr;
    }
    // Opening a device or a pipe does not block; reading it would, so
    // anything but a disk file is closed again at once.
    FILE *file = std::fopen(path.c_str(), mode);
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
    HANDLE path_handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
    // file in the temporary folder (GetTempFileNameA creates it under a
    // unique name), opened in binary mode so that nothing is translated,
    // and deleted when it is closed.
    char folder[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder)
        return false;
    char name[MAX_PATH];
    if (GetTempFileNameA(folder, "gc", 0, name) == 0)
        return false;
    FILE *stream = std::fopen(name, "w+bD");
    if (!stream) {
        DeleteFileA(name);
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
    DeleteFileA(name); // gone already when the runtime honoured "D"
    if (ok)
        *out = std::move(text);
    return ok;
}

int WideMkdir(const std::u16string &path)
{
    return _wmkdir(wide(path));
}

FILE *WideFopen(const std::u16string &path, const std::u16string &mode)
{
    return _wfopen(wide(path), wide(mode));
}

} // namespace Platform
