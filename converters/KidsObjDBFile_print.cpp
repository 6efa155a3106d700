// The object database written as its XML file a piece at a time: the bytes
// are those of TinyXML's printing of the document that Decompile builds, but
// no more than one chunk of the text exists at once, however large the
// database.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/Utils.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_columns.h"
#include "converters/KidsObjDBFile_xml.h"

namespace {

// The text is handed to the file in pieces of about this size.
const size_t kPrintChunk = 64 * 1024;

// Depths of the elements below the document.
const int kObjectDepth = 1;
const int kColumnDepth = 2;
const int kRowDepth = 3; // of "Row" and "Rows"

// Prints elements as TinyXML prints a document: each element on a line of
// its own, indented by four spaces per level; attributes in the order set,
// each value escaped and in double quotes, or in single quotes when it holds
// a double quote; an element without children closed by " />"; the end tag
// of one with children on a line of its own. Lines end in LF here (the file
// writes CR LF).
class XmlPrinter {
public:
    explicit XmlPrinter(Utils::TextFileWriter &file) : file_(file)
    {
        text_.reserve(kPrintChunk + kPrintChunk / 4);
    }

    // A line end and the indentation of an element at depth.
    void NewLine(int depth)
    {
        text_ += '\n';
        text_.append(size_t(4 * depth), ' ');
    }

    void Put(const char *text) { text_ += text; }

    void Attribute(const char *name, int value)
    {
        text_ += ' ';
        text_ += name;
        text_ += "=\"";
        text_ += Utils::SignedToString(value);
        text_ += '"';
    }

    void Attribute(const char *name, const std::string &value)
    {
        char quote = value.find('"') == std::string::npos ? '"' : '\'';
        text_ += ' ';
        text_ += name;
        text_ += '=';
        text_ += quote;
        AppendEscaped(value);
        text_ += quote;
    }

    // A "Row" element on a line of its own, as Attribute would print it.
    // Most values are short and need no escaping: they go out in one piece.
    void Row(const std::string &value)
    {
        static const char kStart[] = "\n            <Row value=\"";
        static const char kEnd[] = "\" />";
        char line[sizeof(kStart) + 32 + sizeof(kEnd)];
        if (value.size() > 32 || !IsPlain(value)) {
            NewLine(kRowDepth);
            Put("<Row");
            Attribute("value", value);
            Put(" />");
            return;
        }
        char *p = line;
        std::memcpy(p, kStart, sizeof(kStart) - 1);
        p += sizeof(kStart) - 1;
        std::memcpy(p, value.data(), value.size());
        p += value.size();
        std::memcpy(p, kEnd, sizeof(kEnd) - 1);
        p += sizeof(kEnd) - 1;
        text_.append(line, size_t(p - line));
    }

    // Hands the text so far to the file once it fills a chunk.
    void Pass()
    {
        if (text_.size() >= kPrintChunk)
            Flush();
    }

    void Flush()
    {
        file_.Write(text_);
        text_.clear();
    }

private:
    // True when TinyXML writes value as it is: nothing to escape, no quote.
    static bool IsPlain(const std::string &value)
    {
        for (char ch : value) {
            unsigned char c = static_cast<unsigned char>(ch);
            if (c < 32 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'')
                return false;
        }
        return true;
    }

    // TinyXML's escaping of attribute values: the five markup characters as
    // named entities and every byte below 32 as "&#x" with two upper-case
    // hexadecimal digits. (Some builds of TinyXML pass "&#x" through
    // unescaped; no value written here holds it.)
    void AppendEscaped(const std::string &value)
    {
        const char *start = value.data();
        const char *end = start + value.size();
        for (const char *p = start; p != end; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 32 && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'')
                continue;
            text_.append(start, size_t(p - start));
            start = p + 1;
            switch (c) {
            case '&':
                text_ += "&amp;";
                break;
            case '<':
                text_ += "&lt;";
                break;
            case '>':
                text_ += "&gt;";
                break;
            case '"':
                text_ += "&quot;";
                break;
            case '\'':
                text_ += "&apos;";
                break;
            default: {
                char code[8];
                std::snprintf(code, sizeof(code), "&#x%02X;", unsigned(c));
                text_ += code;
            }
            }
        }
        text_.append(start, size_t(end - start));
    }

    Utils::TextFileWriter &file_;
    std::string text_;
};

void print_rows(XmlPrinter &out, const KidsODBColumn &column, KidsODBRowKind kind)
{
    std::string value;
    kidsodb_visit_rows(column, [&out, &value, kind](const auto &rows) {
        for (const auto &row : rows) {
            value.clear();
            kidsodb_append_value(value, kind, row);
            out.Row(value);
            out.Pass();
        }
    });
}

void print_column(XmlPrinter &out, const KidsODBColumn &column, KidsODBBlobPlan &blob_plan)
{
    std::string name_text = kidsobjdb_name_text(column.name);
    const KidsODBColumnTypeDefinition *definition = kidsodb_column_type(column.type);
    out.NewLine(kColumnDepth);
    out.Put("<Column");
    out.Attribute("name", name_text);
    out.Attribute("type", definition ? std::string(definition->xml_name) : std::to_string(column.type));

    KidsODBRowsForm form;
    if (column.type == KIDSODB_UINT8)
        form = kidsodb_rows_form(column);
    if (form.used && std::strcmp(form.attribute, "binary") == 0)
        form.text = blob_plan.names[blob_plan.next++];
    if (form.used) {
        out.Put(">");
        out.NewLine(kRowDepth);
        out.Put("<Rows");
        out.Attribute(form.attribute, form.text);
        out.Put(" />");
    } else if (definition && column.GetNumRows() != 0) {
        out.Put(">");
        print_rows(out, column, definition->kind);
    } else {
        out.Put(" />");
        return;
    }
    out.NewLine(kColumnDepth);
    out.Put("</Column>");
}

void print_object(XmlPrinter &out, const KidsODBObject &object, KidsODBBlobPlan &blob_plan)
{
    std::string name_text = kidsobjdb_name_text(object.name);
    out.NewLine(kObjectDepth);
    out.Put("<Object");
    out.Attribute("version", int(object.version));
    out.Attribute("name", name_text);
    if (object.has_parent) {
        out.Attribute("parent_object_file", kidsobjdb_name_text(object.parent_object_file));
        out.Attribute("parent_object", kidsobjdb_name_text(object.parent_object));
    } else {
        out.Attribute("type", kidsobjdb_name_text(object.type));
    }
    if (object.columns.empty()) {
        out.Put(" />");
        return;
    }
    out.Put(">");
    for (const KidsODBColumn &column : object.columns) {
        print_column(out, column, blob_plan);
        out.Pass();
    }
    out.NewLine(kObjectDepth);
    out.Put("</Object>");
}

// Prints the whole document, the blob files named as planned.
void print_database(const KidsObjDBFile &file, Utils::TextFileWriter &text_file, KidsODBBlobPlan &blob_plan)
{
    XmlPrinter out(text_file);
    out.Put("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KidsObjDB");
    out.Attribute("version", int(file.version));
    out.Attribute("platform", int(file.platform));
    out.Attribute("name_file", kidsobjdb_name_text(file.name_file));
    if (file.objects.empty()) {
        out.Put(" />\n");
    } else {
        out.Put(">");
        for (const KidsODBObject &object : file.objects) {
            print_object(out, object, blob_plan);
            out.Pass();
        }
        out.Put("\n</KidsObjDB>\n");
    }
    out.Flush();
}

} // namespace

bool KidsObjDBFile::DecompileToFile(const std::string &path, bool show_error, bool build_path)
{
    blob_dir = kidsobjdb_blob_dir(path, ".kidsobjdb.xml");
    if (!kidsodb_recover_blob_set(path))
        return false;
    // The blob files are written first, as Decompile writes them while it
    // builds the document; all take their places with the XML file, in one
    // commit.
    KidsODBBlobFiles blob_files(blob_dir, path);
    blob_files.AddDatabase(*this);
    bool written = WriteXmlFile(
        path, show_error, build_path, [&] { return blob_files.Write(); },
        [&](Utils::TextFileWriter &text_file) {
            print_database(*this, text_file, blob_files.Plan());
            return true;
        },
        &blob_files.Set());
    return written && blob_files.Commit();
}
