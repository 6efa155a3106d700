#ifndef CONVERTERS_KIDSOBJDBFILE_XML_H
#define CONVERTERS_KIDSOBJDBFILE_XML_H

// Shared by the units of the object database's XML form; not for callers.

#include <string>

#include <tinyxml.h>

#include "converters/KidsObjDBFile.h"

enum class ByteFormResult {
    NotUsed, // none of the "Rows" forms applies: write one "Row" per byte
    Written, // a "Rows" element was appended
    Failed,  // the blob file could not be written (reported)
};

// Writes a byte column in the first of its "Rows" forms that carries its
// bytes exactly (string, string list, blob file). A blob file goes into
// blob_files when given, to be put in place later; otherwise it is replaced
// at once.
ByteFormResult kidsodb_write_byte_forms(const KidsODBColumn &column, TiXmlElement *column_element,
                                        const std::string &object_text, const std::string &column_text,
                                        const std::string &blob_dir, KidsODBBlobNames *blob_names,
                                        Utils::PendingFiles *blob_files);

// Reads a "Rows" element into column; false after a message.
bool kidsodb_read_rows_element(KidsODBColumn &column, const TiXmlElement *rows, const std::string &blob_dir);

#endif // CONVERTERS_KIDSOBJDBFILE_XML_H
