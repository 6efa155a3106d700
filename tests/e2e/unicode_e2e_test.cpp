// Names beyond ASCII from the command line: input paths, the current folder
// and the names of the names file in several scripts, blob files whose names
// differ only in letter case, and round trips byte for byte. The Windows
// programs run these once under the ANSI code page 1252 and once under 932
// (scripts/test-windows.sh); neither holds all of these names.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converters/name_hash.h"
#include "e2e/cli_runner.h"
#include "support/bytes.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::U32;

// The current folder, the folder of the inputs and an input's name.
const std::string kWork = "\xD0\xA0\xD0\xB0\xD0\xB1\xD0\xBE\xD1\x82\xD0\xB0"; // Работа
const std::string kFolder = "Donn\xC3\xA9\x65s \xE6\x97\xA5\xE6\x9C\xAC";     // Données 日本
const std::string kBase = "db \xD0\x96 \xCE\xA3 \xF0\x9F\x98\x80";            // db Ж Σ 😀

std::string NamesFile(const std::vector<std::string> &names)
{
    std::string bytes = U32(uint32_t(names.size()));
    for (const std::string &name : names)
        bytes += U32(name_hash(name)) + name + '\0';
    return bytes;
}

struct BlobObject {
    std::string name;
    std::string column;
    std::string file; // the blob file's expected name
};

// Pairs that differ only in letter case get one file each, the second with
// "_2"; characters whose upper case is several characters stay apart.
const std::vector<BlobObject> kObjects = {
    {"\xC3\x89t\xC3\xA9", "\xD0\x96\x61r", "\xC3\x89t\xC3\xA9_\xD0\x96\x61r.bin"},   // Été, Жar
    {"\xC3\xA9t\xC3\xA9", "\xD0\xB6\x61r", "\xC3\xA9t\xC3\xA9_\xD0\xB6\x61r_2.bin"}, // été, жar
    {"\xEF\xBC\xA1x", "Data", "\xEF\xBC\xA1x_Data.bin"},                             // Ａx
    {"\xEF\xBD\x81x", "Data", "\xEF\xBD\x81x_Data_2.bin"},                           // ａx
    {"\xF0\x90\x90\x80", "Data", "\xF0\x90\x90\x80_Data.bin"},                       // Deseret 𐐀
    {"\xF0\x90\x90\xA8", "Data", "\xF0\x90\x90\xA8_Data_2.bin"},                     // 𐐨
    {"Stra\xC3\x9F\x65", "Data", "Stra\xC3\x9F\x65_Data.bin"},                       // Straße
    {"STRASSE", "Data", "STRASSE_Data.bin"},
    {"Plain", "Data", "Plain_Data.bin"},
    {"PLAIN", "Data", "PLAIN_Data_2.bin"},
};

// One object per row of kObjects, each with one byte column long enough
// for a blob file, its bytes told apart by the object's index.
std::string Database()
{
    std::string body;
    for (size_t i = 0; i < kObjects.size(); i++) {
        std::string record = "IDOK" + std::string("1000") + U32(24 + 12 + 200) +
                             U32(name_hash(kObjects[i].name)) + U32(name_hash("CType")) + U32(1) + U32(1) +
                             U32(200) + U32(name_hash(kObjects[i].column)) + std::string(200, char('a' + i));
        body += record;
    }
    return "_DOK" + std::string("2000") + U32(28) + U32(10) + U32(uint32_t(kObjects.size())) + U32(0x1234) +
           U32(uint32_t(28 + body.size())) + body;
}

// Every name of the database once.
std::vector<std::string> AllNames()
{
    std::vector<std::string> names = {"CType"};
    for (const BlobObject &object : kObjects) {
        for (const std::string &name : {object.name, object.column})
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    }
    return names;
}

TEST(UnicodeNames, ObjectDatabaseWithNamesInManyScriptsRoundTrips)
{
    TempDir dir;
    const std::string input = kFolder + "/" + kBase + ".kidsobjdb";
    dir.write(kWork + "/master.bin", NamesFile(AllNames()));
    dir.write(kWork + "/" + input, Database());
    const std::string cwd = dir.file(kWork);

    e2e::RunResult run = e2e::Run(e2e::Converter(), {input}, cwd);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Map loaded with " + std::to_string(AllNames().size()) + " values.\n" +
                           std::to_string(kObjects.size()) +
                           " objects read.\nFile successfully decompiled.\n" + e2e::kPrompt);

    // Every blob file under its own name, with its own bytes, and nothing
    // else written.
    const std::string blobs = kWork + "/" + kFolder + "/" + kBase;
    std::vector<std::string> expected = {kWork, kWork + "/" + kFolder, blobs};
    for (size_t i = 0; i < kObjects.size(); i++) {
        expected.push_back(blobs + "/" + kObjects[i].file);
        EXPECT_EQ(dir.read(blobs + "/" + kObjects[i].file), std::string(200, char('a' + i)))
            << kObjects[i].file;
    }
    expected.push_back(kWork + "/" + input);
    expected.push_back(kWork + "/" + input + ".xml");
    expected.push_back(kWork + "/master.bin");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.list(), expected);

    // The XML holds the names as the names file has them, in UTF-8.
    const std::string xml = dir.read(kWork + "/" + input + ".xml");
    for (const BlobObject &object : kObjects) {
        EXPECT_NE(xml.find("<Object version=\"1\" name=\"" + object.name +
                           "\" type=\"CType\">\r\n"
                           "        <Column name=\"" +
                           object.column +
                           "\" type=\"uint8\">\r\n"
                           "            <Rows binary=\"" +
                           object.file + "\" />\r\n"),
                  std::string::npos)
            << object.name;
    }

    // Back to the same bytes, with no names file to help.
    dir.write(kWork + "/master.bin", std::string());
    dir.write(kWork + "/" + input, std::string());
    run = e2e::Run(e2e::ConverterFast(), {input + ".xml"}, cwd);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string("File succesfully compiled.\n") + e2e::kPrompt);
    EXPECT_EQ(dir.read(kWork + "/" + input), Database());
}

TEST(UnicodeNames, MessagesPrintPathsAsGiven)
{
    TempDir dir;
    dir.write(kWork + "/master.bin", NamesFile({}));
    const std::string missing = kFolder + "/" + kBase + ".kidsobjdb";
    e2e::RunResult run = e2e::Run(e2e::Converter(), {missing}, dir.file(kWork));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, std::string("Map loaded with 0 values.\n") + e2e::kPrompt);
    EXPECT_EQ(run.err,
              "Cannot open file \"" + missing +
                  "\" for reading.\nError given by the system: No such file or directoryLoad failed.\n");

    // A file where the blob folder belongs: the blob file's path in the
    // message, in every script.
    dir.write(kWork + "/" + kFolder + "/" + kBase + ".kidsobjdb", Database());
    dir.write(kWork + "/" + kFolder + "/" + kBase, "in the way");
    dir.write(kWork + "/master.bin", NamesFile(AllNames()));
    run = e2e::Run(e2e::Converter(), {missing}, dir.file(kWork));
    EXPECT_EQ(run.exit_code, 0);
    const std::string not_a_directory =
        e2e::WindowsPrograms() ? "No such file or directory" : "Not a directory";
    EXPECT_EQ(run.err, "Cannot open for overwrite/create, the file \"" + kFolder + "/" + kBase + "/" +
                           kObjects[0].file + "\"\nError given by the system: " + not_a_directory +
                           "\nDecompilation of file \"" + missing +
                           ".xml\" failed.\nDecompilation failed.\n");
}

TEST(UnicodeNames, TablesAtPathsInManyScripts)
{
    TempDir dir;
    const std::string cwd = dir.file(kWork);

    // An object-id file with one named entry.
    const std::string oid = kFolder + "/" + kBase + ".oid";
    dir.write(kWork + "/" + oid, std::string("\0\0\0\0\x01\0\0\0\x22\xca\x96\x06\0\0\0\0", 16));
    e2e::RunResult run = e2e::Run(e2e::Converter(), {oid}, cwd);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string("File saved succesfully.\n") + e2e::kPrompt);
    EXPECT_EQ(dir.read(kWork + "/" + oid + ".txt"), ";\r\n; object id,name\r\n;\r\n1,root\r\n\r\n");

    // A material table whose names the fast pass finds from the file name,
    // in a folder of another script, there and back.
    const std::string mtl = kFolder + "/KAS_COS_005b.mtl";
    const std::string mtl_text = ";\r\n; Material name,matpalid[0],matpalid[1],matpalid[2],...\r\n;\r\n"
                                 "MPR_Muscle_Character_KASCOS005B_armour,0,7\r\n"
                                 "\r\n###\r\n\r\n;\r\n; cloth id in g1m,cloth id in XSI,cloth type(0:Cloth,"
                                 "1:Ponytail)\r\n;\r\n";
    dir.write(kWork + "/" + mtl + ".txt", mtl_text);
    run = e2e::Run(e2e::ConverterFast(), {mtl + ".txt"}, cwd);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string("File saved succesfully.\n") + e2e::kPrompt);
    const std::string mtl_binary = U32(1) + U32(8) + U32(0) + U32(0) +
                                   U32(name_hash("MPR_Muscle_Character_KASCOS005B_armour")) + U32(2) +
                                   U32(0) + U32(7);
    EXPECT_EQ(dir.read(kWork + "/" + mtl), mtl_binary);
    dir.write(kWork + "/" + mtl + ".txt", std::string());
    run = e2e::Run(e2e::ConverterFast(), {mtl}, cwd);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read(kWork + "/" + mtl + ".txt"), mtl_text);

    // A texture-id table whose names are in several scripts: the text is
    // read as its bytes, so the hashes are those of the UTF-8 names.
    const std::string ktid = kBase + ".ktid";
    const std::string name = "\xC3\x89t\xC3\xA9_\xE6\x97\xA5.dds"; // Été_日.dds
    dir.write(kWork + "/" + ktid + ".txt", "1," + name + "\r\n2,HASH_0x10\r\n");
    run = e2e::Run(e2e::ConverterFast(), {ktid + ".txt"}, cwd);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read(kWork + "/" + ktid), U32(1) + U32(name_hash(name)) + U32(2) + U32(0x10));
}

// The Windows programs expand wildcards in their arguments themselves, and
// find names in any script that way too.
TEST(UnicodeNames, WildcardsMatchNamesInAnyScript)
{
    if (!e2e::WindowsPrograms())
        GTEST_SKIP() << "the shell expands wildcards on this system";
    TempDir dir;
    const std::string oid = kBase + ".oid";
    dir.write(kWork + "/" + oid, std::string("\0\0\0\0\x01\0\0\0\x22\xca\x96\x06\0\0\0\0", 16));
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"*.oid"}, dir.file(kWork));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read(kWork + "/" + oid + ".txt"), ";\r\n; object id,name\r\n;\r\n1,root\r\n\r\n");
}

} // namespace
