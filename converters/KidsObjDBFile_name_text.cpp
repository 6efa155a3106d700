// The text of a name hash in the XML form: the name when it reads back to
// the same hash and XML carries it unchanged, else the hash itself.
#include <string>

#include "common/utf8.h"
#include "converters/KidsObjDBFile.h"
#include "converters/names.h"

bool kidsobjdb_xml_safe(const std::string &text)
{
    if (text.find("&#x") != std::string::npos)
        return false;
    const unsigned char *p = reinterpret_cast<const unsigned char *>(text.data());
    const unsigned char *end = p + text.size();
    while (p < end) {
        uint32_t code = 0;
        size_t length = DecodeUtf8(p, end, &code);
        if (length == 0 || code == 0)
            return false;
        p += length;
    }
    return true;
}

std::string kidsobjdb_name_text(uint32_t hash)
{
    std::string text = hash_or_name(hash);
    // A name that reads back as another hash (a number, a listed exception,
    // a name that does not hash to it) or that XML cannot carry would change
    // the data when compiled: write the hash itself.
    if (hash_or_name(text) != hash || !kidsobjdb_xml_safe(text))
        return unresolved_xml_name(hash);
    return text;
}
