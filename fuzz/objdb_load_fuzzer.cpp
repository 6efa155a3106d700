// Binary reader of the object database (KidsObjDBFile::Load). Any file that
// loads must save, and its saved (canonical) bytes must load again to the
// same bytes, and survive the XML form: decompiled to a file with its blob
// files, compiled back and saved, it must give the same bytes once more.
#include <memory>
#include <string>
#include <system_error>

#include "converters/KidsObjDBFile.h"
#include "converters/name_hash.h"
#include "converters/names.h"
#include "fuzz/fuzz_support.h"

namespace {

using Bytes = std::unique_ptr<uint8_t[]>;

std::string saved(KidsObjDBFile &file)
{
    size_t size = 0;
    Bytes bytes(file.Save(&size));
    FUZZ_CHECK(bytes != nullptr);
    return std::string(reinterpret_cast<const char *>(bytes.get()), size);
}

// A few known names, so that the XML form writes names as well as hashes:
// ones that read back to their hash, and one listed under a hash it does not
// have (it must be written as the hash).
void fill_names()
{
    if (!names_map.empty())
        return;
    for (const char *name : {"Position", "Name", "Object", "Column", "Data", "a", "multi", "é"})
        names_map[name_hash(name)] = name;
    names_map[0x12345678] = "Position";
    names_map[0x00000001] = "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fill_names();
    KidsObjDBFile file;
    if (!file.Load(data, size))
        return 0;
    const std::string canonical = saved(file);

    KidsObjDBFile reloaded;
    FUZZ_CHECK(reloaded.Load(reinterpret_cast<const uint8_t *>(canonical.data()), canonical.size()));
    FUZZ_CHECK(saved(reloaded) == canonical);

    const std::filesystem::path xml = fuzz::ScratchDir() / "round.kidsobjdb.xml";
    std::error_code error;
    std::filesystem::remove_all(fuzz::ScratchDir() / "round", error);
    FUZZ_CHECK(file.DecompileToFile(xml.string(), true, false));
    KidsObjDBFile compiled;
    FUZZ_CHECK(compiled.CompileFromFile(xml.string(), true, false));
    FUZZ_CHECK(saved(compiled) == canonical);

    file.SortByName();
    file.SortByHash();
    return 0;
}
