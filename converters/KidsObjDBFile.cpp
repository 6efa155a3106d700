// The object database's binary form: reader, writer and reset.
#include "converters/KidsObjDBFile.h"

#include <cinttypes>
#include <new>

#include "common/FixedMemoryStream.h"
#include "common/MemoryStream.h"
#include "common/Utils.h"
#include "common/coding.h"
#include "common/debug.h"
#include "converters/KidsObjDBFile_columns.h"

namespace {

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
    const KidsODBColumnTypeDefinition *definition = kidsodb_column_type(type);
    return definition ? definition->row_size : 0;
}

// Every on-disk record is a run of 32-bit words.
template <typename Record> bool read_record(Stream &stream, Record &record)
{
    static_assert(sizeof(Record) % 4 == 0, "a record of 32-bit words");
    return ReadFixed32Array(stream, &record, sizeof(Record) / 4);
}

template <typename Record> bool write_record(Stream &stream, const Record &record)
{
    static_assert(sizeof(Record) % 4 == 0, "a record of 32-bit words");
    return WriteFixed32Array(stream, &record, sizeof(Record) / 4);
}

// Rows lie back to back in the file, in words of their values' width: bytes,
// 16-bit words, or 32-bit words (the floats of the vector types by their
// bits).
bool read_row_words(Stream &stream, KidsODBValue8 *rows, size_t count)
{
    return count == 0 || stream.Read(rows, count);
}

bool read_row_words(Stream &stream, KidsODBValue16 *rows, size_t count)
{
    return ReadFixed16Array(stream, rows, count);
}

template <typename Row> bool read_row_words(Stream &stream, Row *rows, size_t count)
{
    return ReadFixed32Array(stream, rows, count * (sizeof(Row) / 4));
}

bool write_row_words(Stream &stream, const KidsODBValue8 *rows, size_t count)
{
    return count == 0 || stream.Write(rows, count);
}

bool write_row_words(Stream &stream, const KidsODBValue16 *rows, size_t count)
{
    return WriteFixed16Array(stream, rows, count);
}

template <typename Row> bool write_row_words(Stream &stream, const Row *rows, size_t count)
{
    return WriteFixed32Array(stream, rows, count * (sizeof(Row) / 4));
}

// Reads one object record (entry, column headers, rows) at the stream's
// position, which is left after the rows.
bool load_object(FixedMemoryStream &stream, KidsODBObject &object)
{
    uint64_t entry_offset = stream.Tell();
    KidsODBObjectEntry plain;
    if (!read_record(stream, plain)) {
        DebugPrintf("%s: Failed to read entry\n", kLoadSignature);
        return false;
    }

    uint32_t num_columns;
    if (plain.magic == kMagicObject) {
        object.name = plain.name;
        object.type = plain.type;
        object.version = Utils::GetShortVersion(plain.version);
        object.has_parent = false;
        num_columns = plain.num_columns;
    } else if (plain.magic == kMagicParent) {
        // The longer entry of an object read from a parent, read again whole.
        KidsODBParentEntry entry;
        if (!stream.Seek(-int64_t(sizeof(KidsODBObjectEntry)), kSeekCur) || !read_record(stream, entry)) {
            DebugPrintf("%s: Failed to read entry (2).\n", kLoadSignature);
            return false;
        }
        object.name = entry.name;
        object.version = Utils::GetShortVersion(entry.version);
        object.parent_object_file = entry.parent_object_file;
        object.parent_object = entry.parent_object;
        object.has_parent = true;
        num_columns = entry.num_columns;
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
        if (!ReadFixed32(stream, &header.type)) {
            DebugPrintf("%s: Failed to read column type (in column at 0x%" PRIx64 ").\n", kLoadSignature,
                        offset);
            return false;
        }
        if (!ReadFixed32(stream, &header.num_rows)) {
            DebugPrintf("%s: Failed to read num of rows (in column at 0x%" PRIx64 ").\n", kLoadSignature,
                        offset);
            return false;
        }
        if (!ReadFixed32(stream, &header.name)) {
            DebugPrintf("%s: Failed to read coluumn name (in column at 0x%" PRIx64 ").\n", kLoadSignature,
                        offset);
            return false;
        }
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
        uint64_t bytes = uint64_t(header.num_rows) * row_size(header.type);
        if (bytes > remaining)
            return false;
        remaining -= bytes;
    }

    object.columns.resize(headers.size());
    for (size_t i = 0; i < headers.size(); i++) {
        KidsODBColumn &column = object.columns[i];
        column.type = headers[i].type;
        column.name = headers[i].name;
        uint32_t count = headers[i].num_rows;
        bool ok = kidsodb_visit_rows(column, [&stream, count](auto &rows) {
            rows.resize(count);
            return read_row_words(stream, rows.data(), count);
        });
        if (!ok)
            return false;
    }
    return true;
}

// Writes one object record and its padding at the end of the stream.
bool save_object(MemoryStream &stream, const KidsODBObject &object)
{
    uint64_t entry_offset = stream.Tell();
    uint32_t num_columns = uint32_t(object.columns.size());
    KidsODBObjectEntry plain = {};
    KidsODBParentEntry parent = {};
    if (object.has_parent) {
        parent.magic = kMagicParent;
        parent.version = Utils::GetLongVersion(object.version);
        parent.name = object.name;
        parent.parent_object_file = object.parent_object_file;
        parent.parent_object = object.parent_object;
        parent.num_columns = num_columns;
    } else {
        plain.magic = kMagicObject;
        plain.version = Utils::GetLongVersion(object.version);
        plain.name = object.name;
        plain.type = object.type;
        plain.num_columns = num_columns;
    }
    // The entry is written again once its size is known.
    auto write_entry = [&]() {
        return object.has_parent ? write_record(stream, parent) : write_record(stream, plain);
    };
    if (!write_entry())
        return false;

    for (const KidsODBColumn &column : object.columns) {
        if (!WriteFixed32(stream, column.type))
            return false;
        if (row_size(column.type) == 0) {
            DebugPrintf("%s: Internal error, type 0x%x not handled in save code.\n", kSaveSignature,
                        column.type);
            return false;
        }
        if (!WriteFixed32(stream, uint32_t(column.GetNumRows())) || !WriteFixed32(stream, column.name))
            return false;
    }

    for (const KidsODBColumn &column : object.columns) {
        bool ok = kidsodb_visit_rows(column, [&stream](const auto &rows) {
            return write_row_words(stream, rows.data(), rows.size());
        });
        if (!ok)
            return false;
    }

    uint64_t end = stream.GetSize();
    plain.entry_size = parent.entry_size = uint32_t(end - entry_offset);
    if (!stream.Seek(int64_t(entry_offset), kSeekSet) || !write_entry())
        return false;
    return stream.Seek(int64_t(end), kSeekSet) && stream.Align(4);
}

} // namespace

bool KidsODBFileSize::AddEntry(bool has_parent, uint64_t num_columns)
{
    uint64_t entry = has_parent ? sizeof(KidsODBParentEntry) : sizeof(KidsODBObjectEntry);
    if (entry > Room() || num_columns > (Room() - entry) / sizeof(KidsODBColumnHeader))
        return false;
    total_ += entry + num_columns * sizeof(KidsODBColumnHeader);
    return true;
}

bool KidsODBFileSize::AddRows(uint64_t bytes)
{
    if (bytes > Room())
        return false;
    total_ += bytes;
    return true;
}

void KidsODBFileSize::EndRecord()
{
    // kMaxFileSize is a multiple of 4: a total within it stays within once
    // padded.
    total_ = (total_ + 3) & ~uint64_t(3);
}

size_t KidsODBColumn::GetNumRows() const
{
    return kidsodb_visit_rows(*this, [](const auto &rows) { return rows.size(); });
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
    FixedMemoryStream stream(buffer, size);
    KidsODBHeader header;
    if (!read_record(stream, header) || header.magic != kMagicHeader)
        return false;

    name_file = header.name_file;
    version = Utils::GetShortVersion(header.version);
    platform = header.platform;
    if (!stream.Seek(int64_t(header.first_entry), kSeekSet))
        return false;

    // Every record takes at least an entry's 24 bytes. A count that the rest
    // of the data cannot hold is not sized for: the records read until the
    // data ends and the load fails there.
    uint32_t num_objects = header.num_objects;
    objects.clear();
    bool fits = uint64_t(num_objects) * sizeof(KidsODBObjectEntry) <= stream.GetSize() - stream.Tell();
    if (fits)
        objects.resize(num_objects);

    for (uint32_t i = 0; i < num_objects; i++) {
        if (!fits)
            objects.emplace_back();
        if (!load_object(stream, objects[i]))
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
    header.magic = kMagicHeader;
    header.version = Utils::GetLongVersion(version);
    header.first_entry = sizeof(KidsODBHeader);
    header.platform = platform;
    header.num_objects = uint32_t(objects.size());
    header.name_file = name_file;
    header.file_size = 0;
    if (!write_record(stream, header))
        return nullptr;

    // Sized before anything is written: a database whose fields would not
    // hold their values is refused rather than written wrapped. The whole
    // file is reserved at once: growing in 4 MiB steps would copy a large
    // database over and over. Shrinking keeps the block.
    KidsODBFileSize file_size;
    for (const KidsODBObject &object : objects) {
        bool fits = file_size.AddEntry(object.has_parent, object.columns.size());
        for (const KidsODBColumn &column : object.columns)
            fits = fits && file_size.AddRows(column.GetNumRows() * row_size(column.type));
        if (!fits) {
            DebugPrintf("%s: The database is too large for its binary form, which holds less than 4 GiB.\n",
                        kSaveSignature);
            return nullptr;
        }
        file_size.EndRecord();
    }
    if (!stream.Resize(file_size.Total()) || !stream.Resize(sizeof(header)))
        throw std::bad_alloc(); // a block of less than 4 GiB that cannot be had

    for (const KidsODBObject &object : objects) {
        if (!save_object(stream, object))
            return nullptr;
    }

    uint64_t total = stream.GetSize();
    header.file_size = uint32_t(total);
    if (!stream.Seek(0, kSeekSet) || !write_record(stream, header))
        return nullptr;

    uint8_t *memory = static_cast<uint8_t *>(stream.GetMemory(true));
    if (!memory)
        return nullptr;
    *size = size_t(total);
    return memory;
}
