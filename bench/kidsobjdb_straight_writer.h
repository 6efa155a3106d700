#ifndef BENCH_KIDSOBJDB_STRAIGHT_WRITER_H
#define BENCH_KIDSOBJDB_STRAIGHT_WRITER_H

// The decompile's yardstick: the same bytes as the program's XML file and
// blob files, written front to back with a plain buffered writer and no
// document in memory. The bench checks it against the program's output
// byte for byte, so a figure measured with it is an honest one.

#include <cstdint>
#include <string>

#include "converters/KidsObjDBFile.h"

namespace bench {

struct StraightCounts {
    bool ok = false;         // every file was written whole
    uint64_t rows = 0;       // "Row" elements
    uint64_t rows_forms = 0; // "Rows" elements
    uint64_t blob_files = 0;
};

// Writes the XML form of file to xml_path, CR LF line ends, and its blob
// files into blob_dir (created when missing). Names come from names_map as
// the program's decompile takes them.
StraightCounts WriteStraight(const KidsObjDBFile &file, const std::string &xml_path,
                             const std::string &blob_dir);

// The bytes a "multi_str" text compiles back to: each item and a 0.
std::string MultiStrBytes(const std::string &text);

// The name of a column type in the XML form; null for an invalid code.
const char *ColumnTypeText(uint32_t type);

} // namespace bench

#endif // BENCH_KIDSOBJDB_STRAIGHT_WRITER_H
