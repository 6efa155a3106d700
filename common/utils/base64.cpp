#include "common/utils/base64.h"

#include <array>
#include <cassert>

#include <tinyxml.h>

#include "common/debug.h"

namespace Utils {

namespace {

// The standard alphabet: character k stands for the 6-bit value k. Built
// before main and never changed.
const std::string base64_table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr size_t kLineChars = 76;
constexpr int8_t kNoValue = -1;

// Value of each byte in base64_table, kNoValue for bytes outside it. Defined
// after base64_table in this file, so it is built from it.
const std::array<int8_t, 256> base64_values = [] {
    std::array<int8_t, 256> values;
    values.fill(kNoValue);
    for (size_t k = 0; k < base64_table.size(); k++)
        values[static_cast<unsigned char>(base64_table[k])] = static_cast<int8_t>(k);
    return values;
}();

// Blanks may stand between groups of Base64 text; 0x00 is not one of them.
bool is_base64_blank(char c)
{
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x01 && u <= 0x20;
}

int value_of(char c)
{
    return base64_values[static_cast<unsigned char>(c)];
}

// Checks the whole text and returns the decoded size through size; false when
// the text is not valid Base64. Stores nothing else.
bool check_base64(const std::string &text, uint64_t *size)
{
    uint64_t non_blank = 0;
    for (char c : text) {
        if (!is_base64_blank(c))
            non_blank++;
    }
    if (non_blank % 4 != 0)
        return false;

    uint64_t groups = 0;
    uint64_t short_by = 0; // bytes the padded last group lacks
    size_t pos = 0;
    const size_t end = text.size();
    for (;;) {
        while (pos < end && is_base64_blank(text[pos]))
            pos++;
        if (pos == end)
            break;
        if (short_by != 0)
            return false; // a padded group must be the last one
        if (end - pos < 4)
            return false;

        const char *group = text.data() + pos;
        pos += 4;
        groups++;
        if (value_of(group[0]) == kNoValue || value_of(group[1]) == kNoValue)
            return false;
        if (group[2] == '=') {
            if (group[3] != '=' && value_of(group[3]) == kNoValue)
                return false;
            short_by = 2;
        } else if (value_of(group[2]) == kNoValue) {
            return false;
        } else if (group[3] == '=') {
            short_by = 1;
        } else if (value_of(group[3]) == kNoValue) {
            return false;
        }
    }
    *size = groups * 3 - short_by;
    return true;
}

// First direct child element of elem whose tag is name, or NULL.
const TiXmlElement *find_param(const TiXmlElement *elem, const char *name)
{
    for (const TiXmlElement *child = elem->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (child->ValueStr() == name)
            return child;
    }
    return nullptr;
}

} // namespace

std::string Base64Encode(const uint8_t *data, uint64_t size, bool outer_newlines)
{
    std::string text;
    text.reserve(static_cast<size_t>((size + 2) / 3 * 4 + (size / 57) + 2));
    if (outer_newlines)
        text += '\n';

    uint64_t chars = 0;
    for (uint64_t i = 0; i < size; i += 3) {
        const uint64_t left = size - i;
        const unsigned b0 = data[i];
        const unsigned b1 = left > 1 ? data[i + 1] : 0;
        const unsigned b2 = left > 2 ? data[i + 2] : 0;

        text += base64_table[b0 >> 2];
        text += base64_table[((b0 & 3) << 4) | (b1 >> 4)];
        text += left > 1 ? base64_table[((b1 & 15) << 2) | (b2 >> 6)] : '=';
        text += left > 2 ? base64_table[b2 & 63] : '=';
        chars += 4;

        if (chars % kLineChars == 0 && left > 3)
            text += '\n';
    }

    if (outer_newlines && text.back() != '\n')
        text += '\n';
    return text;
}

uint8_t *Base64Decode(const std::string &text, uint64_t *ret_size)
{
    uint64_t size;
    if (!check_base64(text, &size))
        return nullptr;

    *ret_size = size;
    uint8_t *buf = new uint8_t[size];
    uint64_t n = 0;
    size_t pos = 0;
    while (n < size) {
        while (is_base64_blank(text[pos]))
            pos++;
        const char *group = text.data() + pos;
        pos += 4;

        const unsigned w = value_of(group[0]);
        const unsigned x = value_of(group[1]);
        buf[n++] = static_cast<uint8_t>((w << 2) | (x >> 4));
        if (group[2] == '=')
            continue;
        const unsigned y = value_of(group[2]);
        buf[n++] = static_cast<uint8_t>((x << 4) | (y >> 2));
        if (group[3] == '=')
            continue;
        const unsigned z = value_of(group[3]);
        buf[n++] = static_cast<uint8_t>((y << 6) | z);
    }
    assert(n == *ret_size);
    return buf;
}

void WriteParamBlob(TiXmlElement *elem, const char *name, const uint8_t *data, uint64_t size)
{
    TiXmlElement *param = new TiXmlElement(name);
    TiXmlText *text = new TiXmlText(Base64Encode(data, size, true));
    text->SetCDATA(true);
    param->LinkEndChild(text);
    elem->LinkEndChild(param);
}

uint8_t *ReadParamBlob(const TiXmlElement *elem, const char *name, uint64_t *ret_size)
{
    const TiXmlElement *param = find_param(elem, name);
    if (!param)
        return nullptr;
    const char *text = param->GetText();
    if (text)
        return Base64Decode(text, ret_size);

    // An element without any text (emptied by hand) stands for 0 bytes, like
    // the "\n" written for an empty block. Text behind another node is not
    // read as nothing: that would drop the bytes silently.
    for (const TiXmlNode *child = param->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToText())
            return nullptr;
    }
    return Base64Decode(std::string(), ret_size);
}

uint8_t *GetParamBlob(const TiXmlElement *elem, const char *name, uint64_t *ret_size)
{
    uint8_t *buf = ReadParamBlob(elem, name, ret_size);
    if (!buf)
        DebugPrintf("Cannot read parameter \"%s\" (object at line %d)\n", name, elem->Row());
    return buf;
}

} // namespace Utils
