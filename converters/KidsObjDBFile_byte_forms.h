#ifndef CONVERTERS_KIDSOBJDBFILE_BYTE_FORMS_H
#define CONVERTERS_KIDSOBJDBFILE_BYTE_FORMS_H

// The forms in which the XML form writes the rows of a byte column: one
// "Row" per byte, or one "Rows" element that carries them all. Not for
// callers outside the object database's units.

#include <cstddef>
#include <cstdint>
#include <string>

#include "converters/KidsObjDBFile.h"

// The forms of a byte column, tried in this order; the first that carries
// the bytes exactly is the column's.
enum class KidsODBRowsKind {
    String,     // "Rows" with "value": the bytes before the final 0
    StringList, // "Rows" with "multi_str": the strings joined by ", "
    BlobFile,   // "Rows" with "binary": the name of the blob file holding the bytes
    PerByte,    // one "Row" element per byte
};

struct KidsODBRowsForm {
    KidsODBRowsKind kind = KidsODBRowsKind::PerByte;
    std::string text; // the attribute's text; "" for a blob file, named by the writer of blob files
};

// The attribute of the "Rows" element of kind; NULL for PerByte.
const char *kidsodb_rows_attribute(KidsODBRowsKind kind);

// The form of the column's rows: PerByte for every column but a byte
// column whose bytes another form carries exactly. The one place that says
// which columns go to blob files. Writes nothing.
KidsODBRowsForm kidsodb_rows_form(const KidsODBColumn &column);

// True when the column's bytes go to a blob file.
inline bool kidsodb_in_blob_file(const KidsODBColumn &column)
{
    return column.IsBlob() && kidsodb_rows_form(column).kind == KidsODBRowsKind::BlobFile;
}

// Makes the column's bytes (its rows) the count bytes at bytes.
void kidsodb_set_column_bytes(KidsODBColumn &column, const uint8_t *bytes, size_t count);

#endif // CONVERTERS_KIDSOBJDBFILE_BYTE_FORMS_H
