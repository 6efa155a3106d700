// Time per byte of the object database's XML compile (read, scan, TinyXML's
// parse, Compile) on generated texts of hostile shapes, against a plain
// database text of the same size (the ratio column). Each shape is timed at
// half the size and at the full size; time that grows faster than the text
// shows as a growth above 1 (machine noise aside). What costs most per byte
// is a text dense in elements: TinyXML allocates several blocks for each.
//
//   bench_xml_shapes [size in MB, default 2] [work folder, default a new one
//   under the system's temporary folder, removed afterwards]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/BaseFile.h"
#include "converters/KidsObjDBFile.h"

namespace {

// The declaration and root opening that every generated text starts with; kTail closes the root.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                          "<KidsObjDB version=\"100\" platform=\"10\" name_file=\"0x41784022\">\n";
const std::string kTail = "</KidsObjDB>\n";

// Repeats unit (given its index) between head and tail until the text holds
// about size bytes.
std::string repeat(size_t size, const std::string &head, const std::function<std::string(size_t)> &unit,
                   const std::string &tail)
{
    // The loop stops once the text plus tail reaches size, so the last unit can overshoot by up to
    // one unit. With head and tail already at least size, no unit is added at all.
    std::string text = head;
    for (size_t i = 0; text.size() + tail.size() < size; i++)
        text += unit(i);
    return text + tail;
}

std::string hex(size_t value)
{
    char buffer[32];
    // Eight hex digits padded with zeros, so hex(255) gives "0x000000ff"; values above eight
    // digits grow longer.
    std::snprintf(buffer, sizeof buffer, "0x%08zx", value);
    return buffer;
}

// A database as the decompiler writes one: objects of a dozen columns of a
// few rows each, every column type.
std::string plain(size_t size)
{
    return repeat(
        size, kHead,
        [](size_t i) {
            std::string object =
                "    <Object version=\"3\" name=\"" + hex(i * 7919) + "\" type=\"0x00001234\">\n";
            // The types and values line up by index, and uint32 and float occur twice, which makes
            // twelve columns.
            const char *types[] = {"int8",  "uint8",   "int16",   "uint16",  "int32",  "uint32",
                                   "float", "vector2", "vector3", "vector4", "uint32", "float"};
            const char *values[] = {
                "-2",         "0xfe", "-300",      "0xfffe",          "1069547520",
                "0x3fc00000", "1.5",  "-1.5, 2.0", "-1.5, 2.0, -0.0", "1.0, 2.0, 3.0, 4.5",
                "0x7b913076", "0.25"};
            for (int c = 0; c < 12; c++) {
                // Column names are i * 31 + c with c below 31, so no two columns in the whole text
                // share a name.
                object +=
                    "        <Column name=\"" + hex(i * 31 + size_t(c)) + "\" type=\"" + types[c] + "\">\n";
                for (int r = 0; r < 3; r++)
                    object += std::string("            <Row value=\"") + values[c] + "\" />\n";
                object += "        </Column>\n";
            }
            return object + "    </Object>\n";
        },
        kTail);
}

std::string attribute_list(size_t count)
{
    std::string list;
    // Each attribute is aN with value N % 10, so the names within one element never repeat.
    for (size_t i = 0; i < count; i++)
        list += " a" + std::to_string(i) + "=\"" + std::to_string(i % 10) + "\"";
    return list;
}

// A row of the table: the printed name and the function that builds a text of about the given
// number of bytes.
struct Shape {
    const char *name;
    std::function<std::string(size_t)> make;
};

// The first shape must stay the plain database, because main takes its full-size figure as the
// base of the ratio column.
const Shape kShapes[] = {
    {"plain database", plain},
    {"one element, attributes without end (refused)",
     [](size_t size) {
         // A single Object whose attributes keep growing to the full size, far past
         // kMaxXmlAttributes, so the scan in CompileFromFile refuses it before TinyXML parses it.
         return repeat(
             size, kHead + "<Object",
             [](size_t i) { return " a" + std::to_string(i) + "=\"" + std::to_string(i % 10) + "\""; },
             "/>" + kTail);
     }},
    {"elements at the attribute limit",
     [](size_t size) {
         // Each element carries exactly kMaxXmlAttributes attributes, which the scan still allows
         // since it refuses only more than that.
         return repeat(
             size, kHead, [](size_t) { return "<E" + attribute_list(BaseFile::kMaxXmlAttributes) + "/>\n"; },
             kTail);
     }},
    {"elements with a few attributes",
     [](size_t size) {
         return repeat(
             size, kHead, [](size_t) { return "<E" + attribute_list(5) + "/>\n"; }, kTail);
     }},
    {"empty objects",
     [](size_t size) {
         return repeat(
             size, kHead,
             [](size_t i) { return "<Object version=\"1\" name=\"" + hex(i) + "\" type=\"0x2\"/>\n"; },
             kTail);
     }},
    {"tiny siblings",
     [](size_t size) {
         return repeat(
             size, kHead, [](size_t) { return "<a/>"; }, kTail);
     }},
    {"columns of one object",
     [](size_t size) {
         return repeat(
             size, kHead + "<Object version=\"1\" name=\"0x1\" type=\"0x2\">",
             [](size_t i) {
                 return "<Column name=\"" + hex(i) +
                        "\" type=\"uint8\"><Row value=\"1\"/>"
                        "</Column>\n";
             },
             "</Object>" + kTail);
     }},
    {"rows of one column",
     [](size_t size) {
         return repeat(
             size,
             kHead + "<Object version=\"1\" name=\"0x1\" type=\"0x2\">"
                     "<Column name=\"0x3\" type=\"uint8\">",
             [](size_t i) { return "<Row value=\"" + std::to_string(i % 256) + "\"/>\n"; },
             "</Column></Object>" + kTail);
     }},
    {"one long row value",
     [](size_t size) {
         return repeat(
             size,
             kHead + "<Object version=\"1\" name=\"0x1\" type=\"0x2\">"
                     "<Column name=\"0x3\" type=\"vector4\"><Row value=\"1, 2, 3, 4",
             [](size_t) { return ", 1.5"; }, "\"/></Column></Object>" + kTail);
     }},
    {"one long Rows string",
     [](size_t size) {
         return repeat(
             size,
             kHead + "<Object version=\"1\" name=\"0x1\" type=\"0x2\">"
                     "<Column name=\"0x3\" type=\"uint8\"><Rows multi_str=\"",
             [](size_t) { return "abc|"; }, "\"/></Column></Object>" + kTail);
     }},
    {"long names as text",
     [](size_t size) {
         return repeat(
             size, kHead,
             [](size_t i) {
                 return "<Object version=\"1\" name=\"" + std::string(4000, 'n') + std::to_string(i) +
                        "\" type=\"" + std::string(4000, 't') + "\"/>\n";
             },
             kTail);
     }},
    {"one long element name",
     [](size_t size) { return kHead + "<" + std::string(size, 'n') + "/>" + kTail; }},
    {"one long name, opened and closed",
     [](size_t size) {
         // Half the size goes to the opening name and half to the closing one.
         return kHead + "<" + std::string(size / 2, 'n') + "></" + std::string(size / 2, 'n') + ">" + kTail;
     }},
    {"one long attribute value",
     [](size_t size) { return kHead + "<a v=\"" + std::string(size, 'v') + "\"/>" + kTail; }},
    {"named references",
     [](size_t size) {
         return repeat(
             size, kHead + "<a v=\"", [](size_t) { return "&amp;&lt;&quot;"; }, "\"/>" + kTail);
     }},
    {"numeric references",
     [](size_t size) {
         return repeat(
             size, kHead + "<a>", [](size_t) { return "&#65;&#x42;"; }, "</a>" + kTail);
     }},
    {"one long numeric reference",
     [](size_t size) { return kHead + "<a>&#x" + std::string(size, '0') + "41;</a>" + kTail; }},
    {"references without end",
     [](size_t size) {
         // Each "&#" has neither digits nor a closing semicolon.
         return repeat(
             size, kHead + "<a>", [](size_t) { return "&#"; }, "</a>" + kTail);
     }},
    {"deep nesting at the limit, repeated",
     [](size_t size) {
         return repeat(
             size, kHead,
             [](size_t) {
                 std::string block;
                 // Together with the root element, each block nests kMaxXmlDepth levels and then
                 // closes them all, so it stays within the limit.
                 for (int i = 0; i < BaseFile::kMaxXmlDepth - 1; i++)
                     block += "<a>";
                 for (int i = 0; i < BaseFile::kMaxXmlDepth - 1; i++)
                     block += "</a>";
                 return block;
             },
             kTail);
     }},
    {"nesting past the limit (refused)",
     [](size_t size) {
         // Every unit opens another a that is never closed, so the depth grows with the size until
         // the scan refuses it.
         return repeat(
             size, kHead + "<a x=\"&#x\"x41;\">", [](size_t) { return "<a>"; }, kTail);
     }},
    {"comments",
     [](size_t size) {
         return repeat(
             size, kHead, [](size_t) { return "<!-- c -->"; }, kTail);
     }},
    {"CDATA",
     [](size_t size) {
         return repeat(
             size, kHead + "<a>", [](size_t) { return "<![CDATA[x]]>"; }, "</a>" + kTail);
     }},
    {"unknown nodes",
     [](size_t size) {
         return repeat(
             size, kHead, [](size_t) { return "<!x>"; }, kTail);
     }},
    {"text", [](size_t size) { return kHead + "<a>" + std::string(size, 't') + "</a>" + kTail; }},
    {"text and tags",
     [](size_t size) {
         return repeat(
             size, kHead, [](size_t) { return "t<a/>"; }, kTail);
     }},
};

// Seconds for the fastest of three compiles of text written as path.
double compile_seconds(const std::string &path, const std::string &text)
{
    {
        // The stream is closed at the end of this scope, so the whole text is on disk before the
        // first compile reads it.
        std::ofstream out(path, std::ios::binary);
        out.write(text.data(), std::streamsize(text.size()));
    }
    double best = 1e9;
    for (int run = 0; run < 3; run++) {
        // A new file object for each run, so no run reuses what an earlier one built. The result
        // is ignored, because refused shapes are timed as well, and show_error is false so they
        // print nothing.
        KidsObjDBFile file;
        auto start = std::chrono::steady_clock::now();
        file.CompileFromFile(path, false, false);
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // The size argument is in MB, so "0.5" gives 524288 bytes.
    const size_t size = size_t((argc > 1 ? std::atof(argv[1]) : 2.0) * 1024 * 1024);
    // Without a folder argument the bench uses its own folder under the temporary one and removes
    // it at the end. A folder that was given is left in place.
    const bool own_dir = argc <= 2;
    std::filesystem::path dir =
        own_dir ? std::filesystem::temp_directory_path() / "bench_xml_shapes" : argv[2];
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "shape.kidsobjdb.xml").string();

    double plain_ns = 0;
    std::printf("%-48s %10s %12s %8s %8s\n", "shape", "bytes", "ns/byte", "ratio", "growth");
    for (const Shape &shape : kShapes) {
        // Both texts go to the same path, each one overwriting the last.
        const std::string half = shape.make(size / 2), full = shape.make(size);
        // Nanoseconds per byte. When the time is linear in the text, the half and full figures
        // match. When it is quadratic, the full figure is about twice the half one, which shows as
        // a growth of about 2.
        const double half_ns = compile_seconds(path, half) * 1e9 / double(half.size());
        const double full_ns = compile_seconds(path, full) * 1e9 / double(full.size());
        if (plain_ns == 0)
            plain_ns = full_ns;
        std::printf("%-48s %10zu %12.1f %8.2f %8.2f\n", shape.name, full.size(), full_ns, full_ns / plain_ns,
                    full_ns / half_ns);
        // Flushed so that each row shows as soon as its shape is done.
        std::fflush(stdout);
    }
    if (own_dir)
        std::filesystem::remove_all(dir);
    return 0;
}
