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

// Writes the blob files of every byte column written in the blob form, in
// the order and with the names that Decompile gives them; false when one
// cannot be written (reported).
bool write_blob_files(const KidsObjDBFile &file, Utils::PendingFiles &blob_files)
{
    KidsODBBlobNames blob_names;
    for (const KidsODBObject &object : file.objects) {
        std::string object_text;
        for (const KidsODBColumn &column : object.columns) {
            if (!column.IsBlob())
                continue;
            if (object_text.empty())
                object_text = kidsobjdb_name_text(object.name);
            KidsODBRowsForm form = kidsodb_rows_form(column, object_text, kidsobjdb_name_text(column.name),
                                                     file.blob_dir, &blob_names, &blob_files);
            if (form.result == ByteFormResult::Failed)
                return false;
        }
    }
    return true;
}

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

void print_column(XmlPrinter &out, const KidsODBColumn &column, const std::string &object_text,
                  const std::string &blob_dir, KidsODBBlobNames &blob_names)
{
    std::string name_text = kidsobjdb_name_text(column.name);
    const KidsODBColumnTypeDefinition *definition = kidsodb_column_type(column.type);
    out.NewLine(kColumnDepth);
    out.Put("<Column");
    out.Attribute("name", name_text);
    out.Attribute("type", definition ? std::string(definition->xml_name) : std::to_string(column.type));

    KidsODBRowsForm form;
    if (column.type == KIDSODB_UINT8)
        form = kidsodb_rows_form(column, object_text, name_text, blob_dir, &blob_names, nullptr,
                                 BlobWrite::NameOnly);
    if (form.result == ByteFormResult::Written) {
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

void print_object(XmlPrinter &out, const KidsODBObject &object, const std::string &blob_dir,
                  KidsODBBlobNames &blob_names)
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
        print_column(out, column, name_text, blob_dir, blob_names);
        out.Pass();
    }
    out.NewLine(kObjectDepth);
    out.Put("</Object>");
}

// Prints the whole document; the blob files are named as write_blob_files
// named them.
void print_database(const KidsObjDBFile &file, Utils::TextFileWriter &text_file)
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
        KidsODBBlobNames blob_names;
        for (const KidsODBObject &object : file.objects) {
            print_object(out, object, file.blob_dir, blob_names);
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
    // The blob files are written first, as Decompile writes them while it
    // builds the document; they take their places only after the XML file
    // has taken its own, so a failure anywhere leaves the earlier ones.
    Utils::PendingFiles blob_files(Utils::PendingFiles::Links::Replace);
    bool written = WriteXmlFile(
        path, show_error, build_path, [&] { return write_blob_files(*this, blob_files); },
        [&](Utils::TextFileWriter &text_file) {
            print_database(*this, text_file);
            return true;
        });
    return written && blob_files.Commit(true);
}
