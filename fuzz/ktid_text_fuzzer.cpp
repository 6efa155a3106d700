// Text reader of the texture-id table (KtidFile::LoadFromTextFile): the input is
// written as a text file and read. A table that reads must save to bytes
// that load the same, and go through its text form and back unchanged.
#include "converters/KtidFile.h"
#include "fuzz/tables_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const kTextNames[] = {"c0101.ktid.txt", "MPR_Muscle_Character_c0101_00.ktid.txt"};
    const std::filesystem::path input = fuzz::ScratchDir() / "input.ktid.txt";
    fuzz::WriteFile(input, data, size);
    KtidFile table;
    if (!table.LoadFromTextFile(input.string()))
        return 0;
    fuzz::CheckTableRoundTrip(table, kTextNames[size % 2]);
    return 0;
}
