// The object database's binary form: reader, writer and reset.
#include "converters/KidsObjDBFile.h"

#include <cinttypes>
#include <cstring>

#include "common/FixedMemoryStream.h"
#include "common/MemoryStream.h"
#include "common/Utils.h"
#include "common/debug.h"

namespace
{

const char kLoadSignature[] = "virtual bool KidsObjDBFile::Load(const uint8_t*, size_t)";
const char kSaveSignature[] = "virtual uint8_t* KidsObjDBFile::Save(size_t*)";

const uint32_t kMagicHeader = 0x4B4F445F; // "_DOK"
const uint32_t kMagicObject = 0x4B4F4449; // "IDOK"
const uint32_t kMagicParent = 0x4B4F4452; // "RDOK"

const int kSeekSet = 0;
const int kSeekCur = 1;

// Bytes per row of a type; 0 for an invalid code.
uint64_t row_size(uint32_t type)
{
    switch (type) {
    case KIDSODB_INT8:
    case KIDSODB_UINT8:
        return 1;
    case KIDSODB_INT16:
    case KIDSODB_UINT16:
        return 2;
    case KIDSODB_INT32:
    case KIDSODB_UINT32:
    case KIDSODB_FLOAT:
        return 4;
    case KIDSODB_VECTOR2:
        return 8;
    case KIDSODB_VECTOR3:
        return 12;
    case KIDSODB_VECTOR4:
        return 16;
    default:
        return 0;
    }
}

template <typename T> bool read_rows(FixedMemoryStream &stream, std::vector<T> &rows, uint32_t count)
{
    rows.resize(count);
    return count == 0 || stream.Read(rows.data(), uint64_t(count) * sizeof(T));
}

template <typename T> bool write_rows(MemoryStream &stream, const std::vector<T> &rows)
{
    return rows.empty() || stream.Write(rows.data(), uint64_t(rows.size()) * sizeof(T));
}

// Reads one object record (entry, column headers, rows) at the stream's
// position, which is left after the rows.
bool load_object(const BaseFile &file, FixedMemoryStream &stream, KidsODBObject &object)
{
    uint64_t entry_offset = stream.Tell();
    KidsODBParentEntry entry;
    if (!stream.Read(&entry, sizeof(KidsODBObjectEntry))) {
        DebugPrintf("%s: Failed to read entry\n", kLoadSignature);
        return false;
    }

    uint32_t num_columns;
    uint32_t magic = file.val32(entry.magic);
    if (magic == kMagicObject) {
        KidsODBObjectEntry plain;
        std::memcpy(&plain, &entry, sizeof(plain));
        object.name = file.val32(plain.name);
        object.type = file.val32(plain.type);
        object.version = Utils::GetShortVersion(file.val32(plain.version));
        object.has_parent = false;
        num_columns = file.val32(plain.num_columns);
    } else if (magic == kMagicParent) {
        if (!stream.Seek(-int64_t(sizeof(KidsODBObjectEntry)), kSeekCur) ||
            !stream.Read(&entry, sizeof(entry))) {
            DebugPrintf("%s: Failed to read entry (2).\n", kLoadSignature);
            return false;
        }
        object.name = file.val32(entry.name);
        object.version = Utils::GetShortVersion(file.val32(entry.version));
        object.parent_object_file = file.val32(entry.parent_object_file);
        object.parent_object = file.val32(entry.parent_object);
        object.has_parent = true;
        num_columns = file.val32(entry.num_columns);
    } else {
        DebugPrintf("%s: Unknown entry signature at 0x%" PRIx64 "\n", kLoadSignature, entry_offset);
        return false;
    }

    // Headers are collected first, so that nothing is sized for a count that
    // the data cannot hold: a count too large for the bytes left reads until
    // the data ends and fails there, as the read of each header would.
    std::vector<KidsODBColumnHeader> headers;
    uint64_t remaining = stream.GetSize() - stream.Tell();
    if (uint64_t(num_columns) * sizeof(KidsODBColumnHeader) <= remaining)
        headers.reserve(num_columns);
    for (uint32_t i = 0; i < num_columns; i++) {
        uint64_t offset = stream.Tell();
        KidsODBColumnHeader header;
        if (!stream.Read(&header.type, 4)) {
            DebugPrintf("%s: Failed to read column type (in column at 0x%" PRIx64 ").\n", kLoadSignature,
                        offset);
            return false;
        }
        if (!stream.Read(&header.num_rows, 4)) {
            DebugPrintf("%s: Failed to read num of rows (in column at 0x%" PRIx64 ").\n", kLoadSignature,
                        offset);
            return false;
        }
        if (!stream.Read(&header.name, 4)) {
            DebugPrintf("%s: Failed to read coluumn name (in column at 0x%" PRIx64 ").\n", kLoadSignature,
                        offset);
            return false;
        }
        header.type = file.val32(header.type);
        if (row_size(header.type) == 0) {
            DebugPrintf("%s: Unknown column type 0x%x (in column at 0x%" PRIx64 ").\n", kLoadSignature,
                        header.type, offset);
            return false;
        }
        headers.push_back(header);
    }

    // The rows of all columns follow the headers back to back: refuse, as a
    // short read would, row counts that the rest of the data cannot hold.
    remaining = stream.GetSize() - stream.Tell();
    for (const KidsODBColumnHeader &header : headers) {
        uint64_t bytes = uint64_t(file.val32(header.num_rows)) * row_size(header.type);
        if (bytes > remaining)
            return false;
        remaining -= bytes;
    }

    object.columns.resize(headers.size());
    for (size_t i = 0; i < headers.size(); i++) {
        KidsODBColumn &column = object.columns[i];
        column.type = headers[i].type;
        column.name = file.val32(headers[i].name);
        uint32_t count = file.val32(headers[i].num_rows);
        bool ok = false;
        switch (column.type) {
        case KIDSODB_INT8:
        case KIDSODB_UINT8:
            ok = read_rows(stream, column.values8, count);
            break;
        case KIDSODB_INT16:
        case KIDSODB_UINT16:
            ok = read_rows(stream, column.values16, count);
            break;
        case KIDSODB_INT32:
        case KIDSODB_UINT32:
        case KIDSODB_FLOAT:
            ok = read_rows(stream, column.values32, count);
            break;
        case KIDSODB_VECTOR2:
            ok = read_rows(stream, column.values64, count);
            break;
        case KIDSODB_VECTOR3:
            ok = read_rows(stream, column.values96, count);
            break;
        case KIDSODB_VECTOR4:
            ok = read_rows(stream, column.values128, count);
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Writes one object record and its padding at the end of the stream.
bool save_object(const BaseFile &file, MemoryStream &stream, const KidsODBObject &object)
{
    uint64_t entry_offset = stream.Tell();
    uint32_t num_columns = uint32_t(object.columns.size());
    KidsODBObjectEntry plain = {};
    KidsODBParentEntry parent = {};
    const void *entry;
    size_t entry_size;
    uint32_t *size_field;
    if (object.has_parent) {
        parent.magic = file.val32(kMagicParent);
        parent.version = file.val32(Utils::GetLongVersion(object.version));
        parent.name = file.val32(object.name);
        parent.parent_object_file = file.val32(object.parent_object_file);
        parent.parent_object = file.val32(object.parent_object);
        parent.num_columns = file.val32(num_columns);
        entry = &parent;
        entry_size = sizeof(parent);
        size_field = &parent.entry_size;
    } else {
        plain.magic = file.val32(kMagicObject);
        plain.version = file.val32(Utils::GetLongVersion(object.version));
        plain.name = file.val32(object.name);
        plain.type = file.val32(object.type);
        plain.num_columns = file.val32(num_columns);
        entry = &plain;
        entry_size = sizeof(plain);
        size_field = &plain.entry_size;
    }
    if (!stream.Write(entry, entry_size))
        return false;

    for (const KidsODBColumn &column : object.columns) {
        uint32_t type = file.val32(column.type);
        if (!stream.Write(&type, 4))
            return false;
        if (row_size(column.type) == 0) {
            DebugPrintf("%s: Internal error, type 0x%x not handled in save code.\n", kSaveSignature,
                        column.type);
            return false;
        }
        KidsODBColumnHeader header;
        header.type = type;
        header.num_rows = file.val32(uint32_t(column.GetNumRows()));
        header.name = file.val32(column.name);
        if (!stream.Write(&header.num_rows, 8))
            return false;
    }

    for (const KidsODBColumn &column : object.columns) {
        bool ok = false;
        switch (column.type) {
        case KIDSODB_INT8:
        case KIDSODB_UINT8:
            ok = write_rows(stream, column.values8);
            break;
        case KIDSODB_INT16:
        case KIDSODB_UINT16:
            ok = write_rows(stream, column.values16);
            break;
        case KIDSODB_INT32:
        case KIDSODB_UINT32:
        case KIDSODB_FLOAT:
            ok = write_rows(stream, column.values32);
            break;
        case KIDSODB_VECTOR2:
            ok = write_rows(stream, column.values64);
            break;
        case KIDSODB_VECTOR3:
            ok = write_rows(stream, column.values96);
            break;
        case KIDSODB_VECTOR4:
            ok = write_rows(stream, column.values128);
            break;
        }
        if (!ok)
            return false;
    }

    uint64_t end = stream.GetSize();
    *size_field = file.val32(uint32_t(end - entry_offset));
    if (!stream.Seek(int64_t(entry_offset), kSeekSet) || !stream.Write(entry, entry_size))
        return false;
    return stream.Seek(int64_t(end), kSeekSet) && stream.Align(4);
}

} // namespace

size_t KidsODBColumn::GetNumRows() const
{
    switch (type) {
    case KIDSODB_INT8:
    case KIDSODB_UINT8:
        return values8.size();
    case KIDSODB_INT16:
    case KIDSODB_UINT16:
        return values16.size();
    case KIDSODB_INT32:
    case KIDSODB_UINT32:
    case KIDSODB_FLOAT:
        return values32.size();
    case KIDSODB_VECTOR2:
        return values64.size();
    case KIDSODB_VECTOR3:
        return values96.size();
    case KIDSODB_VECTOR4:
        return values128.size();
    default:
        return 0;
    }
}

void KidsObjDBFile::Reset()
{
    objects.clear();
    objects.shrink_to_fit();
    name_file = 0;
    version = 0;
    platform = 10;
}

bool KidsObjDBFile::Load(const uint8_t *buffer, size_t size)
{
    FixedMemoryStream stream(const_cast<uint8_t *>(buffer), size);
    KidsODBHeader header;
    if (!stream.Read(&header, sizeof(header)) || val32(header.magic) != kMagicHeader)
        return false;

    name_file = val32(header.name_file);
    version = Utils::GetShortVersion(val32(header.version));
    platform = val32(header.platform);
    if (!stream.Seek(int64_t(val32(header.first_entry)), kSeekSet))
        return false;

    // Every record takes at least an entry's 24 bytes. A count that the rest
    // of the data cannot hold is not sized for: the records read until the
    // data ends and the load fails there.
    uint32_t num_objects = val32(header.num_objects);
    objects.clear();
    bool fits = uint64_t(num_objects) * sizeof(KidsODBObjectEntry) <= stream.GetSize() - stream.Tell();
    if (fits)
        objects.resize(num_objects);

    for (uint32_t i = 0; i < num_objects; i++) {
        if (!fits)
            objects.emplace_back();
        if (!load_object(*this, stream, objects[i]))
            return false;
        uint64_t pos = stream.Tell();
        uint64_t padded = (pos + 3) & ~uint64_t(3);
        if (padded > stream.GetSize())
            padded = stream.GetSize();
        stream.Seek(int64_t(padded), kSeekSet);
    }

    UserPrintf("%zd objects read.\n", ptrdiff_t(objects.size()));
    return true;
}

uint8_t *KidsObjDBFile::Save(size_t *size)
{
    MemoryStream stream;
    KidsODBHeader header;
    header.magic = val32(kMagicHeader);
    header.version = val32(Utils::GetLongVersion(version));
    header.first_entry = val32(sizeof(KidsODBHeader));
    header.platform = val32(platform);
    header.num_objects = val32(uint32_t(objects.size()));
    header.name_file = val32(name_file);
    header.file_size = 0;
    if (!stream.Write(&header, sizeof(header)))
        return nullptr;

    // Reserve the whole file at once: growing in 4 MiB steps would copy a
    // large database over and over. Shrinking keeps the block.
    uint64_t expected = sizeof(header);
    for (const KidsODBObject &object : objects) {
        expected += object.has_parent ? sizeof(KidsODBParentEntry) : sizeof(KidsODBObjectEntry);
        for (const KidsODBColumn &column : object.columns)
            expected += sizeof(KidsODBColumnHeader) + column.GetNumRows() * row_size(column.type);
        expected = (expected + 3) & ~uint64_t(3);
    }
    if (!stream.Resize(expected) || !stream.Resize(sizeof(header)))
        return nullptr;

    for (const KidsODBObject &object : objects) {
        if (!save_object(*this, stream, object))
            return nullptr;
    }

    uint64_t total = stream.GetSize();
    header.file_size = val32(uint32_t(total));
    if (!stream.Seek(0, kSeekSet) || !stream.Write(&header, sizeof(header)))
        return nullptr;

    uint8_t *memory = static_cast<uint8_t *>(stream.GetMemory(true));
    if (!memory)
        return nullptr;
    *size = size_t(total);
    return memory;
}
