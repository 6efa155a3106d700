#ifndef CONVERTERS_TABLE_TEXT_H
#define CONVERTERS_TABLE_TEXT_H

// The text form of the three tables (material, texture-id and object-id):
// lines of comma-separated fields and comment lines that start with ';',
// written with CR LF line ends on every system and read back whatever their
// line ends. What each table's lines hold is the table's own business; the
// names in them follow table_names.h.

#include <functional>
#include <string>
#include <vector>

#include "common/utils/files.h"

// The UTF-8 byte-order mark.
inline constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// text without a UTF-8 byte-order mark at its start.
std::string WithoutByteOrderMark(const std::string &text);

// A line of a table's text that is neither empty nor a comment: its text,
// trimmed of blanks (0x00 to 0x20) at both ends, and that text split at ','
// into fields, each trimmed, empty ones kept and "NULL" read as "".
struct TableLine {
    std::string text;
    std::vector<std::string> fields;
};

// Hands read the lines of the text file at path that a reader of a table
// looks at, one at a time in file order: the text without a byte-order mark
// at its start, split at LF, without the lines that are empty once trimmed
// or begin with ';'. Stops when read returns false. False when read did, or,
// after the message of Utils::ReadTextFile, when the file cannot be read.
bool ReadTableLines(const std::string &path, const std::function<bool(const TableLine &line)> &read);

// Reports a line that does not have the fields its table needs; returns
// false, for the reader to return.
bool RejectTableLine(const TableLine &line);

// How writing a table's text file ended.
enum class TableWrite {
    Written,   // path holds the whole text
    NotOpened, // the new file could not be opened; path is as it was
    Failed,    // writing or replacing failed; path is as it was
};

// Writes the whole file at path with what write writes into it, a line at
// a time (Utils::TextFileWriter: CR LF line ends), replacing an earlier
// file only once the new one is complete. Prints nothing.
TableWrite WriteTableText(const std::string &path, const std::function<void(Utils::TextFileWriter &)> &write);

#endif // CONVERTERS_TABLE_TEXT_H
