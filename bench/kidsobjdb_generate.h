#ifndef BENCH_KIDSOBJDB_GENERATE_H
#define BENCH_KIDSOBJDB_GENERATE_H

// Generated object databases for the benches, and the names file that
// names their hashes.

#include <cstddef>
#include <string>
#include <vector>

#include "converters/KidsObjDBFile.h"

namespace bench {

// Fills file with a database of about target bytes in its binary form:
// objects with and without a parent, columns of every type, strings (some
// that XML escapes), string lists, short byte columns written row by row,
// blob columns, floats of every kind of bits, and names that master.bin
// knows next to hashes it does not. Appends the names to names. Without
// blobs, no column is long enough to go to a blob file.
void GenerateMixed(KidsObjDBFile &file, size_t target, std::vector<std::string> &names, bool blobs = true);

// Fills file with count byte columns of 128 to 383 bytes, ten to an
// object, each written to a blob file of its own: no two files' names are
// alike, in any letter case. Half the objects have names that master.bin
// knows (appended to names, with the columns' names), the others show their
// hash.
void GenerateBlobColumns(KidsObjDBFile &file, size_t count, std::vector<std::string> &names);

// Fills file with one object holding one int8 column of rows rows, named
// by names appended to names.
void GenerateInt8Column(KidsObjDBFile &file, size_t rows, std::vector<std::string> &names);

// Writes a binary names file ("master.bin") of names with their hashes;
// false when it cannot be written.
bool WriteNamesFile(const std::string &path, const std::vector<std::string> &names);

} // namespace bench

#endif // BENCH_KIDSOBJDB_GENERATE_H
