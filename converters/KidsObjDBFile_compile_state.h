#ifndef CONVERTERS_KIDSOBJDBFILE_COMPILE_STATE_H
#define CONVERTERS_KIDSOBJDBFILE_COMPILE_STATE_H

// What compiling one document keeps besides the database. Not for callers
// outside the object database's units.

#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_blob_reader.h"

// What compiling one document keeps besides the database: the size of the
// binary file that the database will make, counted element by element so
// that a document the binary form cannot hold is refused at the element
// that passes the limit; and its blob files, which are only measured as
// their elements are read, and read once the whole document is known to
// fit. A blob file named again and again counts each time, and none is read
// when the sizes alone tell that the database would not fit.
class KidsODBCompileState {
public:
    // blob_dir: the folder of the document's blob files.
    explicit KidsODBCompileState(const std::string &blob_dir) : blob_reader_(blob_dir) {}

    // Starts the record of an object: its entry and column headers. False
    // after a message naming the object when they do not fit.
    bool BeginObject(const TiXmlElement *element, const std::string &object_text, bool has_parent,
                     uint64_t num_columns);
    // Counts bytes of rows of the column named column_text, read from
    // element ("Row" or "<Rows>" in the message). False after a message
    // naming the element, the column and the object when they do not fit.
    bool AddRows(const char *tag, const TiXmlElement *element, const std::string &column_text,
                 uint64_t bytes);
    // Ends the record of the object.
    void EndObject() { size_.EndRecord(); }

    // Measures the blob file name of the blob folder, named by the "Rows"
    // element at line, and counts it for column, whose bytes it becomes in
    // ReadBlobFiles. False after a message when it cannot be read or does
    // not fit.
    bool AddBlobFile(KidsODBColumn &column, const std::string &name, int line,
                     const std::string &column_text);
    // Reads every blob file counted into its column. False after a message.
    bool ReadBlobFiles();

private:
    struct BlobFile {
        KidsODBColumn *column;
        std::string name;
        int line;
        std::string object_text;
        std::string column_text;
        uint64_t size; // as measured
    };

    KidsODBFileSize size_;
    std::string object_text_;
    std::vector<BlobFile> blob_files_;
    KidsODBBlobReader blob_reader_;
};

// Reads a "Rows" element into column; false after a message. The bytes of a
// blob file are left to state: the column stays empty until
// state.ReadBlobFiles.
bool kidsodb_read_rows_element(KidsODBColumn &column, const TiXmlElement *rows, KidsODBCompileState &state,
                               const std::string &column_text);

#endif // CONVERTERS_KIDSOBJDBFILE_COMPILE_STATE_H
