#include "converters/OidFile.h"

#include <cstdio>

#include "common/FixedMemoryStream.h"
#include "common/Utils.h"
#include "common/debug.h"
#include "common/platform/filesystem.h"
#include "converters/bones_names.h"

namespace {

const size_t kHeaderSize = 4;

} // namespace

bool OidFile::Load(const uint8_t *buffer, size_t size)
{
    Reset();
    if (size < kHeaderSize)
        return false;
    if ((size - kHeaderSize) % sizeof(OIDEntry) != 0) {
        DebugPrintf("%s: Invalid size.\n", "virtual bool OidFile::Load(const uint8_t*, size_t)");
        return false;
    }

    FixedMemoryStream stream(const_cast<uint8_t *>(buffer), size);
    std::vector<OIDEntry> entries((size - kHeaderSize) / sizeof(OIDEntry));
    uint32_t header = 0;
    if (!stream.Read(&header, sizeof(header)) ||
        !stream.Read(entries.data(), entries.size() * sizeof(OIDEntry)))
        return false;

    oid_header = val32(header);
    for (OIDEntry &entry : entries) {
        entry.object_id = val32(entry.object_id);
        entry.name_hash = val32(entry.name_hash);
        entry.unknown = val32(entry.unknown);
    }
    oid_entries.swap(entries);
    return true;
}

void OidFile::Reset()
{
    oid_header = 0;
    oid_entries.clear();
}

void OidFile::CreateNamesMap()
{
    bones_map.clear();
    parse_names_text(reinterpret_cast<const char *>(bones_names), "void OidFile::CreateNamesMap()",
                     bones_map);
}

bool OidFile::SaveToTextFile(const std::string &path, bool *all_resolved)
{
    if (all_resolved)
        *all_resolved = true;
    if (bones_map.empty())
        CreateNamesMap();

    // Binary mode: the line ends are written as CR LF on every platform.
    FILE *file = Platform::OpenFile(path, "wb");
    if (!file) {
        DebugPrintf("Cannot open \"%s\" for writing.\n", path.c_str());
        return false;
    }

    bool ok = std::fputs(";\r\n; object id,name\r\n;\r\n", file) >= 0;
    for (const OIDEntry &entry : oid_entries) {
        if (!ok)
            break;
        auto it = bones_map.find(entry.name_hash);
        std::string name;
        if (it != bones_map.end()) {
            name = it->second;
        } else {
            name = unresolved_table_name(entry.name_hash);
            if (all_resolved)
                *all_resolved = false;
        }
        ok = std::fprintf(file, "%u,%s\r\n", entry.object_id, name.c_str()) >= 0;
    }
    ok = ok && std::fputs("\r\n", file) >= 0;
    // Closing flushes what is still buffered: its failure is a failed write.
    if (std::fclose(file) != 0)
        ok = false;
    return ok;
}
