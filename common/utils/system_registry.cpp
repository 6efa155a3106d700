#include "common/utils/system.h"

#include <algorithm>
#include <limits>

#include "common/utils/files.h"

namespace Utils {

namespace {

// Splits path at its last separator ('/' counts as '\') into the key path
// and the value's name. False when there is no separator.
bool split_registry_path(const std::string &path, std::string &key, std::string &name)
{
    std::string windows = WindowsPath(path);
    size_t last = windows.rfind('\\');
    if (last == std::string::npos)
        return false;
    key = windows.substr(0, last);
    name = windows.substr(last + 1);
    return true;
}

} // namespace

bool GetRegistryValueBinary(HKEY root, const std::string &path, void *dest, uint64_t size)
{
    std::string key, name;
    if (!split_registry_path(path, key, name) || size > std::numeric_limits<uint32_t>::max())
        return false;
    uint32_t length = static_cast<uint32_t>(size);
    if (!Platform::RegistryQueryValue(root, key, name, dest, &length, nullptr))
        return false;
    return length == size;
}

bool SetRegistryValueBinary(HKEY root, const std::string &path, const void *data, uint64_t size)
{
    std::string key, name;
    if (!split_registry_path(path, key, name) || size > std::numeric_limits<uint32_t>::max())
        return false;
    return Platform::RegistrySetValue(root, key, name, REG_BINARY, data, static_cast<uint32_t>(size));
}

bool GetRegistryValueString(HKEY root, const std::string &path, std::string &output)
{
    std::string key, name;
    if (!split_registry_path(path, key, name))
        return false;
    char buffer[256];
    uint32_t length = sizeof buffer;
    uint32_t type = 0;
    if (!Platform::RegistryQueryValue(root, key, name, buffer, &length, &type) || type != REG_SZ)
        return false;
    buffer[sizeof buffer - 1] = '\0';
    // The stored text need not end in NUL within its length.
    buffer[std::min<size_t>(length, sizeof buffer - 1)] = '\0';
    output = buffer;
    return true;
}

} // namespace Utils
