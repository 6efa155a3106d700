// Text reader of the material table (MtlFile::LoadFromTextFile): the input is
// written as a text file and read. A table that reads must save to bytes
// that load the same, and go through its text form and back unchanged.
#include "converters/MtlFile.h"
#include "fuzz/tables_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const kTextNames[] = {"c0101.mtl.txt", "pl0a01_tex.mtl.txt"};
    const std::filesystem::path input = fuzz::ScratchDir() / "input.mtl.txt";
    fuzz::WriteFile(input, data, size);
    MtlFile table;
    if (!table.LoadFromTextFile(input.string()))
        return 0;
    fuzz::CheckTableRoundTrip(table, kTextNames[size % 2]);
    return 0;
}
