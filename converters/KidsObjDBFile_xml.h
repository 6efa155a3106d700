#ifndef CONVERTERS_KIDSOBJDBFILE_XML_H
#define CONVERTERS_KIDSOBJDBFILE_XML_H

// Shared by the units of the object database's XML form; not for callers.

#include <string>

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

// Reads a "Rows" element into column; false after a message.
bool kidsodb_read_rows_element(KidsODBColumn &column, const TiXmlElement *rows, const std::string &blob_dir);

#endif // CONVERTERS_KIDSOBJDBFILE_XML_H
