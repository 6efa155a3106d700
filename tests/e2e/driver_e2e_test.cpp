// The command line as a user meets it: refusals of the argument count, the
// option and the suffix, each with its message, the prompt and exit code 255;
// every started conversion, whatever its outcome, ending in the prompt and
// exit code 0; typed-ahead input; and the one difference of the two programs.
// What each conversion prints and writes is tested in-process
// (tests/converters/conversions_test.cpp).
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converters/name_hash.h"
#include "e2e/cli_runner.h"
#include "support/sample_files.h"
#include "support/temp_dir.h"

namespace {

const char kSuffixLine[] = "Was expecting a file with .mtl, .mtl.txt, .ktid or .ktid.txt extension.\n";

struct RefusalCase {
    const char *name;
    std::vector<std::string> args;
    std::string err; // "{prog}" stands for the program path
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.name;
}

std::string expand(std::string text, const std::string &program)
{
    const std::string key = "{prog}";
    size_t pos = text.find(key);
    if (pos != std::string::npos)
        text.replace(pos, key.size(), program);
    return text;
}

const RefusalCase kRefusals[] = {
    {"no_argument", {}, "Bad usage. Usage: [-option] {prog} file\n"},
    {"three_arguments", {"-sort", "a.mtl", "b.mtl"}, "Bad usage. Usage: [-option] {prog} file\n"},
    {"four_arguments", {"a", "b", "c", "d"}, "Bad usage. Usage: [-option] {prog} file\n"},
    {"unknown_option", {"-x", "a.mtl"}, "Unrecognized option \"-x\""},
    {"option_is_lowered", {"-SORTED", "a.mtl"}, "Unrecognized option \"-sorted\""},
    {"lone_sort_is_a_path", {"-sort"}, kSuffixLine},
    {"unknown_suffix", {"a.txt"}, kSuffixLine},
    {"upper_sort_unknown_suffix", {"-SORT", "a.txt"}, kSuffixLine},
    {"empty_option_unknown_suffix", {"", "a.txt"}, kSuffixLine},
    {"empty_path", {""}, kSuffixLine},
    {"suffix_alone_is_not_enough", {"mtl"}, kSuffixLine},
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, PrintsMessagePromptAndExits255)
{
    for (const std::string &program : {e2e::Converter(), e2e::ConverterFast()}) {
        testing_support::TempDir dir;
        e2e::RunResult run = e2e::Run(program, GetParam().args, dir.path().string());
        EXPECT_EQ(run.exit_code, 255);
        EXPECT_EQ(run.err, expand(GetParam().err, program));
        EXPECT_EQ(run.out, e2e::kPrompt);
        EXPECT_TRUE(dir.list().empty()) << "a refusal must not create files";
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase> &param_info) {
                             return param_info.param.name;
                         });

TEST(CommandLine, LongAndNonAsciiArgumentsAreRefusedCleanly)
{
    testing_support::TempDir dir;
    std::string long_option(5000, 'Q');
    e2e::RunResult run = e2e::Run(e2e::Converter(), {long_option, "a.mtl"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 255);
    // The message is cut to 1023 characters: the opening text, a quote, and
    // the start of the lowered option.
    std::string head = "Unrecognized option \"";
    EXPECT_EQ(run.err, head + std::string(1023 - head.size(), 'q'));

    run = e2e::Run(e2e::Converter(), {"\xC3\xA9t\xC3\xA9.dat"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 255);
    EXPECT_EQ(run.err, kSuffixLine);
}

} // namespace

namespace {

// An object-id file with one named entry ("root") in the built-in table.
const std::string kOneEntryOid = std::string("\0\0\0\0\x01\0\0\0\x22\xca\x96\x06\0\0\0\0", 16);
const std::string kOneEntryText = ";\r\n; object id,name\r\n;\r\n1,root\r\n\r\n";

TEST(CommandLine, AcceptedOptionsConvertAndExit0)
{
    struct Case {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {{"-SORT", "a.oid"}, "a.oid.txt"},
        {{"-sort", "a.oid"}, "a.oid.txt"},
        {{"", "a.oid"}, "a.oid.txt"},
        {{"A.OId"}, "A.OId.txt"},
    };
    for (const Case &c : cases) {
        testing_support::TempDir dir;
        dir.write(c.args.back(), kOneEntryOid);
        e2e::RunResult run = e2e::Run(e2e::Converter(), c.args, dir.path().string());
        EXPECT_EQ(run.exit_code, 0) << c.args.front();
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, std::string("File saved succesfully.\n") + e2e::kPrompt);
        EXPECT_EQ(dir.read(c.output), kOneEntryText);
    }
}

// Runs program with args in cwd, its standard input the file typed_ahead,
// and returns what a second reader of the same open file finds after the
// program has ended: the input the program left unread.
std::string input_left_after(const std::string &program, const std::vector<std::string> &args,
                             const std::string &cwd, const std::string &typed_ahead, const std::string &left)
{
    auto quote = [](const std::string &word) {
        std::string quoted = "'";
        for (char c : word)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    };
    std::string command = "cd " + quote(cwd) + " && { " + e2e::ShellWords(program);
    for (const std::string &arg : args)
        command += " " + quote(arg);
    command += " >/dev/null 2>&1; cat >" + quote(left) + "; } <" + quote(typed_ahead);
    EXPECT_EQ(std::system(("sh -c " + quote(command)).c_str()), 0);
    return testing_support::ReadBytes(left);
}

TEST(CommandLine, InputTypedAheadIsDroppedOnlyAfterAStartedConversion)
{
    testing_support::TempDir outside;
    // Far more than one read of the runtime's input buffer takes.
    const std::string typed(1 << 20, 'y');
    outside.write("typed", typed);

    // A started conversion, also a failed one, skips to the end of the input
    // before it waits.
    for (const char *input : {"a.oid", "missing.oid"}) {
        testing_support::TempDir dir;
        dir.write("a.oid", kOneEntryOid);
        std::string left = input_left_after(e2e::Converter(), {input}, dir.path().string(),
                                            outside.file("typed"), outside.file("left"));
        EXPECT_EQ(left, "") << input;
    }

    // A refusal reads where the input stands: the rest stays for the next reader.
    testing_support::TempDir dir;
    std::string left = input_left_after(e2e::Converter(), {"a.txt"}, dir.path().string(),
                                        outside.file("typed"), outside.file("left"));
    EXPECT_FALSE(left.empty());
    EXPECT_LT(left.size(), typed.size());
}

} // namespace

namespace {

using testing_support::TempDir;

const char kSaved[] = "File saved succesfully.\n";

// Every suffix of the dispatch table, with an input that converts and one
// that fails: both programs print the conversion's lines, then the prompt,
// and exit with 0.
TEST(CommandLine, StartedConversionsEndWithThePromptAndExit0)
{
    using namespace testing_support::sample_db;
    struct Case {
        const char *input;
        std::string bytes;
        std::string out; // before the prompt
        std::string err;
    };
    const Case cases[] = {
        {"a.mtl", testing_support::MtlBytes({}), kSaved, ""},
        {"a.mtl", "", "", "Load of mtl BINARY file failed.\n"},
        {"a.mtl.txt", "", kSaved, ""},
        {"a.mtl.txt", "m,1\n#\n1,2\n", "", "Failed to decode line \"1,2\"\nLoad of mtl TEXT file failed.\n"},
        {"a.ktid", "", kSaved, ""},
        {"a.ktid", std::string(12, '\0'), "",
         "Ktid binary file size must be multiple of 8.\nLoad of ktid BINARY file failed.\n"},
        {"a.ktid.txt", "3,HASH_0x10\n", kSaved, ""},
        {"a.ktid.txt", "3,name,\n", "",
         "Failed to decode line \"3,name,\"\nLoad of ktid TEXT file failed.\n"},
        {"a.oid", kOneEntryOid, kSaved, ""},
        {"a.oid", "", "", "Load of oid BINARY file failed.\n"},
        {"db.kidsobjdb", Database(),
         "Map loaded with 7 values.\n3 objects read.\nFile successfully decompiled.\n", ""},
        {"none.kidsobjdb", "", "Map loaded with 7 values.\n",
         "Cannot open file \"none.kidsobjdb\" for reading.\nError given by the system: No such file or "
         "directoryLoad failed.\n"},
        {"db.kidsobjdb.xml", Xml(), "File succesfully compiled.\n", ""},
        {"db.kidsobjdb.xml", "<KidsObjDB platform=\"1\" name_file=\"a\" />", "",
         "Missing attribute \"version\" at line 1.\nCompilation of file \"db.kidsobjdb.xml\" failed.\n"
         "Compilation failed.\n"},
    };
    for (const Case &c : cases) {
        for (const std::string &program : {e2e::Converter(), e2e::ConverterFast()}) {
            SCOPED_TRACE(std::string(c.input) + " (" + c.err + ") " + program);
            TempDir dir;
            dir.write("master.bin", MasterBin());
            dir.write(kBlobFile, kBlob);
            if (std::string(c.input) != "none.kidsobjdb")
                dir.write(c.input, c.bytes);
            e2e::RunResult run = e2e::Run(program, {c.input}, dir.path().string());
            EXPECT_EQ(run.exit_code, 0);
            EXPECT_EQ(run.out, c.out + e2e::kPrompt);
            EXPECT_EQ(run.err, c.err);
        }
    }
}

// gamedata_converter retries names the fast pass left unknown with the full
// pass; gamedata_converter_fast does not.
TEST(CommandLine, OnlyTheFullProgramRetriesWithTheFullPass)
{
    const char announce[] =
        "One or more hashes couldn't be cracked with fast algorithm, the program is now doing a "
        "full crack (it may take time).\n";
    const char some_left[] = "File was saved succesfully, but some strings couldn't be cracked.\n";
    const std::string material = "MPR_Muscle_Character_SRDFACE150_mole_BLEND";
    const std::string texture = "CE1ResourceStaticTexture\xEF\xBC\xBB"
                                "BAY_HAIR_007_MPR_Muscle_Character_BAYHAIR007_body02_kidsalem\xEF\xBC\xBD";
    struct Case {
        const char *input;
        std::string bytes;
        std::string name; // the name the full pass finds
    };
    const Case cases[] = {
        {"abc.mtl", testing_support::MtlBytes({{name_hash(material), {}}}), material},
        {"t.ktid", testing_support::KtidBytes({{1, name_hash(texture)}}), texture},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        TempDir full;
        full.write(c.input, c.bytes);
        e2e::RunResult run = e2e::Run(e2e::Converter(), {c.input}, full.path().string());
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, std::string(announce) + kSaved + e2e::kPrompt);
        EXPECT_NE(full.read(std::string(c.input) + ".txt").find(c.name), std::string::npos);

        TempDir fast;
        fast.write(c.input, c.bytes);
        run = e2e::Run(e2e::ConverterFast(), {c.input}, fast.path().string());
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, std::string(some_left) + e2e::kPrompt);
        EXPECT_EQ(fast.read(std::string(c.input) + ".txt").find(c.name), std::string::npos);
    }
}

} // namespace
