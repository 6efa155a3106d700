/*
 * Helpers for names in the text tables: the unresolved HASH_ form of a hash, a test that a written
 * name reads back as itself, and removal of a leading byte-order mark.
 */
#include "converters/crack_names.h"

#include "common/Utils.h"

std::string UnresolvedName(uint32_t hash)
{
    return "HASH_" + Utils::UnsignedToString(hash, true);
}

bool NameReadsBack(const std::string &name)
{
    if (name.empty() || name == "NULL")
        return false;
    if (Utils::IsBlank(name.front()) || Utils::IsBlank(name.back()))
        return false;
    if (name.find_first_of(",\r\n") != std::string::npos)
        return false;
    if (name[0] == ';' || name[0] == '#' || Utils::BeginsWith(name, "HASH_", false))
        return false;
    return true;
}

std::string WithoutByteOrderMark(const std::string &text)
{
    // The mark is three bytes; text without it comes back unchanged.
    if (Utils::BeginsWith(text, "\xEF\xBB\xBF"))
        return text.substr(3);
    return text;
}
