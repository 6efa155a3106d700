// Binary names-file reader (KidsObjDBFile::LoadNamesFileBinBuf). A file cut
// anywhere keeps its complete entries, so loading never fails and never
// adds more entries than the data holds.
#include "converters/KidsObjDBFile.h"
#include "converters/names.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    names_map.clear();
    FUZZ_CHECK(KidsObjDBFile::LoadNamesFileBinBuf(data, size));
    // An entry takes a 4-byte hash and a NUL at least, after the count.
    FUZZ_CHECK(names_map.size() <= (size < 4 ? 0 : (size - 4) / 5));
    names_map.clear();
    return 0;
}
