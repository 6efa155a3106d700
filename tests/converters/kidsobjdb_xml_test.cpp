// The object database's XML document form: the elements written, every
// message of the reader, the byte-column forms and the blob files.
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "common/utils/file_set.h"
#include "common/utils/file_set_names.h"
#include "converters/KidsObjDBFile.h"
#include "converters/name_hash.h"
#include "converters/names.h"
#include "support/bytes.h"
#include "support/temp_dir.h"

namespace {

using testing_support::FloatBits;
using testing_support::FloatFromBits;
using testing_support::Hex32;

// TinyXML's default printer, with its four-space indent and LF line ends, which the expected texts
// below match.
std::string Print(const TiXmlNode &node)
{
    TiXmlPrinter printer;
    node.Accept(&printer);
    return printer.Str();
}

struct CompileResult {
    bool ok;
    std::string err;
};

// The text must parse without error. Only standard error is captured, and it holds the reader's
// messages. Each caller passes its own file, and the fault tests use a fresh one per case.
CompileResult CompileText(KidsObjDBFile &file, const std::string &xml)
{
    TiXmlDocument doc;
    doc.Parse(xml.c_str());
    EXPECT_FALSE(doc.Error()) << doc.ErrorDesc();
    testing::internal::CaptureStderr();
    bool ok = file.Compile(&doc, false);
    return {ok, testing::internal::GetCapturedStderr()};
}

// A uint8 column with one row per byte. The name matters, because kListColumn and kNeverString
// change which forms the writer may use.
KidsODBColumn ByteColumn(uint32_t name, const std::string &bytes)
{
    KidsODBColumn column;
    column.name = name;
    column.type = KIDSODB_UINT8;
    for (char c : bytes)
        column.values8.push_back({uint8_t(c)});
    return column;
}

std::string BytesOf(const KidsODBColumn &column)
{
    std::string bytes;
    for (const KidsODBValue8 &v : column.values8)
        bytes += char(v.value);
    return bytes;
}

// Column names are their 1-based positions, 0x1 to 0xb. Signed types print as decimal from two's
// complement (0x80 gives -128, 0xFFFFFFFB gives -5). Unsigned types print as hex as wide as the
// type, floats in their shortest text with ".0", and 0.1f as 0.100000001.
TEST(KidsObjDBDecompile, WritesEveryTypeAsText)
{
    KidsObjDBFile file;
    file.version = 0xFFFFFFFF;
    file.platform = 10;
    file.name_file = 0x1F;
    file.objects.resize(2);
    KidsODBObject &typed = file.objects[0];
    typed.name = 0xA;
    typed.type = 0xB;
    typed.version = 12;
    // The returned reference points into typed.columns and stays valid only until the next
    // emplace_back; each use below assigns to it before calling add again.
    auto add = [&typed](uint32_t type) -> KidsODBColumn & {
        typed.columns.emplace_back();
        typed.columns.back().name = uint32_t(typed.columns.size());
        typed.columns.back().type = type;
        return typed.columns.back();
    };
    add(KIDSODB_INT8).values8 = {{0x80}, {0x7F}};
    add(KIDSODB_UINT8).values8 = {{0x00}};
    add(KIDSODB_INT16).values16 = {{0x8000}};
    add(KIDSODB_UINT16).values16 = {{0xABCD}};
    add(KIDSODB_INT32).values32 = {{0xFFFFFFFB}};
    add(KIDSODB_UINT32).values32 = {{0x1F}};
    add(KIDSODB_FLOAT).values32 = {{0x3F000000}, {0x80000000}};
    KidsODBValue64 v2 = {{0.5f, 1.0f}};
    add(KIDSODB_VECTOR2).values64 = {v2};
    KidsODBValue96 v3 = {{1.0f, 2.0f, 3.0f}};
    add(KIDSODB_VECTOR3).values96 = {v3};
    KidsODBValue128 v4 = {{-2.5f, 0.0f, 100.0f, 0.1f}};
    add(KIDSODB_VECTOR4).values128 = {v4};
    // A column with no rows prints as an empty element that still keeps its type.
    add(KIDSODB_INT32); // no rows
    KidsODBObject &child = file.objects[1];
    child.name = 0xC;
    child.has_parent = true;
    child.parent_object_file = 0xD;
    child.parent_object = 0xE;

    // The caller owns the returned document; it is deleted only after the Compile below has read
    // it.
    TiXmlDocument *doc = file.Decompile();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Print(*doc), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                           "<KidsObjDB version=\"-1\" platform=\"10\" name_file=\"0x0000001f\">\n"
                           "    <Object version=\"12\" name=\"0x0000000a\" type=\"0x0000000b\">\n"
                           "        <Column name=\"0x00000001\" type=\"int8\">\n"
                           "            <Row value=\"-128\" />\n"
                           "            <Row value=\"127\" />\n"
                           "        </Column>\n"
                           "        <Column name=\"0x00000002\" type=\"uint8\">\n"
                           "            <Row value=\"0x00\" />\n"
                           "        </Column>\n"
                           "        <Column name=\"0x00000003\" type=\"int16\">\n"
                           "            <Row value=\"-32768\" />\n"
                           "        </Column>\n"
                           "        <Column name=\"0x00000004\" type=\"uint16\">\n"
                           "            <Row value=\"0xabcd\" />\n"
                           "        </Column>\n"
                           "        <Column name=\"0x00000005\" type=\"int32\">\n"
                           "            <Row value=\"-5\" />\n"
                           "        </Column>\n"
                           "        <Column name=\"0x00000006\" type=\"uint32\">\n"
                           "            <Row value=\"0x0000001f\" />\n"
                           "        </Column>\n"
                           "        <Column name=\"0x00000007\" type=\"float\">\n"
                           "            <Row value=\"0.5\" />\n"
                           "            <Row value=\"-0.0\" />\n"
                           "        </Column>\n"
                           "        <Column name=\"0x00000008\" type=\"vector2\">\n"
                           "            <Row value=\"0.5, 1.0\" />\n"
                           "        </Column>\n"
                           "        <Column name=\"0x00000009\" type=\"vector3\">\n"
                           "            <Row value=\"1.0, 2.0, 3.0\" />\n"
                           "        </Column>\n"
                           "        <Column name=\"0x0000000a\" type=\"vector4\">\n"
                           "            <Row value=\"-2.5, 0.0, 100.0, 0.100000001\" />\n"
                           "        </Column>\n"
                           "        <Column name=\"0x0000000b\" type=\"int32\" />\n"
                           "    </Object>\n"
                           "    <Object version=\"0\" name=\"0x0000000c\" parent_object_file=\"0x0000000d\" "
                           "parent_object=\"0x0000000e\" />\n"
                           "</KidsObjDB>\n");

    // And the document reads back to the same records.
    KidsObjDBFile back;
    // Compiles the in-memory document without reparsing it. Equal Save bytes then show that every
    // record and field survived.
    ASSERT_TRUE(back.Compile(doc, false));
    delete doc;
    size_t size_a = 0, size_b = 0;
    uint8_t *a = file.Save(&size_a);
    uint8_t *b = back.Save(&size_b);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(a), size_a),
              std::string(reinterpret_cast<char *>(b), size_b));
    delete[] a;
    delete[] b;
}

// A default file has version 0 and platform 10, as the printed root shows.
TEST(KidsObjDBDecompile, EmptyDatabase)
{
    KidsObjDBFile file;
    file.name_file = 0x5EED2000;
    TiXmlDocument *doc = file.Decompile();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Print(*doc), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                           "<KidsObjDB version=\"0\" platform=\"10\" name_file=\"0x5eed2000\" />\n");
    KidsObjDBFile back;
    // The four stale objects show that Compile replaces the object list rather than appending to
    // it.
    back.objects.resize(4);
    EXPECT_TRUE(back.Compile(doc, false));
    EXPECT_TRUE(back.objects.empty());
    delete doc;
}

struct FaultCase {
    const char *name;
    std::string xml;
    std::string err;
};

const char kRoot[] = "<KidsObjDB version=\"1\" platform=\"10\" name_file=\"0x0\">\n";
const char kObject[] = "<Object version=\"1\" name=\"a\" type=\"b\">\n";

std::string InColumn(const std::string &type, const std::string &children)
{
    return std::string(kRoot) + kObject + "<Column name=\"c\" type=\"" + type + "\">\n" + children +
           "</Column></Object></KidsObjDB>";
}

// Each message must match exactly. The root element's name is case-sensitive, while a column type
// is matched in any case and reported in lower case. An object with "parent_object" but no
// "parent_object_file" counts as having neither form. Ranges are checked per type (int8 -128..127,
// uint8 0..255, int16 up to 32767, uint16 up to 65535), and a vector needs exactly its number of
// components.
TEST(KidsObjDBCompile, FaultsFailWithTheirMessage)
{
    const FaultCase cases[] = {
        {"no_root", "<Other />", "Cannot find\"KidsObjDB\" in xml.\n"},
        {"root_in_lower_case", "<kidsobjdb version=\"1\" platform=\"1\" name_file=\"a\" />",
         "Cannot find\"KidsObjDB\" in xml.\n"},
        {"root_version", "\n<KidsObjDB platform=\"1\" name_file=\"a\" />",
         "Missing attribute \"version\" at line 2.\n"},
        {"root_platform", "<KidsObjDB version=\"1\" name_file=\"a\" />",
         "Missing attribute \"platform\" at line 1.\n"},
        {"root_name_file", "<KidsObjDB version=\"1\" platform=\"1\" />",
         "Missing attribute \"name_file\" at line 1.\n"},
        {"object_version", std::string(kRoot) + "<Object name=\"a\" type=\"b\" /></KidsObjDB>",
         "Missing attribute \"version\" in Object at line 2.\n"},
        {"object_name", std::string(kRoot) + "<Object version=\"1\" type=\"b\" /></KidsObjDB>",
         "Missing attribute \"name\" in Object at line 2.\n"},
        {"object_kind",
         std::string(kRoot) + "\n<Object version=\"1\" name=\"a\" parent_object=\"p\"/></KidsObjDB>",
         "Error in Object at line 3. Was expecting either attribute \"type\" or attribute "
         "\"parent_object_file\"."},
        {"object_parent",
         std::string(kRoot) + "<Object version=\"1\" name=\"a\" parent_object_file=\"f\"/></KidsObjDB>",
         "Missing attribute \"parent_object\" in Object at line 2.\n"},
        {"column_name", std::string(kRoot) + kObject + "<Column type=\"int8\" /></Object></KidsObjDB>",
         "Missing attribute \"name\" (in Column at line 3).\n"},
        {"column_type", std::string(kRoot) + kObject + "<Column name=\"c\" /></Object></KidsObjDB>",
         "Missing attribute \"type\" (in Column at line 3).\n"},
        {"column_type_unknown", InColumn("Int64", ""), "Unrecognized Column type \"int64\" (at line 3).\n"},
        {"row_missing_value", InColumn("int32", "<Row />"), "Failed to read Row at line 4.\n"},
        {"row_int8", InColumn("int8", "<Row value=\"-128\"/>\n<Row value=\"128\"/>"),
         "Failed to read Row at line 5.\n"},
        {"row_uint8", InColumn("uint8", "<Row value=\"256\"/>"), "Failed to read Row at line 4.\n"},
        {"row_uint8_negative", InColumn("uint8", "<Row value=\"-1\"/>"), "Failed to read Row at line 4.\n"},
        {"row_int16", InColumn("int16", "<Row value=\"32768\"/>"), "Failed to read Row at line 4.\n"},
        {"row_uint16", InColumn("uint16", "<Row value=\"65536\"/>"), "Failed to read Row at line 4.\n"},
        {"row_float", InColumn("float", "<Row value=\"abc\"/>"), "Failed to read Row at line 4.\n"},
        {"row_float_empty", InColumn("float", "<Row value=\"\"/>"), "Failed to read Row at line 4.\n"},
        {"row_vector3_short", InColumn("vector3", "<Row value=\"1, 2\"/>"),
         "Failed to read Row at line 4.\n"},
        {"row_vector2_long", InColumn("vector2", "<Row value=\"1, 2, 3\"/>"),
         "Failed to read Row at line 4.\n"},
        {"row_vector4_word", InColumn("vector4", "<Row value=\"1, x, 2, 3\"/>"),
         "Failed to read Row at line 4.\n"},
        {"rows_not_uint8", InColumn("int8", "<Rows value=\"a\"/>"),
         "Element for multiple rows <Rows>, can only be used on type uint8. (error at line 4).\n"},
        {"rows_after_row", InColumn("uint8", "<Row value=\"1\"/>\n<Rows value=\"a\"/>"),
         "<Row> and <Rows> cannot be mixed (error in line 5).\n"},
        {"rows_without_form", InColumn("uint8", "<Rows other=\"a\"/>"),
         "Error in <Rows> at line 4. Expected one of the following attributes \"value\", \"multi_str\" or "
         "\"binary\" but none found."},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        KidsObjDBFile file;
        CompileResult r = CompileText(file, c.xml);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.err, c.err);
    }
}

// Each name with a separator, a drive prefix, ".", ".." or nothing is refused with one message
// before any file is opened. outside.bin exists, so a name that reached outside the blob folder
// would find a file to read.
TEST(KidsObjDBCompile, BinaryAttributeMustNameAFileInTheBlobDirectory)
{
    testing_support::TempDir dir;
    dir.write("outside.bin", std::string("secret"));
    for (const char *name : {"../outside.bin", "sub/x.bin", "sub\\x.bin", "C:x.bin", ".", "..", ""}) {
        SCOPED_TRACE(name);
        KidsObjDBFile file;
        file.blob_dir = dir.file("blobs");
        CompileResult r =
            CompileText(file, InColumn("uint8", std::string("<Rows binary=\"") + name + "\"/>"));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.err, "Error in <Rows> at line 4. The attribute \"binary\" must name a file in the blob "
                         "directory, without a path.");
    }
}

// Elements the reader does not know are skipped (the lower-case <object> and <Other/>). Type names
// match in any case. A uint32 row reads decimal, "0x" hex, an empty text as 0, and any other text
// as a name hash, so "-1" becomes name_hash("-1"). Where "value" and "binary" are both present,
// "value" wins and none.bin is never opened. A <Row> after <Rows> adds nothing, so the column
// holds "AB" and its terminator.
TEST(KidsObjDBCompile, ReadsWhatTheFormAllows)
{
    KidsObjDBFile file;
    std::string xml =
        std::string(kRoot) + "<object version=\"1\" name=\"skipped\" type=\"t\" />\n" + kObject +
        "<Column name=\"c\" type=\"UInt16\"><Row value=\"65535\"/><Other/></Column>\n"
        "<Column name=\"c\" type=\"INT8\"><Row value=\"abc\"/></Column>\n"
        "<Column name=\"c\" type=\"uint32\"><Row value=\"10\"/><Row value=\"0xa\"/><Row value=\"\"/>"
        "<Row value=\"-1\"/><Row value=\"default.g1n\"/></Column>\n"
        "<Column name=\"c\" type=\"uint8\"><Rows value=\"AB\" binary=\"none.bin\"/><Row value=\"1\"/>"
        "</Column>\n"
        "<Column name=\"c\" type=\"vector3\"><Row value=\"1,2,3\"/></Column>\n"
        "</Object>\n"
        "<Object version=\"-1\" name=\"123\" type=\"t\" parent_object_file=\"f\" />\n"
        "</KidsObjDB>";
    CompileResult r = CompileText(file, xml);
    ASSERT_TRUE(r.ok) << r.err;
    ASSERT_EQ(file.objects.size(), 2u);
    const std::vector<KidsODBColumn> &columns = file.objects[0].columns;
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0].type, uint32_t(KIDSODB_UINT16));
    EXPECT_EQ(columns[0].values16[0].value, 65535);
    EXPECT_EQ(columns[1].values8[0].value, 0);
    ASSERT_EQ(columns[2].values32.size(), 5u);
    EXPECT_EQ(columns[2].values32[0].value, 10u);
    EXPECT_EQ(columns[2].values32[1].value, 10u);
    EXPECT_EQ(columns[2].values32[2].value, 0u);
    EXPECT_EQ(columns[2].values32[3].value, name_hash("-1"));
    EXPECT_EQ(columns[2].values32[4].value, 0xE876B7F0u);
    EXPECT_EQ(BytesOf(columns[3]), std::string("AB\0", 3));
    ASSERT_EQ(columns[4].values96.size(), 1u);
    EXPECT_EQ(columns[4].values96[0].v[2], 3.0f);
    EXPECT_EQ(file.objects[0].name, name_hash("a"));
    const KidsODBObject &second = file.objects[1];
    // An object name that is all digits reads as a number, not as a name hash.
    EXPECT_EQ(second.name, 123u);
    EXPECT_EQ(second.version, 0xFFFFFFFFu);
    // With both "type" and "parent_object_file" present, the type is taken and the object has no
    // parent.
    EXPECT_FALSE(second.has_parent);
    EXPECT_EQ(second.type, name_hash("t"));
}

// Every pattern is used for a float row and for all four components of a vector4 row. The document
// is printed and parsed again, so the bits must survive the text itself: signed zeros, infinities,
// NaN payloads, subnormals and the largest finite value.
TEST(KidsObjDBCompile, FloatsKeepTheirBits)
{
    const uint32_t patterns[] = {0x00000000, 0x80000000, 0x7F800000, 0xFF800000, 0x7FC00000, 0xFFFFFFFF,
                                 0x7F800001, 0xFFC00000, 0x00000001, 0x7F7FFFFF, 0x3DCCCCCD, 0x80000001};
    KidsObjDBFile file;
    file.objects.resize(1);
    file.objects[0].columns.resize(2);
    KidsODBColumn &floats = file.objects[0].columns[0];
    KidsODBColumn &vectors = file.objects[0].columns[1];
    floats.type = KIDSODB_FLOAT;
    vectors.type = KIDSODB_VECTOR4;
    for (uint32_t bits : patterns) {
        floats.values32.push_back({bits});
        KidsODBValue128 v;
        for (int i = 0; i < 4; i++)
            v.v[i] = FloatFromBits(bits);
        vectors.values128.push_back(v);
    }
    TiXmlDocument *doc = file.Decompile();
    ASSERT_NE(doc, nullptr);
    TiXmlDocument parsed;
    parsed.Parse(Print(*doc).c_str());
    delete doc;
    KidsObjDBFile back;
    ASSERT_TRUE(back.Compile(&parsed, false));
    const KidsODBColumn &floats_back = back.objects[0].columns[0];
    const KidsODBColumn &vectors_back = back.objects[0].columns[1];
    ASSERT_EQ(floats_back.values32.size(), std::size(patterns));
    ASSERT_EQ(vectors_back.values128.size(), std::size(patterns));
    for (size_t i = 0; i < std::size(patterns); i++) {
        EXPECT_EQ(floats_back.values32[i].value, patterns[i]) << i;
        EXPECT_EQ(FloatBits(vectors_back.values128[i].v[3]), patterns[i]) << i;
    }
}

// ---- Byte columns -------------------------------------------------------

const uint32_t kListColumn = 0x4D269345;
// Along with kListColumn, these are the only column names on which a byte column's forms depend.
const uint32_t kNeverString = 0x39A84A47;

// One byte column and the form that the writer must choose for it first.
struct FormCase {
    const char *name;
    uint32_t column;
    std::string bytes;
    std::string form; // "value", "multi_str", "binary", or "Row"
    std::string text; // the attribute written ("" for "Row")
};

// Each case is one object named 5 with one column. Object 5 has no name text, so blob files are
// named "0x00000005_" and the column's hex. A string needs a single terminator, and its length is
// not limited. Lists are used only on kListColumn. kNeverString columns are never strings, so they
// become a blob from 128 bytes and rows below that. Any column of 128 bytes or more becomes a
// blob.
TEST(KidsObjDBByteColumns, EachColumnTakesTheFirstFormThatCarriesIt)
{
    std::string letters200(200, 'x');
    std::string bytes128(128, '\x01');
    const FormCase cases[] = {
        {"string", 1, std::string("A\0", 2), "value", "A"},
        {"single_zero", 1, std::string("\0", 1), "Row", ""},
        {"list", kListColumn, std::string("A\0B\0", 4), "multi_str", "A, B"},
        {"list_elsewhere", 1, std::string("A\0B\0", 4), "Row", ""},
        {"list_empty_item", kListColumn, std::string("A\0\0", 3), "multi_str", "A, "},
        {"list_trailing_blank_inside", kListColumn, std::string("A \0B\0", 5), "multi_str", "A , B"},
        {"long_string", 1, letters200 + '\0', "value", letters200},
        {"never_string_long", kNeverString, letters200 + '\0', "binary", "0x00000005_0x39a84a47.bin"},
        {"never_string_short", kNeverString, std::string("abcdefghi\0", 10), "Row", ""},
        {"blob_128", 1, bytes128, "binary", "0x00000005_0x00000001.bin"},
        {"bytes_127", 1, std::string(127, '\x01'), "Row", ""},
        {"string_with_controls", 1, std::string("a\tb\r\nc\"<&\0", 10), "value", "a\tb\r\nc\"<&"},
        {"string_utf8", 1, std::string("\xC3\xA9t\xC3\xA9\0", 6), "value", "\xC3\xA9t\xC3\xA9"},
        // Forms that would not read back the same fall back to the next.
        {"string_not_utf8", 1, std::string("\xFF\xFE\0", 3), "Row", ""},
        {"string_with_reference", 1, std::string("&#x41;\0", 7), "Row", ""},
        {"list_bytes_after_last_zero", kListColumn, std::string("A\0B", 3), "Row", ""},
        {"list_item_null", kListColumn, std::string("a\0NULL\0", 7), "Row", ""},
        {"list_item_comma", kListColumn, std::string("a\0b,c\0", 7), "Row", ""},
        {"list_of_one_is_a_string", kListColumn, std::string("a,b\0", 4), "value", "a,b"},
        {"list_leading_blank", kListColumn, std::string("a\0 b\0", 5), "Row", ""},
        {"list_last_trailing_blank", kListColumn, std::string("a\0b \0", 5), "Row", ""},
        {"list_falls_back_to_blob", kListColumn, std::string(130, 'a'), "binary",
         "0x00000005_0x4d269345.bin"},
    };
    for (const FormCase &c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        KidsObjDBFile file;
        file.blob_dir = dir.file("blobs");
        file.objects.resize(1);
        file.objects[0].name = 5;
        file.objects[0].type = 6;
        file.objects[0].columns.push_back(ByteColumn(c.column, c.bytes));

        TiXmlDocument *doc = file.Decompile();
        ASSERT_NE(doc, nullptr);
        // Root, then Object, then Column. The column's first child shows the form chosen.
        const TiXmlElement *column = doc->RootElement()->FirstChildElement()->FirstChildElement();
        const TiXmlElement *first = column->FirstChildElement();
        ASSERT_NE(first, nullptr);
        if (c.form == "Row") {
            EXPECT_EQ(first->ValueStr(), "Row");
        } else {
            EXPECT_EQ(first->ValueStr(), "Rows");
            ASSERT_NE(first->Attribute(c.form.c_str()), nullptr);
            EXPECT_EQ(first->Attribute(c.form.c_str()), c.text);
            // A <Rows> form carries the whole column, so nothing may follow it.
            EXPECT_EQ(first->NextSiblingElement(), nullptr);
        }
        if (c.form == "binary") {
            // The blob file must hold exactly the column's bytes, with no terminator added or
            // removed.
            EXPECT_EQ(dir.read("blobs/" + c.text), c.bytes);
        }

        // Printed and parsed again, the column reads back to its bytes.
        TiXmlDocument parsed;
        parsed.Parse(Print(*doc).c_str());
        delete doc;
        ASSERT_FALSE(parsed.Error()) << parsed.ErrorDesc();
        KidsObjDBFile back;
        // The reader takes blob files from the same folder the writer used.
        back.blob_dir = file.blob_dir;
        ASSERT_TRUE(back.Compile(&parsed, false));
        EXPECT_EQ(BytesOf(back.objects[0].columns[0]), c.bytes);
    }
}

// IsString needs type uint8, a name other than kNeverString, a non-empty text and one zero at the
// end only. IsStringArray needs kListColumn and at least two bytes, with or without a final zero.
// IsBlob starts at 128 bytes.
TEST(KidsObjDBByteColumns, StringTests)
{
    EXPECT_TRUE(ByteColumn(1, std::string("A\0", 2)).IsString());
    EXPECT_FALSE(ByteColumn(1, std::string("\0\0", 2)).IsString());
    EXPECT_FALSE(ByteColumn(1, std::string("A\0B\0", 4)).IsString());
    EXPECT_FALSE(ByteColumn(kNeverString, std::string("A\0", 2)).IsString());
    KidsODBColumn int8 = ByteColumn(1, std::string("A\0", 2));
    int8.type = KIDSODB_INT8;
    EXPECT_FALSE(int8.IsString());
    EXPECT_FALSE(int8.IsStringArray());
    EXPECT_TRUE(ByteColumn(kListColumn, "AB").IsStringArray());
    EXPECT_FALSE(ByteColumn(kListColumn, "A").IsStringArray());
    EXPECT_TRUE(ByteColumn(1, std::string(128, 'a')).IsBlob());
    EXPECT_FALSE(ByteColumn(1, std::string(127, 'a')).IsBlob());

    std::vector<std::string> list = {"stale"};
    // "A\0\0BC" gives 2 items, "A" and the empty one; the "BC" after the last zero is not counted,
    // and the stale entry is replaced.
    EXPECT_EQ(ByteColumn(kListColumn, std::string("A\0\0BC", 5)).GetStringArray(list), 2u);
    EXPECT_EQ(list, (std::vector<std::string>{"A", ""}));
}

// Items are split at commas. A blank before a comma stays in its item, and the one blank at the
// end of the text is dropped. "NULL" stands for an empty item, an empty text is one empty item and
// "," is two; every item gets a terminator.
TEST(KidsObjDBByteColumns, MultiStrReading)
{
    struct Case {
        const char *text;
        std::string bytes;
    };
    const Case cases[] = {
        {"a, b", std::string("a\0b\0", 4)},
        {"a , b ", std::string("a \0b\0", 5)},
        {"a, NULL, c", std::string("a\0\0c\0", 5)},
        {"", std::string("\0", 1)},
        {",", std::string("\0\0", 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        KidsObjDBFile file;
        CompileResult r =
            CompileText(file, InColumn("uint8", std::string("<Rows multi_str=\"") + c.text + "\"/>"));
        ASSERT_TRUE(r.ok) << r.err;
        EXPECT_EQ(BytesOf(file.objects[0].columns[0]), c.bytes);
    }
}

// The missing file's message starts with blob_dir, "/" and the name; rfind at 0 checks only that
// prefix.
TEST(KidsObjDBByteColumns, BlobFileFaults)
{
    testing_support::TempDir dir;
    KidsObjDBFile file;
    file.blob_dir = dir.file("blobs");
    CompileResult r = CompileText(file, InColumn("uint8", "<Rows binary=\"missing.bin\"/>"));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.err.rfind("Cannot open file \"" + dir.file("blobs") + "/missing.bin\" for reading.\n", 0), 0u)
        << r.err;

    dir.write("blobs/empty.bin", std::string());
    r = CompileText(file, InColumn("uint8", "<Rows binary=\"empty.bin\"/>"));
    ASSERT_TRUE(r.ok) << r.err;
    // An empty blob file gives a column with no rows, not a failure.
    EXPECT_TRUE(file.objects[0].columns[0].values8.empty());

    // A blob directory that cannot be made fails the whole document.
    dir.write("file", std::string("x"));
    KidsObjDBFile writer;
    writer.blob_dir = dir.file("file/blobs");
    writer.objects.resize(1);
    writer.objects[0].columns.push_back(ByteColumn(1, std::string(200, 'a')));
    testing::internal::CaptureStderr();
    EXPECT_EQ(writer.Decompile(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
}

// The four files are sized by arithmetic on the binary layout: 28 bytes of file header, 24 per
// object record and 12 per column header. kLargestFile is the largest size below 4 GiB that is a
// multiple of 4.
TEST(KidsObjDBCompile, DatabaseTooLargeForTheBinaryFormIsRefusedWhereItPassesTheLimit)
{
    // Sparse blob files: measured, never read, since every document here
    // passes the limit before its blob files would be read.
    const uint64_t kLargestFile = 0xFFFFFFFC;
    testing_support::TempDir dir;
    const std::pair<const char *, uint64_t> blobs[] = {
        {"third.bin", 0x60000000},                      // the third naming passes the limit
        {"fills.bin", kLargestFile - 28 - 24 - 2 * 12}, // one object of two columns fills the file
        {"over.bin", kLargestFile - 28 - 24 - 12 + 1},  // one byte over, alone
        {"huge.bin", uint64_t(1) << 32},                // more than a column holds
    };
    for (const auto &blob : blobs) {
        // The file is made empty and then extended with resize_file, which writes no data; where
        // that fails the test is skipped.
        dir.write(std::string("blobs/") + blob.first, "");
        std::error_code ec;
        std::filesystem::resize_file(dir.path() / "blobs" / blob.first, blob.second, ec);
        if (ec)
            GTEST_SKIP() << "no sparse files here: " << ec.message();
    }
    const std::string blob_dir = dir.file("blobs");
    // One object per line, the root on line 1.
    auto object = [](const std::string &name, const std::string &columns) {
        return "<Object version=\"1\" name=\"" + name + "\" type=\"t\">" + columns + "</Object>\n";
    };
    auto column = [](const std::string &name, const std::string &type, const std::string &children) {
        return "<Column name=\"" + name + "\" type=\"" + type + "\">" + children + "</Column>";
    };
    auto blob = [&](const std::string &name, const std::string &file) {
        return column(name, "uint8", "<Rows binary=\"" + file + "\"/>");
    };
    const std::string too_large =
        " makes the database too large for its binary form, which holds less than 4 GiB";
    // fills.bin plus one object with two column headers comes to exactly kLargestFile, and
    // over.bin with one column header is one byte past it. Two copies of third.bin (2 x 0x60000000
    // = 0xC0000000) fit, and the third goes past 4 GiB. huge.bin's 2^32 bytes cannot be counted in
    // a column's 32-bit row count.
    const FaultCase cases[] = {
        {"one_file_named_three_times",
         object("o1", blob("c1", "third.bin")) + object("o2", blob("c2", "third.bin")) +
             object("o3", blob("c3", "third.bin")),
         "Error in <Rows> at line 4. The file \"" + blob_dir + "/third.bin\"" + too_large +
             " (column \"c3\" of object \"o3\").\n"},
        {"entry_after_a_full_file",
         object("o1", blob("c1", "fills.bin") + column("c2", "int8", "")) + object("o2", ""),
         "Error in Object at line 3. Object \"o2\"" + too_large + ".\n"},
        {"row_after_a_full_file",
         object("o1", blob("c1", "fills.bin") + column("c2", "int8", "<Row value=\"1\"/>")),
         "Error in Row at line 2. Column \"c2\" of object \"o1\"" + too_large + ".\n"},
        {"string_after_a_full_file",
         object("o1", blob("c1", "fills.bin") + column("c2", "uint8", "<Rows value=\"x\"/>")),
         "Error in <Rows> at line 2. Column \"c2\" of object \"o1\"" + too_large + ".\n"},
        {"one_file_alone", object("o1", blob("c1", "over.bin")),
         "Error in <Rows> at line 2. The file \"" + blob_dir + "/over.bin\"" + too_large +
             " (column \"c1\" of object \"o1\").\n"},
        {"more_than_a_column", object("o1", blob("c1", "huge.bin")),
         "Error in <Rows> at line 2. The file \"" + blob_dir + "/huge.bin\" is too large for a column.\n"},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(c.name);
        KidsObjDBFile file;
        file.blob_dir = blob_dir;
        CompileResult r = CompileText(file, std::string(kRoot) + c.xml + "</KidsObjDB>");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.err, c.err);
        // No column may hold more than the two bytes of "x" and its terminator, which shows that
        // sizes were checked before any blob file was read.
        for (const KidsODBObject &o : file.objects) {
            for (const KidsODBColumn &col : o.columns)
                EXPECT_LE(col.values8.size(), 2u) << "a blob file was read";
        }
    }
}

TEST(KidsObjDBByteColumns, BlobFilesAreReplacedOnlyWithTheWholeOutput)
{
    testing_support::TempDir dir;
    KidsObjDBFile writer;
    writer.blob_dir = dir.file("blobs");
    writer.objects.resize(2);
    writer.objects[0].name = 0xAB1;
    writer.objects[1].name = 0xAB2;
    writer.objects[0].columns.push_back(ByteColumn(7, std::string(200, 'a')));
    writer.objects[1].columns.push_back(ByteColumn(7, std::string(200, 'b')));
    const std::string first = "blobs/0x00000ab1_0x00000007.bin";
    const std::string second = "blobs/0x00000ab2_0x00000007.bin";
    dir.write(first, "earlier 1");

    // The second blob file cannot be written: the first stays as it was.
    std::filesystem::create_directory(dir.path() / second);
    testing::internal::CaptureStderr();
    EXPECT_EQ(writer.Decompile(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(dir.read(first), "earlier 1");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"blobs", first, second}));

    // Every blob file complete, but the XML file cannot be written: the
    // blob files stay as they were too.
    std::filesystem::remove(dir.path() / second);
    dir.write(second, "earlier 2");
    // Now a folder takes the XML file's place, so only the XML write fails; the blob files still
    // keep their earlier texts.
    std::filesystem::create_directory(dir.path() / "blobs.kidsobjdb.xml");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writer.DecompileToFile(dir.file("blobs.kidsobjdb.xml"), true, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot create/write file \"" + dir.file("blobs.kidsobjdb.xml") + "\"\n");
    EXPECT_EQ(dir.read(first), "earlier 1");
    EXPECT_EQ(dir.read(second), "earlier 2");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"blobs", "blobs.kidsobjdb.xml", first, second}));

    // On its own, a complete document has its blob files in place.
    TiXmlDocument *doc = writer.Decompile();
    ASSERT_NE(doc, nullptr);
    delete doc;
    EXPECT_EQ(dir.read(first), std::string(200, 'a'));
    EXPECT_EQ(dir.read(second), std::string(200, 'b'));
}

// Both the blob file and the XML file are blocked by folders. The output starts with the blob
// file's message and ends with the overall failure, with no message for the XML file.
TEST(KidsObjDBByteColumns, WrittenFileReportsFailuresAsTheDocumentDoes)
{
    // The blob files are written before the XML file, whose failure then
    // goes unmentioned, as when the whole document is built first.
    testing_support::TempDir dir;
    KidsObjDBFile writer;
    writer.objects.resize(1);
    writer.objects[0].columns.push_back(ByteColumn(7, std::string(200, 'a')));
    std::filesystem::create_directories(dir.path() / "db.kidsobjdb.xml");
    std::filesystem::create_directories(dir.path() / "db" / "0x00000000_0x00000007.bin");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writer.DecompileToFile(dir.file("db.kidsobjdb.xml"), true, false));
    std::string err = testing::internal::GetCapturedStderr();
    const std::string failed = "Decompilation of file \"" + dir.file("db.kidsobjdb.xml") + "\" failed.\n";
    EXPECT_EQ(err.find("Cannot open for overwrite/create, the file \"" + dir.file("db") +
                       "/0x00000000_0x00000007.bin\""),
              0u)
        << err;
    EXPECT_EQ(err.substr(err.size() - std::min(err.size(), failed.size())), failed) << err;

    // A failed write of the text, past all buffering, fails the file.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // With int8 rows there is no blob file; the 200 bytes grow to 100000 rows, enough text for a
    // write to /dev/full, which refuses every write, to fail before the file is closed.
    writer.objects[0].columns[0].type = KIDSODB_INT8;
    writer.objects[0].columns[0].values8.resize(100000);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writer.DecompileToFile("/dev/full", true, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot create/write file \"/dev/full\"\n");
}

// Both objects share a name, and all three columns share one, so all ask for one file name; Claim
// gives _2 and _3 in order, and reading back finds each column's own file.
TEST(KidsObjDBByteColumns, ClashingBlobNamesStayApart)
{
    testing_support::TempDir dir;
    KidsObjDBFile file;
    file.blob_dir = dir.file("blobs");
    file.objects.resize(2);
    file.objects[0].name = file.objects[1].name = 0xABC;
    file.objects[0].columns.push_back(ByteColumn(7, std::string(200, 'a')));
    file.objects[0].columns.push_back(ByteColumn(7, std::string(200, 'b')));
    file.objects[1].columns.push_back(ByteColumn(7, std::string(200, 'c')));
    TiXmlDocument *doc = file.Decompile();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"blobs", "blobs/0x00000abc_0x00000007.bin",
                                                    "blobs/0x00000abc_0x00000007_2.bin",
                                                    "blobs/0x00000abc_0x00000007_3.bin"}));
    TiXmlDocument parsed;
    parsed.Parse(Print(*doc).c_str());
    delete doc;
    KidsObjDBFile back;
    back.blob_dir = file.blob_dir;
    ASSERT_TRUE(back.Compile(&parsed, false));
    EXPECT_EQ(BytesOf(back.objects[0].columns[1]), std::string(200, 'b'));
    EXPECT_EQ(BytesOf(back.objects[1].columns[0]), std::string(200, 'c'));
}

// Object and column texts are joined with "_" and given ".bin". Path, Windows-forbidden and
// control characters become "_". A device name followed by a dot or a blank gets "_" before its
// first dot, while a name that is only a device stays as it is, since the joined stem is no
// device. COM10 is no device; the superscript digits count.
TEST(KidsObjDBBlobNames, FileNames)
{
    struct Case {
        const char *object;
        const char *column;
        const char *file;
    };
    const Case cases[] = {
        {"Obj", "Col", "Obj_Col.bin"},
        {"a/b", "c\\d", "a_b_c_d.bin"},
        {"../..", "x", ".._.._x.bin"},
        {"a:b*c?d", "e\"f<g>h|i", "a_b_c_d_e_f_g_h_i.bin"},
        {"tab\there", "nl\n", "tab_here_nl_.bin"},
        {"CON", "x", "CON_x.bin"},
        {"con.x", "y", "con_.x_y.bin"},
        {"LPT1.a", "b", "LPT1_.a_b.bin"},
        // Every name Windows keeps for a device, in any letter case.
        {"CONOUT$.x", "y", "CONOUT$_.x_y.bin"},
        {"conin$.x", "y", "conin$_.x_y.bin"},
        {"Com0.a", "b", "Com0_.a_b.bin"},
        {"LPT\xC2\xB3.a", "b", "LPT\xC2\xB3_.a_b.bin"}, // LPT³
        {"nul .a", "b", "nul _.a_b.bin"},
        {"COM10.a", "b", "COM10.a_b.bin"},
        {"CONOUT$", "x", "CONOUT$_x.bin"},
        {"\xC3\xA9", "x", "\xC3\xA9_x.bin"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kidsobjdb_blob_file_name(c.object, c.column), c.file) << c.object;

    // Too long for a file name: the hash texts stand in.
    std::string long_name(300, 'n');
    // Past the length limit, the object's text is replaced by its hash in hex.
    EXPECT_EQ(kidsobjdb_blob_file_name(long_name, "0x00000002"),
              Hex32(name_hash(long_name)) + "_0x00000002.bin");

    KidsODBBlobNames names;
    // Claim ignores letter case and numbers later claims of a base from _2. A name that already
    // ends in a suffix such as "a_b_2.bin" is a base of its own and gets "_2_2".
    EXPECT_EQ(names.Claim("a_b.bin"), "a_b.bin");
    EXPECT_EQ(names.Claim("A_B.bin"), "A_B_2.bin");
    EXPECT_EQ(names.Claim("a_b.bin"), "a_b_3.bin");
    EXPECT_EQ(names.Claim("a_b_2.bin"), "a_b_2_2.bin");
    // Letter case is ignored in every script, as Windows and macOS folders
    // ignore it; a character whose upper case is several stays apart.
    EXPECT_EQ(names.Claim("Obj_\xC3\x89t\xC3\xA9.bin"), "Obj_\xC3\x89t\xC3\xA9.bin");             // Été
    EXPECT_EQ(names.Claim("Obj_\xC3\xA9t\xC3\xA9.bin"), "Obj_\xC3\xA9t\xC3\xA9_2.bin");           // été
    EXPECT_EQ(names.Claim("\xD0\x96\x61r_\xEF\xBC\xA1x.bin"), "\xD0\x96\x61r_\xEF\xBC\xA1x.bin"); // Жar_Ａx
    EXPECT_EQ(names.Claim("\xD0\xB6\x61r_\xEF\xBD\x81x.bin"), "\xD0\xB6\x61r_\xEF\xBD\x81x_2.bin"); // жar_ａx
    // "ß" upper-cases to two letters, so "Straße" and "STRASSE" do not clash.
    EXPECT_EQ(names.Claim("Stra\xC3\x9F\x65.bin"), "Stra\xC3\x9F\x65.bin");                         // Straße
    EXPECT_EQ(names.Claim("STRASSE.bin"), "STRASSE.bin");

    // A name the folder says is taken (on Windows, another file's short
    // name) is passed over as a claimed one is.
    auto taken = [](const std::string &name) { return name == "t.bin" || name == "t_2.bin"; };
    // "t.bin" and "t_2.bin" are reported taken, so the first claim gets _3; the second gets _4
    // because _3 is now claimed.
    EXPECT_EQ(names.Claim("t.bin", taken), "t_3.bin");
    EXPECT_EQ(names.Claim("t.bin", taken), "t_4.bin");
}

// The names that the naming hands out, for name texts of every kind, and
// the names it never hands out: the test that a record's names must pass.
TEST(KidsObjDBBlobNames, BlobFileNamesAreExactlyThoseTheNamingMakes)
{
    // Plain texts, dots and blanks, and texts that end as a clash suffix.
    std::vector<std::string> texts = {"Obj", "",  "0x00000abc", "c", "a.b", ".",    "..",
                                      "x.",  " ", "a b",        "_", "_2",  "x_10", "x_02"};
    // Device names in any letter case, COM¹ and LPT³ among them.
    texts.insert(texts.end(), {"CON", "cOn.x", "Nul .y", "AUX..", "prn.", "conin$.a", "CONOUT$.b", "com1.a",
                               "Lpt9.z", "COM10.x", "COM\xC2\xB9.x", "lpt\xC2\xB3 .y"});
    // Every kind of character that is replaced, and UTF-8: été, 日本, U+1F600.
    texts.insert(texts.end(), {"a/b", "c\\d", "e:f", "*?\"<>|", "\t\x01\x1F\x7F"});
    texts.insert(texts.end(), {"\xC3\xA9t\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80"});
    // About the limit: "con." + x194 joined with "c" is a stem of 200 bytes
    // that the device's underscore takes past it; the longer joins fall back
    // to the hash texts.
    const std::string x194(194, 'x');
    texts.insert(texts.end(), {std::string(199, 'L'), std::string(300, 'L'), "con." + x194, "con:" + x194});
    // One Claim set serves the whole loop, so clashes pile up across pairs and suffix numbers
    // grow.
    KidsODBBlobNames names;
    for (const std::string &object : texts) {
        for (const std::string &column : texts) {
            const std::string name = kidsobjdb_blob_file_name(object, column);
            // Claimed three times: the later claims clash and take a suffix.
            for (int i = 0; i < 3; i++) {
                const std::string claimed = names.Claim(name);
                EXPECT_TRUE(kidsobjdb_is_blob_file_name(claimed))
                    << object << " / " << column << ": " << claimed;
            }
        }
    }
    // The longest: a device's underscore on a stem at the limit, and the
    // largest clash number.
    const std::string longest = kidsobjdb_blob_file_name("con." + x194, "c");
    // The stem "con." and 194 x's, then "_c", is exactly 200 bytes; the device's underscore makes
    // it 201, the longest stem the naming gives.
    ASSERT_EQ(longest, "con_." + x194 + "_c.bin");
    const std::string stem = longest.substr(0, longest.size() - 4);
    // unsigned's largest value is the largest clash number accepted; one more, a leading zero, _0
    // and _1 are refused below.
    const uint64_t top = std::numeric_limits<unsigned>::max();
    EXPECT_TRUE(kidsobjdb_is_blob_file_name(stem + "_" + std::to_string(top) + ".bin"));
    EXPECT_TRUE(kidsobjdb_is_blob_file_name(stem + "_2.bin"));

    // The refused names cover device names, a bare stem or a ".bin" without a joining "_",
    // extensions in another case or with dots or blanks after them, a short-name shape, other
    // extensions, separators and forbidden characters, broken or overlong UTF-8, a character
    // reference and stems longer than the naming makes.
    const std::string refused[] = {
        "", ".bin", "x.bin", "CON", "COM1", "nul.bin", "NUL.x_y.bin", "con .x_y.bin", "com\xC2\xB9.a_b.bin",
        "NAME.bin.", "NAME.bin ", "a_b.bin.", "a_b.bin ", "a_b.BIN", "a_b.Bin", "AB_C~VMC.BIN", "a_b",
        "a_b.txt", "a_b.bin.bak", "a/b_c.bin", "a\\b_c.bin", "a:b_c.bin", "a*_b.bin", "a?_b.bin", "a\"_b.bin",
        "a<_b.bin", "a>_b.bin", "a|_b.bin", "a\t_b.bin", "a\x1F_b.bin", "a\x7F_b.bin",
        std::string("a_\0b.bin", 8),
        "a_\xFF.bin",         // no UTF-8
        "a_\xC3.bin",         // cut
        "\xC0\xAF_a.bin",     // overlong "/"
        "\xED\xA0\x80_a.bin", // surrogate
        "a_&#x41;.bin",       // no name text holds it
        // Longer than the naming makes: a stem past the limit without a
        // device before it, or whose text without the device's underscore
        // has none.
        "a_" + std::string(199, 'x') + ".bin", "con_." + std::string(196, 'x') + ".bin",
        stem + "_" + std::to_string(top + 1) + ".bin", stem + "x.bin", stem + "_1.bin", stem + "_02.bin",
        stem + "_0.bin", std::string(217, '_') + ".bin"};
    for (const std::string &name : refused)
        EXPECT_FALSE(kidsobjdb_is_blob_file_name(name)) << name;
}

// The blob folder lies in the XML file's own folder, whatever the form of
// its path: at the root for a path from the root, never in the current
// folder instead.
TEST(KidsObjDBBlobNames, BlobDirectory)
{
    struct Case {
        const char *path;
        const char *suffix;
        const char *dir;
    };
    // The suffix is matched in any case and removed; a path without it gets "_BIN" on its whole
    // name. A bare file name gets "./". Backslashes become "/", except the one that starts a root
    // path. Outside Windows, "C:" is an ordinary name.
    const Case cases[] = {
        {"x/y/Base.KidsObjDB.xml", ".kidsobjdb.xml", "x/y/Base"},
        {"Base.kidsobjdb.xml", ".kidsobjdb.xml", "./Base"},
        {"Base.xml", ".kidsobjdb.xml", "./Base.xml_BIN"},
        {"C:\\d\\e.kidsobjdb.xml", ".kidsobjdb.xml", "C:/d/e"},
        {"data/a.kidsobjdb.xml", ".kidsobjdb", "data/a"},
        {"data/a.kidsobjdb.b.kidsobjdb.xml", ".kidsobjdb", "data/a.kidsobjdb.b"},
        {"data/a.kidsobjdb", ".kidsobjdb.xml", "data/a.kidsobjdb_BIN"},
        {"C:/e.kidsobjdb.xml", ".kidsobjdb.xml", "C:/e"},
        {"C:\\e.kidsobjdb.xml", ".kidsobjdb.xml", "C:/e"},
        // From the root (on Windows the current drive's): the root's folder,
        // with the separator the path starts with.
        {"/a.kidsobjdb.xml", ".kidsobjdb.xml", "/a"},
        {"\\a.kidsobjdb.xml", ".kidsobjdb.xml", "\\a"},
        {"/Base.xml", ".kidsobjdb.xml", "/Base.xml_BIN"},
        {"\\d\\e.kidsobjdb.xml", ".kidsobjdb.xml", "\\d/e"},
        {"/d\\e.kidsobjdb.xml", ".kidsobjdb.xml", "/d/e"},
#ifdef _WIN32
        // A drive alone: the drive's current folder, not its root.
        {"C:db.kidsobjdb.xml", ".kidsobjdb.xml", "C:db"},
        {"z:Base.xml", ".kidsobjdb.xml", "z:Base.xml_BIN"},
        // Network shares and the device namespaces keep their two
        // separators.
        {"\\\\server\\share\\db.kidsobjdb.xml", ".kidsobjdb.xml", "//server/share/db"},
        {"\\\\?\\C:\\db.kidsobjdb.xml", ".kidsobjdb.xml", "//?/C:/db"},
        {"\\\\.\\C:\\db.kidsobjdb.xml", ".kidsobjdb.xml", "//./C:/db"},
        {"\\\\?\\UNC\\server\\share\\db.kidsobjdb.xml", ".kidsobjdb.xml", "//?/UNC/server/share/db"},
#else
        {"C:db.kidsobjdb.xml", ".kidsobjdb.xml", "./C:db"},
        // Two separators at the start are the root.
        {"\\\\server\\share\\db.kidsobjdb.xml", ".kidsobjdb.xml", "/server/share/db"},
        {"//a.kidsobjdb.xml", ".kidsobjdb.xml", "/a"},
#endif
    };
    for (const Case &c : cases)
        EXPECT_EQ(kidsobjdb_blob_dir(c.path, c.suffix), c.dir) << c.path;
}

// Every file of a set lies beside its XML file, whatever the form of its
// path: the record and the lock in the XML file's folder, and the blob
// folder (from either direction's suffix) directly in it, where the record
// can name it. A blob folder the record cannot name leaves the set without
// a record, which a kill could leave mixed.
TEST(KidsObjDBBlobNames, TheSetsFilesLieBesideItsXmlFileForEveryPathForm)
{
    struct Case {
        const char *xml;
        const char *folder; // the folder part of the XML file's path
    };
    const Case cases[] = {
        {"db.kidsobjdb.xml", ""},
        {"./db.kidsobjdb.xml", "./"},
        {"..\\x\\db.kidsobjdb.xml", "..\\x\\"},
        {"/db.kidsobjdb.xml", "/"},
        {"\\db.kidsobjdb.xml", "\\"},
        {"/d/e/db.kidsobjdb.xml", "/d/e/"},
        {"C:\\db.kidsobjdb.xml", "C:\\"},
        {"C:\\d\\db.kidsobjdb.xml", "C:\\d\\"},
        {"\\\\server\\share\\db.kidsobjdb.xml", "\\\\server\\share\\"},
        {"\\\\?\\C:\\db.kidsobjdb.xml", "\\\\?\\C:\\"},
        {"\\\\.\\C:\\db.kidsobjdb.xml", "\\\\.\\C:\\"},
        {"\\\\?\\UNC\\server\\share\\db.kidsobjdb.xml", "\\\\?\\UNC\\server\\share\\"},
#ifdef _WIN32
        {"C:db.kidsobjdb.xml", "C:"},
#endif
    };
    // For every path form and both suffixes, the blob folder is named "db" within the XML file's
    // folder. The commit record and the lock take the folder part as written, with a dot before
    // the XML file's name.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.xml);
        for (const char *suffix : {".kidsobjdb.xml", ".kidsobjdb"}) {
            const std::string blob_dir = kidsobjdb_blob_dir(c.xml, suffix);
            EXPECT_EQ(Utils::set_names::NameInFolderOf(blob_dir, c.xml), "db") << blob_dir;
        }
        const std::string folder = c.folder;
        EXPECT_EQ(Utils::FileSet::RecordPath(c.xml), folder + ".db.kidsobjdb.xml.commit");
        EXPECT_EQ(Utils::FileSet::SetFilePath(c.xml, "lock"), folder + ".db.kidsobjdb.xml.lock");
    }
}

// The reason a blob folder is refused is taken from its own name, which
// follows its folder part (on Windows also a drive alone).
TEST(KidsObjDBBlobNames, BlobFolderRefusals)
{
    const std::string dots = "its name is empty, \".\" or \"..\"";
    const std::string colon = "its name holds \":\", which Windows reads as a drive or a stream";
    const std::string trailing = "Windows drops the dots and blanks at the end of a folder name";
    struct Case {
        const char *dir;
        std::string reason; // "" for none
    };
    const Case cases[] = {
        {"./", dots},        {"./.", dots},      {"a/..", dots}, {"./db", ""}, {"a/b", ""},
#ifdef _WIN32
        {"./co:lon", colon}, {"a\\c:d", colon},  {"C:", dots},   {"C:db", ""}, {"C:.", dots},
        {"./a.", trailing},  {"C:a ", trailing},
#else
        {"./co:lon", ""}, {"./a.", ""},
#endif
    };
    // A null reason means the folder is accepted. Outside Windows a colon or a trailing dot is no
    // reason to refuse.
    for (const Case &c : cases) {
        const char *reason = kidsodb_blob_folder_refusal(c.dir);
        EXPECT_EQ(reason ? std::string(reason) : std::string(), c.reason) << c.dir;
    }
}

// A name on which the two suffixes disagree: writing looks for
// ".kidsobjdb.xml" in it, reading for ".kidsobjdb".
TEST(KidsObjDBBlobNames, EachFileOperationTakesItsOwnSuffix)
{
    testing_support::TempDir dir;
    const std::string xml = dir.file("db.kidsobjdb.v2.xml");
    KidsObjDBFile file;
    file.objects.resize(1);
    file.objects[0].name = 0xABC;
    file.objects[0].columns.push_back(ByteColumn(7, std::string(200, 'a')));
    // "db.kidsobjdb.v2.xml" does not hold ".kidsobjdb.xml", so writing adds "_BIN" and stores the
    // 'a' file there.
    ASSERT_TRUE(file.DecompileToFile(xml, true, false));
    EXPECT_EQ(file.blob_dir, dir.file("db.kidsobjdb.v2.xml_BIN"));
    EXPECT_EQ(dir.read("db.kidsobjdb.v2.xml_BIN/0x00000abc_0x00000007.bin"), std::string(200, 'a'));

    // A different file of 'b' bytes in "db" shows that reading strips from ".kidsobjdb" and takes
    // its blobs from there.
    dir.write("db/0x00000abc_0x00000007.bin", std::string(200, 'b'));
    KidsObjDBFile back;
    ASSERT_TRUE(back.CompileFromFile(xml, true, false));
    EXPECT_EQ(back.blob_dir, dir.file("db"));
    ASSERT_EQ(back.objects.size(), 1u);
    EXPECT_EQ(BytesOf(back.objects[0].columns[0]), std::string(200, 'b'));
}

// names_map is shared by the process, so these entries remain for later tests.
TEST(KidsObjDBNames, NameTextsReadBackToTheirHash)
{
    const std::string good = "KidsNameTestGood";
    const std::string wrong_hash = "KidsNameTestWrong";
    names_map[name_hash(good)] = good;
    names_map[0x5EED1001] = wrong_hash;
    names_map[0x5EED1002] = "12345";
    names_map[0x5EED1003] = "0x5eed1003";
    names_map[0x5EED1004] = "";
    names_map[name_hash("default.g1n")] = "default.g1n"; // listed with another hash
    names_map[0xE876B7F0] = "R_G1N\xEF\xBC\xBB"
                            "default\xEF\xBC\xBD"; // listed with this hash
    const std::string bad_utf8 = "bad\xFF";
    names_map[name_hash(bad_utf8)] = bad_utf8;

    EXPECT_EQ(kidsobjdb_name_text(name_hash(good)), good);
    // A text is used only when it reads back to its own hash. A text stored under another hash,
    // digits, a "0x" text, an empty text and invalid UTF-8 all fall back to hex.
    EXPECT_EQ(kidsobjdb_name_text(0x5EED1001), "0x5eed1001");
    EXPECT_EQ(kidsobjdb_name_text(0x5EED1002), "0x5eed1002");
    EXPECT_EQ(kidsobjdb_name_text(0x5EED1003), "0x5eed1003");
    EXPECT_EQ(kidsobjdb_name_text(0x5EED1004), "0x5eed1004");
    // "default.g1n" reads back as 0xE876B7F0, as the compile test shows, so under its own hash it
    // cannot be written as a name.
    EXPECT_EQ(kidsobjdb_name_text(name_hash("default.g1n")), "0xec4add89");
    EXPECT_EQ(kidsobjdb_name_text(0xE876B7F0), "R_G1N\xEF\xBC\xBB"
                                               "default\xEF\xBC\xBD");
    EXPECT_EQ(kidsobjdb_name_text(name_hash(bad_utf8)), Hex32(name_hash(bad_utf8)));
}

TEST(KidsObjDBNames, XmlSafeTexts)
{
    struct Case {
        std::string text;
        bool safe;
    };
    // Valid UTF-8 is accepted, with a byte-order mark and control characters other than zero. A
    // zero byte, a "&#" that starts a character reference, and overlong, surrogate, out-of-range
    // or cut sequences are refused; a lone "&#" passes.
    const Case cases[] = {
        {"", true},
        {"plain <&> \"'", true},
        {"\t\r\n\x01\x1F\x7F", true},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBB\xBF", true},
        {std::string("a\0b", 3), false},
        {"&#x41;", false},
        {"&#", true},
        {"\x80", false},
        {"\xC0\x80", false},         // overlong
        {"\xE0\x80\x80", false},     // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xC3", false},             // cut
        {"\xE2\x82", false},
        {"\xFF", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kidsobjdb_xml_safe(c.text), c.safe) << testing::PrintToString(c.text);
}

} // namespace
