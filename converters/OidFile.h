#ifndef CONVERTERS_OIDFILE_H
#define CONVERTERS_OIDFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/BaseFile.h"
#include "converters/names.h"

// One entry of an object-id file, as stored: three little-endian words.
struct OIDEntry {
    uint32_t object_id;
    uint32_t name_hash;
    uint32_t unknown; // kept, never shown
};
static_assert(sizeof(OIDEntry) == 12, "OIDEntry is the on-disk entry");

// An object-id file (".oid"): a header word and a list of entries, read from
// the binary form and written as text with names from the built-in bones
// table. There is no text reader and no binary writer.
class OidFile : public BaseFile {
public:
    OidFile() = default;
    ~OidFile() override = default;

    // Parses a whole ".oid" file. Returns false, with no entries kept, for
    // fewer than 4 bytes (silently) or a size that is not 4 plus a multiple
    // of 12 (with a message).
    bool Load(const uint8_t *buffer, size_t size) override;

    // Drops the header word and the entries; the names map stays.
    void Reset();

    // Fills the names map from the built-in bones table, replacing it.
    void CreateNamesMap();

    // Writes the text form to path (CR LF line ends). all_resolved, when
    // given, is set true, and false when any name is written unresolved.
    // Returns false when the file cannot be opened, written or closed.
    bool SaveToTextFile(const std::string &path, bool *all_resolved);

private:
    uint32_t oid_header = 0;
    std::vector<OIDEntry> oid_entries;
    NamesMap bones_map;
};

#endif // CONVERTERS_OIDFILE_H
