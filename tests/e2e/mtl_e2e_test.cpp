// Material tables through both programs: names found by the fast pass (from
// the file name) and by the full pass (in gamedata_converter only), names
// that stay unknown, the Hint of a folder name, round trips and failures.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converters/crack_material.h"
#include "converters/name_hash.h"
#include "converters/word_lists.h"
#include "e2e/cli_runner.h"
#include "support/bytes.h"
#include "support/temp_dir.h"

namespace {

using testing_support::U32s;

using testing_support::TempDir;

const char kHeader[] = ";\r\n; Material name,matpalid[0],matpalid[1],matpalid[2],...\r\n;\r\n";
const char kClothHeader[] =
    "\r\n###\r\n\r\n;\r\n; cloth id in g1m,cloth id in XSI,cloth type(0:Cloth,1:Ponytail)\r\n;\r\n";
const char kSaved[] = "File saved succesfully.\n";
const char kAnnounce[] = "One or more hashes couldn't be cracked with fast algorithm, the program is now doing a "
                         "full crack (it may take time).\n";
const char kSomeLeft[] = "File was saved succesfully, but some strings couldn't be cracked.\n";

struct Material {
    uint32_t hash;
    std::vector<uint32_t> ids;
};

// A binary table as the writer lays it out (matpal count = largest id + 1).
std::string mtl_bytes(const std::vector<Material> &materials, const std::vector<std::pair<uint32_t, uint32_t>> &cloth,
                      const std::vector<std::pair<uint32_t, uint32_t>> &ponytails)
{
    uint32_t largest = 0;
    for (const Material &m : materials)
        for (uint32_t id : m.ids)
            largest = id > largest ? id : largest;
    std::vector<uint32_t> words = {uint32_t(materials.size()), largest + 1, uint32_t(cloth.size()),
                                   uint32_t(ponytails.size())};
    for (const Material &m : materials) {
        words.push_back(m.hash);
        words.push_back(uint32_t(m.ids.size()));
        words.insert(words.end(), m.ids.begin(), m.ids.end());
    }
    for (const auto *pairs : {&cloth, &ponytails})
        for (const auto &p : *pairs) {
            words.push_back(p.first);
            words.push_back(p.second);
        }
    return U32s(words);
}

// A hash that no candidate of either pass matches.
uint32_t unknown_hash()
{
    MaterialCracker cracker(small_dictionary, char_codes);
    std::string out;
    uint32_t hash = 0x0BADC0DEu;
    while (cracker.CrackFull(hash, out, "", HINT_NONE))
        ++hash;
    return hash;
}

} // namespace

TEST(MtlConversion, FastPassNamesFromTheFileNameAndRoundTrip)
{
    const std::string binary =
        mtl_bytes({{name_hash("MPR_Muscle_Character_KASCOS005B_armour"), {0, 7}},
                   {name_hash("MPR_Muscle_Character_KASCOS005_mole_BLEND"), {}},
                   {name_hash("MPR_Muscle_Character_KASCOS005B_line02_BLEND"), {4294967295u}}},
                  {{1, 2}}, {{3, 4}, {5, 6}});
    const std::string text = std::string(kHeader) +
                             "MPR_Muscle_Character_KASCOS005B_armour,0,7\r\n"
                             "MPR_Muscle_Character_KASCOS005_mole_BLEND\r\n"
                             "MPR_Muscle_Character_KASCOS005B_line02_BLEND,4294967295\r\n" +
                             kClothHeader + "1,2,0\r\n3,4,1\r\n5,6,1\r\n";
    for (const std::string &program : {e2e::Converter(), e2e::ConverterFast()}) {
        TempDir dir;
        dir.write("KAS_COS_005b.mtl", binary);
        e2e::RunResult run = e2e::Run(program, {"KAS_COS_005b.mtl"}, dir.path().string());
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
        EXPECT_EQ(dir.read("KAS_COS_005b.mtl.txt"), text);

        // Back to binary, under another name: the same bytes.
        TempDir back;
        back.write("copy.mtl.txt", text);
        run = e2e::Run(program, {"-SORT", "copy.mtl.txt"}, back.path().string());
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
        EXPECT_EQ(back.read("copy.mtl"), binary);
    }
}

TEST(MtlConversion, FullPassRetryOnlyInTheFullProgram)
{
    const uint32_t unknown = unknown_hash();
    const std::string binary = mtl_bytes({{name_hash("MPR_Muscle_Character_BAYHAIR007_line02"), {1}},
                                          {unknown, {2}},
                                          {name_hash("MPR_Muscle_Character_abc_armour"), {}}},
                                         {}, {});
    char unknown_text[32];
    std::snprintf(unknown_text, sizeof(unknown_text), "HASH_0x%x", unknown);

    TempDir dir;
    dir.write("abc.mtl", binary);
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"abc.mtl"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string(kAnnounce) + kSomeLeft + e2e::kPrompt);
    // Lower-case model names never match the upper-cased fast pass.
    EXPECT_EQ(dir.read("abc.mtl.txt"), std::string(kHeader) + "MPR_Muscle_Character_BAYHAIR007_line02,1\r\n" +
                                           unknown_text + ",2\r\n" + "HASH_0x" +
                                           [] {
                                               char hex[16];
                                               std::snprintf(hex, sizeof(hex), "%x",
                                                             name_hash("MPR_Muscle_Character_abc_armour"));
                                               return std::string(hex);
                                           }() +
                                           "\r\n" + kClothHeader);

    TempDir fast;
    fast.write("abc.mtl", binary);
    run = e2e::Run(e2e::ConverterFast(), {"abc.mtl"}, fast.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string(kSomeLeft) + e2e::kPrompt);
    std::string written = fast.read("abc.mtl.txt");
    EXPECT_EQ(written.find("BAYHAIR"), std::string::npos);
    EXPECT_NE(written.find(std::string(unknown_text) + ",2\r\n"), std::string::npos);

    // Every name found by the full pass: the retry ends in the success line.
    TempDir all;
    all.write("abc.mtl", mtl_bytes({{name_hash("MPR_Muscle_Character_SRDFACE150_mole_BLEND"), {}}}, {}, {}));
    run = e2e::Run(e2e::Converter(), {"abc.mtl"}, all.path().string());
    EXPECT_EQ(run.out, std::string(kAnnounce) + kSaved + e2e::kPrompt);
    EXPECT_EQ(all.read("abc.mtl.txt"),
              std::string(kHeader) + "MPR_Muscle_Character_SRDFACE150_mole_BLEND\r\n" + kClothHeader);
}

TEST(MtlConversion, StandardOutputThatTakesNothingDoesNotStopTheConversion)
{
    // The full pass finds the name, after the announcement that a reader
    // who has gone can no longer take.
    const std::string binary =
        mtl_bytes({{name_hash("MPR_Muscle_Character_SRDFACE150_mole_BLEND"), {}}}, {}, {});
    const std::string text =
        std::string(kHeader) + "MPR_Muscle_Character_SRDFACE150_mole_BLEND\r\n" + kClothHeader;
    using Output = e2e::RunOptions::Output;
    struct Case {
        const char *name;
        Output output;
    };
    const Case cases[] = {
        {"a pipe whose reader is gone", Output::BrokenPipe},
        {"closed", Output::Closed},
        {"a full device", Output::Full},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // wine gives a program started without standard input and output a
        // console of its own, which ends it at its first console write.
        if (c.output == Output::Closed && e2e::WindowsPrograms())
            continue;
        TempDir dir;
        dir.write("abc.mtl", binary);
        e2e::RunOptions options;
        options.output = c.output;
        e2e::RunResult run = e2e::Run(e2e::Converter(), {"abc.mtl"}, dir.path().string(), options);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(dir.read("abc.mtl.txt"), text);
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"abc.mtl", "abc.mtl.txt"}));
    }
}

TEST(MtlConversion, HintFromAFolderNameNarrowsTheFullPass)
{
    // In a folder named HAIR only HAIR names are tried: the COS name stays
    // unknown although it is the very first candidate.
    const uint32_t cos = name_hash("MPR_Muscle_Character_KASCOS000_armour");
    TempDir dir;
    dir.write("HAIR/m.mtl", mtl_bytes({{cos, {}}, {name_hash("MPR_Muscle_Character_SRDHAIR150_mole"), {}}}, {}, {}));
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"HAIR/m.mtl"}, dir.path().string());
    EXPECT_EQ(run.out, std::string(kAnnounce) + kSomeLeft + e2e::kPrompt);
    char line[64];
    std::snprintf(line, sizeof(line), "HASH_0x%x\r\n", cos);
    EXPECT_EQ(dir.read("HAIR/m.mtl.txt"),
              std::string(kHeader) + line + "MPR_Muscle_Character_SRDHAIR150_mole\r\n" + kClothHeader);
}

TEST(MtlConversion, NamesThatWouldNotReadBackAreWrittenAsHashes)
{
    // The fast pass builds "MPR_Muscle_Character_A,B_armour" from this file
    // name; written as a name, its comma would split the line.
    const uint32_t hash = name_hash("MPR_Muscle_Character_A,B_armour");
    const std::string binary = mtl_bytes({{hash, {3}}}, {}, {});
    TempDir dir;
    dir.write("a,b.mtl", binary);
    e2e::RunResult run = e2e::Run(e2e::ConverterFast(), {"a,b.mtl"}, dir.path().string());
    EXPECT_EQ(run.out, std::string(kSomeLeft) + e2e::kPrompt);
    char line[64];
    std::snprintf(line, sizeof(line), "HASH_0x%x,3\r\n", hash);
    std::string text = dir.read("a,b.mtl.txt");
    EXPECT_EQ(text, std::string(kHeader) + line + kClothHeader);

    run = e2e::Run(e2e::ConverterFast(), {"a,b.mtl.txt"}, dir.path().string());
    EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
    EXPECT_EQ(dir.read("a,b.mtl"), binary);
}

TEST(MtlConversion, TextFormsTheWriterNeverWrites)
{
    // A byte-order mark, blanks, a material without ids (as the writer
    // writes one), "HASH_" in any case, a trailing comma, a '#' line, and a
    // cloth line whose third field is neither 0 nor 1.
    const std::string text = "\xEF\xBB\xBFMPR_Muscle_Character_X_armour\n"
                             "  hash_0x1F , 5 ,\r\n"
                             "\n; comment\n"
                             "NULL,9\n"
                             "#\n"
                             "# another\n"
                             "1, 2 ,7\n"
                             "8,9,0\n";
    const std::string binary = mtl_bytes({{name_hash("MPR_Muscle_Character_X_armour"), {}},
                                          {0x1F, {5, 0}},
                                          {0, {9}}},
                                         {{8, 9}}, {{1, 2}});
    TempDir dir;
    dir.write("t.mtl.txt", text);
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"t.mtl.txt"}, dir.path().string());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
    EXPECT_EQ(dir.read("t.mtl"), binary);

    // An empty text file is an empty table: the counts 0, 1, 0, 0.
    dir.write("e.mtl.txt", "");
    run = e2e::Run(e2e::Converter(), {"e.mtl.txt"}, dir.path().string());
    EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
    EXPECT_EQ(dir.read("e.mtl"), U32s({0, 1, 0, 0}));
}

TEST(MtlConversion, Failures)
{
    struct Case {
        const char *name;
        std::string file;
        std::string bytes;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"short_cloth_line", "a.mtl.txt", "m,1\n#\n1,2\n",
         "Failed to decode line \"1,2\"\nLoad of mtl TEXT file failed.\n"},
        {"long_cloth_line", "a.mtl.txt", "m,1\n###\n 1,2,0,4 \n", "Failed to decode line \"1,2,0,4\"\nLoad of mtl TEXT file failed.\n"},
        {"one_byte_short", "a.mtl", mtl_bytes({{5, {1}}}, {{1, 2}}, {}).substr(0, 35), "Load of mtl BINARY file failed.\n"},
        {"empty_binary", "a.mtl", "", "Load of mtl BINARY file failed.\n"},
        {"huge_material_count", "a.mtl", U32s({0xFFFFFFFFu, 1, 0, 0, 7, 0}), "Load of mtl BINARY file failed.\n"},
        {"huge_id_count", "a.mtl", U32s({1, 1, 0, 0, 7, 0xFFFFFFFFu, 1}), "Load of mtl BINARY file failed.\n"},
        {"huge_pair_count", "a.mtl", U32s({0, 1, 0xFFFFFFFFu, 0, 1, 2}), "Load of mtl BINARY file failed.\n"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        dir.write(c.file, c.bytes);
        e2e::RunResult run = e2e::Run(e2e::Converter(), {c.file}, dir.path().string());
        EXPECT_EQ(run.exit_code, 0) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.out, e2e::kPrompt) << c.name;
        EXPECT_EQ(dir.list().size(), 1u) << c.name << ": no output file";
    }

    // The text output cannot be written (a folder stands in its place): the
    // save-failed line, and no retry.
    TempDir dir;
    dir.write("a.mtl", mtl_bytes({{unknown_hash(), {}}}, {}, {}));
    dir.write("a.mtl.txt/keep", "");
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"a.mtl"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "Save of mtl to TEXT file failed.\n");
    EXPECT_EQ(run.out, e2e::kPrompt);
}
