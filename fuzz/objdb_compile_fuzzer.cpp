// XML reader of the object database (KidsObjDBFile::CompileFromFile) with
// its blob files. The input is the XML text; bytes after its first NUL
// become the blob file "blob.bin" beside it. Whatever compiles must save,
// and the saved bytes must load and save again unchanged.
#include <cstring>
#include <memory>
#include <string>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (names_map.empty()) {
        for (const char *name : {"Position", "Name", "Object", "Column", "Data"})
            names_map[name_hash(name)] = name;
    }
    const auto *nul = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    const size_t xml_size = nul ? static_cast<size_t>(nul - data) : size;

    const std::filesystem::path dir = fuzz::ScratchDir();
    const std::filesystem::path blob_dir = dir / "input";
    std::filesystem::create_directories(blob_dir);
    std::filesystem::remove(blob_dir / "blob.bin");
    if (nul)
        fuzz::WriteFile(blob_dir / "blob.bin", nul + 1, size - xml_size - 1);
    fuzz::WriteFile(dir / "input.kidsobjdb.xml", data, xml_size);

    KidsObjDBFile file;
    if (!file.CompileFromFile((dir / "input.kidsobjdb.xml").string(), true, false))
        return 0;
    const std::string bytes = saved(file);
    KidsObjDBFile loaded;
    FUZZ_CHECK(loaded.Load(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()));
    FUZZ_CHECK(saved(loaded) == bytes);
    return 0;
}
