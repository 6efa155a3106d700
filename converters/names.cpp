#include "converters/names.h"

#include "common/Utils.h"
#include "common/debug.h"
#include "converters/name_hash.h"

NamesMap names_map;

// The brackets and dashes are the full-width U+FF3B, U+FF3D and U+FF0D.
const std::unordered_map<std::string, uint32_t> hashes_exceptions = {
    {"R_GRP\xEF\xBC\xBBS0101PIR_set\xEF\xBC\x8Dpir\xEF\xBC\x8D"
     "bag\xEF\xBC\x8D"
     "a01\xEF\xBC\xBD",
     0x82508DEF},
    {"default.g1n", 0xE876B7F0},
    {"R_G1N\xEF\xBC\xBB"
     "default\xEF\xBC\xBD",
     0xE876B7F0},
};

std::string hash_or_name(uint32_t hash)
{
    auto it = names_map.find(hash);
    if (it != names_map.end())
        return it->second;
    return unresolved_xml_name(hash);
}

uint32_t hash_or_name(const std::string &text)
{
    if (Utils::BeginsWith(text, "0x") || Utils::HasOnlyDigits(text))
        return Utils::GetUnsigned(text, 0);

    auto it = hashes_exceptions.find(text);
    if (it != hashes_exceptions.end())
        return it->second;

    return name_hash(text);
}

std::string unresolved_xml_name(uint32_t hash)
{
    return Utils::UnsignedToHexString(hash, true, true);
}

namespace {

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A hash text is "0x" (x in either case), at least one more character, and
// only hexadecimal digits up to the first '.'. More than eight significant
// digits would not fit the 32-bit hash and make the text invalid.
bool parse_hash_text(const std::string &text, uint32_t *hash)
{
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return false;

    uint32_t value = 0;
    size_t significant = 0;
    for (size_t i = 2; i < text.size() && text[i] != '.'; i++) {
        int digit = hex_digit_value(text[i]);
        if (digit < 0)
            return false;
        if (significant == 0 && digit == 0)
            continue;
        if (++significant > 8)
            return false;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    *hash = value;
    return true;
}

} // namespace

bool parse_names_text(const char *text, const char *function_text, NamesMap &map)
{
    std::string hash_text;
    std::string name;
    bool comma = false;
    bool comment = false;
    size_t line = 1;

    // Handles the end of one line; false stops the parse.
    auto end_line = [&]() -> bool {
        if (comment || hash_text.empty())
            return true;
        if (!comma)
            DebugPrintf("%s: Faulty line %zu.\n", function_text, line);
        uint32_t hash = 0;
        if (!parse_hash_text(hash_text, &hash)) {
            DebugPrintf("%s: parse error: \"%s\" is not a valid hash. (line %zu)\n", function_text,
                        hash_text.c_str(), line);
            return false;
        }
        map[hash] = name;
        return true;
    };

    for (const char *p = text; *p != '\0'; p++) {
        char c = *p;
        if (c == '\n') {
            if (!end_line())
                return false;
            line++;
            hash_text.clear();
            name.clear();
            comma = false;
            comment = false;
            continue;
        }
        if (comment || static_cast<unsigned char>(c) <= 0x20)
            continue;
        if (hash_text.empty() && (c == '#' || c == ';'))
            comment = true;
        else if (c == ',' && !comma)
            comma = true;
        else if (comma)
            name += c;
        else
            hash_text += c;
    }
    // A last line without its line feed is read like the others.
    return end_line();
}
