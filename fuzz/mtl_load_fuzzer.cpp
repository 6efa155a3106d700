// Binary reader of the material table (MtlFile::Load). A table that loads must
// save to bytes that load the same, and go through its text form and back
// to those bytes unchanged. The text file's name, which guides the naming
// of hashes, is one of two, picked by the input's size.
#include "converters/MtlFile.h"
#include "fuzz/tables_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const kTextNames[] = {"c0101.mtl.txt", "pl0a01_tex.mtl.txt"};
    MtlFile table;
    if (!table.Load(data, size))
        return 0;
    fuzz::CheckTableRoundTrip(table, kTextNames[size % 2]);
    return 0;
}
