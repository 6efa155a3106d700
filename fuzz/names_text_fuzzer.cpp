// Text names-file reader (KidsObjDBFile::LoadNamesFileBuf), read up to the
// first NUL of the input.
#include <algorithm>
#include <string>

#include "converters/KidsObjDBFile.h"
#include "converters/names.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    names_map.clear();
    const bool loaded = KidsObjDBFile::LoadNamesFileBuf(text.c_str());
    // Every line ends in a line feed or at the end: no more entries than lines.
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    FUZZ_CHECK(names_map.size() <= lines);
    (void)loaded;
    names_map.clear();
    return 0;
}
