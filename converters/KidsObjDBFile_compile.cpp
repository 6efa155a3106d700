// The XML document back to the object database.
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>

#include "common/Utils.h"
#include "common/debug.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_columns.h"
#include "converters/KidsObjDBFile_compile_state.h"
#include "converters/KidsObjDBFile_set_guard.h"
#include "converters/names.h"

namespace {

// The Float row kind keeps a 32-bit float as its raw bits in an integer row; memcpy copies those
// bits without converting the value.
uint32_t bits_of(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Reads the "value" of a "Row" element into row.
template <typename Row> bool read_value(KidsODBRowKind kind, const TiXmlElement *element, Row &row)
{
    // Vector rows take their "value" as a list of floats, one per 4 bytes of the row, as many as
    // row.v holds.
    if constexpr (kidsodb_float_row<Row>) {
        return Utils::ReadAttrMultipleFloats(element, "value", row.v, std::size(row.v));
    } else {
        using Value = decltype(row.value);
        switch (kind) {
        case KidsODBRowKind::Signed: {
            // The text is read into the signed type of the row's width and then converted to the
            // row's value type, so the range checked is the signed one of that width.
            std::make_signed_t<Value> value;
            if (!Utils::ReadAttrSigned(element, "value", &value))
                return false;
            row.value = Value(value);
            return true;
        }
        case KidsODBRowKind::Unsigned:
            return Utils::ReadAttrUnsigned(element, "value", &row.value);
        case KidsODBRowKind::NameHash: {
            std::string text;
            if (!Utils::ReadAttrString(element, "value", text))
                return false;
            row.value = hash_or_name(text);
            return true;
        }
        case KidsODBRowKind::Float: {
            float value;
            if (!Utils::ReadAttrFloat(element, "value", &value))
                return false;
            row.value = bits_of(value);
            return true;
        }
        // Floats pairs only with rows of 8, 12 or 16 bytes (checked by the table's static_assert),
        // which take the float branch above, so this case only ends the switch.
        case KidsODBRowKind::Floats:
            break;
        }
        return false;
    }
}

} // namespace

// Without a caller's state, a local one serves this column alone, and its blob files are read once
// the column has compiled, so a column compiled by itself ends as one compiled inside a document
// would.
bool KidsODBColumn::Compile(const TiXmlElement *root, const std::string &blob_dir, KidsODBCompileState *state)
{
    // Nesting the call with &own puts every row and blob file of this column through one state,
    // and ReadBlobFiles runs only when the whole column compiled.
    if (!state) {
        KidsODBCompileState own(blob_dir);
        return Compile(root, blob_dir, &own) && own.ReadBlobFiles();
    }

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

    // Lowercasing first lets "UINT8" or "Uint8" match the table's "uint8", whose names are
    // compared exactly.
    type_text = Utils::ToLowerCase(type_text);
    const KidsODBColumnTypeDefinition *definition = kidsodb_column_type_named(type_text);
    if (!definition) {
        DebugPrintf("Unrecognized Column type \"%s\" (at line %d).\n", type_text.c_str(), root->Row());
        return false;
    }
    type = definition->code;

    // Every vector is emptied, not just the one this type uses, so a column compiled again holds
    // only its new rows, and only in the vector its row size picks.
    values8.clear();
    values16.clear();
    values32.clear();
    values64.clear();
    values96.clear();
    values128.clear();

    const KidsODBRowKind kind = definition->kind;
    // The visitor hands over the vector that matches the row size; the lambda's bool becomes the
    // result. The type was found in the table above, so the visitor's default result is not
    // reached here.
    return kidsodb_visit_rows(*this, [&](auto &rows) {
        for (const TiXmlElement *child = root->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const std::string &tag = child->ValueStr();
            if (tag == "Row") {
                typename std::decay_t<decltype(rows)>::value_type row;
                if (!read_value(kind, child, row)) {
                    DebugPrintf("Failed to read Row at line %d.\n", child->Row());
                    return false;
                }
                // The state sees each row and its byte size before the row is stored; when it
                // refuses, the column stops without that row.
                if (!state->AddRows("Row", child, name_text, sizeof(row)))
                    return false;
                rows.push_back(row);
            } else if (tag == "Rows") {
                // A "Rows" element holds the whole column. A blob file was
                // counted as it was measured and its bytes come later, so
                // only the bytes of the other forms count here.
                return kidsodb_read_rows_element(*this, child, *state, name_text) &&
                       state->AddRows("<Rows>", child, name_text, values8.size());
            }
        }
        return true;
    });
}

// As for a column, a missing state is replaced by a local one, whose blob files are read only
// after the whole object compiled.
bool KidsODBObject::Compile(const TiXmlElement *root, const std::string &blob_dir, KidsODBCompileState *state)
{
    if (!state) {
        KidsODBCompileState own(blob_dir);
        return Compile(root, blob_dir, &own) && own.ReadBlobFiles();
    }

    std::string name_text;
    std::string text;
    if (!Utils::ReadAttrUnsigned(root, "version", &version)) {
        DebugPrintf("Missing attribute \"version\" in Object at line %d.\n", root->Row());
        return false;
    }
    if (!Utils::ReadAttrString(root, "name", name_text)) {
        DebugPrintf("Missing attribute \"name\" in Object at line %d.\n", root->Row());
        return false;
    }
    name = hash_or_name(name_text);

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

    // Columns are sized from the count of "Column" children, and index advances only on those
    // children, so each child fills its own slot in document order. BeginObject gets the same
    // count before any column compiles.
    size_t num_columns = size_t(Utils::GetElemCount(root, "Column", nullptr));
    if (!state->BeginObject(root, name_text, has_parent, num_columns))
        return false;
    columns.resize(num_columns);
    size_t index = 0;
    for (const TiXmlElement *child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (child->ValueStr() != "Column")
            continue;
        // A failing column returns at once, so EndObject runs only for an object whose columns all
        // compiled.
        if (!columns[index++].Compile(child, blob_dir, state))
            return false;
    }
    state->EndObject();
    return true;
}

bool KidsObjDBFile::Compile(TiXmlDocument *doc, bool)
{
    // Reset comes first, so a failure part way through leaves no data from an earlier compile
    // mixed with the new.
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
    // A single state serves the whole document; blob files named by "binary" are only recorded
    // while objects compile, and their bytes are read together at the end.
    KidsODBCompileState state(blob_dir);
    size_t index = 0;
    for (const TiXmlElement *child = root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (child->ValueStr() != "Object")
            continue;
        if (!objects[index++].Compile(child, blob_dir, &state))
            return false;
    }
    // The result is false when any recorded blob file cannot be read, even though every element
    // parsed.
    return state.ReadBlobFiles();
}

bool KidsObjDBFile::CompileFromFile(const std::string &path, bool show_error, bool compile_flag)
{
    blob_dir = kidsobjdb_blob_dir(path, ".kidsobjdb");
    // Held until the conversion of the set returns.
    KidsODBSetGuard guard;
    // The guard is taken on both the XML path and the blob folder before anything is read; when it
    // cannot be taken, nothing is compiled. It is released when it goes out of scope at return.
    if (!guard.Take(path, blob_dir))
        return false;
    return BaseFile::CompileFromFile(path, show_error, compile_flag);
}
