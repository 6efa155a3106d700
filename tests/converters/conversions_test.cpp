// The conversions of the command line, run in-process through the driver's
// dispatch by suffix, in both program variants (with "-sort" where a case
// asks): what each prints on standard output and standard error, and every
// file it writes, byte for byte. Each case starts from the process-wide
// state of a new process. The exit code, the prompt, standard input, limits
// and signals, and the command line itself are tested on the programs
// (tests/e2e/).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

#include <gtest/gtest.h>

#include "common/Utils.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KtidFile.h"
#include "converters/conversions.h"
#include "converters/crack_material.h"
#include "converters/crack_texture.h"
#include "converters/driver.h"
#include "converters/name_hash.h"
#include "converters/names.h"
#include "converters/word_lists.h"
#include "support/bytes.h"
#include "support/console_capture.h"
#include "support/sample_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using namespace testing_support::sample_db;

#ifdef _WIN32
// Lets the expected system messages and the link cases depend on the platform while both branches
// still compile everywhere.
const bool kWindows = true;
#else
const bool kWindows = false;
#endif

// The two programs, each with and without "-sort".
ConversionOptions Variant(bool full_crack_retry, bool sort)
{
    // full_crack_retry tells the two programs apart: the full program retries unresolved names
    // with the full pass, and the fast one does not. sort stands for "-sort".
    ConversionOptions options;
    options.full_crack_retry = full_crack_retry;
    options.sort = sort;
    return options;
}
// The variant lists that cases choose from. kEvery covers both programs, each with and without
// "-sort".
const ConversionOptions kFull = Variant(true, false);
const ConversionOptions kFast = Variant(false, false);
const std::vector<ConversionOptions> kBoth = {kFull, kFast};
const std::vector<ConversionOptions> kBothSorted = {Variant(true, true), Variant(false, true)};
const std::vector<ConversionOptions> kEvery = {kFull, kFast, Variant(true, true), Variant(false, true)};

// The texts exactly as the programs print them, spelling included, because every case compares the
// output byte for byte.
const char kSaved[] = "File saved succesfully.\n";
const char kAnnounce[] =
    "One or more hashes couldn't be cracked with fast algorithm, the program is now doing a "
    "full crack (it may take time).\n";
const char kSomeLeft[] = "File was saved succesfully, but some strings couldn't be cracked.\n";
// Has no trailing newline, so the next message continues on the same line, as in "...directoryLoad
// of oid BINARY file failed.".
const char kNoSuchFile[] = "Error given by the system: No such file or directory";

// A file or, with kFolder as its bytes, a folder.
struct File {
    // The path relative to the case's folder, with '/' separating folders.
    std::string name;
    std::string bytes;
};
// The marker bytes that make LayOut create a folder instead of a file. Expect skips such entries
// when it checks that files stayed as they were.
const char kFolder[] = "\x01folder";

// One conversion: the folder it starts in, the input path it is given, the
// variants it runs in (each in a folder of its own), and what it must print
// and write. No other file may appear and every file laid out must stay as
// it was, unless written.
struct Case {
    // Appears in the trace together with the program variant, so a failure names both.
    std::string name;
    std::vector<File> before;
    std::string input;
    // Each variant runs in a folder of its own, laid out anew from before.
    std::vector<ConversionOptions> variants;
    std::string out;
    std::string err;
    // Each file's full bytes after the run. The folders on its path are expected to exist as well,
    // with no entry of their own here.
    std::vector<File> written;
};

// Gives the command as a user would type it, for use in the traces.
std::string Describe(const ConversionOptions &options)
{
    return std::string(options.full_crack_retry ? "gamedata_converter" : "gamedata_converter_fast") +
           (options.sort ? " -sort" : "");
}

class Conversions : public ::testing::Test {
protected:
    // Puts back the global names map that was captured when the fixture was built, and forgets the
    // remembered texture hit. A test that loaded names or cracked a texture therefore leaves the
    // next test the state it found.
    void TearDown() override
    {
        names_map = saved_names_;
        ForgetTextureCrackHit();
    }

    // Runs the conversion of input's suffix in dir, from the process-wide
    // state of a new process.
    static Printed Convert(const TempDir &dir, const std::string &input, const ConversionOptions &options)
    {
        // Each run must start like a new process. Without this, names loaded by an earlier case or
        // variant, or a remembered texture hit, would change what this run resolves.
        names_map.clear();
        ForgetTextureCrackHit();
        bool started = false;
        // Runs the conversion in dir and returns what it printed as out and err. The cases give
        // input paths relative to that folder.
        Printed printed = RunInFolder(dir.path(), [&] { started = ConvertFile(input, options); });
        // ConvertFile returns false only when no conversion exists for the suffix. A true result
        // alone says nothing about whether the conversion succeeded.
        EXPECT_TRUE(started) << input << ": no conversion for its suffix";
        return printed;
    }

    // u8path lets names carry UTF-8 bytes on every platform. create_directories also makes any
    // parent folders of a folder entry.
    static void LayOut(const TempDir &dir, const std::vector<File> &files)
    {
        for (const File &file : files) {
            if (file.bytes == kFolder)
                fs::create_directories(dir.path() / fs::u8path(file.name));
            else
                dir.write(file.name, file.bytes);
        }
    }

    // Runs every case in every one of its variants, each time in a new temporary folder, and
    // checks the output, the folder's full listing and the contents of every file.
    static void Expect(const std::vector<Case> &cases)
    {
        for (const Case &c : cases) {
            for (const ConversionOptions &options : c.variants) {
                SCOPED_TRACE(c.name + ", " + Describe(options));
                TempDir dir;
                LayOut(dir, c.before);
                // The expected listing starts from what was laid out. A run that deletes a file or
                // leaves a stray temporary file then breaks the listing check.
                std::vector<std::string> before_list = dir.list();
                std::set<std::string> expected(before_list.begin(), before_list.end());
                // Each '/' in a written name adds the folder before it. For example,
                // "HAIR/m.mtl.txt" adds both "HAIR" and "HAIR/m.mtl.txt".
                for (const File &file : c.written) {
                    for (size_t slash = file.name.find('/'); slash != std::string::npos;
                         slash = file.name.find('/', slash + 1))
                        expected.insert(file.name.substr(0, slash));
                    expected.insert(file.name);
                }

                Printed printed = Convert(dir, c.input, options);
                EXPECT_EQ(printed.out, c.out);
                EXPECT_EQ(printed.err, c.err);
                // The set yields names in sorted order, so the check requires dir.list() to give
                // the same names in that same order.
                EXPECT_EQ(dir.list(), std::vector<std::string>(expected.begin(), expected.end()));
                for (const File &file : c.written)
                    EXPECT_EQ(dir.read(file.name), file.bytes) << file.name;
                // Any laid-out file that the case does not expect to be written must keep its
                // bytes exactly. This is how a failing run is checked to have left its input
                // alone.
                for (const File &file : c.before) {
                    bool overwritten = std::any_of(c.written.begin(), c.written.end(),
                                                   [&](const File &w) { return w.name == file.name; });
                    if (file.bytes != kFolder && !overwritten) {
                        EXPECT_EQ(dir.read(file.name), file.bytes) << file.name << " must stay as it was";
                    }
                }
            }
        }
    }

private:
    // Built from the global map when the fixture object is constructed, before any Convert clears
    // it, so TearDown can put it back.
    NamesMap saved_names_ = names_map;
};

// The form used for names that nothing resolved: lower-case hex without leading zeros, so 0x1F
// becomes "HASH_0x1f" and 0 becomes "HASH_0x0". The buffer fits the longest form, 15 characters
// plus the NUL.
std::string unresolved(uint32_t hash)
{
    char text[32];
    std::snprintf(text, sizeof(text), "HASH_0x%x", hash);
    return text;
}

// --- Object-id files -----------------------------------------------------

TEST_F(Conversions, ObjectIdFiles)
{
    // The header line of each object-id text, as saved.
    const std::string header = ";\r\n; object id,name\r\n;\r\n";
    const std::string load_failed = "Load of oid BINARY file failed.\n";
    // Printed before load_failed for sizes of 4 or more that are not 4 plus a multiple of 12, as
    // in seventeen_bytes.
    const std::string invalid_size = "virtual bool OidFile::Load(const uint8_t*, size_t): Invalid size.\n";
    // The example file shipped with the sources. The assert stops the test early if it could not
    // be read, rather than letting the last case fail on an empty input.
    const std::string example = ReadBytes(std::string(GC_TEST_SOURCE_DIR) + "/examples/example.oid");
    ASSERT_FALSE(example.empty());
    // Upper-case suffixes are accepted, and ".txt" is appended to the full input name. Inputs
    // under 4 bytes print only the load-failed line. Hash 0 is unresolved and prints as HASH_0x0.
    Expect({
        {"all_named",
         {{"bones.oid",
           OidBytes(
               {{1, 0xF4596A3A, 5}, {2, 0x77549016, 6}, {3, 0x100ACC99, 7}, {4294967295u, 0x0696CA22, 8}})}},
         "bones.oid",
         kEvery,
         kSaved,
         "",
         {{"bones.oid.txt",
           header + "1,CN_L_Contact01\r\n2,F_C_01\r\n3,obj_move\r\n4294967295,root\r\n\r\n"}}},
        {"one_unknown_hash",
         {{"bones.oid", OidBytes({{10, 0x0696CA22, 0}, {11, 0x1F, 0}, {12, 0, 0}})}},
         "bones.oid",
         kEvery,
         kSomeLeft,
         "",
         {{"bones.oid.txt", header + "10,root\r\n11,HASH_0x1f\r\n12,HASH_0x0\r\n\r\n"}}},
        {"header_only",
         {{"empty.oid", OidBytes({})}},
         "empty.oid",
         kEvery,
         kSaved,
         "",
         {{"empty.oid.txt", header + "\r\n"}}},
        {"upper_case_suffix",
         {{"BONES.OID", OidBytes({{1, 0x0696CA22, 0}})}},
         "BONES.OID",
         kEvery,
         kSaved,
         "",
         {{"BONES.OID.txt", header + "1,root\r\n\r\n"}}},
        {"zero_bytes", {{"a.oid", ""}}, "a.oid", kEvery, "", load_failed, {}},
        {"one_byte", {{"a.oid", "x"}}, "a.oid", kEvery, "", load_failed, {}},
        {"three_bytes", {{"a.oid", "xyz"}}, "a.oid", kEvery, "", load_failed, {}},
        {"seventeen_bytes",
         {{"a.oid", OidBytes({{1, 2, 3}}) + "x"}},
         "a.oid",
         kEvery,
         "",
         invalid_size + load_failed,
         {}},
        {"missing_input",
         {},
         "missing.oid",
         kBoth,
         "",
         "Cannot open file \"missing.oid\" for reading.\n" + std::string(kNoSuchFile) + load_failed,
         {}},
        {"output_name_taken_by_a_folder",
         {{"a.oid", OidBytes({{1, 2, 3}})}, {"a.oid.txt", kFolder}},
         "a.oid",
         kBoth,
         "",
         "Cannot open \"a.oid.txt\" for writing.\nSave of oid to TEXT file failed.\n",
         {}},
        {"the_shipped_example",
         {{"example.oid", example}},
         "example.oid",
         kBoth,
         kSomeLeft,
         "",
         {{"example.oid.txt", header + "1,CN_L_Contact01\r\n2,F_C_01\r\n3,obj_move\r\n4,root\r\n"
                                       "5,HASH_0xdeadbeef\r\n\r\n"}}},
    });
}

// --- Material tables -----------------------------------------------------

const char kMtlHeader[] = ";\r\n; Material name,matpalid[0],matpalid[1],matpalid[2],...\r\n;\r\n";
// A "###" line separates the materials from the cloth and ponytail pairs. In the pair lines, the
// third field is 0 for cloth and 1 for ponytail.
const char kClothHeader[] =
    "\r\n###\r\n\r\n;\r\n; cloth id in g1m,cloth id in XSI,cloth type(0:Cloth,1:Ponytail)\r\n;\r\n";

// A hash that no candidate of either pass matches.
uint32_t unknown_material_hash()
{
    // Searches upward from an arbitrary start, with an empty model name and no hint, and stops at
    // the first hash that the full pass cannot name.
    MaterialCracker cracker(small_dictionary, char_codes);
    std::string out;
    uint32_t hash = 0x0BADC0DEu;
    while (cracker.CrackFull(hash, out, "", HINT_NONE))
        ++hash;
    return hash;
}

TEST_F(Conversions, MaterialTables)
{
    const std::string prefix = "MPR_Muscle_Character_";
    // Names the fast pass finds from the file name KAS_COS_005b.
    const std::string fast_binary = MtlBytes({{name_hash(prefix + "KASCOS005B_armour"), {0, 7}},
                                              {name_hash(prefix + "KASCOS005_mole_BLEND"), {}},
                                              {name_hash(prefix + "KASCOS005B_line02_BLEND"), {4294967295u}}},
                                             {{1, 2}}, {{3, 4}, {5, 6}});
    // The model name comes from the file name KAS_COS_005b. The cloth pair is written with type 0
    // and the two ponytail pairs with type 1; materials without ids have no comma at all.
    const std::string fast_text =
        kMtlHeader + prefix + "KASCOS005B_armour,0,7\r\n" + prefix + "KASCOS005_mole_BLEND\r\n" + prefix +
        "KASCOS005B_line02_BLEND,4294967295\r\n" + kClothHeader + "1,2,0\r\n3,4,1\r\n5,6,1\r\n";

    // A name only the full pass finds, one nothing finds, and one with a
    // lower-case model name, which never matches the upper-cased fast pass.
    const uint32_t unknown = unknown_material_hash();
    // Found only by the full pass, because the file name abc gives no fast candidate for it.
    const uint32_t bayhair = name_hash(prefix + "BAYHAIR007_line02");
    // Built from a lower-case model name. The test comment above says the fast pass upper-cases,
    // so this one stays unresolved in both programs.
    const uint32_t lower = name_hash(prefix + "abc_armour");
    // Ids 1 and 2 and an empty id list, so each way a material line ends is covered.
    const std::string mixed = MtlBytes({{bayhair, {1}}, {unknown, {2}}, {lower, {}}});
    const std::string found_by_full = MtlBytes({{name_hash(prefix + "SRDFACE150_mole_BLEND"), {}}});
    // In a folder named HAIR only HAIR names are tried: the COS name stays
    // unknown although it is the very first candidate.
    const uint32_t cos = name_hash(prefix + "KASCOS000_armour");
    // The fast pass builds "MPR_Muscle_Character_A,B_armour" from the file
    // name a,b; written as a name, its comma would split the line.
    const uint32_t comma = name_hash(prefix + "A,B_armour");
    // The hash form is written instead of the name, because the name's comma would split the line
    // on reading.
    const std::string comma_text = kMtlHeader + unresolved(comma) + ",3\r\n" + kClothHeader;

    // A byte-order mark, blanks, a material without ids (as the writer
    // writes one), "HASH_" in any case, a trailing comma, a '#' line, and a
    // cloth line whose third field is neither 0 nor 1.
    const std::string unusual_text = "\xEF\xBB\xBFMPR_Muscle_Character_X_armour\n"
                                     "  hash_0x1F , 5 ,\r\n"
                                     "\n; comment\n"
                                     "NULL,9\n"
                                     "#\n"
                                     "# another\n"
                                     "1, 2 ,7\n"
                                     "8,9,0\n";
    // From the text above: X_armour has no ids. "hash_0x1F , 5 ," gives ids 5 and 0, so the empty
    // field after the trailing comma reads as 0. NULL gives hash 0. The line "1, 2 ,7" lands among
    // the ponytail pairs, while "8,9,0" lands among the cloth pairs.
    const std::string unusual_binary =
        MtlBytes({{name_hash(prefix + "X_armour"), {}}, {0x1F, {5, 0}}, {0, {9}}}, {{8, 9}}, {{1, 2}});

    // The line printed for every binary material table that fails to load.
    const std::string load_binary_failed = "Load of mtl BINARY file failed.\n";
    // Reading the written text back must give the same bytes, with and without "-sort". The
    // announcement line comes before the result only in the full program, and only when the fast
    // pass left names unresolved.
    Expect({
        {"fast_pass_names_from_the_file_name",
         {{"KAS_COS_005b.mtl", fast_binary}},
         "KAS_COS_005b.mtl",
         kBoth,
         kSaved,
         "",
         {{"KAS_COS_005b.mtl.txt", fast_text}}},
        {"back_to_the_same_bytes_under_another_name",
         {{"copy.mtl.txt", fast_text}},
         "copy.mtl.txt",
         kBothSorted,
         kSaved,
         "",
         {{"copy.mtl", fast_binary}}},
        {"full_pass_retry",
         {{"abc.mtl", mixed}},
         "abc.mtl",
         {kFull},
         std::string(kAnnounce) + kSomeLeft,
         "",
         {{"abc.mtl.txt", kMtlHeader + prefix + "BAYHAIR007_line02,1\r\n" + unresolved(unknown) + ",2\r\n" +
                              unresolved(lower) + "\r\n" + kClothHeader}}},
        {"no_full_pass_in_the_fast_program",
         {{"abc.mtl", mixed}},
         "abc.mtl",
         {kFast},
         kSomeLeft,
         "",
         {{"abc.mtl.txt", kMtlHeader + unresolved(bayhair) + ",1\r\n" + unresolved(unknown) + ",2\r\n" +
                              unresolved(lower) + "\r\n" + kClothHeader}}},
        {"full_pass_finds_every_name",
         {{"abc.mtl", found_by_full}},
         "abc.mtl",
         {kFull},
         std::string(kAnnounce) + kSaved,
         "",
         {{"abc.mtl.txt", kMtlHeader + prefix + "SRDFACE150_mole_BLEND\r\n" + kClothHeader}}},
        {"hint_from_a_folder_name",
         {{"HAIR/m.mtl", MtlBytes({{cos, {}}, {name_hash(prefix + "SRDHAIR150_mole"), {}}})}},
         "HAIR/m.mtl",
         {kFull},
         std::string(kAnnounce) + kSomeLeft,
         "",
         {{"HAIR/m.mtl.txt",
           kMtlHeader + unresolved(cos) + "\r\n" + prefix + "SRDHAIR150_mole\r\n" + kClothHeader}}},
        {"names_that_would_not_read_back",
         {{"a,b.mtl", MtlBytes({{comma, {3}}})}},
         "a,b.mtl",
         {kFast},
         kSomeLeft,
         "",
         {{"a,b.mtl.txt", comma_text}}},
        {"hash_forms_read_back",
         {{"a,b.mtl.txt", comma_text}},
         "a,b.mtl.txt",
         {kFast},
         kSaved,
         "",
         {{"a,b.mtl", MtlBytes({{comma, {3}}})}}},
        {"text_forms_the_writer_never_writes",
         {{"t.mtl.txt", unusual_text}},
         "t.mtl.txt",
         {kFull},
         kSaved,
         "",
         {{"t.mtl", unusual_binary}}},
        // The counts 0, 1, 0, 0.
        {"empty_text_is_an_empty_table",
         {{"e.mtl.txt", ""}},
         "e.mtl.txt",
         {kFull},
         kSaved,
         "",
         {{"e.mtl", U32s({0, 1, 0, 0})}}},
        {"short_cloth_line",
         {{"a.mtl.txt", "m,1\n#\n1,2\n"}},
         "a.mtl.txt",
         {kFull},
         "",
         "Failed to decode line \"1,2\"\nLoad of mtl TEXT file failed.\n",
         {}},
        {"long_cloth_line",
         {{"a.mtl.txt", "m,1\n###\n 1,2,0,4 \n"}},
         "a.mtl.txt",
         {kFull},
         "",
         "Failed to decode line \"1,2,0,4\"\nLoad of mtl TEXT file failed.\n",
         {}},
        {"one_byte_short",
         {{"a.mtl", MtlBytes({{5, {1}}}, {{1, 2}}).substr(0, 35)}},
         "a.mtl",
         {kFull},
         "",
         load_binary_failed,
         {}},
        {"empty_binary", {{"a.mtl", ""}}, "a.mtl", {kFull}, "", load_binary_failed, {}},
        {"huge_material_count",
         {{"a.mtl", U32s({0xFFFFFFFFu, 1, 0, 0, 7, 0})}},
         "a.mtl",
         {kFull},
         "",
         load_binary_failed,
         {}},
        {"huge_id_count",
         {{"a.mtl", U32s({1, 1, 0, 0, 7, 0xFFFFFFFFu, 1})}},
         "a.mtl",
         {kFull},
         "",
         load_binary_failed,
         {}},
        {"huge_pair_count",
         {{"a.mtl", U32s({0, 1, 0xFFFFFFFFu, 0, 1, 2})}},
         "a.mtl",
         {kFull},
         "",
         load_binary_failed,
         {}},
        // A folder stands where the text belongs: the save-failed line, and
        // no retry.
        {"text_output_cannot_be_written",
         {{"a.mtl", MtlBytes({{unknown, {}}})}, {"a.mtl.txt/keep", ""}},
         "a.mtl",
         {kFull},
         "",
         "Save of mtl to TEXT file failed.\n",
         {}},
    });
}

// --- Texture-id tables ---------------------------------------------------

const std::string kOpen = "CE1ResourceStaticTexture\xEF\xBC\xBB";
// The closing bracket that pairs with the one at the end of kOpen.
const std::string kClose = "\xEF\xBC\xBD";
// The UTF-8 byte-order mark.
const std::string kBom = "\xEF\xBB\xBF";
// Header line of every texture-id text.
const char kKtidHeader[] = ";\r\n; texture index,filename\r\n;\r\n";

// Hashes that no candidate of either pass matches, for any memory.
std::vector<uint32_t> unknown_texture_hashes(size_t count)
{
    // A fresh CrackMemory for each hash, so no earlier attempt in this search can steer the next.
    // The fixed stride wraps within 32 bits.
    TextureCracker cracker(small_dictionary, texture_types, char_codes);
    std::vector<uint32_t> hashes;
    std::string out;
    for (uint32_t hash = 0x600DF00Du; hashes.size() < count; hash += 0x9E3779B9u) {
        CrackMemory memory;
        if (!cracker.CrackFull(hash, out, "", HINT_NONE, memory))
            hashes.push_back(hash);
    }
    return hashes;
}

// A full-pass name in form f (1 to 4).
std::string form(int f, const std::string &code, const std::string &number, const std::string &part,
                 const std::string &word, const std::string &type)
{
    // Odd forms put "_" before the type and even forms put "_BLEND_". Forms 3 and 4 also lead with
    // code_part_number_. For example, form(3, "BAY", "007", "HAIR", "body02", "kidsalem") gives
    // kOpen + "BAY_HAIR_007_MPR_Muscle_Character_BAYHAIR007_body02_kidsalem" + kClose.
    std::string body =
        "MPR_Muscle_Character_" + code + part + number + "_" + word + (f % 2 ? "_" : "_BLEND_") + type;
    if (f >= 3)
        body = code + "_" + part + "_" + number + "_" + body;
    return kOpen + body + kClose;
}

TEST_F(Conversions, TextureIdTables)
{
    // abc001_face: heads MPR_Muscle_Character_ABC001FACE_,
    // MPR_Muscle_Character_ABC001_ and ABC001_MPR_Muscle_Character_ABC001_;
    // negative indices as the writer shows them.
    const std::vector<std::string> names = {
        kOpen + "MPR_Muscle_Character_ABC001FACE_armour_kidsalb" + kClose,
        kOpen + "MPR_Muscle_Character_ABC001_mole_BLEND_kidsofs" + kClose,
        kOpen + "ABC001_MPR_Muscle_Character_ABC001_line02_kidsnmh" + kClose,
        "MPR_Muscle_Character_ABC001FACE_hair",
        "ABC001_MPR_Muscle_Character_ABC001_cloth04_BLEND",
    };
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    std::string fast_text = kKtidHeader;
    // Indices are written as signed numbers: 0x80000000 becomes -2147483648 and 0xFFFFFFFF becomes
    // -1. The text form must read them back to the same words.
    const uint32_t indices[] = {0, 7, 0x80000000u, 0xFFFFFFFFu, 12};
    const char *index_texts[] = {"0", "7", "-2147483648", "-1", "12"};
    for (size_t i = 0; i < names.size(); ++i) {
        entries.emplace_back(indices[i], name_hash(names[i]));
        std::string written = names[i];
        // "cloth04" and the earlier word "clothn2" hash alike: the earlier
        // candidate is the name.
        if (i == 4)
            written = "ABC001_MPR_Muscle_Character_ABC001_clothn2_BLEND";
        fast_text += std::string(index_texts[i]) + "," + written + "\r\n";
    }
    // Without the mark the writer ends the text with an empty CRLF line. The marked form below has
    // no such line.
    fast_text += "\r\n"; // no byte-order mark: the file ends with an empty line
    const std::string fast_binary = KtidBytes(entries);

    // Same model names (the model test ignores case), but only the exact
    // prefix gets the mark, and with it no final empty line.
    const std::string marked_name = kOpen + "MPR_Muscle_Character_KAS_armour_kidsair" + kClose;
    // The model name matches this file name apart from case. Whether the mark appears depends on
    // the exact prefix of the file name.
    const std::string marked_binary = KtidBytes({{3, name_hash(marked_name)}});
    const std::string with_mark = kBom + kKtidHeader + "3," + marked_name + "\r\n";

    // Two names the full pass finds, the second after the remembered code,
    // and one nothing finds.
    const uint32_t unknown = unknown_texture_hashes(1)[0];
    const std::string hit1 = form(3, "BAY", "007", "HAIR", "body02", "kidsalem");
    const std::string hit2 = form(4, "BAY", "007", "COS", "mole", "kidsofs");
    const std::string full_binary = KtidBytes({{1, name_hash(hit1)}, {2, unknown}, {3, name_hash(hit2)}});
    // The same table as written by the fast program: each name in hash form, one line per entry,
    // then the final empty line.
    const std::string unresolved_text = std::string(kKtidHeader) + "1," + unresolved(name_hash(hit1)) +
                                        "\r\n2," + unresolved(unknown) + "\r\n3," +
                                        unresolved(name_hash(hit2)) + "\r\n\r\n";

    // An empty table saves as the header and the final empty line.
    const std::string empty_text = std::string(kKtidHeader) + "\r\n";
    // The ".txt" suffix is matched in any case and stripped with its case kept, so "x.KTID.TXT"
    // gives "x.KTID". A mark before the first line leaves that line's index readable. A folder
    // named FACE restricts the full pass to FACE names, so hit1, a HAIR name, stays unresolved
    // there.
    Expect({
        {"fast_pass_names_without_byte_order_mark",
         {{"abc001_face.ktid", fast_binary}},
         "abc001_face.ktid",
         kBoth,
         kSaved,
         "",
         {{"abc001_face.ktid.txt", fast_text}}},
        {"back_to_the_same_bytes",
         {{"x.KTID.TXT", fast_text}},
         "x.KTID.TXT",
         kBoth,
         kSaved,
         "",
         {{"x.KTID", fast_binary}}},
        {"byte_order_mark_after_the_exact_prefix",
         {{"MPR_Muscle_Character_kas_cos001.ktid", marked_binary}},
         "MPR_Muscle_Character_kas_cos001.ktid",
         {kFast},
         kSaved,
         "",
         {{"MPR_Muscle_Character_kas_cos001.ktid.txt", with_mark}}},
        {"no_byte_order_mark_after_another_case",
         {{"mpr_muscle_character_kas_cos001.ktid", marked_binary}},
         "mpr_muscle_character_kas_cos001.ktid",
         {kFast},
         kSaved,
         "",
         {{"mpr_muscle_character_kas_cos001.ktid.txt", kKtidHeader + ("3," + marked_name + "\r\n\r\n")}}},
        // The mark never spoils the first line.
        {"marked_text_reads_back",
         {{"MPR_Muscle_Character_kas_cos001.ktid.txt", with_mark}},
         "MPR_Muscle_Character_kas_cos001.ktid.txt",
         {kFull},
         kSaved,
         "",
         {{"MPR_Muscle_Character_kas_cos001.ktid", marked_binary}}},
        {"mark_before_a_first_data_line",
         {{"first.ktid.txt", kBom + "3,HASH_0x10\n"}},
         "first.ktid.txt",
         {kFull},
         kSaved,
         "",
         {{"first.ktid", KtidBytes({{3, 0x10}})}}},
        {"full_pass_remembered_code_and_misses",
         {{"t.ktid", full_binary}},
         "t.ktid",
         {kFull},
         std::string(kAnnounce) + kSomeLeft,
         "",
         {{"t.ktid.txt", std::string(kKtidHeader) + "1," + hit1 + "\r\n2," + unresolved(unknown) + "\r\n3," +
                             hit2 + "\r\n\r\n"}}},
        {"no_full_pass_in_the_fast_program",
         {{"t.ktid", full_binary}},
         "t.ktid",
         {kFast},
         kSomeLeft,
         "",
         {{"t.ktid.txt", unresolved_text}}},
        {"unresolved_names_read_back",
         {{"t.ktid.txt", unresolved_text}},
         "t.ktid.txt",
         {kFast},
         kSaved,
         "",
         {{"t.ktid", full_binary}}},
        {"folder_named_face_keeps_the_full_pass_to_face_names",
         {{"FACE/t.ktid", KtidBytes({{1, name_hash(hit1)}})}},
         "FACE/t.ktid",
         {kFull},
         std::string(kAnnounce) + kSomeLeft,
         "",
         {{"FACE/t.ktid.txt", std::string(kKtidHeader) + "1," + unresolved(name_hash(hit1)) + "\r\n\r\n"}}},
        {"empty_table", {{"e.ktid", ""}}, "e.ktid", {kFull}, kSaved, "", {{"e.ktid.txt", empty_text}}},
        // An empty table has no binary form.
        {"empty_table_has_no_binary_form",
         {{"f.ktid.txt", empty_text}},
         "f.ktid.txt",
         {kFull},
         "",
         "Save of ktid to BINARY file failed.\n",
         {}},
        {"twelve_bytes",
         {{"a.ktid", std::string(12, '\0')}},
         "a.ktid",
         {kFull},
         "",
         "Ktid binary file size must be multiple of 8.\nLoad of ktid BINARY file failed.\n",
         {}},
        {"trailing_comma",
         {{"a.ktid.txt", "3,name,\n"}},
         "a.ktid.txt",
         {kFull},
         "",
         "Failed to decode line \"3,name,\"\nLoad of ktid TEXT file failed.\n",
         {}},
        {"one_field",
         {{"a.ktid.txt", "; c\n 3,a\n  7 \r\n"}},
         "a.ktid.txt",
         {kFull},
         "",
         "Failed to decode line \"7\"\nLoad of ktid TEXT file failed.\n",
         {}},
        {"missing_input",
         {},
         "missing.ktid.txt",
         {kFull},
         "",
         "Cannot open file \"missing.ktid.txt\" for reading.\nLoad of ktid TEXT file failed.\n",
         {}},
        // Blanks around fields, "hash_" in lower case, "NULL", an empty name
        // and hexadecimal indices; a mark before a later data line stays in
        // the index (0).
        {"text_forms_the_writer_never_writes",
         {{"r.ktid.txt", " 3 , abc \n0x10,hash_0x10\n5,NULL\n6,\n" + kBom + "9,x\n" + kBom + ";\n"}},
         "r.ktid.txt",
         {kFull},
         kSaved,
         "",
         {{"r.ktid", KtidBytes({{3, name_hash("abc")}, {16, 16}, {5, 0}, {6, 0}, {0, name_hash("x")}})}}},
    });
}

// Every conversion in this test uses the full program.
TEST_F(Conversions, TextureIdTableOfTwoHundredEntriesFiftyUnknown)
{
    // 150 names the full pass finds, spread over codes, numbers and forms,
    // and 50 that nothing matches.
    const std::vector<uint32_t> unknown = unknown_texture_hashes(50);
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (uint32_t i = 0; i < 200; ++i) {
        uint32_t hash;
        // Every fourth index (3, 7, ..., 199) gets its own unknown hash, so 50 are used. Only
        // forms 1 to 3 appear, because i % 4 is never 3 on the other branch.
        if (i % 4 == 3) {
            hash = unknown[i / 4];
        } else {
            char number[8];
            // Three digits from (i * 37) % 151: i = 1 gives "037", i = 5 gives "185" % 151 =
            // "034". Odd i get FACE, even i get COS. The word index (i * 13) % 650 + 1 runs from 1
            // to 650.
            std::snprintf(number, sizeof(number), "%03u", (i * 37) % 151);
            hash = name_hash(form(int(i % 4) + 1, char_codes[(i * 7) % char_codes.size()], number,
                                  i % 2 ? "FACE" : "COS", small_dictionary[(i * 13) % 650 + 1],
                                  texture_types[i % 16]));
        }
        entries.emplace_back(i, hash);
    }
    TempDir dir;
    dir.write("big.ktid", KtidBytes(entries));
    Printed printed = Convert(dir, "big.ktid", kFull);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(printed.out, std::string(kAnnounce) + kSomeLeft);
    const std::string written = dir.read("big.ktid.txt");
    // Where two candidates share a hash the earlier one is written; every
    // line must still read back to its hash.
    ASSERT_EQ(written.compare(0, std::string(kKtidHeader).size(), kKtidHeader), 0);
    // Lines are checked one by one after the header: the index in decimal, then a name that must
    // hash back to its entry's hash.
    size_t line_start = std::string(kKtidHeader).size();
    for (uint32_t i = 0; i < 200; ++i) {
        size_t end = written.find("\r\n", line_start);
        ASSERT_NE(end, std::string::npos);
        std::string line = written.substr(line_start, end - line_start);
        EXPECT_EQ(line.substr(0, line.find(',')), std::to_string(i));
        std::string name = line.substr(line.find(',') + 1);
        bool is_hash = name.rfind("HASH_", 0) == 0;
        // stoul with base 16 accepts the "0x" after "HASH_", so "HASH_0x1f" parses to 0x1F.
        uint32_t hash = is_hash ? uint32_t(std::stoul(name.substr(5), nullptr, 16)) : name_hash(name);
        EXPECT_EQ(hash, entries[i].second) << line;
        // Only the 50 unknown hashes may stay in hash form, so the full pass must name all 150
        // others.
        EXPECT_EQ(is_hash, i % 4 == 3) << line;
        line_start = end + 2;
    }
    // After the 200 lines, only the final empty line may remain.
    EXPECT_EQ(written.substr(line_start), "\r\n");
}

// --- Object databases ----------------------------------------------------

const char kMissingMaster[] =
    "Cannot open file \"master.bin\" for reading.\nError given by the system: No such file "
    "or directory"
    "Warning: cannot load names file (master.bin).\nDecompiled file will be very cryptic.\n";
// The sample names file has 7 names and the sample database has 3 objects.
const char kDecompiled[] = "Map loaded with 7 values.\n3 objects read.\nFile successfully decompiled.\n";

// The database's records sorted by their name hashes, as compiling with
// "-sort" writes them.
std::string DatabaseSortedByHash()
{
    // Pairs of (name hash, record index) for records 0, 1 and 2. Sorting by hash gives the record
    // order of a database compiled with "-sort".
    std::vector<std::pair<uint32_t, int>> names = {{5, 0}, {kZed, 1}, {kWeapon, 2}};
    std::sort(names.begin(), names.end());
    return Database({names[0].second, names[1].second, names[2].second});
}

TEST_F(Conversions, ObjectDatabases)
{
    const std::string sorted_xml = kHead + WeaponXml() + ZedXml() + kUnknownXml + kTail;
    // The system's own words for the faults.
    const std::string not_a_directory = kWindows ? "No such file or directory" : "Not a directory";
    const std::string is_a_directory = kWindows ? "Permission denied" : "Is a directory";
    // keeps_the_file_order compiles sorted_xml without "-sort", so the records come out as 2, 1,
    // 0. Without a names file the blob file is named by the object's hash in hex. A file named db
    // in place of the blob folder stops the XML from being saved, and the folder listing shows
    // nothing else was left behind.
    Expect({
        {"decompiles_with_names",
         {{"master.bin", MasterBin()}, {"db.kidsobjdb", Database()}},
         "db.kidsobjdb",
         kBoth,
         kDecompiled,
         "",
         {{"db.kidsobjdb.xml", Xml()}, {kBlobFile, kBlob}}},
        // Compiling reads no names file and gives the same bytes back.
        {"compiles_back",
         {{"master.bin", ""}, {"db.kidsobjdb.xml", Xml()}, {kBlobFile, kBlob}},
         "db.kidsobjdb.xml",
         kBoth,
         "File succesfully compiled.\n",
         "",
         {{"db.kidsobjdb", Database()}}},
        {"sorts_by_name_when_decompiling",
         {{"master.bin", MasterBin()}, {"db.kidsobjdb", Database()}},
         "db.kidsobjdb",
         kBothSorted,
         kDecompiled,
         "",
         {{"db.kidsobjdb.xml", sorted_xml}, {kBlobFile, kBlob}}},
        {"sorts_by_hash_when_compiling",
         {{"db.kidsobjdb.xml", sorted_xml}, {kBlobFile, kBlob}},
         "db.kidsobjdb.xml",
         kBothSorted,
         "File succesfully compiled.\n",
         "",
         {{"db.kidsobjdb", DatabaseSortedByHash()}}},
        {"keeps_the_file_order_without_sort",
         {{"db.kidsobjdb.xml", sorted_xml}, {kBlobFile, kBlob}},
         "db.kidsobjdb.xml",
         kBoth,
         "File succesfully compiled.\n",
         "",
         {{"db.kidsobjdb", Database({2, 1, 0})}}},
        // The warning comes on the same line as the system's reason.
        {"missing_names_file",
         {{"db.kidsobjdb", Database()}},
         "db.kidsobjdb",
         kBoth,
         "3 objects read.\nFile successfully decompiled.\n",
         kMissingMaster,
         {{"db.kidsobjdb.xml", Xml(false)}, {"db/" + Hex32(kWeapon) + "_0x00000010.bin", kBlob}}},
        // The names file still comes first.
        {"missing_input",
         {{"master.bin", MasterBin()}},
         "none.kidsobjdb",
         kBoth,
         "Map loaded with 7 values.\n",
         "Cannot open file \"none.kidsobjdb\" for reading.\n" + std::string(kNoSuchFile) + "Load failed.\n",
         {}},
        // A file where the blob folder belongs: the blob file cannot be
        // written, so no document is saved at all.
        {"blob_folder_taken_by_a_file",
         {{"master.bin", MasterBin()}, {"db.kidsobjdb", Database()}, {"db", "in the way"}},
         "db.kidsobjdb",
         kBoth,
         "Map loaded with 7 values.\n3 objects read.\n",
         "Cannot open for overwrite/create, the file \"./db/Weapon_0x00000010.bin\"\nError given by the "
         "system: " +
             not_a_directory +
             "\nDecompilation of file \"db.kidsobjdb.xml\" failed.\nDecompilation failed.\n",
         {}},
        {"output_taken_by_a_folder",
         {{"db.kidsobjdb.xml", kHead + kUnknownXml + kTail}, {"db.kidsobjdb/keep", ""}},
         "db.kidsobjdb.xml",
         kBoth,
         "",
         "Cannot open for overwrite/create, the file \"db.kidsobjdb\"\nError given by the system: " +
             is_a_directory + "\nSave failed.\n",
         {}},
        // The XML file and its blob files are one output: a decompile that
        // fails after the blob files are written leaves the earlier ones.
        {"failed_decompile_keeps_the_earlier_blob_files",
         {{"master.bin", MasterBin()},
          {"db.kidsobjdb", Database()},
          {kBlobFile, "earlier blob"},
          {"db.kidsobjdb.xml/keep", ""}},
         "db.kidsobjdb",
         kBoth,
         "Map loaded with 7 values.\n3 objects read.\n",
         "Cannot create/write file \"db.kidsobjdb.xml\"\nDecompilation failed.\n",
         {}},
    });
}

TEST_F(Conversions, ObjectDatabaseXmlFaults)
{
    // A root element with all three required attributes, so each fault below is the only one in
    // its document.
    const std::string root = "<KidsObjDB version=\"1\" platform=\"10\" name_file=\"0x0\">\n";
    const std::string object = "<Object version=\"1\" name=\"a\" type=\"b\">\n";
    // Pairs of the document and its message. Row value 300 fails in an int8 column because it is
    // outside -128 to 127. Some messages end without a newline, so the next failure line follows
    // directly.
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"<?xml version=\"1.0\" ?>\n<Other />\n", "Cannot find\"KidsObjDB\" in xml.\n"},
        {"<KidsObjDB platform=\"1\" name_file=\"a\" />", "Missing attribute \"version\" at line 1.\n"},
        {"<KidsObjDB version=\"1\" name_file=\"a\" />", "Missing attribute \"platform\" at line 1.\n"},
        {"<KidsObjDB version=\"1\" platform=\"1\" />", "Missing attribute \"name_file\" at line 1.\n"},
        {root + "<Object name=\"a\" type=\"b\" /></KidsObjDB>",
         "Missing attribute \"version\" in Object at line 2.\n"},
        {root + "<Object version=\"1\" type=\"b\" /></KidsObjDB>",
         "Missing attribute \"name\" in Object at line 2.\n"},
        {root + "<Object version=\"1\" name=\"a\" parent_object_file=\"f\" /></KidsObjDB>",
         "Missing attribute \"parent_object\" in Object at line 2.\n"},
        {root + object + "<Column type=\"int8\" /></Object></KidsObjDB>",
         "Missing attribute \"name\" (in Column at line 3).\n"},
        {root + object + "<Column name=\"c\" /></Object></KidsObjDB>",
         "Missing attribute \"type\" (in Column at line 3).\n"},
        {root + "<Object version=\"1\" name=\"a\" />\n</KidsObjDB>",
         "Error in Object at line 2. Was expecting either attribute \"type\" or attribute "
         "\"parent_object_file\"."},
        {root + object + "<Column name=\"c\" type=\"int64\" /></Object></KidsObjDB>",
         "Unrecognized Column type \"int64\" (at line 3).\n"},
        {root + object +
             "<Column name=\"c\" type=\"int8\">\n<Row value=\"300\" /></Column></Object></KidsObjDB>",
         "Failed to read Row at line 4.\n"},
        {root + object +
             "<Column name=\"c\" type=\"int8\">\n<Rows value=\"x\" /></Column></Object></KidsObjDB>",
         "Element for multiple rows <Rows>, can only be used on type uint8. (error at line 4).\n"},
        {root + object +
             "<Column name=\"c\" type=\"uint8\">\n<Row value=\"1\" />\n<Rows value=\"x\" /></Column></Object>"
             "</KidsObjDB>",
         "<Row> and <Rows> cannot be mixed (error in line 5).\n"},
        {root + object + "<Column name=\"c\" type=\"uint8\">\n<Rows /></Column></Object></KidsObjDB>",
         "Error in <Rows> at line 4. Expected one of the following attributes \"value\", \"multi_str\" or "
         "\"binary\" but none found."},
        {root + object +
             "<Column name=\"c\" type=\"uint8\">\n<Rows binary=\"../x.bin\" /></Column></Object></KidsObjDB>",
         "Error in <Rows> at line 4. The attribute \"binary\" must name a file in the blob directory, "
         "without a "
         "path."},
        {root + object +
             "<Column name=\"c\" type=\"uint8\">\n<Rows binary=\"gone.bin\" /></Column></Object></KidsObjDB>",
         "Cannot open file \"./x/gone.bin\" for reading.\n" + std::string(kNoSuchFile)},
    };
    std::vector<Case> cases;
    // Each fault becomes a case: its own message followed by the two compilation-failed lines,
    // with nothing written.
    for (const auto &fault : faults)
        cases.push_back(
            {fault.second,
             {{"x.kidsobjdb.xml", fault.first}},
             "x.kidsobjdb.xml",
             {kFull},
             "",
             fault.second + "Compilation of file \"x.kidsobjdb.xml\" failed.\nCompilation failed.\n",
             {}});
    Expect(cases);
}

TEST_F(Conversions, DamagedDatabaseWritesNothing)
{
    std::string offset_past_end = Database();
    // Writes 0x10000 into the word at byte 8, the one this name calls an offset.
    SetU32(offset_past_end, 8, 0x10000);
    std::string huge_count = Database();
    // Writes the largest count into the word at byte 16. Loading must fail rather than try to read
    // that many.
    SetU32(huge_count, 16, 0xFFFFFFFF);
    const std::string bad[] = {"",
                               "_DOK",
                               offset_past_end,
                               huge_count,
                               Database().substr(0, 100),
                               "garbage that is no database at all"};
    for (const std::string &bytes : bad) {
        SCOPED_TRACE(Hex(bytes.substr(0, 24)));
        TempDir dir;
        // An empty names file, so each run prints "0 values" before it tries the database.
        dir.write("master.bin", NamesFile({}));
        dir.write("x.kidsobjdb", bytes);
        Printed printed = Convert(dir, "x.kidsobjdb", kFull);
        EXPECT_EQ(printed.out, "Map loaded with 0 values.\n");
        // The messages before it vary with the damage, so only the last line is fixed. Thirteen is
        // the length of "Load failed.\n".
        ASSERT_GE(printed.err.size(), 13u);
        EXPECT_EQ(printed.err.substr(printed.err.size() - 13), "Load failed.\n");
        // No XML and no blob folder may be left behind.
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"master.bin", "x.kidsobjdb"}));
    }
}

TEST_F(Conversions, UnreadableXmlFailsCleanly)
{
    // An empty file, an unclosed tag, a missing attribute, 100000 '<' characters, 200000 nested
    // elements, raw bytes with NULs, and numbers that do not fit their types.
    const std::string inputs[] = {
        "",
        "<KidsObjDB",
        "<KidsObjDB version=\"1\" platform=\"1\" name_file=\"a\"><Object></KidsObjDB>",
        std::string(100000, '<'),
        [] {
            std::string deep = "<KidsObjDB version=\"1\" platform=\"1\" name_file=\"a\">";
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
        SCOPED_TRACE(index++);
        TempDir dir;
        dir.write("x.kidsobjdb.xml", xml);
        Printed printed = Convert(dir, "x.kidsobjdb.xml", kFull);
        // Either the compile fails with its final line and writes no database, or it succeeds and
        // says so. The test checks only that neither path crashes or writes half a file.
        if (printed.out.empty()) {
            ASSERT_GE(printed.err.size(), 20u);
            EXPECT_EQ(printed.err.substr(printed.err.size() - 20), "Compilation failed.\n");
            EXPECT_FALSE(dir.exists("x.kidsobjdb"));
        } else {
            EXPECT_EQ(printed.out, "File succesfully compiled.\n");
        }
    }
}

bool make_link(const fs::path &to, const fs::path &link)
{
    // The error_code form reports failure instead of throwing. On a system that refuses links the
    // caller then skips the case.
    std::error_code ec;
    fs::create_symlink(to, link, ec);
    return !ec;
}

// A blob folder may come from anywhere: an entry that is a link (to any
// file of the system) or no regular file is refused, never read.
TEST_F(Conversions, BlobEntryThatIsNoFileIsRefused)
{
    const std::string xml = Xml();
    // The line of the <Rows binary element is 1 plus the number of newlines before it, as it
    // appears in the error message.
    const int line = 1 + int(std::count(xml.begin(), xml.begin() + long(xml.find("<Rows binary")), '\n'));
    TempDir outside;
    outside.write("secret", std::string(200, 's'));

    struct Entry {
        const char *name;
        std::function<bool(const fs::path &)> make; // false: not on this system
    };
    // Each entry puts something other than a regular file where the blob file belongs. make
    // returns false when this system cannot create it.
    const Entry entries[] = {
        // Links are made on POSIX systems only.
        {"a link to a file",
         [&](const fs::path &p) { return !kWindows && make_link(outside.path() / "secret", p); }},
        {"a dangling link",
         [&](const fs::path &p) { return !kWindows && make_link(outside.path() / "gone", p); }},
        {"a folder", [](const fs::path &p) { return fs::create_directory(p); }},
#ifndef _WIN32
        {"a pipe", [](const fs::path &p) { return mkfifo(p.c_str(), 0600) == 0; }},
#endif
    };
    for (const Entry &entry : entries) {
        SCOPED_TRACE(entry.name);
        TempDir dir;
        dir.write("db.kidsobjdb.xml", xml);
        fs::create_directory(dir.path() / "db");
        // Cases this system cannot create are skipped, not failed.
        if (!entry.make(dir.path() / kBlobFile))
            continue;
        Printed printed = Convert(dir, "db.kidsobjdb.xml", kFull);
        EXPECT_EQ(printed.out, "");
        EXPECT_EQ(printed.err,
                  "Error in <Rows> at line " + std::to_string(line) +
                      ". The attribute \"binary\" must name a file in the blob directory, but "
                      "\"./db/Weapon_0x00000010.bin\" is a link or not a regular file.\nCompilation of "
                      "file \"db.kidsobjdb.xml\" failed.\nCompilation failed.\n");
        // The refusal stops the compile before the database file is created.
        EXPECT_FALSE(dir.exists("db.kidsobjdb"));
    }
}

TEST_F(Conversions, DecompileReplacesALinkInTheBlobFolderWithoutWritingThroughIt)
{
    if (kWindows)
        GTEST_SKIP() << "links are made on POSIX systems only";
    TempDir dir;
    TempDir outside;
    outside.write("secret", std::string("secret"));
    dir.write("master.bin", MasterBin());
    dir.write("db.kidsobjdb", Database());
    fs::create_directory(dir.path() / "db");
    ASSERT_TRUE(make_link(outside.path() / "secret", dir.path() / kBlobFile));
    Printed printed = Convert(dir, "db.kidsobjdb", kFull);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(printed.out, kDecompiled);
    EXPECT_FALSE(fs::is_symlink(dir.path() / kBlobFile));
    EXPECT_EQ(dir.read(kBlobFile), kBlob);
    EXPECT_EQ(outside.read("secret"), "secret");
    EXPECT_EQ(outside.list(), std::vector<std::string>{"secret"});
}

// The Rows line of the blob column in the sample database's XML form.
int blob_rows_line()
{
    // 1 plus the number of newlines before "<Rows binary", for the expected messages.
    const std::string xml = Xml();
    return 1 + int(std::count(xml.begin(), xml.begin() + long(xml.find("<Rows binary")), '\n'));
}

// A blob folder whose name is empty, "." or ".." is another folder: the XML
// file's own or the one above it. On Windows, a name ending in a dot or a
// blank is the folder of another XML file ("a." is "a").
TEST_F(Conversions, BlobFoldersThatWouldBeAnotherFolderAreRefused)
{
    const std::string read = "Map loaded with 7 values.\n3 objects read.\n";
    auto refused = [](const std::string &input, const std::string &folder, const std::string &reason) {
        return "The blob directory \"" + folder + "\" cannot be used: " + reason +
               ".\nDecompilation of file \"" + input + ".xml\" failed.\nDecompilation failed.\n";
    };
    const std::string dots = "its name is empty, \".\" or \"..\"";
    const std::string windows = "Windows drops the dots and blanks at the end of a folder name";
    std::vector<Case> cases;
    // The blob folder is the input name without ".kidsobjdb": ".kidsobjdb" gives "", shown as
    // "./"; "..kidsobjdb" gives "."; "...kidsobjdb" gives "..".
    for (const std::pair<const char *, const char *> &c :
         {std::make_pair(".kidsobjdb", "./"), std::make_pair("..kidsobjdb", "./."),
          std::make_pair("...kidsobjdb", "./..")}) {
        cases.push_back({c.first,
                         {{"master.bin", MasterBin()}, {c.first, Database()}},
                         c.first,
                         {kFull},
                         read,
                         refused(c.first, c.second, dots),
                         {}});
    }
    // Compiling refuses the ".." folder as well. Here the reason has no newline before the
    // compilation-failed line.
    cases.push_back({"compiling from \"..\"",
                     {{"...kidsobjdb.xml", Xml()}},
                     "...kidsobjdb.xml",
                     {kFull},
                     "",
                     "Error in <Rows> at line " + std::to_string(blob_rows_line()) +
                         ". The blob directory \"./..\" cannot be used: " + dots +
                         ".Compilation of file \"...kidsobjdb.xml\" failed.\nCompilation failed.\n",
                     {}});
    for (const std::pair<const char *, const char *> &c :
         {std::make_pair("a..kidsobjdb", "a."), std::make_pair("a .kidsobjdb", "a ")}) {
        if (kWindows) {
            cases.push_back({c.first,
                             {{"master.bin", MasterBin()}, {c.first, Database()}},
                             c.first,
                             {kFull},
                             read,
                             refused(c.first, "./" + std::string(c.second), windows),
                             {}});
        } else {
            // POSIX keeps every name as given.
            cases.push_back({c.first,
                             {{"master.bin", MasterBin()}, {c.first, Database()}},
                             c.first,
                             {kFull},
                             kDecompiled,
                             "",
                             {{c.first + std::string(".xml"), Xml()},
                              {std::string(c.second) + "/Weapon_0x00000010.bin", kBlob}}});
        }
    }
    Expect(cases);
}

TEST_F(Conversions, FailedDecompileRemovesTheBlobFolderItMade)
{
    // No written files are expected, so the listing check fails if the db folder made by the run
    // is left behind.
    Expect({{"output taken by a folder",
             {{"master.bin", MasterBin()}, {"db.kidsobjdb", Database()}, {"db.kidsobjdb.xml/keep", ""}},
             "db.kidsobjdb",
             kBoth,
             "Map loaded with 7 values.\n3 objects read.\n",
             "Cannot create/write file \"db.kidsobjdb.xml\"\nDecompilation failed.\n",
             {}}});
}

// Windows opens a device for these names whatever follows them after a dot:
// such a blob file gets an underscore, on every system alike.
TEST_F(Conversions, DeviceNamesNeverNameABlobFile)
{
    // Each object name is written with '_' before its first dot: "lpt0.b" becomes "lpt0_.b" and
    // "Aux .c" becomes "Aux _.c".
    const std::vector<std::string> objects = {"CONOUT$.x", "conin$.y", "COM\xC2\xB9.a", "lpt0.b", "Aux .c"};
    const std::vector<std::string> files = {"CONOUT$_.x", "conin$_.y", "COM\xC2\xB9_.a", "lpt0_.b",
                                            "Aux _.c"};
    std::vector<std::pair<uint32_t, std::string>> names;
    std::vector<ByteColumnsObject> records;
    for (size_t i = 0; i < objects.size(); i++) {
        names.push_back({name_hash(objects[i]), objects[i]});
        // Each object has one column with hash 0x10 holding 200 bytes of its own letter, so every
        // blob file's contents are known.
        records.push_back({name_hash(objects[i]), {{0x10, std::string(200, char('a' + i))}}});
    }
    const std::string database = ByteColumnsDatabase(records);
    TempDir dir;
    dir.write("master.bin", NamesFile(names));
    dir.write("db.kidsobjdb", database);
    Printed printed = Convert(dir, "db.kidsobjdb", kFull);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(printed.out, "Map loaded with 5 values.\n5 objects read.\nFile successfully decompiled.\n");
    const std::string xml = dir.read("db.kidsobjdb.xml");
    for (size_t i = 0; i < files.size(); i++) {
        // Column 0x10 has no name in the names file, so it appears in hex in each file name.
        const std::string file = files[i] + "_0x00000010.bin";
        EXPECT_EQ(dir.read("db/" + file), std::string(200, char('a' + i))) << file;
        EXPECT_NE(xml.find("binary=\"" + file + "\""), std::string::npos) << file;
    }
    // Compiling back from the XML with the renamed files must give the database byte for byte.
    fs::remove(dir.path() / "db.kidsobjdb");
    printed = Convert(dir, "db.kidsobjdb.xml", kFull);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(dir.read("db.kidsobjdb"), database);
}

#ifndef _WIN32
// A link as the blob folder could lead anywhere: neither direction follows
// it, so no file outside is read into the database or written by it.
TEST_F(Conversions, BlobFolderThatIsALinkIsRefusedBothWays)
{
    TempDir dir;
    TempDir outside;
    outside.write("Weapon_0x00000010.bin", std::string(200, 's'));
    // The blob folder db is a link to a folder outside that holds a file of the expected name.
    ASSERT_TRUE(make_link(outside.path(), dir.path() / "db"));
    dir.write("db.kidsobjdb.xml", Xml());
    Printed printed = Convert(dir, "db.kidsobjdb.xml", kFull);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err,
              "Error in <Rows> at line " + std::to_string(blob_rows_line()) +
                  ". The blob directory \"./db\" is a link, which is never followed.Compilation of "
                  "file \"db.kidsobjdb.xml\" failed.\nCompilation failed.\n");
    EXPECT_FALSE(dir.exists("db.kidsobjdb"));

    dir.write("master.bin", MasterBin());
    dir.write("db.kidsobjdb", Database());
    printed = Convert(dir, "db.kidsobjdb", kFull);
    EXPECT_EQ(printed.out, "Map loaded with 7 values.\n3 objects read.\n");
    EXPECT_EQ(printed.err,
              "The blob directory \"./db\" is a link, which is never followed.\nDecompilation of file "
              "\"db.kidsobjdb.xml\" failed.\nDecompilation failed.\n");
    EXPECT_EQ(dir.read("db.kidsobjdb.xml"), Xml());
    // Nothing outside was written or added.
    EXPECT_EQ(outside.list(), std::vector<std::string>{"Weapon_0x00000010.bin"});
    EXPECT_EQ(outside.read("Weapon_0x00000010.bin"), std::string(200, 's'));
}

// Where a blob file goes, a pipe, a socket or a device is replaced, never
// written to or waited on; an XML file that is a pipe nobody reads fails at
// once.
TEST_F(Conversions, SpecialFilesAreNeverWrittenToOrWaitedOn)
{
    TempDir dir;
    dir.write("master.bin", MasterBin());
    dir.write("db.kidsobjdb", Database());
    fs::create_directory(dir.path() / "db");
    // A pipe where the blob file goes. Opening it for writing with no reader would block, so the
    // run must replace it rather than write to it.
    ASSERT_EQ(mkfifo(dir.file(kBlobFile).c_str(), 0600), 0);
    Printed printed = Convert(dir, "db.kidsobjdb", kFull);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(dir.read(kBlobFile), kBlob);

    fs::remove(dir.path() / kBlobFile);
    // A character device, made only where this process is allowed to. After the run it must be a
    // regular file holding the blob.
    if (mknod(dir.file(kBlobFile).c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) { // where we may
        printed = Convert(dir, "db.kidsobjdb", kFull);
        EXPECT_EQ(printed.err, "");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / kBlobFile)));
        EXPECT_EQ(dir.read(kBlobFile), kBlob);
    }

    TempDir piped;
    piped.write("master.bin", MasterBin());
    piped.write("db.kidsobjdb", Database());
    // The XML output path is a pipe that nobody reads. The run must fail with its message at once
    // and leave no blob folder.
    ASSERT_EQ(mkfifo(piped.file("db.kidsobjdb.xml").c_str(), 0600), 0);
    printed = Convert(piped, "db.kidsobjdb", kFull);
    EXPECT_EQ(printed.err, "Cannot create/write file \"db.kidsobjdb.xml\"\nDecompilation failed.\n");
    EXPECT_EQ(piped.list(), (std::vector<std::string>{"db.kidsobjdb", "db.kidsobjdb.xml", "master.bin"}));
}
#endif

#ifdef _WIN32
// A name can reach another file through its short (8.3) name: such a blob
// file takes the next free name instead of replacing the other one.
TEST_F(Conversions, BlobFileIsNeverReplacedThroughItsShortName)
{
    TempDir dir;
    const uint32_t column = name_hash("verylongcolumnname");
    dir.write("db/a_verylongcolumnname.bin", "earlier");
    // The short name that Windows gives the long file. Its parts name the second object and column
    // below.
    std::string short_name = ShortNameOf("a_verylongcolumnname.bin");
    if (short_name.find('_') == std::string::npos)
        GTEST_SKIP() << "no short names here";
    // The object and column whose blob file has that short name.
    std::string object = short_name.substr(0, short_name.find('_'));
    std::string other = short_name.substr(object.size() + 1, short_name.rfind('.') - object.size() - 1);
    dir.write("master.bin", NamesFile({{name_hash("a"), "a"},
                                       {column, "verylongcolumnname"},
                                       {name_hash(object), object},
                                       {name_hash(other), other}}));
    const std::string database =
        ByteColumnsDatabase({{name_hash("a"), {{column, std::string(200, 'L')}}},
                             {name_hash(object), {{name_hash(other), std::string(200, 'S')}}}});
    dir.write("db.kidsobjdb", database);
    Printed printed = Convert(dir, "db.kidsobjdb", kFull);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(dir.read("db/a_verylongcolumnname.bin"), std::string(200, 'L'));
    // The blob file whose name is already the other file's short name takes the next free name,
    // with "_2" added, and both files keep their own bytes.
    EXPECT_EQ(dir.read("db/" + object + "_" + other + "_2.bin"), std::string(200, 'S'));
    fs::remove(dir.path() / "db.kidsobjdb");
    printed = Convert(dir, "db.kidsobjdb.xml", kFull);
    EXPECT_EQ(printed.err, "");
    EXPECT_EQ(dir.read("db.kidsobjdb"), database);
}

// The values of the "binary" attributes of an XML file, in order.
std::vector<std::string> BinaryNames(const std::string &xml)
{
    std::vector<std::string> names;
    const std::string attribute = "binary=\"";
    // Each match starts after the attribute's opening quote and runs to the next '"'. The search
    // resumes from there.
    for (size_t at = xml.find(attribute); at != std::string::npos; at = xml.find(attribute, at)) {
        at += attribute.size();
        names.push_back(xml.substr(at, xml.find('"', at) - at));
    }
    return names;
}

// wine makes a short name from a hash of the long name without looking
// whether a file already has that name (some network file servers do the
// same), so a file may stand under a name that another file also has as its
// short name. A blob file of that name keeps its own bytes through every
// later conversion, and a compile never reads the other file through it.
TEST_F(Conversions, BlobFileNamedAsAnotherFilesShortNameKeepsItsOwnBytes)
{
    const std::string long_name = "ab_cdefghijklmnop_c.bin";
    const std::string short_name = ShortNameOf(long_name);
    if (short_name.compare(0, 3, "AB_") != 0 || short_name.find('.') == std::string::npos)
        GTEST_SKIP() << "no short names here";
    // The column of object "ab" whose blob file takes that short name.
    const std::string other = short_name.substr(3, short_name.find('.') - 3);
    // The file name of the second column, which equals the short name of the long one.
    const std::string alias = "ab_" + other + ".bin";
    const std::string long_bytes(200, 'L'), alias_bytes(200, 'S');

    TempDir dir;
    dir.write("master.bin", NamesFile({{name_hash("ab"), "ab"},
                                       {name_hash("cdefghijklmnop_c"), "cdefghijklmnop_c"},
                                       {name_hash(other), other}}));
    const std::string database = ByteColumnsDatabase(
        {{name_hash("ab"), {{name_hash("cdefghijklmnop_c"), long_bytes}, {name_hash(other), alias_bytes}}}});
    dir.write("db.kidsobjdb", database);
    const std::vector<std::string> first_names = {long_name, alias};
    std::string first_xml;
    // Into an empty folder, then over the set the first run wrote.
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE("decompile " + std::to_string(run + 1));
        Printed printed = Convert(dir, "db.kidsobjdb", kFull);
        EXPECT_EQ(printed.err, "");
        const std::string xml = dir.read("db.kidsobjdb.xml");
        const std::vector<std::string> names = BinaryNames(xml);
        ASSERT_EQ(names.size(), 2u);
        if (run == 0) {
            EXPECT_EQ(names, first_names);
            first_xml = xml;
        }
        // The two names must differ even ignoring case, since Windows treats names
        // case-insensitively.
        EXPECT_NE(Utils::ToLowerCase(names[0]), Utils::ToLowerCase(names[1]));
        EXPECT_EQ(dir.read("db/" + names[0]), long_bytes);
        EXPECT_EQ(dir.read("db/" + names[1]), alias_bytes);
        fs::remove(dir.path() / "db.kidsobjdb");
        printed = Convert(dir, "db.kidsobjdb.xml", kFull);
        EXPECT_EQ(printed.err, "");
        EXPECT_EQ(dir.read("db.kidsobjdb"), database);
    }

    // The first decompile, killed as its commit began: its record holds the
    // long name first, but the next conversion completes the entries in the
    // commit's order, the short name first, so that neither is reached
    // through the other and each keeps its own bytes.
    TempDir killed;
    // Temporary files of a set left at the commit step, plus the commit record. The record is
    // NUL-separated fields that list the long name first.
    const std::string tag = "0123456789abcdef";
    killed.write("db/." + long_name + "." + tag + "-0.tmp", long_bytes);
    killed.write("db/." + alias + "." + tag + "-1.tmp", alias_bytes);
    killed.write(".db.kidsobjdb.xml." + tag + "-2.tmp", first_xml);
    std::string record;
    for (const std::string &field : {std::string("gamedata_converter file set 2"), tag, std::string("commit"),
                                     std::string("db.kidsobjdb.xml"), std::string("1"), std::string("db"),
                                     std::string("1"), std::string("1"), long_name, std::string("1"), alias,
                                     std::string("0"), std::string("db.kidsobjdb.xml")})
        record += field + std::string(1, '\0');
    killed.write(".db.kidsobjdb.xml.commit", record);
    Printed completed = Convert(killed, "db.kidsobjdb.xml", kFull);
    EXPECT_EQ(completed.err, "");
    EXPECT_EQ(killed.read("db.kidsobjdb"), database);
    EXPECT_EQ(killed.read("db/" + long_name), long_bytes);
    EXPECT_EQ(killed.read("db/" + alias), alias_bytes);
    // Completing the set must remove every temporary and record file.
    EXPECT_EQ(testing_support::HiddenNames(killed), std::vector<std::string>{});

    // A name that reaches another file through its short name is refused.
    TempDir reaching;
    reaching.write("db.kidsobjdb.xml", first_xml);
    reaching.write("db/" + long_name, long_bytes);
    Printed printed = Convert(reaching, "db.kidsobjdb.xml", kFull);
    // The alias's <Rows> line in the XML is 1 plus the number of newlines before its binary
    // attribute.
    const std::string before = first_xml.substr(0, first_xml.find("binary=\"" + alias));
    const int line = 1 + int(std::count(before.begin(), before.end(), '\n'));
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err,
              "Error in <Rows> at line " + std::to_string(line) +
                  ". The attribute \"binary\" must name a file in the blob directory, but \"./db/" + alias +
                  "\" reaches another file through its short name.\nCompilation of file "
                  "\"db.kidsobjdb.xml\" failed.\nCompilation failed.\n");
    EXPECT_FALSE(reaching.exists("db.kidsobjdb"));
}
// The blob folder of an XML file named like the short name of another
// folder would be that folder, the blob folder of another XML file, whose
// runs its lock would not keep away: the set is refused in both directions
// and nothing changes.
TEST_F(Conversions, BlobFolderThatIsAnotherFoldersShortNameIsRefused)
{
    const std::string other = "longfoldername";
    // An empty result means this system makes no short names.
    const std::string short_name = ShortNameOf(other);
    if (short_name.empty())
        GTEST_SKIP() << "no short names here";
    const std::string database = ByteColumnsDatabase({{0xABC, {{0x1000, std::string(200, 'n')}}}});
    TempDir made;
    made.write("x.kidsobjdb", database);
    Convert(made, "x.kidsobjdb", kFull);
    TempDir dir;
    dir.write(other + "/0x00000abc_0x00001000.bin", "the other set's");
    // Skips when the short name made in this folder differs from the one predicted from the long
    // name alone.
    if (testing_support::ShortName(dir.path() / other) != short_name)
        GTEST_SKIP() << "short names here depend on more than the long name";
    dir.write(short_name + ".kidsobjdb", database);
    dir.write(short_name + ".kidsobjdb.xml", made.read("x.kidsobjdb.xml"));
    const auto before = testing_support::Snapshot(dir.path());
    const std::string refusal = "The blob directory \"./" + short_name +
                                "\" reaches another folder through its short name, so the set is "
                                "not converted.\n";
    // Both directions must refuse the set, and the folder snapshot must be unchanged afterwards.
    Printed printed = Convert(dir, short_name + ".kidsobjdb", kFull);
    EXPECT_NE(printed.err.find(refusal + "Decompilation failed.\n"), std::string::npos) << printed.err;
    printed = Convert(dir, short_name + ".kidsobjdb.xml", kFull);
    EXPECT_NE(printed.err.find(refusal + "Compilation failed.\n"), std::string::npos) << printed.err;
    EXPECT_EQ(testing_support::Snapshot(dir.path()), before);
}
#endif

TEST(RunStep, AFailedStepReleasesTheFileObjectBeforeItsLineIsPrinted)
{
    // Whether the step returns false or runs out of memory, the object is
    // gone when RunStep returns, and so is what it held. Only running out of
    // memory is said, once.
    const struct {
        // Either returns false or throws bad_alloc after it has grown the object, so the case
        // checks that the object is gone either way.
        std::function<bool(KidsObjDBFile &)> step;
        const char *err;
    } cases[] = {
        {[](KidsObjDBFile &) { return false; }, ""},
        {[](KidsObjDBFile &file) -> bool {
             file.objects.resize(1000);
             throw std::bad_alloc();
         },
         "Out of memory.\n"},
    };
    for (const auto &c : cases) {
        // Starts with a value holding ten objects, so a file still present after RunStep would
        // show up.
        std::optional<KidsObjDBFile> file(std::in_place);
        file->objects.resize(10);
        testing::internal::CaptureStderr();
        // RunStep must reset the optional on failure. Only bad_alloc prints a message, and it
        // prints it once.
        EXPECT_FALSE(RunStep(file, [&] { return c.step(*file); }));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_FALSE(file.has_value());
    }
    std::optional<KidsObjDBFile> kept(std::in_place);
    testing::internal::CaptureStderr();
    // The comma operator grows the vector and returns true. On success the object and its ten
    // entries are kept.
    EXPECT_TRUE(RunStep(kept, [&] { return kept->objects.resize(10), true; }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->objects.size(), 10u);
}

TEST(ConvertFile, RefusesAnUnknownSuffixWithoutConverting)
{
    // The only file is one with a suffix that no conversion handles.
    TempDir dir;
    dir.write("a.txt", "x");
    bool started = true;
    Printed printed = RunInFolder(dir.path(), [&] { started = ConvertFile("a.txt", kFull); });
    EXPECT_FALSE(started);
    EXPECT_EQ(printed.out, "");
    EXPECT_EQ(printed.err, "");
    // Nothing is printed and no file is written or removed.
    EXPECT_EQ(dir.list(), std::vector<std::string>{"a.txt"});
}

} // namespace
