// The object database to its XML document.
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include "common/Utils.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_columns.h"
#include "converters/KidsObjDBFile_xml.h"

namespace
{

float float_of(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string floats_text(const float *values, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; i++) {
        if (i)
            text += ", ";
        text += Utils::FloatToString(values[i]);
    }
    return text;
}

void append_row(TiXmlElement *column_element, const std::string &value)
{
    TiXmlElement *row = new TiXmlElement("Row");
    row->SetAttribute("value", value);
    column_element->LinkEndChild(row);
}

// The text of one row's value.
template <typename Row> std::string value_text(KidsODBRowKind kind, const Row &row)
{
    if constexpr (kidsodb_float_row<Row>) {
        return floats_text(row.v, std::size(row.v));
    } else {
        using Value = decltype(row.value);
        switch (kind) {
        case KidsODBRowKind::Signed:
            return std::to_string(std::make_signed_t<Value>(row.value));
        case KidsODBRowKind::Unsigned:
            return Utils::UnsignedToHexString(row.value, true, true);
        case KidsODBRowKind::NameHash:
            return kidsobjdb_name_text(row.value);
        case KidsODBRowKind::Float:
            return Utils::FloatToString(float_of(row.value));
        case KidsODBRowKind::Floats:
            break;
        }
        return std::string();
    }
}

// One "Row" element per row.
void append_rows(const KidsODBColumn &column, KidsODBRowKind kind, TiXmlElement *element)
{
    kidsodb_visit_rows(column, [kind, element](const auto &rows) {
        for (const auto &row : rows)
            append_row(element, value_text(kind, row));
    });
}

} // namespace

TiXmlElement *KidsODBColumn::Decompile(TiXmlNode *parent, const std::string &object_name,
                                       const std::string &blob_dir, KidsODBBlobNames *blob_names,
                                       Utils::PendingFiles *blob_files) const
{
    std::unique_ptr<TiXmlElement> element(new TiXmlElement("Column"));
    std::string name_text = kidsobjdb_name_text(name);
    element->SetAttribute("name", name_text);
    const KidsODBColumnTypeDefinition *definition = kidsodb_column_type(type);
    // A record of an invalid type cannot come from a file; it keeps its code
    // as a number so that compiling it refuses it by name.
    element->SetAttribute("type", definition ? std::string(definition->xml_name) : std::to_string(type));

    ByteFormResult form = ByteFormResult::NotUsed;
    if (type == KIDSODB_UINT8)
        form = kidsodb_write_byte_forms(*this, element.get(), object_name, name_text, blob_dir, blob_names,
                                        blob_files);
    if (form == ByteFormResult::Failed)
        return nullptr;
    if (form == ByteFormResult::NotUsed && definition)
        append_rows(*this, definition->kind, element.get());

    TiXmlElement *result = element.get();
    parent->LinkEndChild(element.release());
    return result;
}

TiXmlElement *KidsODBObject::Decompile(TiXmlNode *parent, const std::string &blob_dir,
                                       KidsODBBlobNames *blob_names, Utils::PendingFiles *blob_files) const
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
        if (!column.Decompile(element.get(), name_text, blob_dir, blob_names, blob_files))
            return nullptr;
    }

    TiXmlElement *result = element.get();
    parent->LinkEndChild(element.release());
    return result;
}

TiXmlDocument *KidsObjDBFile::Decompile() const
{
    std::unique_ptr<TiXmlDocument> doc(new TiXmlDocument());
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));

    std::unique_ptr<TiXmlElement> root(new TiXmlElement("KidsObjDB"));
    root->SetAttribute("version", int(version));
    root->SetAttribute("platform", int(platform));
    root->SetAttribute("name_file", kidsobjdb_name_text(name_file));

    // Within DecompileToFile the blob files wait for the XML file; on their
    // own they wait only for each other.
    Utils::PendingFiles own_blobs(Utils::PendingFiles::Links::Replace);
    Utils::PendingFiles *blob_files = pending_blobs_ ? pending_blobs_ : &own_blobs;
    KidsODBBlobNames blob_names;
    for (const KidsODBObject &object : objects) {
        if (!object.Decompile(root.get(), blob_dir, &blob_names, blob_files))
            return nullptr;
    }
    if (!own_blobs.Commit(true))
        return nullptr;

    doc->LinkEndChild(root.release());
    return doc.release();
}
