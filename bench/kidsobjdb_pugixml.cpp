/*
 * Parses a written XML database with pugixml and converts each value the way the compile converts
 * it. Instead of building records, it folds every converted value into a running checksum.
 * ParseWithPugixml loads the file, finds the KidsObjDB root and hands it to a Converter. The
 * Converter walks objects, columns and their Row or Rows children in document order, and records
 * counts and the first error into the caller's ParsedCounts through a reference. The checksum
 * depends on order, so the same values in a different order give a different sum.
 */
#include "bench/kidsobjdb_pugixml.h"

#include <cstring>
#include <vector>

#include <pugixml.hpp>

#include "bench/kidsobjdb_straight_writer.h"
#include "common/Utils.h"
#include "converters/KidsObjDBFile.h"
#include "converters/names.h"

namespace bench {

namespace {

uint32_t bits_of(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

class Converter {
public:
    Converter(const std::string &blob_dir, ParsedCounts &counts) : blob_dir_(blob_dir), counts_(counts) {}

    bool Database(const pugi::xml_node &root)
    {
        // Version, platform and name_file are folded in this order; a missing attribute reads as
        // pugixml's empty value.
        Add(Utils::GetUnsigned(Text(root, "version"), 0));
        Add(Utils::GetUnsigned(Text(root, "platform"), 0));
        Add(hash_or_name(Text(root, "name_file")));
        // Stops at the first object that fails, leaving the checksum partial.
        for (pugi::xml_node object = root.child("Object"); object; object = object.next_sibling("Object")) {
            if (!Object(object))
                return false;
        }
        return true;
    }

    // Fails with a message in counts.error.
    bool Fail(const std::string &why)
    {
        counts_.error = why;
        return false;
    }

private:
    static std::string Text(const pugi::xml_node &node, const char *name)
    {
        return node.attribute(name).value();
    }

    // Multiply by 31 and add, wrapping modulo 2^64; e.g. starting from 0, adding 5 then 2 gives 5
    // × 31 + 2 = 157.
    void Add(uint64_t value) { counts_.checksum = counts_.checksum * 31 + value; }

    bool Object(const pugi::xml_node &object)
    {
        Add(Utils::GetUnsigned(Text(object, "version"), 0));
        Add(hash_or_name(Text(object, "name")));
        // An object with a type attribute is folded by type; any other is folded by its two parent
        // attributes.
        if (object.attribute("type")) {
            Add(hash_or_name(Text(object, "type")));
        } else {
            Add(hash_or_name(Text(object, "parent_object_file")));
            Add(hash_or_name(Text(object, "parent_object")));
        }
        for (pugi::xml_node column = object.child("Column"); column; column = column.next_sibling("Column")) {
            if (!Column(column))
                return false;
        }
        return true;
    }

    bool Column(const pugi::xml_node &column)
    {
        Add(hash_or_name(Text(column, "name")));
        // Matched case-insensitively against the names ColumnTypeText gives for codes 0 to 31; the
        // first code that matches wins.
        std::string type_text = Utils::ToLowerCase(Text(column, "type"));
        uint32_t type = ~0u;
        for (uint32_t code = 0; code < 32 && type == ~0u; code++) {
            const char *name = ColumnTypeText(code);
            if (name && type_text == name)
                type = code;
        }
        if (type == ~0u)
            return Fail("unknown column type " + type_text);
        // Text and comment nodes between rows are skipped.
        for (pugi::xml_node child = column.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element)
                continue;
            if (std::strcmp(child.name(), "Row") == 0) {
                if (!Row(type, Text(child, "value")))
                    return Fail("bad row at offset " + std::to_string(child.offset_debug()));
                counts_.rows++;
            } else if (std::strcmp(child.name(), "Rows") == 0) {
                counts_.rows_forms++;
                // A column holds at most one Rows form, so anything after it is not read.
                return Rows(child);
            }
        }
        return true;
    }

    bool Row(uint32_t type, const std::string &text)
    {
        switch (type) {
        case KIDSODB_INT8:
        case KIDSODB_INT16:
        case KIDSODB_INT32: {
            int32_t value = Utils::GetSigned(text, 0);
            // Out-of-range text fails the row; e.g. "200" in an int8 column exceeds 127.
            int32_t low = type == KIDSODB_INT8 ? -128 : type == KIDSODB_INT16 ? -32768 : INT32_MIN;
            int32_t high = type == KIDSODB_INT8 ? 127 : type == KIDSODB_INT16 ? 32767 : INT32_MAX;
            if (value < low || value > high)
                return false;
            Add(uint32_t(value));
            return true;
        }
        case KIDSODB_UINT8:
        case KIDSODB_UINT16: {
            uint32_t value = Utils::GetUnsigned(text, 0);
            // An uint8 row above 0xFF or an uint16 row above 0xFFFF fails.
            if (value > (type == KIDSODB_UINT8 ? 0xFFu : 0xFFFFu))
                return false;
            Add(value);
            return true;
        }
        case KIDSODB_UINT32:
            Add(hash_or_name(text));
            return true;
        case KIDSODB_FLOAT: {
            float value;
            if (!Utils::ScanFloat(text, value))
                return false;
            Add(bits_of(value));
            return true;
        }
        default: {
            // The vector types land here and need exactly 2, 3 or 4 comma-separated floats; e.g.
            // "1, 2" in a vector3 column fails.
            size_t count = type == KIDSODB_VECTOR2 ? 2 : type == KIDSODB_VECTOR3 ? 3 : 4;
            // items_ is a member so its storage is reused from row to row.
            Utils::GetMultipleStrings(text, items_, ',', true, true);
            if (items_.size() != count)
                return false;
            for (const std::string &item : items_) {
                float value;
                if (!Utils::ScanFloat(item, value))
                    return false;
                Add(bits_of(value));
            }
            return true;
        }
        }
    }

    bool Rows(const pugi::xml_node &rows)
    {
        std::string bytes;
        if (pugi::xml_attribute value = rows.attribute("value")) {
            // A string form stands for its text plus the terminating NUL, and only its byte count
            // is folded.
            bytes = std::string(value.value()) + '\0';
        } else if (pugi::xml_attribute list = rows.attribute("multi_str")) {
            bytes = MultiStrBytes(list.value());
        } else if (pugi::xml_attribute binary = rows.attribute("binary")) {
            uint64_t size = 0;
            // The blob is read whole; its size, then the sum of its first and last bytes, are
            // folded, and an empty file adds only its size.
            uint8_t *data = Utils::ReadFile(Utils::MakePathString(blob_dir_, binary.value()), &size, true);
            if (!data)
                return Fail(std::string("cannot read blob file ") + binary.value());
            Add(size);
            if (size)
                Add(data[0] + data[size - 1]);
            delete[] data;
            counts_.blob_files++;
            return true;
        } else {
            return Fail("Rows without a form");
        }
        Add(bytes.size());
        return true;
    }

    std::string blob_dir_;
    ParsedCounts &counts_;
    std::vector<std::string> items_;
};

} // namespace

ParsedCounts ParseWithPugixml(const std::string &xml_path, const std::string &blob_dir)
{
    ParsedCounts counts;
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_file(xml_path.c_str());
    // A load failure leaves ok false with pugixml's description in error.
    if (!result) {
        counts.error = result.description();
        return counts;
    }
    Converter converter(blob_dir, counts);
    pugi::xml_node root = document.child("KidsObjDB");
    if (!root) {
        converter.Fail("no KidsObjDB element");
        return counts;
    }
    counts.ok = converter.Database(root);
    return counts;
}

} // namespace bench
