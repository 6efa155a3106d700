// Readers of parameter elements. They print nothing.

#include "common/utils/xml_params.h"

#include <tinyxml.h>

#include "common/utils/numbers.h"
#include "common/utils/strings.h"
#include "common/utils/texts.h"

namespace Utils {

namespace {

// First direct child element of elem tagged name, or NULL. Later children of
// the same name are never consulted.
const TiXmlElement *find_param(const TiXmlElement *elem, const char *name)
{
    // Only direct children are searched, and tags are compared with == against name byte for byte.
    // Returning at the first match means a parameter written twice always reads as its first
    // value.
    for (const TiXmlElement *child = elem->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (child->ValueStr() == name)
            return child;
    }
    return nullptr;
}

// Reads the list parameter name through convert (false rejects an item) into
// values, which is emptied before the lookup.
template <typename T, typename Convert>
bool read_typed_list(const TiXmlElement *elem, const char *name, std::vector<T> &values, Convert convert)
{
    // Clearing before the lookup means a missing parameter leaves an empty list, unlike
    // ReadParamMultipleStrings, which keeps the caller's list as it was.
    values.clear();
    std::vector<std::string> items;
    if (!ReadParamMultipleStrings(elem, name, items))
        return false;
    // items.size() is the most values can receive, since a rejected item stops the loop early.
    values.reserve(items.size());
    for (const std::string &item : items) {
        T value;
        // A rejected item ends the read with the earlier items kept. For example, "1, 300, 2" read
        // as uint8_t leaves values holding {1} and returns false.
        if (!convert(item, &value))
            return false;
        values.push_back(value);
    }
    return true;
}

// An unsigned item that fits in T.
template <typename T> bool convert_unsigned(const std::string &item, T *value)
{
    // Items are read as 32 bits with default 0, so an item holding no number becomes 0 and is
    // accepted. For uint32_t the width check below can never fail.
    const uint32_t wide = GetUnsigned(item, 0);
    if (wide > static_cast<T>(~T(0)))
        return false;
    *value = static_cast<T>(wide);
    return true;
}

// Fixed-count form over the list reader of the same type.
template <typename T>
bool read_fixed_list(const TiXmlElement *elem, const char *name, T *values, uint64_t count)
{
    // This helper goes through ReadParamMultipleUnsigned, so it serves only the uint8_t, uint16_t
    // and uint32_t lists; floats have their own fixed-count reader.
    std::vector<T> list;
    // Both the lookup and the count must hold before anything is copied. For example, with count 3
    // and the text "1, 2", the result is false and values is untouched.
    if (!(ReadParamMultipleUnsigned(elem, name, list)) || list.size() != count)
        return false;
    for (uint64_t i = 0; i < count; i++)
        values[i] = list[i];
    return true;
}

template <typename T, typename Reader>
bool read_first_name(Reader read, T *value, const char *name1, const char *name2, const char *name3,
                     const char *name4, const char *name5)
{
    // Every name is checked for NULL, name1 and name2 included. A name that is present but fails
    // its reader, such as a uint16_t value above 65535, does not stop the search; the next name is
    // tried.
    for (const char *name : {name1, name2, name3, name4, name5}) {
        if (name && read(name, value))
            return true;
    }
    return false;
}

} // namespace

bool ReadParamString(const TiXmlElement *elem, const char *name, std::string &value,
                     const TiXmlElement **found)
{
    const TiXmlElement *param = find_param(elem, name);
    // The first child with the tag decides the result. If it lacks "value", no later sibling is
    // tried.
    if (!param || param->QueryStringAttribute("value", &value) != TIXML_SUCCESS)
        return false;
    if (found)
        *found = param;
    return true;
}

bool ReadParamUnsigned(const TiXmlElement *elem, const char *name, uint32_t *value)
{
    std::string text;
    if (!ReadParamString(elem, name, text))
        return false;
    *value = GetUnsigned(text, 0);
    return true;
}

bool ReadParamUnsigned(const TiXmlElement *elem, const char *name, uint64_t *value)
{
    std::string text;
    if (!ReadParamString(elem, name, text))
        return false;
    *value = GetUnsigned64(text, 0);
    return true;
}

bool ReadParamUnsigned(const TiXmlElement *elem, const char *name, uint16_t *value)
{
    uint32_t wide;
    // The width is checked after a full 32-bit read. For example, "65536" returns false and leaves
    // *value untouched.
    if (!ReadParamUnsigned(elem, name, &wide) || wide > 0xFFFF)
        return false;
    *value = static_cast<uint16_t>(wide);
    return true;
}

bool ReadParamUnsigned(const TiXmlElement *elem, const char *name, uint8_t *value)
{
    uint32_t wide;
    if (!ReadParamUnsigned(elem, name, &wide) || wide > 0xFF)
        return false;
    *value = static_cast<uint8_t>(wide);
    return true;
}

bool ReadParamSigned(const TiXmlElement *elem, const char *name, int32_t *value)
{
    std::string text;
    if (!ReadParamString(elem, name, text))
        return false;
    *value = GetSigned(text, 0);
    return true;
}

// Every float text that FloatToString writes (NaN payloads included) reads
// back to the same bits.
bool ReadParamFloat(const TiXmlElement *elem, const char *name, float *value)
{
    std::string text;
    // The && means ScanFloat runs only when the parameter and its "value" exist.
    return ReadParamString(elem, name, text) && ScanFloat(text, *value);
}

bool ReadParamGUID(const TiXmlElement *elem, const char *name, uint8_t *guid)
{
    std::string text;
    if (!ReadParamString(elem, name, text))
        return false;
    // Trimming lets blanks around the GUID text pass. String2GUID may have stored some bytes
    // before it fails.
    TrimString(text);
    return String2GUID(guid, text);
}

bool ReadParamBoolean(const TiXmlElement *elem, const char *name, bool *value)
{
    std::string text;
    if (!ReadParamString(elem, name, text))
        return false;
    // Lower-casing lets "TRUE" and "False" match. Any other text falls back to a number, so "1"
    // and "0x10" read true, while "yes" holds no number and reads false.
    text = ToLowerCase(text);
    if (text == "true")
        *value = true;
    else if (text == "false")
        *value = false;
    else
        *value = GetUnsigned64(text, 0) != 0;
    return true;
}

bool ReadParamUnsignedWithMultipleNames(const TiXmlElement *elem, uint32_t *value, const char *name1,
                                        const char *name2, const char *name3, const char *name4,
                                        const char *name5)
{
    // The lambda binds elem so that read_first_name only has to pass the name and output pointer.
    auto read = [elem](const char *name, uint32_t *out) { return ReadParamUnsigned(elem, name, out); };
    return read_first_name(read, value, name1, name2, name3, name4, name5);
}

bool ReadParamUnsignedWithMultipleNames(const TiXmlElement *elem, uint16_t *value, const char *name1,
                                        const char *name2, const char *name3, const char *name4,
                                        const char *name5)
{
    auto read = [elem](const char *name, uint16_t *out) { return ReadParamUnsigned(elem, name, out); };
    return read_first_name(read, value, name1, name2, name3, name4, name5);
}

bool ReadParamFloatWithMultipleNames(const TiXmlElement *elem, float *value, const char *name1,
                                     const char *name2, const char *name3, const char *name4,
                                     const char *name5)
{
    auto read = [elem](const char *name, float *out) { return ReadParamFloat(elem, name, out); };
    return read_first_name(read, value, name1, name2, name3, name4, name5);
}

bool ReadParamMultipleStrings(const TiXmlElement *elem, const char *name, std::vector<std::string> &values,
                              const TiXmlElement **found)
{
    std::string text;
    if (!ReadParamString(elem, name, text, found))
        return false;
    // The text is split at ',', with items trimmed and blank items dropped, as the header
    // describes.
    GetMultipleStrings(text, values, ',', true, true);
    return true;
}

bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint8_t> &values)
{
    return read_typed_list(elem, name, values, convert_unsigned<uint8_t>);
}

bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint16_t> &values)
{
    return read_typed_list(elem, name, values, convert_unsigned<uint16_t>);
}

bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint32_t> &values)
{
    return read_typed_list(elem, name, values, convert_unsigned<uint32_t>);
}

bool ReadParamMultipleFloats(const TiXmlElement *elem, const char *name, std::vector<float> &values)
{
    // The lambda adapts ScanFloat's reference output to the pointer form that read_typed_list's
    // convert expects.
    return read_typed_list(elem, name, values,
                           [](const std::string &item, float *out) { return ScanFloat(item, *out); });
}

bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint8_t *values, uint64_t count)
{
    return read_fixed_list(elem, name, values, count);
}

bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint16_t *values, uint64_t count)
{
    return read_fixed_list(elem, name, values, count);
}

bool ReadParamMultipleUnsigned(const TiXmlElement *elem, const char *name, uint32_t *values, uint64_t count)
{
    return read_fixed_list(elem, name, values, count);
}

bool ReadParamMultipleFloats(const TiXmlElement *elem, const char *name, float *values, uint64_t count)
{
    // Floats cannot use read_fixed_list, because that helper calls the unsigned list reader. The
    // checks are the same: values is untouched unless exactly count floats were read.
    std::vector<float> list;
    if (!ReadParamMultipleFloats(elem, name, list) || list.size() != count)
        return false;
    for (uint64_t i = 0; i < count; i++)
        values[i] = list[i];
    return true;
}

} // namespace Utils
