#ifndef CONVERTERS_KIDSOBJDBFILE_XML_H
#define CONVERTERS_KIDSOBJDBFILE_XML_H

// Shared by the units of the object database's XML form; not for callers.

#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_columns.h"

enum class ByteFormResult {
    NotUsed, // none of the "Rows" forms applies: write one "Row" per byte
    Written, // the column is written as one "Rows" element
    Failed,  // the blob file could not be written (reported)
};

// What becomes of the blob file of a column written in the blob form.
enum class BlobWrite {
    Write,    // written (into blob_files when given, else replaced at once)
    NameOnly, // its name is claimed, the file is not touched
};

// The "Rows" element of a byte column: its one attribute and the text.
struct KidsODBRowsForm {
    ByteFormResult result = ByteFormResult::NotUsed;
    const char *attribute = nullptr; // "value", "multi_str" or "binary"
    std::string text;
};

// Chooses the first "Rows" form that carries the bytes of a byte column
// exactly (string, string list, blob file), and writes its blob file as
// blob_write says. A blob file goes into blob_files when given, to be put in
// place later; otherwise it is replaced at once.
KidsODBRowsForm kidsodb_rows_form(const KidsODBColumn &column, const std::string &object_text,
                                  const std::string &column_text, const std::string &blob_dir,
                                  KidsODBBlobNames *blob_names, Utils::PendingFiles *blob_files,
                                  BlobWrite blob_write = BlobWrite::Write);

// Appends the "value" text of one row as the XML form writes it (unescaped).
void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue8 &row);
void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue16 &row);
void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue32 &row);
void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue64 &row);
void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue96 &row);
void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue128 &row);

// What compiling one document keeps besides the database: the size of the
// binary file that the database will make, counted element by element so
// that a document the binary form cannot hold is refused at the element
// that passes the limit; and its blob files, which are only measured as
// their elements are read, and read once the whole document is known to
// fit. A blob file named again and again counts each time, and none is read
// when the sizes alone tell that the database would not fit.
class KidsODBCompileState {
public:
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

    // Measures the blob file at path, named by the "Rows" element at line,
    // and counts it for column, whose bytes it becomes in ReadBlobFiles.
    // False after a message when it cannot be read or does not fit.
    bool AddBlobFile(KidsODBColumn &column, const std::string &path, int line,
                     const std::string &column_text);
    // Reads every blob file counted into its column. False after a message.
    bool ReadBlobFiles();

private:
    struct BlobFile {
        KidsODBColumn *column;
        std::string path;
        int line;
        std::string object_text;
        std::string column_text;
        uint64_t size; // as measured
    };

    KidsODBFileSize size_;
    std::string object_text_;
    std::vector<BlobFile> blob_files_;
};

// Reads a "Rows" element into column; false after a message. The bytes of a
// blob file are left to state: the column stays empty until
// state.ReadBlobFiles.
bool kidsodb_read_rows_element(KidsODBColumn &column, const TiXmlElement *rows, const std::string &blob_dir,
                               KidsODBCompileState &state, const std::string &column_text);

#endif // CONVERTERS_KIDSOBJDBFILE_XML_H
