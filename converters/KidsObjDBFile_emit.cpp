// The one description of the object database's XML form: which elements,
// in which order, with which attributes and texts. The document that
// Decompile builds and the file that DecompileToFile prints both come from
// here, through their sinks.
#include <charconv>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "common/Utils.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_byte_forms.h"
#include "converters/KidsObjDBFile_columns.h"
#include "converters/KidsObjDBFile_emit.h"

namespace {

// Copies the row's 32 bits into a float unchanged, so the text shows the float those bits encode
// rather than the integer converted to float.
float float_of(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void append_floats(std::string &out, const float *values, size_t count)
{
    // Values are joined by ", " with no separator before the first, so three values print as "a,
    // b, c".
    for (size_t i = 0; i < count; i++) {
        if (i)
            out += ", ";
        out += Utils::FloatToString(values[i]);
    }
}

// Rows of a float type print every element of their v array whatever the kind; any other row is
// printed according to the column's kind.
template <typename Row> void append_value(std::string &out, KidsODBRowKind kind, const Row &row)
{
    if constexpr (kidsodb_float_row<Row>) {
        append_floats(out, row.v, std::size(row.v));
    } else {
        switch (kind) {
        case KidsODBRowKind::Signed: {
            char text[16];
            // The value is converted to the signed type of its own width before printing in
            // decimal, so a row whose bits are all ones prints as -1.
            char *end =
                std::to_chars(text, text + sizeof(text), std::make_signed_t<decltype(row.value)>(row.value))
                    .ptr;
            out.append(text, size_t(end - text));
            return;
        }
        case KidsODBRowKind::Unsigned:
            out += Utils::UnsignedToHexString(row.value, true, true);
            return;
        // The name when it reads back to the same hash and XML can carry it, else the hash's own
        // text.
        case KidsODBRowKind::NameHash:
            out += kidsobjdb_name_text(row.value);
            return;
        case KidsODBRowKind::Float:
            out += Utils::FloatToString(float_of(row.value));
            return;
        // A Floats kind on a row type that is not a float row appends nothing.
        case KidsODBRowKind::Floats:
            return;
        }
    }
}

// One "Row" element per row, its "value" the row's text.
void emit_rows(const KidsODBColumn &column, KidsODBRowKind kind, KidsODBXmlSink &sink)
{
    // One string serves every row, cleared before each, so its buffer is reused instead of
    // allocated per row.
    std::string value;
    // The generic lambda is instantiated for whatever row type the visitor passes, and
    // append_value picks its branch for that type at compile time.
    kidsodb_visit_rows(column, [kind, &sink, &value](const auto &rows) {
        for (const auto &row : rows) {
            value.clear();
            append_value(value, kind, row);
            sink.Row(value);
        }
    });
}

} // namespace

void KidsODBXmlSink::Row(const std::string &value)
{
    Start("Row");
    Attribute("value", value);
    End();
}

const std::string &KidsODBBlobPlan::Next()
{
    // next_ advances only after this check, so a throw leaves the plan where it was.
    if (next_ >= count_)
        throw std::out_of_range("the document names more blob files than were written");
    return set_->Target(next_++);
}

void kidsodb_emit_column(const KidsODBColumn &column, KidsODBBlobPlan &blob_plan, KidsODBXmlSink &sink)
{
    // Null for a type code with no definition; the code is then written as a number.
    const KidsODBColumnTypeDefinition *definition = kidsodb_column_type(column.type);
    sink.Start("Column");
    sink.Attribute("name", kidsobjdb_name_text(column.name));
    // A record of an invalid type cannot come from a file; it keeps its code
    // as a number so that compiling it refuses it by name.
    sink.Attribute("type", definition ? std::string(definition->xml_name) : std::to_string(column.type));

    // Anything but PerByte becomes a single "Rows" element whose attribute depends on the form; a
    // blob-file column takes the next planned name, so columns must reach here in the same order
    // the blob writer wrote them.
    KidsODBRowsForm form = kidsodb_rows_form(column);
    if (form.kind != KidsODBRowsKind::PerByte) {
        sink.Start("Rows");
        sink.Attribute(kidsodb_rows_attribute(form.kind),
                       form.kind == KidsODBRowsKind::BlobFile ? blob_plan.Next() : form.text);
        sink.End();
    } else if (definition) {
        emit_rows(column, definition->kind, sink);
    }
    sink.End();
}

void kidsodb_emit_object(const KidsODBObject &object, KidsODBBlobPlan &blob_plan, KidsODBXmlSink &sink)
{
    sink.Start("Object");
    sink.Attribute("version", int(object.version));
    sink.Attribute("name", kidsobjdb_name_text(object.name));
    // An object with a parent writes its parent file and parent object in place of "type".
    if (object.has_parent) {
        sink.Attribute("parent_object_file", kidsobjdb_name_text(object.parent_object_file));
        sink.Attribute("parent_object", kidsobjdb_name_text(object.parent_object));
    } else {
        sink.Attribute("type", kidsobjdb_name_text(object.type));
    }
    // Columns are emitted in stored order, each blob-form column consuming one name from the plan.
    for (const KidsODBColumn &column : object.columns)
        kidsodb_emit_column(column, blob_plan, sink);
    sink.End();
}

void kidsodb_emit_database(const KidsObjDBFile &file, KidsODBBlobPlan &blob_plan, KidsODBXmlSink &sink)
{
    // The root's attributes come before every object, in the order version, platform, name_file.
    sink.Start("KidsObjDB");
    sink.Attribute("version", int(file.version));
    sink.Attribute("platform", int(file.platform));
    sink.Attribute("name_file", kidsobjdb_name_text(file.name_file));
    for (const KidsODBObject &object : file.objects)
        kidsodb_emit_object(object, blob_plan, sink);
    sink.End();
}
