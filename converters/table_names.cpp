/*
 * Converts between a hash and the name field a text table writes: UnresolvedName writes the HASH_
 * form that HashOfNameField reads back, NameReadsBack screens found names, and TableNameResolver
 * chains the two passes and remembers any miss.
 */
#include "converters/table_names.h"

#include <utility>

#include "common/Utils.h"
#include "converters/name_hash.h"

std::string UnresolvedName(uint32_t hash)
{
    return kUnresolvedPrefix + Utils::UnsignedToString(hash, true);
}

uint32_t HashOfNameField(const std::string &field)
{
    // sizeof counts the array's closing NUL, hence the minus one: 5 for "HASH_".
    const size_t prefix_size = sizeof(kUnresolvedPrefix) - 1;
    if (Utils::BeginsWith(field, kUnresolvedPrefix, false))
        return Utils::GetUnsigned(field.substr(prefix_size), 0);
    return name_hash(field);
}

bool NameReadsBack(const std::string &name)
{
    if (name.empty() || name == "NULL")
        return false;
    if (Utils::IsBlank(name.front()) || Utils::IsBlank(name.back()))
        return false;
    if (name.find_first_of(",\r\n") != std::string::npos)
        return false;
    if (name[0] == ';' || name[0] == '#' || Utils::BeginsWith(name, kUnresolvedPrefix, false))
        return false;
    return true;
}

TableNameResolver::TableNameResolver(FastPass fast_pass, FullPass full_pass, bool full_crack)
    : fast_pass_(std::move(fast_pass)), full_pass_(std::move(full_pass)), full_crack_(full_crack)
{
}

std::string TableNameResolver::Resolve(uint32_t hash)
{
    // Built before either pass because the full pass is handed it, and it is also what a miss
    // returns.
    const std::string fallback = UnresolvedName(hash);
    std::string name;
    // A name that would not read back as itself counts as not found.
    if (fast_pass_(hash, name) && NameReadsBack(name))
        return name;
    if (full_crack_ && full_pass_(hash, name, fallback) && NameReadsBack(name))
        return name;
    all_resolved_ = false;
    return fallback;
}
