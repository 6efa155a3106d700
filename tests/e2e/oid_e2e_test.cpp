// Converting an object-id file from the command line, with both programs.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/cli_runner.h"
#include "support/bytes.h"
#include "support/temp_dir.h"

namespace {

const char kSaved[] = "File saved succesfully.\n";
const char kSavedUncracked[] = "File was saved succesfully, but some strings couldn't be cracked.\n";
const char kLoadFailed[] = "Load of oid BINARY file failed.\n";
// Only the seventeen_bytes case expects this line, ahead of kLoadFailed: 4 header bytes, one
// 12-byte entry and one byte more. Inputs shorter than the 4-byte header expect kLoadFailed alone.
const char kInvalidSize[] = "virtual bool OidFile::Load(const uint8_t*, size_t): Invalid size.\n";
// Header of every text output; each file then ends with one more "\r\n" after the last entry line.
const char kHeader[] = ";\r\n; object id,name\r\n;\r\n";

// The header word, then (object id, name hash, third word) per entry.
std::string oid(const std::vector<std::vector<uint32_t>> &entries, uint32_t header = 0x12345678)
{
    // Each entry vector is appended whole after the header word, so a three-word entry adds 12
    // bytes.
    std::string bytes = testing_support::U32(header);
    for (const std::vector<uint32_t> &entry : entries)
        bytes += testing_support::U32s(entry);
    return bytes;
}

// When writes_text is false, the test expects no ".txt" file and never reads text.
struct OidCase {
    const char *name;
    std::string input_name;
    std::string input; // the bytes of input_name
    std::string out;   // before the prompt
    std::string err;
    bool writes_text;
    std::string text; // the bytes of input_name + ".txt"
};

// googletest finds this overload by argument-dependent lookup and prints a failing parameter by
// its name instead of its bytes.
void PrintTo(const OidCase &c, std::ostream *os)
{
    *os << c.name;
}

// Unknown hashes are written as "HASH_0x" with lower-case hex, so 0x1F becomes HASH_0x1f and 0
// becomes HASH_0x0; the id 4294967295 comes back as unsigned decimal.
const OidCase kCases[] = {
    {"all_named", "bones.oid",
     oid({{1, 0xF4596A3A, 5}, {2, 0x77549016, 6}, {3, 0x100ACC99, 7}, {4294967295u, 0x0696CA22, 8}}), kSaved,
     "", true,
     std::string(kHeader) + "1,CN_L_Contact01\r\n2,F_C_01\r\n3,obj_move\r\n4294967295,root\r\n\r\n"},
    {"one_unknown_hash", "bones.oid", oid({{10, 0x0696CA22, 0}, {11, 0x1F, 0}, {12, 0, 0}}), kSavedUncracked,
     "", true, std::string(kHeader) + "10,root\r\n11,HASH_0x1f\r\n12,HASH_0x0\r\n\r\n"},
    {"header_only", "empty.oid", oid({}), kSaved, "", true, std::string(kHeader) + "\r\n"},
    {"upper_case_suffix", "BONES.OID", oid({{1, 0x0696CA22, 0}}), kSaved, "", true,
     std::string(kHeader) + "1,root\r\n\r\n"},
    {"zero_bytes", "a.oid", "", "", kLoadFailed, false, ""},
    {"one_byte", "a.oid", "x", "", kLoadFailed, false, ""},
    {"three_bytes", "a.oid", "xyz", "", kLoadFailed, false, ""},
    {"seventeen_bytes", "a.oid", oid({{1, 2, 3}}) + "x", "", std::string(kInvalidSize) + kLoadFailed, false,
     ""},
};

class OidConversion : public ::testing::TestWithParam<OidCase> {};

TEST_P(OidConversion, WritesTextAndReports)
{
    const OidCase &c = GetParam();
    // Each case runs four times, once per program with and without "-sort", and the expected
    // output is the same every time.
    for (const std::string &program : {e2e::Converter(), e2e::ConverterFast()}) {
        for (const std::vector<std::string> &prefix :
             {std::vector<std::string>{}, std::vector<std::string>{"-sort"}}) {
            // A fresh folder for each run keeps one run's output from being seen by the next.
            testing_support::TempDir dir;
            dir.write(c.input_name, c.input);
            std::vector<std::string> args = prefix;
            args.push_back(c.input_name);
            e2e::RunResult run = e2e::Run(program, args, dir.path().string());
            EXPECT_EQ(run.exit_code, 0);
            EXPECT_EQ(run.out, c.out + e2e::kPrompt);
            EXPECT_EQ(run.err, c.err);
            std::vector<std::string> files = {c.input_name};
            if (c.writes_text) {
                files.push_back(c.input_name + ".txt");
                EXPECT_EQ(dir.read(c.input_name + ".txt"), c.text);
            }
            // An exact listing catches any stray file left beside the input and output.
            EXPECT_EQ(dir.list(), files);
            EXPECT_EQ(dir.read(c.input_name), c.input) << "the input must stay as it was";
        }
    }
}

// The case names become test-name suffixes, so they must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Oid, OidConversion, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OidCase> &param_info) {
                             return param_info.param.name;
                         });

TEST(OidConversionFailures, MissingInputAndUnwritableOutput)
{
    testing_support::TempDir dir;
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"missing.oid"}, dir.path().string());
    // A failed load still ends with exit code 0 and the prompt.
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, e2e::kPrompt);
    const std::string open_message = "Cannot open file \"missing.oid\" for reading.\n";
    // Only the start and the end of the error text are compared; the lines between them are not
    // checked.
    EXPECT_EQ(run.err.substr(0, open_message.size()), open_message);
    EXPECT_EQ(run.err.substr(run.err.size() - std::string(kLoadFailed).size()), kLoadFailed);
    EXPECT_TRUE(dir.list().empty());

    // The output name is taken by a folder: the save fails and says so.
    dir.write("a.oid", oid({{1, 2, 3}}));
    // A folder under the output's name makes the open for writing fail.
    std::filesystem::create_directory(dir.path() / "a.oid.txt");
    run = e2e::Run(e2e::Converter(), {"a.oid"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, e2e::kPrompt);
    EXPECT_EQ(run.err, "Cannot open \"a.oid.txt\" for writing.\nSave of oid to TEXT file failed.\n");
}

TEST(OidExample, ConvertsWithOneUncrackedName)
{
    testing_support::TempDir dir;
    // The example is copied into a temporary folder, so the converter writes its output there and
    // not into the source tree.
    dir.write("example.oid",
              testing_support::ReadBytes(std::string(GC_TEST_SOURCE_DIR) + "/examples/example.oid"));
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"example.oid"}, dir.path().string());
    EXPECT_EQ(run.out, std::string(kSavedUncracked) + e2e::kPrompt);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
    // Four names resolve, and the fifth entry's hash stays unknown, which gives the "some strings
    // couldn't be cracked" line.
    EXPECT_EQ(dir.read("example.oid.txt"), std::string(kHeader) +
                                               "1,CN_L_Contact01\r\n2,F_C_01\r\n3,obj_move\r\n4,root\r\n"
                                               "5,HASH_0xdeadbeef\r\n\r\n");
}

} // namespace
