// Values of the Windows registry (RegOpenKeyExA, RegQueryValueExA,
// RegCreateKeyExA, RegSetValueExA).
#include "common/platform/system.h"

#include <windows.h>

namespace Platform {

namespace {

// An empty name addresses the key's default value.
const char *value_name(const std::string &name)
{
    return name.empty() ? nullptr : name.c_str();
}

} // namespace

bool RegistryQueryValue(HKEY root, const std::string &key_path, const std::string &name, void *data,
                        uint32_t *size, uint32_t *type)
{
    HKEY key;
    if (RegOpenKeyExA(root, key_path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD length = *size;
    DWORD value_type = 0;
    LONG status =
        RegQueryValueExA(key, value_name(name), nullptr, &value_type, static_cast<BYTE *>(data), &length);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
        return false;
    *size = length; // on ERROR_MORE_DATA the length the value needs
    if (type != nullptr)
        *type = value_type;
    return status == ERROR_SUCCESS;
}

bool RegistrySetValue(HKEY root, const std::string &key_path, const std::string &name, uint32_t type,
                      const void *data, uint32_t size)
{
    HKEY key;
    if (RegCreateKeyExA(root, key_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG status = RegSetValueExA(key, value_name(name), 0, type, static_cast<const BYTE *>(data), size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace Platform
