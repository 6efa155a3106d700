// The XML document back to the object database.
#include <cstring>

#include "common/Utils.h"
#include "common/debug.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_xml.h"
#include "converters/names.h"

namespace
{

// Type names in the order they are matched.
const uint32_t kTypesInMatchOrder[] = {KIDSODB_INT8,    KIDSODB_UINT8,  KIDSODB_INT16, KIDSODB_UINT16,
                                       KIDSODB_INT32,   KIDSODB_UINT32, KIDSODB_FLOAT, KIDSODB_VECTOR2,
                                       KIDSODB_VECTOR3, KIDSODB_VECTOR4};

uint32_t bits_of(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Reads the "value" of a "Row" element into the column's vector.
bool read_row(KidsODBColumn &column, const TiXmlElement *row)
{
    switch (column.type) {
    case KIDSODB_INT8: {
        int8_t value;
        if (!Utils::ReadAttrSigned(row, "value", &value))
            return false;
        column.values8.push_back({uint8_t(value)});
        return true;
    }
    case KIDSODB_UINT8: {
        uint8_t value;
        if (!Utils::ReadAttrUnsigned(row, "value", &value))
            return false;
        column.values8.push_back({value});
        return true;
    }
    case KIDSODB_INT16: {
        int16_t value;
        if (!Utils::ReadAttrSigned(row, "value", &value))
            return false;
        column.values16.push_back({uint16_t(value)});
        return true;
    }
    case KIDSODB_UINT16: {
        uint16_t value;
        if (!Utils::ReadAttrUnsigned(row, "value", &value))
            return false;
        column.values16.push_back({value});
        return true;
    }
    case KIDSODB_INT32: {
        int32_t value;
        if (!Utils::ReadAttrSigned(row, "value", &value))
            return false;
        column.values32.push_back({uint32_t(value)});
        return true;
    }
    case KIDSODB_UINT32: {
        std::string text;
        if (!Utils::ReadAttrString(row, "value", text))
            return false;
        column.values32.push_back({hash_or_name(text)});
        return true;
    }
    case KIDSODB_FLOAT: {
        float value;
        if (!Utils::ReadAttrFloat(row, "value", &value))
            return false;
        column.values32.push_back({bits_of(value)});
        return true;
    }
    case KIDSODB_VECTOR2: {
        KidsODBValue64 value;
        if (!Utils::ReadAttrMultipleFloats(row, "value", value.v, 2))
            return false;
        column.values64.push_back(value);
        return true;
    }
    case KIDSODB_VECTOR3: {
        KidsODBValue96 value;
        if (!Utils::ReadAttrMultipleFloats(row, "value", value.v, 3))
            return false;
        column.values96.push_back(value);
        return true;
    }
    case KIDSODB_VECTOR4: {
        KidsODBValue128 value;
        if (!Utils::ReadAttrMultipleFloats(row, "value", value.v, 4))
            return false;
        column.values128.push_back(value);
        return true;
    }
    }
    return false;
}

} // namespace

bool KidsODBColumn::Compile(const TiXmlElement *root, const std::string &blob_dir)
{
    std::string name_text;
    std::string type_text;
    if (!Utils::ReadAttrString(root, "name", name_text)) {
        DebugPrintf("Missing attribute \"name\" (in Column at line %d).\n", root->Row());
        return false;
    }
    if (!Utils::ReadAttrString(root, "type", type_text)) {
        DebugPrintf("Missing attribute \"type\" (in Column at line %d).\n", root->Row());
        return false;
    }
    name = hash_or_name(name_text);

    type_text = Utils::ToLowerCase(type_text);
    bool known = false;
    for (uint32_t code : kTypesInMatchOrder) {
        if (type_text == kidsodb_type_name(code)) {
            type = code;
            known = true;
            break;
        }
    }
    if (!known) {
        DebugPrintf("Unrecognized Column type \"%s\" (at line %d).\n", type_text.c_str(), root->Row());
        return false;
    }

    values8.clear();
    values16.clear();
    values32.clear();
    values64.clear();
    values96.clear();
    values128.clear();

    for (const TiXmlElement *child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string &tag = child->ValueStr();
        if (tag == "Row") {
            if (!read_row(*this, child)) {
                DebugPrintf("Failed to read Row at line %d.\n", child->Row());
                return false;
            }
        } else if (tag == "Rows") {
            // A "Rows" element holds the whole column.
            return kidsodb_read_rows_element(*this, child, blob_dir);
        }
    }
    return true;
}

bool KidsODBObject::Compile(const TiXmlElement *root, const std::string &blob_dir)
{
    std::string text;
    if (!Utils::ReadAttrUnsigned(root, "version", &version)) {
        DebugPrintf("Missing attribute \"version\" in Object at line %d.\n", root->Row());
        return false;
    }
    if (!Utils::ReadAttrString(root, "name", text)) {
        DebugPrintf("Missing attribute \"name\" in Object at line %d.\n", root->Row());
        return false;
    }
    name = hash_or_name(text);

    if (Utils::ReadAttrString(root, "type", text)) {
        has_parent = false;
        type = hash_or_name(text);
    } else if (Utils::ReadAttrString(root, "parent_object_file", text)) {
        has_parent = true;
        std::string parent_text;
        if (!Utils::ReadAttrString(root, "parent_object", parent_text)) {
            DebugPrintf("Missing attribute \"parent_object\" in Object at line %d.\n", root->Row());
            return false;
        }
        parent_object_file = hash_or_name(text);
        parent_object = hash_or_name(parent_text);
    } else {
        DebugPrintf("Error in Object at line %d. Was expecting either attribute \"type\" or attribute "
                    "\"parent_object_file\".",
                    root->Row());
        return false;
    }

    columns.resize(size_t(Utils::GetElemCount(root, "Column", nullptr)));
    size_t index = 0;
    for (const TiXmlElement *child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (child->ValueStr() != "Column")
            continue;
        if (!columns[index++].Compile(child, blob_dir))
            return false;
    }
    return true;
}

bool KidsObjDBFile::Compile(TiXmlDocument *doc, bool)
{
    Reset();

    TiXmlHandle handle(doc);
    const TiXmlElement *root = Utils::FindRoot(&handle, "KidsObjDB");
    if (!root) {
        DebugPrintf("Cannot find\"KidsObjDB\" in xml.\n");
        return false;
    }
    if (!Utils::ReadAttrUnsigned(root, "version", &version)) {
        DebugPrintf("Missing attribute \"version\" at line %d.\n", root->Row());
        return false;
    }
    if (!Utils::ReadAttrUnsigned(root, "platform", &platform)) {
        DebugPrintf("Missing attribute \"platform\" at line %d.\n", root->Row());
        return false;
    }
    std::string text;
    if (!Utils::ReadAttrString(root, "name_file", text)) {
        DebugPrintf("Missing attribute \"name_file\" at line %d.\n", root->Row());
        return false;
    }
    name_file = hash_or_name(text);

    objects.resize(size_t(Utils::GetElemCount(root, "Object", nullptr)));
    size_t index = 0;
    for (const TiXmlElement *child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (child->ValueStr() != "Object")
            continue;
        if (!objects[index++].Compile(child, blob_dir))
            return false;
    }
    return true;
}
