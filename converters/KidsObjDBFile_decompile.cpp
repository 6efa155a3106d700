// The object database to its XML document.
#include <charconv>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include "common/Utils.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_columns.h"
#include "converters/KidsObjDBFile_xml.h"

namespace {

float float_of(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void append_floats(std::string &out, const float *values, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        if (i)
            out += ", ";
        out += Utils::FloatToString(values[i]);
    }
}

template <typename Row> void append_value(std::string &out, KidsODBRowKind kind, const Row &row)
{
    if constexpr (kidsodb_float_row<Row>) {
        append_floats(out, row.v, std::size(row.v));
    } else {
        switch (kind) {
        case KidsODBRowKind::Signed: {
            char text[16];
            char *end =
                std::to_chars(text, text + sizeof(text), std::make_signed_t<decltype(row.value)>(row.value))
                    .ptr;
            out.append(text, size_t(end - text));
            return;
        }
        case KidsODBRowKind::Unsigned:
            out += Utils::UnsignedToHexString(row.value, true, true);
            return;
        case KidsODBRowKind::NameHash:
            out += kidsobjdb_name_text(row.value);
            return;
        case KidsODBRowKind::Float:
            out += Utils::FloatToString(float_of(row.value));
            return;
        case KidsODBRowKind::Floats:
            return;
        }
    }
}

// One "Row" element per row.
void append_rows(const KidsODBColumn &column, KidsODBRowKind kind, TiXmlElement *element)
{
    std::string value;
    kidsodb_visit_rows(column, [kind, element, &value](const auto &rows) {
        for (const auto &row : rows) {
            value.clear();
            append_value(value, kind, row);
            TiXmlElement *row_element = new TiXmlElement("Row");
            row_element->SetAttribute("value", value);
            element->LinkEndChild(row_element);
        }
    });
}

} // namespace

void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue8 &row)
{
    append_value(out, kind, row);
}

void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue16 &row)
{
    append_value(out, kind, row);
}

void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue32 &row)
{
    append_value(out, kind, row);
}

void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue64 &row)
{
    append_value(out, kind, row);
}

void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue96 &row)
{
    append_value(out, kind, row);
}

void kidsodb_append_value(std::string &out, KidsODBRowKind kind, const KidsODBValue128 &row)
{
    append_value(out, kind, row);
}

TiXmlElement *KidsODBColumn::Decompile(TiXmlNode *parent, const std::string &object_name,
                                       const std::string &blob_dir, KidsODBBlobPlan *blob_plan) const
{
    std::unique_ptr<TiXmlElement> element(new TiXmlElement("Column"));
    std::string name_text = kidsobjdb_name_text(name);
    element->SetAttribute("name", name_text);
    const KidsODBColumnTypeDefinition *definition = kidsodb_column_type(type);
    // A record of an invalid type cannot come from a file; it keeps its code
    // as a number so that compiling it refuses it by name.
    element->SetAttribute("type", definition ? std::string(definition->xml_name) : std::to_string(type));

    KidsODBRowsForm form;
    if (type == KIDSODB_UINT8)
        form = kidsodb_rows_form(*this);
    if (form.used && std::strcmp(form.attribute, "binary") == 0) {
        if (blob_plan) {
            form.text = blob_plan->names[blob_plan->next++];
        } else {
            // On its own, the column writes its blob file itself.
            KidsODBBlobFiles blob_files(blob_dir, "");
            blob_files.Add(*this, object_name);
            if (!blob_files.Write() || !blob_files.Commit())
                return nullptr;
            form.text = blob_files.Plan().names[0];
        }
    }
    if (form.used) {
        TiXmlElement *rows = new TiXmlElement("Rows");
        rows->SetAttribute(form.attribute, form.text);
        element->LinkEndChild(rows);
    } else if (definition) {
        append_rows(*this, definition->kind, element.get());
    }

    TiXmlElement *result = element.get();
    parent->LinkEndChild(element.release());
    return result;
}

TiXmlElement *KidsODBObject::Decompile(TiXmlNode *parent, const std::string &blob_dir,
                                       KidsODBBlobPlan *blob_plan) const
{
    std::string name_text = kidsobjdb_name_text(name);
    std::unique_ptr<TiXmlElement> element(new TiXmlElement("Object"));
    element->SetAttribute("version", int(version));
    element->SetAttribute("name", name_text);
    if (has_parent) {
        element->SetAttribute("parent_object_file", kidsobjdb_name_text(parent_object_file));
        element->SetAttribute("parent_object", kidsobjdb_name_text(parent_object));
    } else {
        element->SetAttribute("type", kidsobjdb_name_text(type));
    }

    for (const KidsODBColumn &column : columns) {
        if (!column.Decompile(element.get(), name_text, blob_dir, blob_plan))
            return nullptr;
    }

    TiXmlElement *result = element.get();
    parent->LinkEndChild(element.release());
    return result;
}

TiXmlDocument *KidsObjDBFile::Decompile() const
{
    // The blob files are written first and replaced together, once every
    // one of them is complete.
    KidsODBBlobFiles blob_files(blob_dir, "");
    blob_files.AddDatabase(*this);
    if (!blob_files.Write())
        return nullptr;

    std::unique_ptr<TiXmlDocument> doc(new TiXmlDocument());
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));

    std::unique_ptr<TiXmlElement> root(new TiXmlElement("KidsObjDB"));
    root->SetAttribute("version", int(version));
    root->SetAttribute("platform", int(platform));
    root->SetAttribute("name_file", kidsobjdb_name_text(name_file));
    for (const KidsODBObject &object : objects) {
        if (!object.Decompile(root.get(), blob_dir, &blob_files.Plan()))
            return nullptr;
    }
    if (!blob_files.Commit())
        return nullptr;

    doc->LinkEndChild(root.release());
    return doc.release();
}
