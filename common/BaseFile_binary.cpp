// The byte-order, offset, table and string-list helpers of BaseFile.
#include "common/BaseFile.h"

#include <cstring>

#include "common/utils/ucs2.h"

uint16_t BaseFile::val16(uint16_t value) const
{
    if (!big_endian)
        return value;
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

uint32_t BaseFile::val32(uint32_t value) const
{
    if (!big_endian)
        return value;
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

uint64_t BaseFile::val64(uint64_t value) const
{
    if (!big_endian)
        return value;
    uint64_t out = 0;
    for (int i = 0; i < 8; i++) {
        out = (out << 8) | (value & 0xFF);
        value >>= 8;
    }
    return out;
}

float BaseFile::val_float(float value) const
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    bits = val32(bits);
    std::memcpy(&value, &bits, 4);
    return value;
}

void BaseFile::copy_float(void *destination, float value) const
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    bits = val32(bits);
    std::memcpy(destination, &bits, 4);
}

const uint8_t *BaseFile::GetOffsetPtr(const void *base, uint32_t offset, bool native) const
{
    return static_cast<const uint8_t *>(base) + (native ? offset : val32(offset));
}

const uint8_t *BaseFile::GetOffsetPtr(const void *base, const uint32_t *table, uint32_t index,
                                      bool native) const
{
    return GetOffsetPtr(base, table[index], native);
}

void BaseFile::ModTable(uint32_t *table, uint32_t count, int32_t delta) const
{
    for (uint32_t i = 0; i < count; i++)
        table[i] = val32(val32(table[i]) + static_cast<uint32_t>(delta));
}

uint32_t BaseFile::GetHighestValueIdx(const uint32_t *table, uint32_t count, bool native) const
{
    uint32_t best = 0;
    uint32_t result = 0xFFFFFFFF;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t entry = native ? table[i] : val32(table[i]);
        if (entry > best) {
            best = entry;
            result = i;
        }
    }
    return result;
}

const char *BaseFile::FindString(const char *list, const char *text, uint64_t count)
{
    for (uint64_t i = 0; i < count; i++) {
        if (std::strcmp(list, text) == 0)
            return list;
        list += std::strlen(list) + 1;
    }
    return nullptr;
}

std::string BaseFile::GetString(const void *base, uint32_t offset, bool native) const
{
    if (offset == 0)
        return std::string();
    return std::string(reinterpret_cast<const char *>(GetOffsetPtr(base, offset, native)));
}

std::u16string BaseFile::GetString16(const void *base, uint32_t offset, bool native) const
{
    std::u16string out;
    if (offset == 0)
        return out;
    // The units may sit at any byte offset: copied, not dereferenced.
    const uint8_t *p = GetOffsetPtr(base, offset, native);
    for (;; p += 2) {
        char16_t unit;
        std::memcpy(&unit, p, 2);
        if (unit == 0)
            break;
        out += unit;
    }
    return out;
}

std::string BaseFile::GetString16AsUtf8(const void *base, uint32_t offset, bool native) const
{
    if (offset == 0)
        return std::string();
    return Utils::Ucs2ToUtf8(GetString16(base, offset, native));
}

uint32_t BaseFile::GetStringOffset(uint32_t start, const std::vector<std::string> &list,
                                   const std::string &text)
{
    if (text.empty())
        return 0;
    uint32_t offset = start;
    for (const std::string &item : list) {
        if (item == text)
            return offset;
        offset += static_cast<uint32_t>(item.size()) + 1;
    }
    return 0xFFFFFFFF;
}

uint8_t *BaseFile::WriteStringList(void *destination, const std::vector<std::string> &list)
{
    uint8_t *out = static_cast<uint8_t *>(destination);
    uint32_t position = 0;
    for (const std::string &item : list) {
        std::memcpy(out + position, item.c_str(), item.size() + 1);
        position += static_cast<uint32_t>(item.size()) + 1;
    }
    return out + position;
}
