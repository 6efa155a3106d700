// Object databases from the command line: decompiling with and without the
// names file, compiling back, sorting, and every kind of bad input.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <gtest/gtest.h>

#include "converters/name_hash.h"
#include "e2e/cli_runner.h"
#include "support/bytes.h"
#include "support/temp_dir.h"

namespace
{

namespace fs = std::filesystem;
using testing_support::Hex32;
using testing_support::TempDir;
using testing_support::U32;

// Creates a symbolic link at link that points to to. The error_code overload is used, so a failure
// such as missing link rights returns false instead of throwing. Callers treat false as a case
// that cannot be set up on this system.
bool make_link(const fs::path &to, const fs::path &link)
{
    std::error_code ec;
    fs::create_symlink(to, link, ec);
    return !ec;
}

// A names file: the count, then each hash and its name with a NUL.
std::string NamesFile(const std::vector<std::pair<uint32_t, std::string>> &entries)
{
    // The count is the number of pairs, so NamesFile({}) is only a zero count, which the program
    // reports as a map of 0 values.
    std::string bytes = U32(uint32_t(entries.size()));
    for (const auto &entry : entries)
        bytes += U32(entry.first) + entry.second + '\0';
    return bytes;
}

std::string Crlf(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\r\n";
    return text;
}

const uint32_t kWeapon = name_hash("Weapon");
const uint32_t kZed = name_hash("Zed");
// No names-file entry has this hash, so the column keeps its number and is written in lower-case
// hex, as WeaponXml shows.
const uint32_t kListColumn = 0x4D269345;

std::string MasterBin()
{
    return NamesFile({{kWeapon, "Weapon"},
                      {name_hash("CWeaponType"), "CWeaponType"},
                      {name_hash("Damage"), "Damage"},
                      {name_hash("Title"), "Title"},
                      {name_hash("Model"), "Model"},
                      {0xE876B7F0, "default.g1n"},
                      {kZed, "Zed"}});
}

// Three records in canonical form: an unknown object, a parent entry and an
// object with a column in every byte form.
std::string Database()
{
    std::string blob(200, '\x07');
    std::string unknown = "IDOK" + std::string("0000") + U32(24) + U32(5) + U32(2) + U32(0);
    std::string parent = "RDOK" + std::string("1000") + U32(28) + U32(kZed) + U32(1) + U32(kWeapon) + U32(0);
    // After the column count 6 comes one (type, row count, name hash) triple per column, then each
    // column's data in the same order. The data are two int32 rows (5 and 0xFFFFFFFF, shown as
    // -1), "Sword" with its NUL, the strings "a" and "b", the 200-byte blob, one uint32 value and
    // two single bytes. WeaponXml shows type code 4 as int32, 1 as uint8 and 5 as uint32.
    std::string weapon = "IDOK" + std::string("3000") + U32(0) + U32(kWeapon) +
                         U32(name_hash("CWeaponType")) + U32(6) + U32(4) + U32(2) + U32(name_hash("Damage")) +
                         U32(1) + U32(6) + U32(name_hash("Title")) + U32(1) + U32(4) + U32(kListColumn) +
                         U32(1) + U32(200) + U32(0x10) + U32(5) + U32(1) + U32(name_hash("Model")) + U32(1) +
                         U32(2) + U32(0x11) + U32(5) + U32(0xFFFFFFFF) + std::string("Sword\0", 6) +
                         std::string("a\0b\0", 4) + blob + U32(0xE876B7F0) + "\x01\x02";
    // The size field at offset 8 is written only once the record is complete: 24 + 72 triple bytes
    // + 8 + 6 + 4 + 200 + 4 + 2 = 320.
    weapon.replace(8, 4, U32(uint32_t(weapon.size())));
    // Pads the record to a multiple of 4, while the size field keeps the unpadded length. A
    // 320-byte record gets (4 - 0) % 4 = 0 bytes; a 318-byte record would get 2.
    weapon += std::string((4 - weapon.size() % 4) % 4, '\0');
    std::string body = unknown + parent + weapon;
    // The 28-byte file header holds the tag, version "2000", the first-record offset 28, platform
    // 10, object count 3, the names-file id, and the total size 28 + 372 = 400.
    // DamagedDatabaseWritesNothing corrupts the offset at byte 8 and the count at byte 16.
    return "_DOK" + std::string("2000") + U32(28) + U32(10) + U32(3) + U32(0x1234) +
           U32(uint32_t(28 + body.size())) + body;
}

std::string WeaponXml()
{
    return Crlf({"    <Object version=\"3\" name=\"Weapon\" type=\"CWeaponType\">",
                 "        <Column name=\"Damage\" type=\"int32\">",
                 "            <Row value=\"5\" />",
                 "            <Row value=\"-1\" />",
                 "        </Column>",
                 "        <Column name=\"Title\" type=\"uint8\">",
                 "            <Rows value=\"Sword\" />",
                 "        </Column>",
                 "        <Column name=\"0x4d269345\" type=\"uint8\">",
                 "            <Rows multi_str=\"a, b\" />",
                 "        </Column>",
                 "        <Column name=\"0x00000010\" type=\"uint8\">",
                 "            <Rows binary=\"Weapon_0x00000010.bin\" />",
                 "        </Column>",
                 "        <Column name=\"Model\" type=\"uint32\">",
                 "            <Row value=\"default.g1n\" />",
                 "        </Column>",
                 "        <Column name=\"0x00000011\" type=\"uint8\">",
                 "            <Row value=\"0x01\" />",
                 "            <Row value=\"0x02\" />",
                 "        </Column>",
                 "    </Object>"});
}

// The names-file id 0x1234 from the database header is printed as eight hex digits.
const std::string kHead = Crlf({"<?xml version=\"1.0\" encoding=\"utf-8\" ?>",
                                "<KidsObjDB version=\"2\" platform=\"10\" name_file=\"0x00001234\">"});
// An object without columns is written as one self-closing line, with its unresolved name and type
// hashes in eight-digit hex.
const std::string kUnknownXml =
    Crlf({"    <Object version=\"0\" name=\"0x00000005\" type=\"0x00000002\" />"});
// A parent entry has no type attribute. The parent object file number stays hex, while the parent
// object hash resolves to its name.
const std::string kZedXml = Crlf(
    {"    <Object version=\"1\" name=\"Zed\" parent_object_file=\"0x00000001\" parent_object=\"Weapon\" />"});
const std::string kTail = Crlf({"</KidsObjDB>"});

// The system message has no trailing newline, so the two adjacent literals put the warning right
// after "directory", just as the program prints it.
const char kMissingMaster[] =
    "Cannot open file \"master.bin\" for reading.\nError given by the system: No such file "
    "or directory"
    "Warning: cannot load names file (master.bin).\nDecompiled file will be very cryptic.\n";

TEST(KidsObjDBCommandLine, DecompilesWithNamesAndCompilesBack)
{
    TempDir dir;
    dir.write("master.bin", MasterBin());
    dir.write("db.kidsobjdb", Database());

    e2e::RunResult run = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // The names file is loaded before the database is read.
    EXPECT_EQ(run.out,
              std::string("Map loaded with 7 values.\n3 objects read.\nFile successfully decompiled.\n") +
                  e2e::kPrompt);
    // Without -SORT the objects keep their file order: unknown, Zed, Weapon.
    EXPECT_EQ(dir.read("db.kidsobjdb.xml"), kHead + kUnknownXml + kZedXml + WeaponXml() + kTail);
    // Blob files go into a folder named after the input without its extension, as <object>_<column
    // hex>.bin.
    EXPECT_EQ(dir.read("db/Weapon_0x00000010.bin"), std::string(200, '\x07'));

    // Compiling reads no names file and gives the same bytes back.
    dir.write("master.bin", std::string());
    // The XML carries the names as text, so the compiler can hash them itself. The blob is read
    // back from db/Weapon_0x00000010.bin.
    run = e2e::Run(e2e::ConverterFast(), {"db.kidsobjdb.xml"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string("File succesfully compiled.\n") + e2e::kPrompt);
    // The output must match the original byte for byte, header sizes and padding included.
    EXPECT_EQ(dir.read("db.kidsobjdb"), Database());
}

TEST(KidsObjDBCommandLine, SortsByNameWhenDecompilingAndByHashWhenCompiling)
{
    TempDir dir;
    dir.write("master.bin", MasterBin());
    dir.write("db.kidsobjdb", Database());
    // Both -SORT in upper case and -sort in lower case (below) are accepted.
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"-SORT", "db.kidsobjdb"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read("db.kidsobjdb.xml"), kHead + WeaponXml() + kZedXml + kUnknownXml + kTail);

    // Sorting while compiling orders the records by name hash, which the loop below reads back.
    run = e2e::Run(e2e::Converter(), {"-sort", "db.kidsobjdb.xml"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    std::string sorted = dir.read("db.kidsobjdb");
    // Records by name hash: each entry's name field is at offset 12.
    std::vector<uint32_t> order;
    // Records start after the 28-byte header, and each one's size is at offset 8. The walk rounds
    // that size up to a multiple of 4 to reach the next record: (24 + 3) & ~3 = 24, while (318 +
    // 3) & ~3 would give 320. The 16-byte guard stops before a fragment too short to hold a name.
    size_t pos = 28;
    while (pos + 16 <= sorted.size()) {
        uint32_t size = testing_support::GetU32(&sorted[pos + 8]);
        order.push_back(testing_support::GetU32(&sorted[pos + 12]));
        pos += (size + 3) & ~3u;
    }
    // 5 is the unknown object's name hash. The compiled order must be these three hashes in
    // ascending order.
    std::vector<uint32_t> expected = {5, kWeapon, kZed};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(order, expected);
    // Reordering moves whole padded records, so the file keeps its 400 bytes.
    EXPECT_EQ(sorted.size(), Database().size());
}

TEST(KidsObjDBCommandLine, MissingNamesFileWarnsOnTheSameLine)
{
    TempDir dir;
    dir.write("db.kidsobjdb", Database());
    // No master.bin exists in dir for this run.
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, kMissingMaster);
    EXPECT_EQ(run.out, std::string("3 objects read.\nFile successfully decompiled.\n") + e2e::kPrompt);
    std::string xml = dir.read("db.kidsobjdb.xml");
    // Every name stays a hash: "Weapon" appears nowhere in the XML, and the eight-digit hex name
    // of the unknown object does.
    EXPECT_EQ(xml.find("Weapon"), std::string::npos);
    EXPECT_NE(xml.find("name=\"0x0000000"), std::string::npos);
    // The blob file name then uses the hex form of the object's name hash.
    EXPECT_TRUE(dir.exists("db/" + Hex32(kWeapon) + "_0x00000010.bin"));

    // A missing input: the names file still comes first.
    dir.write("master.bin", MasterBin());
    // The names file is read before the input, so its line is printed even though the input cannot
    // be opened. The system message again runs straight into "Load failed.".
    run = e2e::Run(e2e::Converter(), {"none.kidsobjdb"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, std::string("Map loaded with 7 values.\n") + e2e::kPrompt);
    EXPECT_EQ(run.err,
              "Cannot open file \"none.kidsobjdb\" for reading.\nError given by the system: No such file or "
              "directoryLoad failed.\n");
    // A failed load leaves no XML behind.
    EXPECT_FALSE(dir.exists("none.kidsobjdb.xml"));
}

TEST(KidsObjDBCommandLine, DamagedDatabaseWritesNothing)
{
    std::string offset_past_end = Database();
    // The first-record offset at byte 8 (28 in the intact file) now points past the 400-byte file.
    offset_past_end.replace(8, 4, U32(0x10000));
    std::string huge_count = Database();
    // The object count at byte 16 (3 in the intact file) now claims 0xFFFFFFFF objects.
    huge_count.replace(16, 4, U32(0xFFFFFFFF));
    // The list also holds an empty file, a bare tag, and plain text. It also holds a cut at byte
    // 100, which lands inside the Weapon record (that record starts at 80).
    const std::string bad[] = {"",
                               "_DOK",
                               offset_past_end,
                               huge_count,
                               Database().substr(0, 100),
                               "garbage that is no database at all"};
    for (const std::string &bytes : bad) {
        TempDir dir;
        // A names file with a zero count, so each run prints "Map loaded with 0 values." before it
        // fails.
        dir.write("master.bin", NamesFile({}));
        dir.write("x.kidsobjdb", bytes);
        e2e::RunResult run = e2e::Run(e2e::Converter(), {"x.kidsobjdb"}, dir.path().string());
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, std::string("Map loaded with 0 values.\n") + e2e::kPrompt);
        // The size check guards the substr below. "Load failed.\n" is exactly 13 characters and
        // must end the error text.
        ASSERT_GE(run.err.size(), 13u);
        EXPECT_EQ(run.err.substr(run.err.size() - 13), "Load failed.\n");
        // Neither an XML file nor a blob folder may appear in the folder.
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"master.bin", "x.kidsobjdb"}));
    }
}

TEST(KidsObjDBCommandLine, OutputThatCannotBeWrittenFailsWithTheOutcomeLine)
{
    // The system's own words for the two faults.
    const std::string not_a_directory = e2e::WindowsPrograms() ? "No such file or directory" : "Not a directory";
    const std::string is_a_directory = e2e::WindowsPrograms() ? "Permission denied" : "Is a directory";

    // A file where the blob directory belongs: the blob file cannot be
    // written, so no document is saved at all.
    TempDir dir;
    dir.write("master.bin", MasterBin());
    dir.write("db.kidsobjdb", Database());
    // A plain file named db sits where the blob folder has to be created.
    dir.write("db", std::string("in the way"));
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, std::string("Map loaded with 7 values.\n3 objects read.\n") + e2e::kPrompt);
    EXPECT_EQ(run.err, "Cannot open for overwrite/create, the file \"./db/Weapon_0x00000010.bin\"\n"
                       "Error given by the system: " +
                           not_a_directory +
                           "\n"
                           "Decompilation of file \"db.kidsobjdb.xml\" failed.\nDecompilation failed.\n");
    // The blob files are written before the XML, so failing on the blob ends the run before any
    // XML is saved.
    EXPECT_FALSE(dir.exists("db.kidsobjdb.xml"));

    // A folder where the compiled file belongs.
    TempDir dir2;
    dir2.write("db.kidsobjdb.xml", kHead + kUnknownXml + kTail);
    // Writing a file inside db.kidsobjdb makes that path a folder, so the compiled file cannot be
    // opened there.
    dir2.write("db.kidsobjdb/keep", std::string());
    run = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, dir2.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, e2e::kPrompt);
    EXPECT_EQ(run.err, "Cannot open for overwrite/create, the file \"db.kidsobjdb\"\n"
                       "Error given by the system: " +
                           is_a_directory + "\nSave failed.\n");
}

// One XML case: a label for the trace, the whole input document, and the message expected before
// the two compile-failure lines.
struct XmlFault {
    const char *name;
    std::string xml;
    std::string err; // the reader's message; "" when the parser reports it
};

TEST(KidsObjDBCommandLine, XmlFaultsFailWithTheirMessages)
{
    const std::string root = "<KidsObjDB version=\"1\" platform=\"10\" name_file=\"0x0\">\n";
    const std::string object = "<Object version=\"1\" name=\"a\" type=\"b\">\n";
    // Four messages end without "\n" and run straight into the "Compilation of file" line:
    // object_kind, rows_empty, rows_escape and rows_missing_blob. row_range fails because 300 lies
    // outside int8's -128..127. rows_missing_blob looks in ./x, the folder named after the input
    // without its extensions.
    const XmlFault faults[] = {
        {"no_root", "<?xml version=\"1.0\" ?>\n<Other />\n", "Cannot find\"KidsObjDB\" in xml.\n"},
        {"root_version", "<KidsObjDB platform=\"1\" name_file=\"a\" />",
         "Missing attribute \"version\" at line 1.\n"},
        {"root_platform", "<KidsObjDB version=\"1\" name_file=\"a\" />",
         "Missing attribute \"platform\" at line 1.\n"},
        {"root_name_file", "<KidsObjDB version=\"1\" platform=\"1\" />",
         "Missing attribute \"name_file\" at line 1.\n"},
        {"object_version", root + "<Object name=\"a\" type=\"b\" /></KidsObjDB>",
         "Missing attribute \"version\" in Object at line 2.\n"},
        {"object_name", root + "<Object version=\"1\" type=\"b\" /></KidsObjDB>",
         "Missing attribute \"name\" in Object at line 2.\n"},
        {"object_parent", root + "<Object version=\"1\" name=\"a\" parent_object_file=\"f\" /></KidsObjDB>",
         "Missing attribute \"parent_object\" in Object at line 2.\n"},
        {"column_name", root + object + "<Column type=\"int8\" /></Object></KidsObjDB>",
         "Missing attribute \"name\" (in Column at line 3).\n"},
        {"column_no_type", root + object + "<Column name=\"c\" /></Object></KidsObjDB>",
         "Missing attribute \"type\" (in Column at line 3).\n"},
        {"object_kind", root + "<Object version=\"1\" name=\"a\" />\n</KidsObjDB>",
         "Error in Object at line 2. Was expecting either attribute \"type\" or attribute "
         "\"parent_object_file\"."},
        {"column_type", root + object + "<Column name=\"c\" type=\"int64\" /></Object></KidsObjDB>",
         "Unrecognized Column type \"int64\" (at line 3).\n"},
        {"row_range",
         root + object +
             "<Column name=\"c\" type=\"int8\">\n<Row value=\"300\" /></Column></Object>"
             "</KidsObjDB>",
         "Failed to read Row at line 4.\n"},
        {"rows_kind",
         root + object +
             "<Column name=\"c\" type=\"int8\">\n<Rows value=\"x\" /></Column></Object>"
             "</KidsObjDB>",
         "Element for multiple rows <Rows>, can only be used on type uint8. (error at line 4).\n"},
        {"rows_mixed",
         root + object +
             "<Column name=\"c\" type=\"uint8\">\n<Row value=\"1\" />\n<Rows value=\"x\" />"
             "</Column></Object></KidsObjDB>",
         "<Row> and <Rows> cannot be mixed (error in line 5).\n"},
        {"rows_empty",
         root + object + "<Column name=\"c\" type=\"uint8\">\n<Rows /></Column></Object></KidsObjDB>",
         "Error in <Rows> at line 4. Expected one of the following attributes \"value\", \"multi_str\" or "
         "\"binary\" "
         "but none found."},
        {"rows_escape",
         root + object +
             "<Column name=\"c\" type=\"uint8\">\n<Rows binary=\"../x.bin\" /></Column>"
             "</Object></KidsObjDB>",
         "Error in <Rows> at line 4. The attribute \"binary\" must name a file in the blob directory, "
         "without a "
         "path."},
        {"rows_missing_blob",
         root + object +
             "<Column name=\"c\" type=\"uint8\">\n<Rows binary=\"gone.bin\" />"
             "</Column></Object></KidsObjDB>",
         "Cannot open file \"./x/gone.bin\" for reading.\nError given by the system: No such file or "
         "directory"},
    };
    for (const XmlFault &fault : faults) {
        // Labels any failure with the case name.
        SCOPED_TRACE(fault.name);
        // Each case gets a fresh folder, so no case sees another's output.
        TempDir dir;
        dir.write("x.kidsobjdb.xml", fault.xml);
        e2e::RunResult run = e2e::Run(e2e::Converter(), {"x.kidsobjdb.xml"}, dir.path().string());
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, e2e::kPrompt);
        EXPECT_EQ(run.err,
                  fault.err + "Compilation of file \"x.kidsobjdb.xml\" failed.\nCompilation failed.\n");
        // A failed compile leaves no binary file.
        EXPECT_FALSE(dir.exists("x.kidsobjdb"));
    }
}

TEST(KidsObjDBCommandLine, UnreadableXmlFailsCleanly)
{
    // The inputs are: empty text, an unclosed tag, an Object without attributes, 100000 '<', and
    // 200000 nested elements. Also included are six bytes with NULs, kept by the explicit length,
    // and numbers beyond any range.
    const std::string inputs[] = {
        "",
        "<KidsObjDB",
        "<KidsObjDB version=\"1\" platform=\"1\" name_file=\"a\"><Object></KidsObjDB>",
        std::string(100000, '<'),
        [] {
            std::string deep = "<KidsObjDB version=\"1\" platform=\"1\" name_file=\"a\">";
            // Adds 200000 <a> elements that are never closed, nested one inside the next.
            for (int i = 0; i < 200000; i++)
                deep += "<a>";
            return deep;
        }(),
        std::string("\xFF\xFE<\0K\0", 6),
        "<KidsObjDB version=\"99999999999999999999\" platform=\"-1\" name_file=\"\"><Object version=\"1\" "
        "name=\"n\" type=\"t\"><Column name=\"c\" type=\"float\"><Row value=\"1e999999\" /></Column></Object>"
        "</KidsObjDB>",
    };
    int index = 0;
    for (const std::string &xml : inputs) {
        // The index names each input in the trace, since the inputs are too long to print.
        SCOPED_TRACE(index++);
        TempDir dir;
        dir.write("x.kidsobjdb.xml", xml);
        e2e::RunResult run = e2e::Run(e2e::Converter(), {"x.kidsobjdb.xml"}, dir.path().string());
        EXPECT_EQ(run.exit_code, 0);
        // Either outcome passes. One is a refusal whose error ends with "Compilation failed.\n"
        // (20 characters) and which writes no file. The other is a successful compile.
        if (run.out == e2e::kPrompt) {
            ASSERT_GE(run.err.size(), 20u);
            EXPECT_EQ(run.err.substr(run.err.size() - 20), "Compilation failed.\n");
            EXPECT_FALSE(dir.exists("x.kidsobjdb"));
        } else {
            EXPECT_EQ(run.out, std::string("File succesfully compiled.\n") + e2e::kPrompt);
        }
    }
}

// The XML file and its blob files are one output: a decompile that fails
// after the blob files are written leaves every earlier file as it was.
TEST(KidsObjDBCommandLine, FailedDecompileKeepsTheEarlierXmlAndBlobFiles)
{
    TempDir reference;
    reference.write("master.bin", MasterBin());
    reference.write("db.kidsobjdb", Database());
    ASSERT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, reference.path().string()).err, "");
    const std::string xml = reference.read("db.kidsobjdb.xml");
    const std::string blob = reference.read("db/Weapon_0x00000010.bin");
    // The XML must exceed the blob by more than 400 bytes. Only then does a limit of xml.size() -
    // 1 let the 200-byte blob and the messages through while stopping the XML.
    ASSERT_GT(xml.size(), blob.size() + 400); // room for a limit between them and the messages

    struct Case {
        const char *name;
        bool xml_is_a_folder; // else a file-size limit that the XML file passes
    };
    const Case cases[] = {{"a folder where the XML file belongs", true}, {"a file-size limit", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.xml_is_a_folder && e2e::WindowsPrograms())
            continue; // a file-size limit is a POSIX notion
        TempDir dir;
        dir.write("master.bin", MasterBin());
        dir.write("db.kidsobjdb", Database());
        // Both output paths hold earlier contents, which the failed run must leave untouched.
        dir.write("db/Weapon_0x00000010.bin", std::string("earlier blob"));
        e2e::RunOptions options;
        if (c.xml_is_a_folder) {
            // A folder now occupies the XML path.
            dir.write("db.kidsobjdb.xml/keep", std::string());
        } else {
            dir.write("db.kidsobjdb.xml", std::string("earlier xml"));
            // The limit is one byte short of the full XML, so only the XML write fails.
            options.file_size_limit = xml.size() - 1;
        }
        // The listing taken now must equal the one after the run, so no partial or extra files may
        // remain.
        const std::vector<std::string> before = dir.list();

        e2e::RunResult run = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string(), options);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, std::string("Map loaded with 7 values.\n3 objects read.\n") + e2e::kPrompt);
        // Both cases fail with the same message, after all objects have been read.
        EXPECT_EQ(run.err, "Cannot create/write file \"db.kidsobjdb.xml\"\nDecompilation failed.\n");
        // The new blob is written before the XML fails, yet the earlier blob is what remains.
        EXPECT_EQ(dir.read("db/Weapon_0x00000010.bin"), "earlier blob");
        if (!c.xml_is_a_folder) {
            EXPECT_EQ(dir.read("db.kidsobjdb.xml"), "earlier xml");
        }
        EXPECT_EQ(dir.list(), before);

        // Nothing of the failed run is in the way of the next one.
        if (!c.xml_is_a_folder) {
            // Without the limit, the next run replaces both earlier files with the reference
            // output.
            run = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(dir.read("db.kidsobjdb.xml"), xml);
            EXPECT_EQ(dir.read("db/Weapon_0x00000010.bin"), blob);
        }
    }
}

// A blob folder may come from anywhere: an entry that is a link (to any
// file of the system) or no regular file is refused, never read.
TEST(KidsObjDBCommandLine, BlobEntryThatIsNoFileIsRefused)
{
    const std::string xml = kHead + kUnknownXml + kZedXml + WeaponXml() + kTail;
    const int line = 1 + int(std::count(xml.begin(), xml.begin() + xml.find("<Rows binary"), '\n'));
    // The blob path as the compiler reports it, relative to the input's folder.
    const std::string blob_path = "./db/Weapon_0x00000010.bin";
    TempDir outside;
    // The link target lies in another temporary folder. Its 200 bytes match the column's row
    // count, so only the kind of entry can cause the refusal.
    outside.write("secret", std::string(200, 's'));

    struct Case {
        const char *name;
        std::function<bool(const fs::path &)> make; // false: not here
    };
    const bool wine = e2e::WindowsPrograms(); // wine shows a Unix link as the file it leads to
    // Each case builds one kind of entry at the blob path. The link and pipe cases are skipped
    // when WindowsPrograms() is true.
    const Case cases[] = {
        {"a link to a file",
         [&](const fs::path &p) { return !wine && make_link(outside.path() / "secret", p); }},
        {"a dangling link",
         [&](const fs::path &p) { return !wine && make_link(outside.path() / "gone", p); }},
        {"a folder", [](const fs::path &p) { return fs::create_directory(p); }},
#ifndef _WIN32
        {"a pipe", [&](const fs::path &p) { return !wine && mkfifo(p.c_str(), 0600) == 0; }},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("db.kidsobjdb.xml", xml);
        // The blob folder exists in every case; only the entry inside it varies.
        fs::create_directory(dir.path() / "db");
        // Skips any case that cannot be built on this system.
        if (!c.make(dir.path() / "db/Weapon_0x00000010.bin"))
            continue;
        e2e::RunResult run = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, dir.path().string());
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, e2e::kPrompt);
        // The message gives the line computed above and runs without "\n" into the compile-failure
        // lines.
        EXPECT_EQ(run.err, "Error in <Rows> at line " + std::to_string(line) +
                               ". The attribute \"binary\" must name a file in the blob directory, but \"" +
                               blob_path +
                               "\" is a link or not a regular file.Compilation of file \"db.kidsobjdb.xml\" "
                               "failed.\nCompilation failed.\n");
        EXPECT_FALSE(dir.exists("db.kidsobjdb"));
    }
}

TEST(KidsObjDBCommandLine, DecompileReplacesALinkInTheBlobFolderWithoutWritingThroughIt)
{
    if (e2e::WindowsPrograms())
        GTEST_SKIP() << "wine shows a Unix link as the file it leads to";
    TempDir dir;
    TempDir outside;
    outside.write("secret", std::string("secret"));
    dir.write("master.bin", MasterBin());
    dir.write("db.kidsobjdb", Database());
    fs::create_directory(dir.path() / "db");
    ASSERT_TRUE(make_link(outside.path() / "secret", dir.path() / "db/Weapon_0x00000010.bin"));
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              std::string("Map loaded with 7 values.\n3 objects read.\nFile successfully decompiled.\n") +
                  e2e::kPrompt);
    // The link is replaced by a regular file holding the blob. The file it pointed to keeps its
    // contents, and no other file appears beside it.
    EXPECT_FALSE(fs::is_symlink(dir.path() / "db/Weapon_0x00000010.bin"));
    EXPECT_EQ(dir.read("db/Weapon_0x00000010.bin"), std::string(200, '\x07'));
    EXPECT_EQ(outside.read("secret"), "secret");
    EXPECT_EQ(outside.list(), std::vector<std::string>{"secret"});
}

} // namespace
