// The names-file loaders of the object database.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/FixedMemoryStream.h"
#include "common/Utils.h"
#include "common/coding.h"
#include "common/debug.h"
#include "common/platform/filesystem.h"
#include "converters/KidsObjDBFile.h"
#include "converters/names.h"

namespace {

// The smallest entry of a binary names file: a hash and an empty name's NUL.
const uint64_t kMinBinEntrySize = 5;

} // namespace

// False only when the file cannot be read; the contents themselves never make it fail.
bool KidsObjDBFile::LoadNamesFileBin(const std::string &path)
{
    uint64_t size = 0;
    std::unique_ptr<uint8_t[]> data(Utils::ReadFile(path, &size, true));
    if (!data)
        return false;
    LoadNamesFileBinBuf(data.get(), static_cast<size_t>(size));
    return true;
}

// The data is a 32-bit count followed by entries, each a 32-bit hash and a NUL-terminated name; a
// repeated hash keeps its last name. It returns true even when the count or an entry is cut short.
bool KidsObjDBFile::LoadNamesFileBinBuf(const uint8_t *data, size_t size)
{
    FixedMemoryStream stream(data, size);
    uint32_t count = 0;
    if (ReadFixed32(stream, &count)) {
        // The count is the file's word: reserve no more than its bytes can hold.
        uint64_t remaining = stream.GetSize() - stream.Tell();
        // With a count of 1000000 but 20 bytes left, it reserves room for only 4 more entries.
        names_map.reserve(names_map.size() + std::min<uint64_t>(count, remaining / kMinBinEntrySize));

        for (uint32_t i = 0; i < count; i++) {
            uint32_t hash = 0;
            if (!ReadFixed32(stream, &hash))
                break;
            // The name runs to its NUL, which must lie within the data.
            uint64_t start = stream.Tell();
            uint64_t left = stream.GetSize() - start;
            const uint8_t *name = nullptr;
            // Reads the whole remainder only to get a pointer to it; the Seek below then puts the
            // stream just past the name's NUL.
            if (!stream.FastRead(&name, left))
                break;
            const void *nul = std::memchr(name, '\0', static_cast<size_t>(left));
            // A name with no NUL before the data ends stops loading; entries read before it stay
            // in the map.
            if (!nul)
                break;
            size_t length = static_cast<size_t>(static_cast<const uint8_t *>(nul) - name);
            stream.Seek(static_cast<int64_t>(start + length + 1), 0);
            names_map[hash].assign(reinterpret_cast<const char *>(name), length);
        }
    }
    // Counts the whole map, including names loaded earlier.
    UserPrintf("Map loaded with %zd values.\n", static_cast<ptrdiff_t>(names_map.size()));
    return true;
}

bool KidsObjDBFile::LoadNamesFile(const std::string &path)
{
    uint64_t size = Utils::GetFileSize(path);
    // UINT64_MAX is how GetFileSize reports failure.
    if (size == UINT64_MAX) {
        DebugPrintf("Cannot stat file \"%s\"", path.c_str());
        return false;
    }

    // One byte more than the file, set to NUL, so the text ends as a C string.
    std::unique_ptr<char[]> text(new char[size + 1]);
    text[size] = '\0';

    FILE *file = Platform::OpenFile(path, "rb");
    if (!file) {
        DebugPrintf("Cannot open file \"%s\"", path.c_str());
        return false;
    }
    // A short read fails without parsing, and the file is closed on both paths.
    bool result = std::fread(text.get(), 1, size, file) == size && LoadNamesFileBuf(text.get());
    std::fclose(file);
    return result;
}

bool KidsObjDBFile::LoadNamesFileBuf(const char *text)
{
    if (!parse_names_text(text, "static bool KidsObjDBFile::LoadNamesFileBuf(const char*)", names_map))
        return false;
    // As with the binary loader, the count covers every name in the map, not just this file's.
    UserPrintf("Map loaded with %zd values.\n", static_cast<ptrdiff_t>(names_map.size()));
    return true;
}
