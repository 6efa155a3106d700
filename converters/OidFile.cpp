/*
 * Reads a binary object-id file and writes it out as a text table of object ids and bone names.
 * Load checks the size, reads the header word and the 12-byte entries into a temporary vector, and
 * swaps them in only when every read succeeded. SaveToTextFile builds the names map when it is
 * first needed and looks up each entry's name_hash in it.
 */
#include "converters/OidFile.h"

#include <cstdio>

#include "common/FixedMemoryStream.h"
#include "common/Utils.h"
#include "common/coding.h"
#include "common/debug.h"
#include "common/platform/filesystem.h"
#include "converters/bones_names.h"
#include "converters/table_names.h"
#include "converters/table_text.h"

namespace {

const size_t kHeaderSize = 4;

} // namespace

bool OidFile::Load(const uint8_t *buffer, size_t size)
{
    Reset();
    if (size < kHeaderSize)
        return false;
    // For example, 28 bytes is 4 + 2*12 and loads two entries, while 30 bytes is rejected.
    if ((size - kHeaderSize) % sizeof(OIDEntry) != 0) {
        DebugPrintf("%s: Invalid size.\n", "virtual bool OidFile::Load(const uint8_t*, size_t)");
        return false;
    }

    FixedMemoryStream stream(buffer, size);
    std::vector<OIDEntry> entries((size - kHeaderSize) / sizeof(OIDEntry));
    uint32_t header = 0;
    // Each entry is read as three 32-bit words.
    if (!ReadFixed32(stream, &header) ||
        !ReadFixed32Array(stream, entries.data(), entries.size() * sizeof(OIDEntry) / 4))
        return false;

    oid_header = header;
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
    // The map is built once; Reset leaves it alone, so later saves reuse it.
    if (bones_map.empty())
        CreateNamesMap();

    bool resolved = true;
    auto write = [&](Utils::TextFileWriter &out) {
        out.Write(";\n; object id,name\n;\n");
        std::string line;
        for (const OIDEntry &entry : oid_entries) {
            line = std::to_string(entry.object_id) + ",";
            auto it = bones_map.find(entry.name_hash);
            if (it != bones_map.end()) {
                line += it->second;
            } else {
                line += UnresolvedName(entry.name_hash);
                resolved = false;
            }
            out.WriteLine(line);
        }
        out.WriteLine("");
    };
    const TableWrite written = WriteTableText(path, write);
    // Only a failure to open prints a message; a failed write or close returns false silently.
    if (written == TableWrite::NotOpened) {
        DebugPrintf("Cannot open \"%s\" for writing.\n", path.c_str());
        return false;
    }
    if (all_resolved && !resolved)
        *all_resolved = false;
    return written == TableWrite::Written;
}
