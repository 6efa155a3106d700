// Property: every database that loads decompiles to XML (with its blob
// files) and compiles back to the bytes of its canonical binary form. And
// the XML file that DecompileToFile writes a piece at a time is exactly
// TinyXML's printing of the whole document that Decompile builds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "converters/KidsObjDBFile.h"
#include "converters/kidsobjdb_fixtures.h"
#include "converters/name_hash.h"
#include "converters/names.h"
#include "support/temp_dir.h"

namespace {

using Rng = std::mt19937;

// Returns a value drawn uniformly from 0 to n - 1, so "Pick(rng, 3) == 0" is a one-in-three
// choice. n must be at least 1: with n = 0, n - 1 wraps to the largest uint32_t and any value can
// come out.
uint32_t Pick(Rng &rng, uint32_t n)
{
    return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng);
}

// Each character is drawn uniformly from [low, high] as an int and narrowed to char. With low = 1
// the text never holds a zero byte, which the string cases of RandomBytes rely on before they
// append their single terminator.
std::string RandomText(Rng &rng, size_t length, int low, int high)
{
    std::string text;
    for (size_t i = 0; i < length; i++)
        text += char(std::uniform_int_distribution<int>(low, high)(rng));
    return text;
}

// Names put in the process-wide table: plain names, and the awkward ones that
// must not be written as names (numbers, "0x" texts, bytes XML cannot carry,
// names stored under another hash) or that make awkward file names.
std::vector<uint32_t> RegisterNames(Rng &rng)
{
    // The fixed names cover numbers and "0x" texts, an empty text, path and device characters,
    // quotes and markup characters, invalid UTF-8, a character reference, control characters and
    // one name of 230 bytes.
    std::vector<std::string> names = {"Plain",
                                      "with space",
                                      "dots.in.name",
                                      "slash/and\\back",
                                      "colon:star*",
                                      "123",
                                      "0x1234",
                                      "",
                                      "default.g1n",
                                      "R_G1N\xEF\xBC\xBB"
                                      "default\xEF\xBC\xBD",
                                      "\xC3\xA9t\xC3\xA9",
                                      "bad\xFF\xFE",
                                      "amp&#x41;",
                                      "ctrl\t\r\n",
                                      "CON",
                                      std::string(230, 'L'),
                                      "NULL",
                                      "a, b",
                                      " lead",
                                      "trail ",
                                      "say \"hi\"",
                                      "it's",
                                      "<&>",
                                      "both \" and '",
                                      "\xE3\x81\x82\xE3\x81\x84"};
    // Twenty lower-case names of 1 to 12 letters that are plain and can be written as names.
    for (int i = 0; i < 20; i++)
        names.push_back(RandomText(rng, 1 + Pick(rng, 12), 'a', 'z'));
    // Ten names of any non-zero bytes, most of which are not valid UTF-8.
    for (int i = 0; i < 10; i++)
        names.push_back(RandomText(rng, 1 + Pick(rng, 12), 1, 255));

    // Every registered hash is returned, so RandomHash picks both the names that can be written
    // and the ones that must fall back to hex.
    std::vector<uint32_t> hashes;
    for (const std::string &name : names) {
        uint32_t hash = name_hash(name);
        // About one name in eight is stored under a random hash. Reading that text back would give
        // name_hash(text), not the stored hash, so the writer must not use it.
        if (Pick(rng, 8) == 0)
            hash = rng(); // a names file that does not match the name
        // names_map is shared by the whole process, so each test that calls RegisterNames adds to
        // the same table. A later hash that equals an earlier one replaces its text.
        names_map[hash] = name;
        hashes.push_back(hash);
    }
    // These three hashes are added without entries in names_map. Through RandomHash they become
    // object and column names, so the column names that change a byte column's forms do come up.
    hashes.push_back(0xE876B7F0);
    hashes.push_back(0x4D269345); // a string-list column
    hashes.push_back(0x39A84A47); // the column never taken as a string
    return hashes;
}

// When use_names is set, three picks in four come from the known hashes. Otherwise the result is a
// raw random word, which almost never has a name and is written as hex.
uint32_t RandomHash(Rng &rng, const std::vector<uint32_t> &known, bool use_names)
{
    if (use_names && Pick(rng, 4) != 0)
        return known[Pick(rng, uint32_t(known.size()))];
    return rng();
}

// One value in three is a special pattern: both zeros, both infinities, NaNs with different signs
// and payloads, the smallest subnormal and 1.0. These pin the rule that a float keeps its exact
// bits through the text.
uint32_t RandomFloatBits(Rng &rng)
{
    static const uint32_t specials[] = {0x00000000, 0x80000000, 0x7F800000, 0xFF800000, 0x7FC00000,
                                        0xFFFFFFFF, 0x7F800001, 0xFFC00001, 0x00000001, 0x3F800000};
    if (Pick(rng, 3) == 0)
        return specials[Pick(rng, uint32_t(std::size(specials)))];
    return rng();
}

// The cases aim at the byte-column forms. 0 and 1 give zero-terminated strings, the second often
// not valid UTF-8. 2 gives zero to four strings for the list column. 3 and 4 give lengths around
// 128 bytes, where a column becomes a blob. 5 gives zero to two zero bytes. Cases 6 to 8 go to the
// default.
std::string RandomBytes(Rng &rng)
{
    switch (Pick(rng, 9)) {
    case 0: // a string
        return RandomText(rng, 1 + Pick(rng, 40), 32, 126) + '\0';
    case 1: // a string of any non-zero bytes
        return RandomText(rng, 1 + Pick(rng, 200), 1, 255) + '\0';
    case 2: { // a list of strings
        std::string bytes;
        // The item count is 0 to 4, so the result can be empty or a single string, which are not
        // list forms.
        for (uint32_t i = Pick(rng, 5); i > 0; i--)
            bytes += RandomText(rng, Pick(rng, 6), 32, 126) + '\0';
        return bytes;
    }
    case 3:
        return RandomText(rng, 127 + Pick(rng, 3), 0, 255);
    case 4:
        return RandomText(rng, 128 + Pick(rng, 400), 0, 255);
    case 5:
        return std::string(Pick(rng, 3), '\0');
    default:
        return RandomText(rng, Pick(rng, 20), 0, 255);
    }
}

// UINT8 appears three times in the table, so with INT8 a third of all columns are byte columns.
// Byte columns take their rows from RandomBytes; every other type gets 0 to 5 rows.
KidsODBColumn RandomColumn(Rng &rng, const std::vector<uint32_t> &known, bool use_names)
{
    static const uint32_t types[] = {KIDSODB_INT8,    KIDSODB_UINT8,   KIDSODB_INT16, KIDSODB_UINT16,
                                     KIDSODB_INT32,   KIDSODB_UINT32,  KIDSODB_FLOAT, KIDSODB_VECTOR2,
                                     KIDSODB_VECTOR3, KIDSODB_VECTOR4, KIDSODB_UINT8, KIDSODB_UINT8};
    KidsODBColumn column;
    column.type = types[Pick(rng, uint32_t(std::size(types)))];
    column.name = RandomHash(rng, known, use_names);
    uint32_t rows = Pick(rng, 6);
    // Vector components go through FloatFromBits, so they also cover NaN payloads and the sign of
    // zero.
    auto float_bits = [&rng]() { return testing_support::FloatFromBits(RandomFloatBits(rng)); };
    switch (column.type) {
    case KIDSODB_INT8:
    case KIDSODB_UINT8:
        for (char c : RandomBytes(rng))
            column.values8.push_back({uint8_t(c)});
        break;
    case KIDSODB_INT16:
    case KIDSODB_UINT16:
        for (uint32_t i = 0; i < rows; i++)
            column.values16.push_back({uint16_t(rng())});
        break;
    // Only uint32 rows use RandomHash, because only they may be written as name texts; int32 rows
    // stay plain numbers.
    case KIDSODB_UINT32:
        for (uint32_t i = 0; i < rows; i++)
            column.values32.push_back({RandomHash(rng, known, use_names)});
        break;
    case KIDSODB_INT32:
        for (uint32_t i = 0; i < rows; i++)
            column.values32.push_back({uint32_t(rng())});
        break;
    case KIDSODB_FLOAT:
        for (uint32_t i = 0; i < rows; i++)
            column.values32.push_back({RandomFloatBits(rng)});
        break;
    case KIDSODB_VECTOR2:
        for (uint32_t i = 0; i < rows; i++)
            column.values64.push_back({{float_bits(), float_bits()}});
        break;
    case KIDSODB_VECTOR3:
        for (uint32_t i = 0; i < rows; i++)
            column.values96.push_back({{float_bits(), float_bits(), float_bits()}});
        break;
    case KIDSODB_VECTOR4:
        for (uint32_t i = 0; i < rows; i++)
            column.values128.push_back({{float_bits(), float_bits(), float_bits(), float_bits()}});
        break;
    }
    return column;
}

// Builds the database in memory and returns the bytes that Save writes, so the result is already
// canonical. The first test asserts that each of these loads, so Save must accept every database
// made here.
std::string RandomDatabase(Rng &rng, const std::vector<uint32_t> &known)
{
    bool use_names = Pick(rng, 2) == 0;
    static const uint32_t versions[] = {0, 1, 42, 9999, 0xFFFFFFFF};
    KidsObjDBFile file;
    file.version = versions[Pick(rng, 5)];
    file.platform = Pick(rng, 3) == 0 ? rng() : 10;
    file.name_file = RandomHash(rng, known, use_names);
    for (uint32_t i = Pick(rng, 7); i > 0; i--) {
        KidsODBObject object;
        object.name = RandomHash(rng, known, use_names);
        object.version = versions[Pick(rng, 5)];
        // One object in three has a parent. It then carries the two parent fields and no type,
        // which matches the XML's choice between the "type" and "parent_object_file" attributes.
        object.has_parent = Pick(rng, 3) == 0;
        if (object.has_parent) {
            object.parent_object_file = RandomHash(rng, known, use_names);
            object.parent_object = RandomHash(rng, known, use_names);
        } else {
            object.type = RandomHash(rng, known, use_names);
        }
        for (uint32_t c = Pick(rng, 6); c > 0; c--)
            object.columns.push_back(RandomColumn(rng, known, use_names));
        file.objects.push_back(object);
    }
    return odb_test::Save(file);
}

// The bytes of every file under dir (none when it does not exist), by
// their paths relative to it.
std::vector<std::pair<std::string, std::string>> FolderFiles(const std::filesystem::path &dir)
{
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code error;
    // The error_code overload leaves a missing folder as an empty list rather than throwing.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(dir, error)) {
        if (entry.is_regular_file())
            files.emplace_back(std::filesystem::relative(entry.path(), dir).generic_string(),
                               testing_support::ReadBytes(entry.path()));
    }
    // Sorting by relative path makes the comparison independent of the directory iteration order.
    std::sort(files.begin(), files.end());
    return files;
}

// TinyXML's printing of a document into a file, with every LF turned into
// CR LF.
std::string PrintedWithCrlf(const TiXmlDocument &doc, const std::string &path)
{
    // TinyXML prints into the file through SaveFile(FILE*). A CR is then put before each LF,
    // because the streamed file is expected in CR LF form.
    FILE *file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (!file)
        return std::string();
    EXPECT_TRUE(doc.SaveFile(file));
    std::fclose(file);
    std::string text;
    for (char c : testing_support::ReadBytes(path)) {
        if (c == '\n')
            text += '\r';
        text += c;
    }
    return text;
}

// Decompiles file both ways: streamed by DecompileToFile, and as the
// document of Decompile printed by TinyXML. The XML bytes and the blob files
// must be the same.
void ExpectStreamedAsPrinted(KidsObjDBFile &file, const std::string &trace)
{
    // Both outputs go into one temporary folder. The streamed XML derives its blob folder
    // streamed/db from its own name, and the printed document is pointed at printed/db.
    testing_support::TempDir dir;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool streamed = file.DecompileToFile(dir.file("streamed/db.kidsobjdb.xml"), true, true);
    file.blob_dir = dir.file("printed/db");
    std::unique_ptr<TiXmlDocument> doc(file.Decompile());
    // Standard output is thrown away; standard error is kept for the failure messages.
    testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(streamed) << trace << err;
    ASSERT_NE(doc, nullptr) << trace << err;
    // EXPECT_TRUE on == keeps texts that may be megabytes long out of the failure output.
    EXPECT_TRUE(dir.read("streamed/db.kidsobjdb.xml") == PrintedWithCrlf(*doc, dir.file("printed.xml")))
        << trace << ": the streamed XML file is not the document's printing";
    EXPECT_TRUE(FolderFiles(dir.path() / "streamed" / "db") == FolderFiles(dir.path() / "printed" / "db"))
        << trace << ": the blob files differ";
}

// Loads bytes; when they load, checks that the XML form gives back the
// canonical bytes. Returns whether they loaded.
bool CheckRoundTrip(const std::string &bytes, const std::string &trace)
{
    // Output is captured across all steps, and each step runs only when the one before it
    // succeeded, so a failed load skips the rest.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    KidsObjDBFile loaded;
    bool ok = loaded.Load(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    // For damaged input that still loads, the canonical bytes are what Save writes for it, which
    // can differ from the input; the XML path must reproduce these, not the input.
    std::string canonical = ok ? odb_test::Save(loaded) : std::string();

    testing_support::TempDir dir;
    std::string xml = dir.file("db.kidsobjdb.xml");
    bool decompiled = ok && loaded.DecompileToFile(xml, true, false);
    KidsObjDBFile compiled;
    bool compiled_ok = decompiled && compiled.CompileFromFile(xml, true, false);
    std::string again = compiled_ok ? odb_test::Save(compiled) : std::string();
    testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    // Input that does not load is not a failure here, since damaged bytes may rightly be refused.
    if (!ok)
        return false;

    EXPECT_FALSE(canonical.empty()) << trace;
    EXPECT_TRUE(decompiled) << trace << err;
    EXPECT_TRUE(compiled_ok) << trace << err;
    // A database that loads must go through XML and back without a single message.
    EXPECT_EQ(err, "") << trace;
    EXPECT_TRUE(again == canonical) << trace << ": the XML form changed the data";
    ExpectStreamedAsPrinted(loaded, trace);
    return true;
}

TEST(KidsObjDBRoundTrip, GeneratedDatabasesComeBackByteForByte)
{
    // A fixed seed makes every generated database, and so every failure, repeat from run to run.
    Rng rng(20261214);
    std::vector<uint32_t> known = RegisterNames(rng);
    for (int i = 0; i < 250; i++) {
        std::string bytes = RandomDatabase(rng, known);
        ASSERT_TRUE(CheckRoundTrip(bytes, "database " + std::to_string(i)));
        // The loop stops at the first failing database, so the output shows one trace.
        if (HasFailure())
            return;
    }
}

TEST(KidsObjDBRoundTrip, DamagedDatabasesThatLoadComeBackCanonical)
{
    Rng rng(77);
    std::vector<uint32_t> known = RegisterNames(rng);
    int loaded = 0;
    for (int i = 0; i < 400; i++) {
        std::string bytes = RandomDatabase(rng, known);
        // A file of 28 bytes or less is no more than the header the builder writes ("_DOK" and six
        // words), with no record to damage.
        if (bytes.size() <= 28)
            continue;
        switch (Pick(rng, 3)) {
        case 0: // flip some bytes after the magic
            for (uint32_t n = 1 + Pick(rng, 3); n > 0; n--)
                bytes[4 + Pick(rng, uint32_t(bytes.size() - 4))] ^= char(1 + Pick(rng, 255));
            break;
        case 1: // cut
            // The new length is 0 to size - 1, so the file always gets shorter.
            bytes.resize(Pick(rng, uint32_t(bytes.size())));
            break;
        default: // grow
            bytes += RandomText(rng, 1 + Pick(rng, 8), 0, 255);
            break;
        }
        if (CheckRoundTrip(bytes, "damaged " + std::to_string(i)))
            loaded++;
        if (HasFailure())
            return;
    }
    // At least 50 of the 400 damaged files must load; otherwise the round trip would have been
    // checked too seldom to count.
    EXPECT_GT(loaded, 50); // the property was exercised
}

TEST(KidsObjDBRoundTrip, StreamedFileOfManyObjectsAndRowsIsTheDocumentsPrinting)
{
    // Far more text than one piece of the streamed file: a column of 100000
    // rows, long columns of every other type, and many small objects with
    // blob files among them.
    Rng rng(16);
    std::vector<uint32_t> known = RegisterNames(rng);
    KidsObjDBFile file;
    file.name_file = known[0];
    KidsODBObject big;
    big.name = known[1];
    big.type = known[2];
    const uint32_t types[] = {KIDSODB_INT8,    KIDSODB_UINT8,  KIDSODB_INT16, KIDSODB_UINT16,
                              KIDSODB_INT32,   KIDSODB_UINT32, KIDSODB_FLOAT, KIDSODB_VECTOR2,
                              KIDSODB_VECTOR3, KIDSODB_VECTOR4};
    auto float_bits = [&rng]() { return testing_support::FloatFromBits(RandomFloatBits(rng)); };
    for (uint32_t type : types) {
        KidsODBColumn column;
        column.type = type;
        column.name = RandomHash(rng, known, true);
        // The int8 column has 100000 rows and each other type 10000, so the streamed text covers
        // many pieces.
        uint32_t rows = type == KIDSODB_INT8 ? 100000 : 10000;
        for (uint32_t i = 0; i < rows; i++) {
            switch (type) {
            case KIDSODB_INT8:
            case KIDSODB_UINT8:
                column.values8.push_back({uint8_t(rng())});
                break;
            case KIDSODB_INT16:
            case KIDSODB_UINT16:
                column.values16.push_back({uint16_t(rng())});
                break;
            case KIDSODB_INT32:
                column.values32.push_back({uint32_t(rng())});
                break;
            case KIDSODB_UINT32:
                column.values32.push_back({RandomHash(rng, known, true)});
                break;
            case KIDSODB_FLOAT:
                column.values32.push_back({RandomFloatBits(rng)});
                break;
            case KIDSODB_VECTOR2:
                column.values64.push_back({{float_bits(), float_bits()}});
                break;
            case KIDSODB_VECTOR3:
                column.values96.push_back({{float_bits(), float_bits(), float_bits()}});
                break;
            case KIDSODB_VECTOR4:
                column.values128.push_back({{float_bits(), float_bits(), float_bits(), float_bits()}});
                break;
            }
        }
        big.columns.push_back(column);
    }
    file.objects.push_back(big);
    // 5000 small objects with 0 to 3 random columns each, whose byte columns can produce blob
    // files.
    for (int i = 0; i < 5000; i++) {
        KidsODBObject object;
        object.name = RandomHash(rng, known, true);
        object.type = RandomHash(rng, known, true);
        for (uint32_t c = Pick(rng, 4); c > 0; c--)
            object.columns.push_back(RandomColumn(rng, known, true));
        file.objects.push_back(object);
    }
    ExpectStreamedAsPrinted(file, "many objects and rows");
}

} // namespace
