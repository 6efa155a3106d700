// The hash <-> name texts, the fixed-hash names and the names-file loaders.
#include "converters/names.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converters/KidsObjDBFile.h"
#include "converters/name_hash.h"
#include "support/temp_dir.h"

namespace {

using Entries = std::map<uint32_t, std::string>;

// Copying into a std::map orders the pairs by hash, so comparing with an expected Entries does not
// depend on the order in which NamesMap iterates.
Entries sorted(const NamesMap &map)
{
    return Entries(map.begin(), map.end());
}

// Every expected text-loader error begins with this text, and stderr is compared whole, so it must
// match the loader's prefix byte for byte.
const char kBufFunction[] = "static bool KidsObjDBFile::LoadNamesFileBuf(const char*)";

// Warning for a line that has no comma: the hash still goes in, with an empty name, and the load
// goes on. Lines count from 1.
std::string faulty(int line)
{
    return std::string(kBufFunction) + ": Faulty line " + std::to_string(line) + ".\n";
}

// Error for a hash text that does not parse. The text is quoted whole, and the load then returns
// false.
std::string parse_error(const std::string &hash_text, int line)
{
    return std::string(kBufFunction) + ": parse error: \"" + hash_text + "\" is not a valid hash. (line " +
           std::to_string(line) + ")\n";
}

// Printed on stdout only after a successful load. The count is the map's size after the load, not
// the number of lines or entries in the file.
std::string loaded(size_t count)
{
    return "Map loaded with " + std::to_string(count) + " values.\n";
}

TEST(HashOrName, TextToHash)
{
    // names_map is global and shared by every test here, so each test empties it before and after
    // use.
    names_map.clear();
    // A lower-case "0x" prefix is read as hex and plain digits as a number. A bad hex text such as
    // "0xzz" gives 0, not a name hash. Names in hashes_exceptions give their listed hashes, and
    // any other text goes through name_hash.
    struct Case {
        std::string text;
        uint32_t hash;
    } cases[] = {
        {"0x1F", 0x1F},
        {"0x0000001f", 0x1F},
        {"0X1F", name_hash("0X1F")}, // only a lower-case x marks a number
        {"123", 123},
        {"", 0},
        {"0xzz", 0},
        {"Bone01", name_hash("Bone01")},
        {"default.g1n", 0xE876B7F0}, // its own name_hash is 0xEC4ADD89
        {"R_G1N\xEF\xBC\xBB"
         "default\xEF\xBC\xBD",
         0xE876B7F0},
        {"R_GRP\xEF\xBC\xBBS0101PIR_set\xEF\xBC\x8Dpir\xEF\xBC\x8D"
         "bag\xEF\xBC\x8D"
         "a01\xEF\xBC\xBD",
         0x82508DEF},
        {"DEFAULT.G1N", name_hash("DEFAULT.G1N")}, // the exceptions match case-sensitively
    };
    for (const Case &c : cases)
        EXPECT_EQ(hash_or_name(c.text), c.hash) << '"' << c.text << '"';
}

TEST(HashOrName, ExceptionsAreNotTheirOwnHashes)
{
    // Exactly three exceptions are expected. Each one maps a name to a hash that name_hash of that
    // name does not give.
    ASSERT_EQ(hashes_exceptions.size(), 3u);
    for (const auto &row : hashes_exceptions)
        EXPECT_NE(name_hash(row.first), row.second) << row.first;
}

TEST(HashOrName, HashToTextAndUnresolvedForms)
{
    names_map.clear();
    names_map[0x0696CA22] = "root";
    EXPECT_EQ(hash_or_name(0x0696CA22u), "root");
    // An unresolved hash is written as "0x" with eight zero-padded lower-case hex digits, so 0x1F
    // becomes "0x0000001f".
    EXPECT_EQ(hash_or_name(0x1Fu), "0x0000001f");
    EXPECT_EQ(hash_or_name(0xE876B7F0u), "0xe876b7f0"); // exceptions are not consulted
    EXPECT_EQ(unresolved_xml_name(0), "0x00000000");
    names_map.clear();
}

// One loader run: its label, its input text, the expected return value, the resulting map and the
// exact stderr text.
struct TextCase {
    const char *name;
    std::string text;
    bool result;
    Entries entries;
    std::string err;
};

// gtest prints a parameter through this overload, so only the label is shown and long input texts
// stay out of failure output.
void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

const std::string kLongName(300, 'n');

const TextCase kTextCases[] = {
    {"blanks_dropped", "0x1f , Bone A\r\n", true, {{0x1F, "BoneA"}}, ""},
    {"no_comma_warns", "0x1f\n0x2,b\n", true, {{0x1F, ""}, {0x2, "b"}}, faulty(1)},
    {"invalid_hash_stops", "0x1,a\n0xZZ,name\n0x3,c\n", false, {{0x1, "a"}}, parse_error("0xZZ", 2)},
    {"no_comma_and_invalid", "0xZZ\n", false, {}, faulty(1) + parse_error("0xZZ", 1)},
    {"dot_ends_digits", "0x12.5,name\n", true, {{0x12, "name"}}, ""},
    {"dot_only", "0x.,a\n", true, {{0x0, "a"}}, ""},
    {"upper_case_prefix_and_digits", "0XAbC,n\n", true, {{0xABC, "n"}}, ""},
    {"prefix_alone", "0x,a\n", false, {}, parse_error("0x", 1)},
    {"no_prefix", "1f,a\n", false, {}, parse_error("1f", 1)},
    {"nine_digits", "0x123456789,a\n", false, {}, parse_error("0x123456789", 1)},
    {"leading_zeros_are_not_significant", "0x00000000ffffffff,a\n", true, {{0xFFFFFFFF, "a"}}, ""},
    {"comments_after_blanks", "  # one\n\t;0x5,two\n0x2,b\n", true, {{0x2, "b"}}, ""},
    {"semicolon_in_name", "0x1,a;b\n", true, {{0x1, "a;b"}}, ""},
    {"later_commas_in_name", "0x1,a,b\n", true, {{0x1, "a,b"}}, ""},
    {"empty_hash_text_skipped", ",name\n\n \n", true, {}, ""},
    {"duplicate_keeps_last", "0x1,a\n0x1,b\n", true, {{0x1, "b"}}, ""},
    {"last_line_without_line_feed", "0x1,a\n0x2,b", true, {{0x1, "a"}, {0x2, "b"}}, ""},
    {"stops_at_nul", std::string("0x1,a\n0x2,b\0\n0x3,c\n", 19), true, {{0x1, "a"}, {0x2, "b"}}, ""},
    {"high_bytes_kept", "0x1,\xC3\xA9t\xC3\xA9\n", true, {{0x1, "\xC3\xA9t\xC3\xA9"}}, ""},
    {"long_name_kept_whole", "0x1," + kLongName + "\n", true, {{0x1, kLongName}}, ""},
    {"line_numbers_count_every_line", "\n#\n\n0x5\n", true, {{0x5, ""}}, faulty(4)},
    {"long_hash_text_reported_whole",
     "0x" + std::string(40, '0') + "g,a\n",
     false,
     {},
     parse_error("0x" + std::string(40, '0') + "g", 1)},
    {"empty", "", true, {}, ""},
};

class NamesText : public ::testing::TestWithParam<TextCase> {};

TEST_P(NamesText, LoadNamesFileBuf)
{
    const TextCase &c = GetParam();
    names_map.clear();
    // Both streams are captured because success is judged by stdout's "Map loaded" line and by
    // stderr's exact text.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool result = KidsObjDBFile::LoadNamesFileBuf(c.text.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(sorted(names_map), c.entries);
    EXPECT_EQ(err, c.err);
    // A failed load prints nothing on stdout.
    EXPECT_EQ(out, c.result ? loaded(c.entries.size()) : "");
    names_map.clear();
}

INSTANTIATE_TEST_SUITE_P(Names, NamesText, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TextCase> &param_info) {
                             // The label becomes the test's name, so gtest needs it to be unique
                             // and made only of letters, digits and underscores.
                             return param_info.param.name;
                         });

// A binary names file: the count word, then hash words and NUL-ended names.
struct BinFile {
    std::vector<uint8_t> bytes;

    // Appends value little-endian, so 2 becomes the bytes 02 00 00 00.
    BinFile &word(uint32_t value)
    {
        for (int i = 0; i < 4; i++)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    // An empty name is written as a single NUL after the hash.
    BinFile &entry(uint32_t hash, const std::string &name)
    {
        word(hash);
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
        return *this;
    }
    // Drops the last count bytes to make a truncated file. count must not exceed the current size.
    BinFile &cut(size_t count)
    {
        bytes.resize(bytes.size() - count);
        return *this;
    }
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

TEST(NamesBinary, LoadNamesFileBinBuf)
{
    // The binary loader returns true for every case here. It reads at most count entries, stops at
    // the end of the buffer, and drops an entry whose hash or closing NUL is cut off. A count of 0
    // ignores whatever follows.
    struct Case {
        const char *name;
        BinFile file;
        Entries entries;
    } cases[] = {
        {"two_entries",
         BinFile().word(2).entry(0x1F, "Bone01").entry(0x20, ""),
         {{0x1F, "Bone01"}, {0x20, ""}}},
        {"count_zero", BinFile().word(0).entry(0x1F, "ignored"), {}},
        {"duplicate_keeps_last", BinFile().word(2).entry(0x1F, "a").entry(0x1F, "b"), {{0x1F, "b"}}},
        {"bytes_after_last_entry_ignored", BinFile().word(1).entry(0x1, "a").word(0xFFFF), {{0x1, "a"}}},
        {"fewer_entries_than_count",
         BinFile().word(3).entry(0x1, "a").entry(0x2, "b"),
         {{0x1, "a"}, {0x2, "b"}}},
        {"count_all_ones", BinFile().word(0xFFFFFFFF).entry(0x1, "a"), {{0x1, "a"}}},
        {"cut_before_nul", BinFile().word(2).entry(0x1, "a").entry(0x2, "bc").cut(1), {{0x1, "a"}}},
        {"cut_in_hash", BinFile().word(2).entry(0x1, "a").word(0x2).cut(2), {{0x1, "a"}}},
        {"empty", BinFile(), {}},
        {"one_byte", BinFile().word(1).cut(3), {}},
        {"three_bytes", BinFile().word(1).cut(1), {}},
        {"high_bytes_in_name", BinFile().word(1).entry(0x1, "\xC3\xA9"), {{0x1, "\xC3\xA9"}}},
    };
    for (const Case &c : cases) {
        names_map.clear();
        // An exact-size copy, so a read past the end is caught by the sanitizer.
        std::unique_ptr<uint8_t[]> data(new uint8_t[c.file.bytes.size()]);
        std::copy(c.file.bytes.begin(), c.file.bytes.end(), data.get());
        testing::internal::CaptureStdout();
        // A truncated or empty buffer is still a successful load.
        EXPECT_TRUE(KidsObjDBFile::LoadNamesFileBinBuf(data.get(), c.file.bytes.size())) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), loaded(c.entries.size())) << c.name;
        EXPECT_EQ(sorted(names_map), c.entries) << c.name;
    }
    names_map.clear();
}

TEST(NamesBinary, LoadsAddToEarlierEntries)
{
    names_map.clear();
    BinFile first = BinFile().word(2).entry(0x1, "a").entry(0x2, "b");
    BinFile second = BinFile().word(1).entry(0x2, "c");
    BinFile none = BinFile().word(0);
    testing::internal::CaptureStdout();
    KidsObjDBFile::LoadNamesFileBinBuf(first.bytes.data(), first.bytes.size());
    KidsObjDBFile::LoadNamesFileBinBuf(second.bytes.data(), second.bytes.size());
    KidsObjDBFile::LoadNamesFileBinBuf(none.bytes.data(), none.bytes.size());
    // Each load reports the map's total size. The second load overwrites 0x2, so the size stays 2,
    // and the empty third load changes nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), loaded(2) + loaded(2) + loaded(2));
    EXPECT_EQ(sorted(names_map), (Entries{{0x1, "a"}, {0x2, "c"}}));
    names_map.clear();
}

TEST(NamesFiles, LoadFromDisk)
{
    testing_support::TempDir dir;
    dir.write("master.bin", BinFile().word(1).entry(0x1F, "Bone01").bytes);
    dir.write("names.txt", std::string("0x20,Bone02\r\n0x21,Bone03"));
    dir.write("bad.txt", std::string("0x20,a\n0xq,b\n"));

    names_map.clear();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(KidsObjDBFile::LoadNamesFileBin(dir.file("master.bin")));
    EXPECT_TRUE(KidsObjDBFile::LoadNamesFile(dir.file("names.txt")));
    EXPECT_FALSE(KidsObjDBFile::LoadNamesFile(dir.file("bad.txt")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), loaded(1) + loaded(3));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), parse_error("0xq", 2));
    EXPECT_EQ(sorted(names_map), (Entries{{0x1F, "Bone01"}, {0x20, "a"}, {0x21, "Bone03"}}));

    // Missing files: each reader's own message, false, the map unchanged.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KidsObjDBFile::LoadNamesFile(dir.file("missing.txt")));
    EXPECT_FALSE(KidsObjDBFile::LoadNamesFileBin(dir.file("missing.bin")));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // Only the start of the text reader's message is checked, because the system's reason follows
    // it. The binary reader's message is searched for after it.
    std::string stat_message = "Cannot stat file \"" + dir.file("missing.txt") + "\"";
    EXPECT_EQ(err.substr(0, stat_message.size()), stat_message);
    EXPECT_NE(
        err.find("Cannot open file \"" + dir.file("missing.bin") + "\" for reading.\n", stat_message.size()),
        std::string::npos);
    // Loads that fail to open their file leave earlier entries untouched.
    EXPECT_EQ(names_map.size(), 3u);
    names_map.clear();
}

} // namespace
