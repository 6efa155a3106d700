// The object database written as its XML file a piece at a time: the bytes
// are those of TinyXML's printing of the document that Decompile builds, but
// no more than one chunk of the text exists at once, however large the
// database.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/Utils.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_blob_writer.h"
#include "converters/KidsObjDBFile_columns.h"
#include "converters/KidsObjDBFile_emit.h"
#include "converters/KidsObjDBFile_set_guard.h"

namespace {

// The text is handed to the file in pieces of about this size.
const size_t kPrintChunk = 64 * 1024;

// The depth of the "Row" elements ("KidsObjDB" is at 0).
const size_t kRowDepth = 3;

// Prints elements as TinyXML prints a document: each element on a line of
// its own, indented by four spaces per level; attributes in the order set,
// each value escaped and in double quotes, or in single quotes when it holds
// a double quote; an element without children closed by " />"; the end tag
// of one with children on a line of its own; a line end after the
// document's element. Lines end in LF here (the file writes CR LF).
class XmlPrinter : public KidsODBXmlSink {
public:
    explicit XmlPrinter(Utils::TextFileWriter &file) : file_(file)
    {
        text_.reserve(kPrintChunk + kPrintChunk / 4);
    }

    // The declaration, which comes before the document's element.
    void Declaration() { text_ += "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"; }

    void Start(const char *tag) override
    {
        OpenParent();
        if (!open_.empty())
            NewLine(open_.size());
        text_ += '<';
        text_ += tag;
        open_.push_back({tag, false});
    }

    void End() override
    {
        Open element = open_.back();
        open_.pop_back();
        if (!element.has_children) {
            text_ += " />";
        } else {
            NewLine(open_.size());
            text_ += "</";
            text_ += element.tag;
            text_ += '>';
        }
        if (open_.empty())
            text_ += '\n';
        Pass();
    }

    void Attribute(const char *name, int value) override
    {
        text_ += ' ';
        text_ += name;
        text_ += "=\"";
        text_ += Utils::SignedToString(value);
        text_ += '"';
    }

    void Attribute(const char *name, const std::string &value) override
    {
        char quote = value.find('"') == std::string::npos ? '"' : '\'';
        text_ += ' ';
        text_ += name;
        text_ += '=';
        text_ += quote;
        AppendEscaped(value);
        text_ += quote;
    }

    // A "Row" element on a line of its own, as the calls of the sink would
    // print it. Most values are short and need no escaping: they go out in
    // one piece.
    void Row(const std::string &value) override
    {
        static const char kStart[] = "\n            <Row value=\"";
        static const char kEnd[] = "\" />";
        char line[sizeof(kStart) + 32 + sizeof(kEnd)];
        if (open_.size() != kRowDepth || value.size() > 32 || !IsPlain(value)) {
            KidsODBXmlSink::Row(value);
            return;
        }
        OpenParent();
        char *p = line;
        std::memcpy(p, kStart, sizeof(kStart) - 1);
        p += sizeof(kStart) - 1;
        std::memcpy(p, value.data(), value.size());
        p += value.size();
        std::memcpy(p, kEnd, sizeof(kEnd) - 1);
        p += sizeof(kEnd) - 1;
        text_.append(line, size_t(p - line));
        Pass();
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
    struct Open {
        const char *tag;
        bool has_children;
    };

    // A line end and the indentation of an element at depth.
    void NewLine(size_t depth)
    {
        text_ += '\n';
        text_.append(4 * depth, ' ');
    }

    // Ends the start tag of the open element, when a first child follows.
    void OpenParent()
    {
        if (!open_.empty() && !open_.back().has_children) {
            text_ += '>';
            open_.back().has_children = true;
        }
    }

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
    std::vector<Open> open_;
};

// Prints the whole document, the blob files named as planned.
void print_database(const KidsObjDBFile &file, Utils::TextFileWriter &text_file, KidsODBBlobPlan &blob_plan)
{
    XmlPrinter out(text_file);
    out.Declaration();
    kidsodb_emit_database(file, blob_plan, out);
    out.Flush();
}

} // namespace

bool KidsObjDBFile::DecompileToFile(const std::string &path, bool show_error, bool build_path)
{
    blob_dir = kidsobjdb_blob_dir(path, ".kidsobjdb.xml");
    // Held until the conversion of the set returns.
    KidsODBSetGuard guard;
    if (!guard.Take(path, blob_dir))
        return false;
    // The blob files are written first, as Decompile writes them while it
    // builds the document; all take their places with the XML file, in one
    // commit.
    KidsODBBlobWriter blob_writer(blob_dir, path);
    bool written = WriteXmlFile(
        path, show_error, build_path, [&] { return blob_writer.WriteDatabase(*this); },
        [&](Utils::TextFileWriter &text_file) {
            KidsODBBlobPlan plan = blob_writer.Plan();
            print_database(*this, text_file, plan);
            return true;
        },
        &blob_writer.Set());
    return written && blob_writer.Commit();
}
