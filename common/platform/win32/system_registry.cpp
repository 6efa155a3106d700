// Values of the Windows registry (RegOpenKeyExW, RegQueryValueExW,
// RegCreateKeyExW, RegSetValueExW). Key paths, value names and the texts of
// string values are UTF-8 here and UTF-16 in the registry; other values are
// bytes either way.
#include "common/platform/system.h"

#include <cstring>
#include <vector>

#include <windows.h>

#include "common/platform/win32/wide.h"

namespace Platform {

namespace {

bool is_text_type(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// An empty name addresses the key's default value.
const wchar_t *value_name(const std::wstring &name)
{
    return name.empty() ? nullptr : name.c_str();
}

// The value as the registry holds it; false when it cannot be read.
bool query_raw(HKEY key, const std::wstring &name, std::vector<BYTE> *data, DWORD *type)
{
    DWORD length = 0;
    LONG status = RegQueryValueExW(key, value_name(name), nullptr, type, nullptr, &length);
    // The value may grow between the two calls: asked again until it fits.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        data->resize(length);
        DWORD room = length;
        status = RegQueryValueExW(key, value_name(name), nullptr, type,
                                  data->empty() ? nullptr : data->data(), &room);
        if (status == ERROR_SUCCESS) {
            data->resize(room);
            return true;
        }
        length = room > length ? room : length + 2;
    }
    return false;
}

} // namespace

bool RegistryQueryValue(HKEY root, const std::string &key_path, const std::string &name, void *data,
                        uint32_t *size, uint32_t *type)
{
    std::wstring wide_key, wide_name;
    if (!ToWide(key_path, &wide_key) || !ToWide(name, &wide_name))
        return false;
    HKEY key;
    if (RegOpenKeyExW(root, wide_key.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> raw;
    DWORD value_type = 0;
    bool read = query_raw(key, wide_name, &raw, &value_type);
    RegCloseKey(key);
    if (!read)
        return false;

    std::string text;
    const void *bytes = raw.data();
    size_t length = raw.size();
    if (is_text_type(value_type)) {
        // UTF-16 units, 0 units kept; an odd last byte is no unit.
        std::vector<wchar_t> units(raw.size() / 2);
        if (!units.empty())
            std::memcpy(units.data(), raw.data(), units.size() * 2);
        text = FromWide(units.data(), units.size());
        bytes = text.data();
        length = text.size();
    }
    if (type != nullptr)
        *type = value_type;
    if (length > *size) {
        *size = static_cast<uint32_t>(length); // what the value needs; nothing copied
        return false;
    }
    if (length != 0)
        std::memcpy(data, bytes, length);
    *size = static_cast<uint32_t>(length);
    return true;
}

bool RegistrySetValue(HKEY root, const std::string &key_path, const std::string &name, uint32_t type,
                      const void *data, uint32_t size)
{
    std::wstring wide_key, wide_name;
    if (!ToWide(key_path, &wide_key) || !ToWide(name, &wide_name))
        return false;

    const BYTE *bytes = static_cast<const BYTE *>(data);
    DWORD length = size;
    std::wstring units;
    if (is_text_type(type) && size != 0) {
        // Each NUL-separated piece in turn, so that the NULs stay.
        const char *text = static_cast<const char *>(data);
        size_t start = 0;
        for (size_t i = 0; i <= size; i++) {
            if (i < size && text[i] != '\0')
                continue;
            std::wstring piece;
            if (!ToWide(std::string(text + start, i - start), &piece))
                return false;
            units += piece;
            if (i < size)
                units += L'\0';
            start = i + 1;
        }
        bytes = reinterpret_cast<const BYTE *>(units.data());
        length = static_cast<DWORD>(units.size() * sizeof(wchar_t));
    }

    HKEY key;
    if (RegCreateKeyExW(root, wide_key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG status = RegSetValueExW(key, value_name(wide_name), 0, type, bytes, length);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace Platform
