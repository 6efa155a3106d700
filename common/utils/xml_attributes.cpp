/*
 * Reads attributes of TinyXML elements into strings, integers, floats and lists. The scalar
 * readers return false when the attribute is absent. The narrow integer forms read a wider value
 * and reject it when it is out of range, leaving the target untouched. The list readers split the
 * text with split_list and convert each item through read_typed_list. The fixed-count forms wrap
 * those readers with read_fixed_list, so the caller's array changes only on a complete read of
 * exactly count items.
 */
#include "common/utils/xml_attributes.h"

#include <tinyxml.h>

#include "common/utils/numbers.h"
#include "common/utils/strings.h"

namespace Utils {

namespace {

// Splits a list attribute the way every list reader of the XML form does.
void split_list(const std::string &text, std::vector<std::string> &items)
{
    // Blank items are dropped and each item is trimmed on both sides, so "1, ,2" gives two items.
    GetMultipleStrings(text, items, ',', true, true);
}

// One float item; false when no number starts it. Every text FloatToString
// writes (infinities and NaN payloads included) reads back to the same bits.
bool scan_float(const std::string &item, float *value)
{
    return ScanFloat(item, *value);
}

// Reads a list attribute through the single-item converter convert, which
// returns false to reject an item. The list is emptied first.
template <typename T, typename Convert>
bool read_typed_list(const TiXmlElement *elem, const char *name, std::vector<T> &list, Convert convert)
{
    // The list is emptied before the lookup, so an absent attribute also leaves it empty.
    list.clear();
    std::string text;
    if (!ReadAttrString(elem, name, text))
        return false;

    std::vector<std::string> items;
    split_list(text, items);
    list.reserve(items.size());
    for (const std::string &item : items) {
        T value;
        // A rejected item ends the read with false; the list then keeps the items converted before
        // it.
        if (!convert(item, &value))
            return false;
        list.push_back(value);
    }
    return true;
}

// Fixed-count form over a list reader: copies only a full, exact read.
template <typename T, typename ReadList> bool read_fixed_list(T *values, uint64_t count, ReadList read_list)
{
    std::vector<T> list;
    // A read that fails, or that gives more or fewer than count items, leaves values untouched.
    if (!read_list(list) || list.size() != count)
        return false;
    for (uint64_t i = 0; i < count; i++)
        values[i] = list[i];
    return true;
}

} // namespace

TiXmlElement *FindRoot(TiXmlHandle *handle, const std::string &tag)
{
    // Only direct children of handle are searched; the first one in document order whose tag
    // matches is returned.
    for (TiXmlElement *elem = handle->FirstChildElement().ToElement(); elem;
         elem = elem->NextSiblingElement()) {
        if (elem->ValueStr() == tag)
            return elem;
    }
    return nullptr;
}

uint64_t GetElemCount(const TiXmlElement *parent, const char *tag, const TiXmlElement **first)
{
    uint64_t count = 0;
    for (const TiXmlElement *elem = parent->FirstChildElement(); elem; elem = elem->NextSiblingElement()) {
        if (elem->ValueStr() != tag)
            continue;
        // *first is set to the first match only, and is left as it was when nothing matches.
        if (count == 0 && first)
            *first = elem;
        count++;
    }
    return count;
}

bool ReadAttrString(const TiXmlElement *elem, const char *name, std::string &str)
{
    const char *text = elem->Attribute(name);
    if (!text)
        return false;
    str = text;
    return true;
}

bool ReadAttrUnsigned(const TiXmlElement *elem, const char *name, uint32_t *value)
{
    // Whatever GetUnsigned makes of the text is stored, so the result is true whenever the
    // attribute exists.
    const char *text = elem->Attribute(name);
    if (!text)
        return false;
    *value = GetUnsigned(text, 0);
    return true;
}

bool ReadAttrUnsigned(const TiXmlElement *elem, const char *name, uint64_t *value)
{
    const char *text = elem->Attribute(name);
    if (!text)
        return false;
    *value = GetUnsigned64(text, 0);
    return true;
}

bool ReadAttrUnsigned(const TiXmlElement *elem, const char *name, uint16_t *value)
{
    uint32_t wide;
    // E.g. 70000 is rejected, and *value keeps its old content.
    if (!ReadAttrUnsigned(elem, name, &wide) || wide > 0xFFFF)
        return false;
    *value = static_cast<uint16_t>(wide);
    return true;
}

bool ReadAttrUnsigned(const TiXmlElement *elem, const char *name, uint8_t *value)
{
    uint32_t wide;
    if (!ReadAttrUnsigned(elem, name, &wide) || wide > 0xFF)
        return false;
    *value = static_cast<uint8_t>(wide);
    return true;
}

bool ReadAttrSigned(const TiXmlElement *elem, const char *name, int32_t *value)
{
    const char *text = elem->Attribute(name);
    if (!text)
        return false;
    *value = GetSigned(text, 0);
    return true;
}

bool ReadAttrSigned(const TiXmlElement *elem, const char *name, int16_t *value)
{
    int32_t wide;
    // This is the range of int16_t, so -40000 or 40000 gives false.
    if (!ReadAttrSigned(elem, name, &wide) || wide < -32768 || wide > 32767)
        return false;
    *value = static_cast<int16_t>(wide);
    return true;
}

bool ReadAttrSigned(const TiXmlElement *elem, const char *name, int8_t *value)
{
    int32_t wide;
    if (!ReadAttrSigned(elem, name, &wide) || wide < -128 || wide > 127)
        return false;
    *value = static_cast<int8_t>(wide);
    return true;
}

// Scanned straight to a float rather than through a double, so that a float
// written by FloatToString comes back bit for bit.
bool ReadAttrFloat(const TiXmlElement *elem, const char *name, float *value)
{
    const char *text = elem->Attribute(name);
    // False both for a missing attribute and for a text that starts with no number.
    return text && scan_float(text, value);
}

bool ReadAttrMultipleStrings(const TiXmlElement *elem, const char *name, std::vector<std::string> &list)
{
    std::string text;
    if (!ReadAttrString(elem, name, text))
        return false;
    // GetMultipleStrings empties list first, so any earlier content is replaced.
    split_list(text, list);
    return true;
}

bool ReadAttrMultipleUnsigned(const TiXmlElement *elem, const char *name, std::vector<uint8_t> &list)
{
    return read_typed_list(elem, name, list, [](const std::string &item, uint8_t *out) {
        uint32_t wide = GetUnsigned(item, 0);
        // An item above 255, e.g. "300", rejects the whole list instead of being truncated.
        if (wide > 0xFF)
            return false;
        *out = static_cast<uint8_t>(wide);
        return true;
    });
}

bool ReadAttrMultipleUnsigned(const TiXmlElement *elem, const char *name, uint8_t *values, uint64_t count)
{
    // The vector form does the reading; this form only adds the count check and the copy.
    return read_fixed_list(values, count, [&](std::vector<uint8_t> &list) {
        return ReadAttrMultipleUnsigned(elem, name, list);
    });
}

bool ReadAttrMultipleSigned(const TiXmlElement *elem, const char *name, std::vector<int32_t> &list)
{
    return read_typed_list(elem, name, list, [](const std::string &item, int32_t *out) {
        *out = GetSigned(item, 0);
        // Every item is accepted, holding whatever GetSigned makes of it.
        return true;
    });
}

bool ReadAttrMultipleSigned(const TiXmlElement *elem, const char *name, int32_t *values, uint64_t count)
{
    return read_fixed_list(
        values, count, [&](std::vector<int32_t> &list) { return ReadAttrMultipleSigned(elem, name, list); });
}

bool ReadAttrMultipleFloats(const TiXmlElement *elem, const char *name, std::vector<float> &list)
{
    // Each item is read straight to float by scan_float; an item that starts with no number fails
    // the whole list.
    return read_typed_list(elem, name, list, scan_float);
}

bool ReadAttrMultipleFloats(const TiXmlElement *elem, const char *name, float *values, uint64_t count)
{
    return read_fixed_list(
        values, count, [&](std::vector<float> &list) { return ReadAttrMultipleFloats(elem, name, list); });
}

} // namespace Utils
