// What compiling one document keeps besides the database: the size of its
// binary form, counted as the elements are read, and its blob files.
#include "converters/KidsObjDBFile_compile_state.h"

#include <algorithm>
#include <memory>

#include "common/debug.h"
#include "converters/KidsObjDBFile_byte_forms.h"

namespace {

// The row count of a column is stored in 32 bits.
const uint64_t kMaxColumnBytes = 0xFFFFFFFFull;

// Says why the blob file name, named by the "Rows" element at line, cannot
// be read: it is no regular file, or it holds more bytes (size) than a
// column or than the room left in the database's binary form. False.
bool refuse_blob_file(KidsODBBlobReader &reader, const std::string &name, int line, Utils::EntryRead result,
                      uint64_t size, uint64_t room, const std::string &object_text,
                      const std::string &column_text)
{
    const std::string path = reader.EntryPath(name);
    if (result == Utils::EntryRead::NotAFile) {
        DebugPrintf("Error in <Rows> at line %d. The attribute \"binary\" must name a file in the blob "
                    "directory, but \"%s\" is a link or not a regular file.\n",
                    line, path.c_str());
    } else if (result == Utils::EntryRead::TooLarge && size > kMaxColumnBytes) {
        DebugPrintf("Error in <Rows> at line %d. The file \"%s\" is too large for a column.\n", line,
                    path.c_str());
    } else if (result == Utils::EntryRead::TooLarge && size > room) {
        DebugPrintf("Error in <Rows> at line %d. The file \"%s\" makes the database too large for its binary "
                    "form, which holds less than 4 GiB (column \"%s\" of object \"%s\").\n",
                    line, path.c_str(), column_text.c_str(), object_text.c_str());
    }
    return false;
}

} // namespace

bool KidsODBCompileState::BeginObject(const TiXmlElement *element, const std::string &object_text,
                                      bool has_parent, uint64_t num_columns)
{
    object_text_ = object_text;
    if (size_.AddEntry(has_parent, num_columns))
        return true;
    DebugPrintf("Error in Object at line %d. Object \"%s\" makes the database too large for its binary form, "
                "which holds less than 4 GiB.\n",
                element->Row(), object_text.c_str());
    return false;
}

bool KidsODBCompileState::AddRows(const char *tag, const TiXmlElement *element,
                                  const std::string &column_text, uint64_t bytes)
{
    if (size_.AddRows(bytes))
        return true;
    DebugPrintf("Error in %s at line %d. Column \"%s\" of object \"%s\" makes the database too large for its "
                "binary form, which holds less than 4 GiB.\n",
                tag, element->Row(), column_text.c_str(), object_text_.c_str());
    return false;
}

bool KidsODBCompileState::AddBlobFile(KidsODBColumn &column, const std::string &name, int line,
                                      const std::string &column_text)
{
    uint64_t size = 0;
    Utils::EntryRead measured = blob_reader_.Measure(name, line, &size);
    if (measured == Utils::EntryRead::Done && (size > kMaxColumnBytes || size > size_.Room()))
        measured = Utils::EntryRead::TooLarge;
    if (measured != Utils::EntryRead::Done)
        return refuse_blob_file(blob_reader_, name, line, measured, size, size_.Room(), object_text_,
                                column_text);
    size_.AddRows(size); // measured within the room
    blob_files_.push_back({&column, name, line, object_text_, column_text, size});
    return true;
}

bool KidsODBCompileState::ReadBlobFiles()
{
    for (const BlobFile &file : blob_files_) {
        // A file that has grown since it was measured may take what is left,
        // in whole 4-byte steps, so that its record's padding still fits.
        uint64_t room = file.size + (size_.Room() & ~uint64_t(3));
        uint8_t *data = nullptr;
        uint64_t size = 0;
        Utils::EntryRead read =
            blob_reader_.Read(file.name, file.line, std::min(room, kMaxColumnBytes), &data, &size);
        if (read != Utils::EntryRead::Done)
            return refuse_blob_file(blob_reader_, file.name, file.line, read, size, room, file.object_text,
                                    file.column_text);
        std::unique_ptr<uint8_t[]> bytes(data);
        kidsodb_set_column_bytes(*file.column, bytes.get(), size_t(size));
        if (size > file.size)
            size_.AddRows((size - file.size + 3) & ~uint64_t(3));
    }
    return true;
}
