#ifndef BENCH_KIDSOBJDB_PUGIXML_H
#define BENCH_KIDSOBJDB_PUGIXML_H

// The compile's yardstick: pugixml's parse of the same ".kidsobjdb.xml" and
// the conversion of every value as the compile converts it (numbers, floats,
// names hashed, blob files read), without building the database's records.
// Built only when pugixml is found (a dependency of the bench alone).

#include <cstdint>
#include <string>

namespace bench {

struct ParsedCounts {
    bool ok = false;         // parsed, and every value converted
    uint64_t rows = 0;       // "Row" elements
    uint64_t rows_forms = 0; // "Rows" elements
    uint64_t blob_files = 0;
    uint64_t checksum = 0; // of every converted value, so that none is skipped
    std::string error;     // why ok is false
};

// Parses xml_path and converts its values; blob files come from blob_dir.
ParsedCounts ParseWithPugixml(const std::string &xml_path, const std::string &blob_dir);

} // namespace bench

#endif // BENCH_KIDSOBJDB_PUGIXML_H
