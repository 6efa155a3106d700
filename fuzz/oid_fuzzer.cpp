// Binary reader of the object-id file (OidFile::Load) and its text writer.
// A file that loads must be written as text.
#include <string>

#include "converters/OidFile.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OidFile file;
    file.CreateNamesMap();
    if (!file.Load(data, size))
        return 0;
    const std::filesystem::path text = fuzz::ScratchDir() / "input.oid.txt";
    bool all_resolved = false;
    FUZZ_CHECK(file.SaveToTextFile(text.string(), &all_resolved));
    // Three comment lines, one line per entry and an empty last line, each
    // ending in CR LF.
    const std::string written = fuzz::ReadFile(text);
    size_t lines = 0;
    for (size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at + 2))
        lines++;
    FUZZ_CHECK(lines == 4 + (size - 4) / 12);
    FUZZ_CHECK(written.compare(written.size() - 4, 4, "\r\n\r\n") == 0);
    return 0;
}
