// The object database to its XML document.
#include <cstring>
#include <memory>

#include "common/Utils.h"
#include "converters/KidsObjDBFile.h"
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

void append_row(TiXmlElement *column_element, int value)
{
    TiXmlElement *row = new TiXmlElement("Row");
    row->SetAttribute("value", value);
    column_element->LinkEndChild(row);
}

void append_rows(const KidsODBColumn &column, TiXmlElement *element)
{
    switch (column.type) {
    case KIDSODB_INT8:
        for (const KidsODBValue8 &row : column.values8)
            append_row(element, int(int8_t(row.value)));
        break;
    case KIDSODB_UINT8:
        for (const KidsODBValue8 &row : column.values8)
            append_row(element, Utils::UnsignedToHexString(row.value, true, true));
        break;
    case KIDSODB_INT16:
        for (const KidsODBValue16 &row : column.values16)
            append_row(element, int(int16_t(row.value)));
        break;
    case KIDSODB_UINT16:
        for (const KidsODBValue16 &row : column.values16)
            append_row(element, Utils::UnsignedToHexString(row.value, true, true));
        break;
    case KIDSODB_INT32:
        for (const KidsODBValue32 &row : column.values32)
            append_row(element, int(int32_t(row.value)));
        break;
    case KIDSODB_UINT32:
        for (const KidsODBValue32 &row : column.values32)
            append_row(element, kidsobjdb_name_text(row.value));
        break;
    case KIDSODB_FLOAT:
        for (const KidsODBValue32 &row : column.values32)
            append_row(element, Utils::FloatToString(float_of(row.value)));
        break;
    case KIDSODB_VECTOR2:
        for (const KidsODBValue64 &row : column.values64)
            append_row(element, floats_text(row.v, 2));
        break;
    case KIDSODB_VECTOR3:
        for (const KidsODBValue96 &row : column.values96)
            append_row(element, floats_text(row.v, 3));
        break;
    case KIDSODB_VECTOR4:
        for (const KidsODBValue128 &row : column.values128)
            append_row(element, floats_text(row.v, 4));
        break;
    }
}

} // namespace

const char *kidsodb_type_name(uint32_t type)
{
    switch (type) {
    case KIDSODB_INT8:
        return "int8";
    case KIDSODB_UINT8:
        return "uint8";
    case KIDSODB_INT16:
        return "int16";
    case KIDSODB_UINT16:
        return "uint16";
    case KIDSODB_INT32:
        return "int32";
    case KIDSODB_UINT32:
        return "uint32";
    case KIDSODB_FLOAT:
        return "float";
    case KIDSODB_VECTOR2:
        return "vector2";
    case KIDSODB_VECTOR3:
        return "vector3";
    case KIDSODB_VECTOR4:
        return "vector4";
    default:
        return nullptr;
    }
}

TiXmlElement *KidsODBColumn::Decompile(TiXmlNode *parent, const std::string &object_name,
                                       const std::string &blob_dir, KidsODBBlobNames *blob_names,
                                       Utils::PendingFiles *blob_files) const
{
    std::unique_ptr<TiXmlElement> element(new TiXmlElement("Column"));
    std::string name_text = kidsobjdb_name_text(name);
    element->SetAttribute("name", name_text);
    const char *type_name = kidsodb_type_name(type);
    // A record of an invalid type cannot come from a file; it keeps its code
    // as a number so that compiling it refuses it by name.
    element->SetAttribute("type", type_name ? std::string(type_name) : std::to_string(type));

    ByteFormResult form = ByteFormResult::NotUsed;
    if (type == KIDSODB_UINT8)
        form = kidsodb_write_byte_forms(*this, element.get(), object_name, name_text, blob_dir, blob_names,
                                        blob_files);
    if (form == ByteFormResult::Failed)
        return nullptr;
    if (form == ByteFormResult::NotUsed)
        append_rows(*this, element.get());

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
