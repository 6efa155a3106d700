#ifndef CONVERTERS_KIDSOBJDBFILE_H
#define CONVERTERS_KIDSOBJDBFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

// The KIDS object database.
class KidsObjDBFile {
public:
    // Names files: each loader adds its entries to names_map (names.h), a
    // later entry for a hash replacing the earlier one, and prints
    // "Map loaded with %Id values.\n" with the map's size when it succeeds.

    // Reads a binary names file (such as "master.bin") whole. Returns false,
    // with the file reader's message, only when the file cannot be read.
    static bool LoadNamesFileBin(const std::string &path);

    // Adds the entries of size bytes of binary names file. A file cut short
    // keeps its complete entries and stops at the end of the data. Always
    // returns true.
    static bool LoadNamesFileBinBuf(const uint8_t *data, size_t size);

    // Reads a text names file. Returns false when it cannot be examined,
    // opened or read whole, or when LoadNamesFileBuf fails.
    static bool LoadNamesFile(const std::string &path);

    // Parses text names lines up to the first NUL. Returns false at the first
    // invalid hash text; the entries before it stay.
    static bool LoadNamesFileBuf(const char *text);
};

#endif // CONVERTERS_KIDSOBJDBFILE_H
