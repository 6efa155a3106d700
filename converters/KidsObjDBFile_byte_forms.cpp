// Byte columns in the XML form: the tests that choose a column's form (a
// string, a list of strings, a blob file or one "Row" per byte) and the
// reading of a "Rows" element.
#include <cstring>
#include <string>
#include <vector>

#include "common/Utils.h"
#include "common/debug.h"
#include "common/platform/paths.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_byte_forms.h"
#include "converters/KidsObjDBFile_compile_state.h"

namespace {

// The game keeps this column as raw bytes even when they look like a string.
const uint32_t kNeverStringColumn = 0x39A84A47;

// The columns that the game holds as lists of strings.
const uint32_t kStringListColumns[] = {0x4D269345, 0x17DE9422, 0xCB3EC6E8,
                                       0xC69EB271, 0x2881029B, 0x2E0C3ED0};

// A byte column of more bytes than this goes to a blob file.
const size_t kMaxInlineBytes = 127;

std::string column_bytes(const KidsODBColumn &column, size_t count)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; i++)
        bytes[i] = char(column.values8[i].value);
    return bytes;
}

// The bytes that a "multi_str" text reads back as: every item of the split
// followed by one 0 byte.
std::string multi_str_bytes(const std::string &text)
{
    std::vector<std::string> items;
    Utils::GetMultipleStrings(text, items, ',', false, false);
    std::string bytes;
    for (const std::string &item : items) {
        bytes += item;
        bytes += '\0';
    }
    return bytes;
}

// A "binary" attribute names a file directly inside the blob directory.
// The XML file reads the same on every system: a ':' (a drive or a stream
// on Windows) is refused also where the system would take it.
bool is_bare_file_name(const std::string &name)
{
    return Platform::IsSingleName(name) && name.find(':') == std::string::npos;
}

} // namespace

void kidsodb_set_column_bytes(KidsODBColumn &column, const uint8_t *bytes, size_t count)
{
    column.values8.resize(count);
    if (count)
        std::memcpy(column.values8.data(), bytes, count);
}

bool KidsODBColumn::IsString() const
{
    if (type != KIDSODB_UINT8 || values8.size() < 2 || name == kNeverStringColumn)
        return false;
    if (values8.back().value != 0)
        return false;
    for (size_t i = 0; i + 1 < values8.size(); i++) {
        if (values8[i].value == 0)
            return false;
    }
    return true;
}

bool KidsODBColumn::IsStringArray() const
{
    if (type != KIDSODB_UINT8 || values8.size() < 2)
        return false;
    for (uint32_t hash : kStringListColumns) {
        if (name == hash)
            return true;
    }
    return false;
}

bool KidsODBColumn::IsBlob() const
{
    return type == KIDSODB_UINT8 && values8.size() > kMaxInlineBytes;
}

size_t KidsODBColumn::GetStringArray(std::vector<std::string> &list) const
{
    list.clear();
    std::string current;
    for (const KidsODBValue8 &byte : values8) {
        if (byte.value == 0) {
            list.push_back(current);
            current.clear();
        } else {
            current += char(byte.value);
        }
    }
    return list.size();
}

const char *kidsodb_rows_attribute(KidsODBRowsKind kind)
{
    switch (kind) {
    case KidsODBRowsKind::String:
        return "value";
    case KidsODBRowsKind::StringList:
        return "multi_str";
    case KidsODBRowsKind::BlobFile:
        return "binary";
    case KidsODBRowsKind::PerByte:
        break;
    }
    return nullptr;
}

KidsODBRowsForm kidsodb_rows_form(const KidsODBColumn &column)
{
    KidsODBRowsForm form;
    if (column.type != KIDSODB_UINT8)
        return form;
    size_t count = column.values8.size();
    if (column.IsString()) {
        std::string text = column_bytes(column, count - 1);
        if (kidsobjdb_xml_safe(text)) {
            form.kind = KidsODBRowsKind::String;
            form.text = std::move(text);
            return form;
        }
    }

    if (column.IsStringArray()) {
        std::vector<std::string> items;
        column.GetStringArray(items);
        std::string text = Utils::ToSingleString(items, ", ", false);
        // The list form loses bytes after the last 0, items with ',' and the
        // blanks at their ends, and reads "NULL" as empty: use it only when
        // it reads back to the same bytes.
        if (kidsobjdb_xml_safe(text) && multi_str_bytes(text) == column_bytes(column, count)) {
            form.kind = KidsODBRowsKind::StringList;
            form.text = std::move(text);
            return form;
        }
    }

    if (column.IsBlob())
        form.kind = KidsODBRowsKind::BlobFile;
    return form;
}

bool kidsodb_read_rows_element(KidsODBColumn &column, const TiXmlElement *rows, KidsODBCompileState &state,
                               const std::string &column_text)
{
    int line = rows->Row();
    if (column.type != KIDSODB_UINT8) {
        DebugPrintf("Element for multiple rows <Rows>, can only be used on type uint8. (error at line %d).\n",
                    line);
        return false;
    }
    if (!column.values8.empty()) {
        DebugPrintf("<Row> and <Rows> cannot be mixed (error in line %d).\n", line);
        return false;
    }

    std::string text;
    if (Utils::ReadAttrString(rows, "value", text)) {
        text += '\0';
        kidsodb_set_column_bytes(column, reinterpret_cast<const uint8_t *>(text.data()), text.size());
        return true;
    }
    if (Utils::ReadAttrString(rows, "multi_str", text)) {
        std::string bytes = multi_str_bytes(text);
        kidsodb_set_column_bytes(column, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
        return true;
    }
    if (Utils::ReadAttrString(rows, "binary", text)) {
        if (!is_bare_file_name(text)) {
            DebugPrintf("Error in <Rows> at line %d. The attribute \"binary\" must name a file in the blob "
                        "directory, without a path.",
                        line);
            return false;
        }
        return state.AddBlobFile(column, text, line, column_text);
    }

    DebugPrintf(
        "Error in <Rows> at line %d. Expected one of the following attributes \"value\", \"multi_str\" or "
        "\"binary\" but none found.",
        line);
    return false;
}
