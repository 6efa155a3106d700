// The registry stand-in: a small store of files under the user's
// configuration folder, one folder per key and one file per value:
//
//   <config>/gamedata_converter/registry/HKEY_CURRENT_USER/k_<key>/.../v_<name>
//
// A value file holds the value's type as a 32-bit little-endian number, then
// its bytes. Key and value names are matched in any ASCII letter case, as on
// Windows, and every byte outside [a-z0-9_-] of a name is written as %XX, so
// no name can form a separator, "." or ".." and leave the store's folder.

#include "common/platform/system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/coding.h"

namespace Platform {

namespace {

const size_t max_file_name = 255;

bool is_absolute(const char *path)
{
    return path != nullptr && path[0] == '/';
}

// The store's folder for root, or "" when no configuration folder is known
// or root is not a root key.
std::string store_folder(HKEY root)
{
    const char *root_name = nullptr;
    uintptr_t id = reinterpret_cast<uintptr_t>(root);
    switch (id) {
    case 0x80000000u:
        root_name = "HKEY_CLASSES_ROOT";
        break;
    case 0x80000001u:
        root_name = "HKEY_CURRENT_USER";
        break;
    case 0x80000002u:
        root_name = "HKEY_LOCAL_MACHINE";
        break;
    case 0x80000003u:
        root_name = "HKEY_USERS";
        break;
    case 0x80000005u:
        root_name = "HKEY_CURRENT_CONFIG";
        break;
    default:
        return "";
    }

    std::string config;
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    const char *home = std::getenv("HOME");
    if (is_absolute(xdg))
        config = xdg;
    else if (is_absolute(home))
        config = std::string(home) + "/.config";
    else
        return "";
    return config + "/gamedata_converter/registry/" + root_name;
}

// The file name of a key or value component: the prefix, then the name with
// letters folded to lower case and every other unsafe byte as %XX. "" when
// the result would be too long for a file name.
std::string encode_component(const char *prefix, const std::string &name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out = prefix;
    for (unsigned char c : name) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out.size() > max_file_name ? std::string() : out;
}

// Folder names of the key path's components, from the root down. False for
// an empty component or a name too long to store.
bool key_components(const std::string &key_path, std::vector<std::string> &out)
{
    out.clear();
    if (key_path.empty())
        return true;
    size_t start = 0;
    while (true) {
        size_t end = key_path.find('\\', start);
        std::string part = key_path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty())
            return false;
        std::string encoded = encode_component("k_", part);
        if (encoded.empty())
            return false;
        out.push_back(encoded);
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// Path of the value's file, or "" when the value cannot be addressed.
std::string value_file(HKEY root, const std::string &key_path, const std::string &name,
                       std::string *key_folder)
{
    std::string folder = store_folder(root);
    std::vector<std::string> parts;
    std::string value = encode_component("v_", name);
    if (folder.empty() || value.empty() || !key_components(key_path, parts))
        return "";
    for (const std::string &part : parts)
        folder += "/" + part;
    if (key_folder != nullptr)
        *key_folder = folder;
    return folder + "/" + value;
}

bool read_all(int fd, void *data, size_t size)
{
    uint8_t *out = static_cast<uint8_t *>(data);
    while (size > 0) {
        ssize_t got = read(fd, out, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

bool write_all(int fd, const void *data, size_t size)
{
    const uint8_t *in = static_cast<const uint8_t *>(data);
    while (size > 0) {
        ssize_t put = write(fd, in, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        in += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Creates every missing folder of path (an absolute path), owner only.
bool make_folders(const std::string &path)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        std::string prefix = path.substr(0, pos);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool RegistryQueryValue(HKEY root, const std::string &key_path, const std::string &name, void *data,
                        uint32_t *size, uint32_t *type)
{
    std::string path = value_file(root, key_path, name, nullptr);
    if (path.empty())
        return false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;

    bool ok = false;
    struct stat st;
    uint8_t header[4];
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 4 && st.st_size - 4 <= UINT32_MAX &&
        read_all(fd, header, sizeof header)) {
        uint32_t length = static_cast<uint32_t>(st.st_size - 4);
        uint32_t stored_type = DecodeFixed32(header);
        if (length > *size) {
            *size = length;
        } else if (read_all(fd, data, length)) {
            *size = length;
            if (type != nullptr)
                *type = stored_type;
            ok = true;
        }
    }
    close(fd);
    return ok;
}

bool RegistrySetValue(HKEY root, const std::string &key_path, const std::string &name, uint32_t type,
                      const void *data, uint32_t size)
{
    std::string folder;
    std::string path = value_file(root, key_path, name, &folder);
    if (path.empty() || !make_folders(folder))
        return false;

    // Written beside the value and renamed over it, so a reader never sees
    // half a value.
    std::string temp = folder + "/t_XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return false;
    uint8_t header[4];
    EncodeFixed32(header, type);
    bool ok = write_all(fd, header, sizeof header) && write_all(fd, data, size);
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}

} // namespace Platform
