// The layout follows what TinyXML prints for the program's document: a
// declaration line, elements indented by four spaces per level, an element
// without children closed with " />", attribute values escaped (& < > " '
// and bytes below 32 as "&#xNN;") and put in single quotes when the value
// holds a double quote; every line end written as CR LF.
#include "bench/kidsobjdb_straight_writer.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/Utils.h"

namespace bench {

namespace {

// Output writes to the file in chunks of about this size (1 MiB).
const size_t kChunk = 1 << 20;

class Output {
public:
    // The extra reserve leaves room for the text that tips the buffer past a chunk.
    explicit Output(std::FILE *file) : file_(file) { buffer_.reserve(kChunk + 4096); }

    void Put(const char *text, size_t size)
    {
        buffer_.append(text, size);
        // One Put larger than a chunk is buffered and written whole, not split.
        if (buffer_.size() >= kChunk)
            Flush();
    }
    void Put(const std::string &text) { Put(text.data(), text.size()); }
    // N - 1 drops a string literal's terminating NUL.
    template <size_t N> void Put(const char (&text)[N]) { Put(text, N - 1); }

    // A line end, then the indentation of depth.
    void NewLine(int depth)
    {
        // CR LF and 32 spaces, so sizeof is 35 and depths up to 8 (2 + 32 = 34 bytes) come from
        // this one string. Deeper levels fall back to the loop.
        static const char spaces[] = "\r\n                                ";
        size_t size = 2 + 4 * size_t(depth);
        if (size < sizeof(spaces)) {
            Put(spaces, size);
            return;
        }
        Put("\r\n");
        for (int i = 0; i < depth; i++)
            Put("    ");
    }

    void Int(int value)
    {
        char text[16];
        // 16 characters hold any int with its sign.
        char *end = std::to_chars(text, text + sizeof(text), value).ptr;
        Put(text, size_t(end - text));
    }

    // "0x" and width lower-case hexadecimal digits.
    void Hex(uint32_t value, int width)
    {
        static const char digits[] = "0123456789abcdef";
        char text[10] = {'0', 'x'};
        for (int i = 0; i < width; i++)
            text[2 + i] = digits[(value >> (4 * (width - 1 - i))) & 0xF];
        Put(text, size_t(2 + width));
    }

    // " name=" and the value, escaped and quoted.
    void Attribute(const char *name, const std::string &value)
    {
        Put(" ");
        Put(name, std::strlen(name));
        // Both quote characters are escaped below anyway; the quote choice only follows the layout
        // described above.
        char quote = value.find('"') == std::string::npos ? '"' : '\'';
        Put("=");
        Put(&quote, 1);
        // start marks the first byte not yet written, so each run of plain bytes goes out in one
        // Put; e.g. "a&b" is written as "a", "&amp;", then "b" after the loop.
        size_t start = 0;
        for (size_t i = 0; i < value.size(); i++) {
            unsigned char c = static_cast<unsigned char>(value[i]);
            const char *entity = nullptr;
            char code[8];
            switch (c) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\'':
                entity = "&apos;";
                break;
            default:
                // Bytes of 32 and above, non-ASCII ones included, are copied unchanged.
                if (c >= 32)
                    continue;
                // A tab (9), for example, becomes "&#x09;".
                std::snprintf(code, sizeof(code), "&#x%02X;", c);
                entity = code;
            }
            Put(value.data() + start, i - start);
            Put(entity, std::strlen(entity));
            start = i + 1;
        }
        Put(value.data() + start, value.size() - start);
        Put(&quote, 1);
    }
    void Attribute(const char *name, int value)
    {
        Put(" ");
        Put(name, std::strlen(name));
        Put("=\"");
        Int(value);
        Put("\"");
    }

    bool Flush()
    {
        // A failed write stays recorded in failed_. The buffer is still cleared, and later output
        // keeps going to the file.
        if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
            failed_ = true;
        buffer_.clear();
        return !failed_;
    }

private:
    std::FILE *file_;
    std::string buffer_;
    bool failed_ = false;
};

} // namespace

std::string MultiStrBytes(const std::string &text)
{
    std::vector<std::string> items;
    // Splits on commas and ends each item with a NUL. The pugixml parse and ByteForm both call it,
    // so the two sides turn multi_str text into the same bytes.
    Utils::GetMultipleStrings(text, items, ',', false, false);
    std::string bytes;
    for (const std::string &item : items) {
        bytes += item;
        bytes += '\0';
    }
    return bytes;
}

// Returns null for any code without a name; Column then writes the number instead, and the parse
// rejects it.
const char *ColumnTypeText(uint32_t type)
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
    }
    return nullptr;
}

namespace {

float float_of(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string bytes_of(const KidsODBColumn &column, size_t count)
{
    // The first count bytes of the column's values.
    return std::string(reinterpret_cast<const char *>(column.values8.data()), count);
}

class Writer {
public:
    Writer(Output &out, const std::string &blob_dir, StraightCounts &counts)
        : out_(out), blob_dir_(blob_dir), counts_(counts)
    {
    }

    // False when a blob file cannot be written.
    bool Database(const KidsObjDBFile &file)
    {
        out_.Put("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<KidsObjDB");
        out_.Attribute("version", int(file.version));
        out_.Attribute("platform", int(file.platform));
        out_.Attribute("name_file", kidsobjdb_name_text(file.name_file));
        // A database without objects is a single self-closing root element.
        if (file.objects.empty()) {
            out_.Put(" />\r\n");
            return true;
        }
        out_.Put(">");
        for (const KidsODBObject &object : file.objects) {
            out_.NewLine(1);
            if (!Object(object))
                return false;
        }
        out_.Put("\r\n</KidsObjDB>\r\n");
        return true;
    }

private:
    bool Object(const KidsODBObject &object)
    {
        // Computed once, because it also names the object's blob files.
        std::string name = kidsobjdb_name_text(object.name);
        out_.Put("<Object");
        out_.Attribute("version", int(object.version));
        out_.Attribute("name", name);
        if (object.has_parent) {
            out_.Attribute("parent_object_file", kidsobjdb_name_text(object.parent_object_file));
            out_.Attribute("parent_object", kidsobjdb_name_text(object.parent_object));
        } else {
            out_.Attribute("type", kidsobjdb_name_text(object.type));
        }
        if (object.columns.empty()) {
            out_.Put(" />");
            return true;
        }
        out_.Put(">");
        for (const KidsODBColumn &column : object.columns) {
            out_.NewLine(2);
            if (!Column(column, name))
                return false;
        }
        out_.NewLine(1);
        out_.Put("</Object>");
        return true;
    }

    bool Column(const KidsODBColumn &column, const std::string &object_name)
    {
        std::string name = kidsobjdb_name_text(column.name);
        out_.Put("<Column");
        out_.Attribute("name", name);
        const char *type = ColumnTypeText(column.type);
        out_.Attribute("type", type ? std::string(type) : std::to_string(column.type));
        // Only uint8 columns can use a Rows form; every other type is written row by row.
        if (column.type == KIDSODB_UINT8) {
            switch (ByteForm(column, object_name, name)) {
            case Form::Written:
                out_.NewLine(2);
                out_.Put("</Column>");
                return true;
            case Form::Failed:
                return false;
            case Form::NotUsed:
                break;
            }
        }
        // A column without rows closes itself, like the empty float columns the generator makes.
        if (column.GetNumRows() == 0) {
            out_.Put(" />");
            return true;
        }
        out_.Put(">");
        Rows(column);
        out_.NewLine(2);
        out_.Put("</Column>");
        return true;
    }

    void RowStart()
    {
        out_.NewLine(3);
        // Numeric rows open the quote directly, since digits and "0x" never need escaping.
        out_.Put("<Row value=\"");
        counts_.rows++;
    }

    void Floats(const float *values, int count)
    {
        RowStart();
        for (int i = 0; i < count; i++) {
            if (i)
                out_.Put(", ");
            out_.Put(Utils::FloatToString(values[i]));
        }
        out_.Put("\" />");
    }

    void Rows(const KidsODBColumn &column)
    {
        switch (column.type) {
        case KIDSODB_INT8:
            for (const KidsODBValue8 &row : column.values8) {
                RowStart();
                out_.Int(int8_t(row.value));
                out_.Put("\" />");
            }
            break;
        case KIDSODB_UINT8:
            for (const KidsODBValue8 &row : column.values8) {
                RowStart();
                out_.Hex(row.value, 2);
                out_.Put("\" />");
            }
            break;
        case KIDSODB_INT16:
            for (const KidsODBValue16 &row : column.values16) {
                RowStart();
                out_.Int(int16_t(row.value));
                out_.Put("\" />");
            }
            break;
        case KIDSODB_UINT16:
            for (const KidsODBValue16 &row : column.values16) {
                RowStart();
                out_.Hex(row.value, 4);
                out_.Put("\" />");
            }
            break;
        case KIDSODB_INT32:
            for (const KidsODBValue32 &row : column.values32) {
                RowStart();
                out_.Int(int32_t(row.value));
                out_.Put("\" />");
            }
            break;
        case KIDSODB_UINT32:
            for (const KidsODBValue32 &row : column.values32) {
                out_.NewLine(3);
                out_.Put("<Row");
                // Name text goes through Attribute because it may hold characters that must be
                // escaped.
                out_.Attribute("value", kidsobjdb_name_text(row.value));
                out_.Put(" />");
                counts_.rows++;
            }
            break;
        case KIDSODB_FLOAT:
            for (const KidsODBValue32 &row : column.values32) {
                float value = float_of(row.value);
                Floats(&value, 1);
            }
            break;
        case KIDSODB_VECTOR2:
            for (const KidsODBValue64 &row : column.values64)
                Floats(row.v, 2);
            break;
        case KIDSODB_VECTOR3:
            for (const KidsODBValue96 &row : column.values96)
                Floats(row.v, 3);
            break;
        case KIDSODB_VECTOR4:
            for (const KidsODBValue128 &row : column.values128)
                Floats(row.v, 4);
            break;
        }
    }

    // Written: a Rows element closed the column. Failed: a blob file could not be written.
    // NotUsed: fall through to rows.
    enum class Form { NotUsed, Written, Failed };

    // The first "Rows" form that carries the bytes exactly, as the
    // decompile chooses it: a string, a string list, a blob file.
    Form ByteForm(const KidsODBColumn &column, const std::string &object_name, const std::string &column_name)
    {
        size_t count = column.values8.size();
        if (column.IsString()) {
            // count - 1 drops the terminating NUL that IsString requires.
            std::string text = bytes_of(column, count - 1);
            if (kidsobjdb_xml_safe(text))
                return RowsElement("value", text);
        }
        if (column.IsStringArray()) {
            std::vector<std::string> items;
            column.GetStringArray(items);
            std::string text = Utils::ToSingleString(items, ", ", false);
            // The joined list counts only if splitting it again gives exactly the column's bytes.
            // An item holding ", " splits into extra items, so such a column falls back to a blob
            // or to rows.
            if (kidsobjdb_xml_safe(text) && MultiStrBytes(text) == bytes_of(column, count))
                return RowsElement("multi_str", text);
        }
        // Columns that fit no form are written row by row.
        if (!column.IsBlob())
            return Form::NotUsed;

        // Claim is given every blob file name, so two columns never share a file.
        std::string file_name = blob_names_.Claim(kidsobjdb_blob_file_name(object_name, column_name));
        if (!blob_dir_made_) {
            std::error_code error;
            // The directory is created once per writer and its error is ignored; a failed fopen
            // below still reports the problem.
            std::filesystem::create_directories(blob_dir_, error);
            blob_dir_made_ = true;
        }
        std::string path = Utils::MakePathString(blob_dir_, file_name);
        std::FILE *file = std::fopen(path.c_str(), "wb");
        if (!file)
            return Form::Failed;
        bool written = std::fwrite(column.values8.data(), 1, count, file) == count;
        if (std::fclose(file) != 0 || !written)
            return Form::Failed;
        counts_.blob_files++;
        return RowsElement("binary", file_name);
    }

    Form RowsElement(const char *attribute, const std::string &value)
    {
        // Closes the Column start tag before the Rows element; Column writes the closing tag
        // afterwards.
        out_.Put(">");
        out_.NewLine(3);
        out_.Put("<Rows");
        out_.Attribute(attribute, value);
        out_.Put(" />");
        counts_.rows_forms++;
        return Form::Written;
    }

    Output &out_;
    std::string blob_dir_;
    bool blob_dir_made_ = false;
    KidsODBBlobNames blob_names_;
    StraightCounts &counts_;
};

} // namespace

StraightCounts WriteStraight(const KidsObjDBFile &file, const std::string &xml_path,
                             const std::string &blob_dir)
{
    StraightCounts counts;
    std::FILE *stream = std::fopen(xml_path.c_str(), "wb");
    // If the XML file cannot be opened, the counts come back with ok false.
    if (!stream)
        return counts;
    // Unbuffered because Output already buffers; a second buffer would only copy the bytes again.
    std::setvbuf(stream, nullptr, _IONBF, 0); // the Output buffers
    Output out(stream);
    Writer writer(out, blob_dir, counts);
    bool written = writer.Database(file);
    // Flush runs even after a failed Database, so the output is written out before the stream is
    // closed.
    written = out.Flush() && written;
    counts.ok = std::fclose(stream) == 0 && written;
    return counts;
}

} // namespace bench
