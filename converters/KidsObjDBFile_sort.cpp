// The two orders of the object list.
#include <algorithm>
#include <cstring>

#include "converters/KidsObjDBFile.h"
#include "converters/names.h"

// Orders objects by their name field alone, compared with <, whatever names_map holds.
bool object_sort_by_hash(const KidsODBObject &a, const KidsODBObject &b)
{
    return a.name < b.name;
}

// Objects whose name is a key of names_map come first, ordered by the mapped strings byte by byte;
// the others follow, ordered by name as in object_sort_by_hash.
bool object_sort_by_name(const KidsODBObject &a, const KidsODBObject &b)
{
    auto it_a = names_map.find(a.name);
    auto it_b = names_map.find(b.name);
    bool known_a = it_a != names_map.end();
    bool known_b = it_b != names_map.end();
    if (known_a && known_b) {
        const std::string &name_a = it_a->second;
        const std::string &name_b = it_b->second;
        size_t common = std::min(name_a.size(), name_b.size());
        // With an empty string, order stays 0 and the length test below decides, so "ab" sorts
        // before "abc".
        int order = common ? std::memcmp(name_a.data(), name_b.data(), common) : 0;
        if (order != 0)
            return order < 0;
        return name_a.size() < name_b.size();
    }
    // When exactly one name is known, the known one comes first.
    if (known_a != known_b)
        return known_a;
    return a.name < b.name;
}

void KidsObjDBFile::SortByHash()
{
    std::sort(objects.begin(), objects.end(), object_sort_by_hash);
}

void KidsObjDBFile::SortByName()
{
    std::sort(objects.begin(), objects.end(), object_sort_by_name);
}
