#include "converters/OidFile.h"

#include <cstdio>

#include "common/FixedMemoryStream.h"
#include "common/Utils.h"
#include "common/debug.h"
#include "common/platform/filesystem.h"
#include "converters/bones_names.h"
#include "converters/table_names.h"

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

    // CR LF line ends on every platform. The whole text is built first and
    // written at once, so that the file is replaced only when complete.
    std::string text = ";\r\n; object id,name\r\n;\r\n";
    bool resolved = true;
    for (const OIDEntry &entry : oid_entries) {
        auto it = bones_map.find(entry.name_hash);
        std::string name;
        if (it != bones_map.end()) {
            name = it->second;
        } else {
            name = UnresolvedName(entry.name_hash);
            resolved = false;
        }
        text += std::to_string(entry.object_id) + "," + name + "\r\n";
    }
    text += "\r\n";

    uint64_t written =
        Utils::WriteFileST(path, reinterpret_cast<const uint8_t *>(text.data()), text.size(), false, false);
    if (written == UINT64_MAX) {
        DebugPrintf("Cannot open \"%s\" for writing.\n", path.c_str());
        return false;
    }
    if (all_resolved && !resolved)
        *all_resolved = false;
    return written == text.size();
}
