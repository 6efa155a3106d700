// Texture-id tables through both programs: fast-pass names from the file
// name, full-pass names (gamedata_converter only), unknown names, the
// byte-order-mark rule, negative indices, round trips and failures.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converters/crack_texture.h"
#include "converters/name_hash.h"
#include "converters/word_lists.h"
#include "e2e/cli_runner.h"
#include "support/bytes.h"
#include "support/temp_dir.h"

namespace {

using testing_support::TempDir;

// Opening text of a wrapped texture name. Both wrapped and bare names occur in the tables below.
const std::string kOpen = "CE1ResourceStaticTexture\xEF\xBC\xBB";
const std::string kClose = "\xEF\xBC\xBD";
// The byte-order mark, written only when the file name starts with the exact prefix.
const std::string kBom = "\xEF\xBB\xBF";
// Three comment lines, each ending in CRLF, that start every text output.
const char kHeader[] = ";\r\n; texture index,filename\r\n;\r\n";
const char kSaved[] = "File saved succesfully.\n";
// Printed only by the full-pass program, before it tries the names the fast pass missed.
const char kAnnounce[] = "One or more hashes couldn't be cracked with fast algorithm, the program is now doing a "
                         "full crack (it may take time).\n";
// Printed instead of kSaved when any name is written as a HASH_ placeholder.
const char kSomeLeft[] = "File was saved succesfully, but some strings couldn't be cracked.\n";

// Eight bytes per entry: the index, then the name hash. An empty list gives an empty table.
std::string ktid_bytes(const std::vector<std::pair<uint32_t, uint32_t>> &entries)
{
    std::string bytes;
    for (const auto &entry : entries)
        bytes += testing_support::U32(entry.first) + testing_support::U32(entry.second);
    return bytes;
}

// Builds the placeholder name: "HASH_0x" plus the hash in lower-case hex without padding, so 0x10
// gives "HASH_0x10".
std::string unresolved(uint32_t hash)
{
    char text[32];
    std::snprintf(text, sizeof(text), "HASH_0x%x", hash);
    return text;
}

// Hashes that no candidate of either pass matches, for any memory.
std::vector<uint32_t> unknown_hashes(size_t count)
{
    TextureCracker cracker(small_dictionary, texture_types, char_codes);
    std::vector<uint32_t> hashes;
    std::string out;
    // Walks the hashes from a fixed start by a fixed step, wrapping modulo 2^32, so every run
    // picks the same hashes. The loop only ends once count misses are found.
    for (uint32_t hash = 0x600DF00Du; hashes.size() < count; hash += 0x9E3779B9u) {
        // Each hash gets a fresh CrackMemory, no hint and an empty third argument, so no earlier
        // attempt changes the result.
        CrackMemory memory;
        if (!cracker.CrackFull(hash, out, "", HINT_NONE, memory))
            hashes.push_back(hash);
    }
    return hashes;
}

// f picks one of four forms. Odd f joins word and type with "_", even f with "_BLEND_", and f of 3
// or more adds a "code_part_number_" head. For example, form(3, "BAY", "007", "HAIR", "body02",
// "kidsalem") wraps "BAY_HAIR_007_MPR_Muscle_Character_BAYHAIR007_body02_kidsalem".
std::string form(int f, const std::string &code, const std::string &number, const std::string &part,
                 const std::string &word, const std::string &type)
{
    std::string body = "MPR_Muscle_Character_" + code + part + number + "_" + word + (f % 2 ? "_" : "_BLEND_") + type;
    if (f >= 3)
        body = code + "_" + part + "_" + number + "_" + body;
    return kOpen + body + kClose;
}

} // namespace

TEST(KtidConversion, FastPassNamesWithoutByteOrderMarkAndRoundTrip)
{
    // abc001_face: heads MPR_Muscle_Character_ABC001FACE_,
    // MPR_Muscle_Character_ABC001_ and ABC001_MPR_Muscle_Character_ABC001_.
    const std::vector<std::string> names = {
        kOpen + "MPR_Muscle_Character_ABC001FACE_armour_kidsalb" + kClose,
        kOpen + "MPR_Muscle_Character_ABC001_mole_BLEND_kidsofs" + kClose,
        kOpen + "ABC001_MPR_Muscle_Character_ABC001_line02_kidsnmh" + kClose,
        "MPR_Muscle_Character_ABC001FACE_hair",
        "ABC001_MPR_Muscle_Character_ABC001_cloth04_BLEND",
    };
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    std::string text = kHeader;
    // Indices are written as signed 32-bit numbers: 0x80000000 as -2147483648 and 0xFFFFFFFF as
    // -1.
    const uint32_t indices[] = {0, 7, 0x80000000u, 0xFFFFFFFFu, 12};
    const char *index_texts[] = {"0", "7", "-2147483648", "-1", "12"};
    for (size_t i = 0; i < names.size(); ++i) {
        // The hash covers the whole name, including any wrapping text.
        entries.emplace_back(indices[i], name_hash(names[i]));
        std::string written = names[i];
        // "cloth04" and the earlier word "clothn2" hash alike: the earlier
        // candidate is the name.
        if (i == 4)
            written = "ABC001_MPR_Muscle_Character_ABC001_clothn2_BLEND";
        text += std::string(index_texts[i]) + "," + written + "\r\n";
    }
    text += "\r\n"; // no byte-order mark: the file ends with an empty line
    const std::string binary = ktid_bytes(entries);

    // Both programs must give the same text, since the fast pass finds every name from the file
    // name alone.
    for (const std::string &program : {e2e::Converter(), e2e::ConverterFast()}) {
        TempDir dir;
        dir.write("abc001_face.ktid", binary);
        e2e::RunResult run = e2e::Run(program, {"abc001_face.ktid"}, dir.path().string());
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
        EXPECT_EQ(dir.read("abc001_face.ktid.txt"), text);

        TempDir back;
        // The upper-case extension is still recognized. Only ".TXT" is dropped from the output
        // name, which keeps its case.
        back.write("x.KTID.TXT", text);
        run = e2e::Run(program, {"x.KTID.TXT"}, back.path().string());
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
        EXPECT_EQ(back.read("x.KTID"), binary);
    }
}

TEST(KtidConversion, ByteOrderMarkFollowsTheExactPrefix)
{
    // Same model names (the model test ignores case), but only the exact
    // prefix gets the mark, and with it no final empty line.
    const std::string name = kOpen + "MPR_Muscle_Character_KAS_armour_kidsair" + kClose;
    const std::string binary = ktid_bytes({{3, name_hash(name)}});
    // Two folders: on Windows the two names are one file.
    TempDir dir;
    // The file name starts with the exact mixed-case prefix, so this output gets the mark.
    dir.write("MPR_Muscle_Character_kas_cos001.ktid", binary);
    e2e::RunResult run = e2e::Run(e2e::ConverterFast(), {"MPR_Muscle_Character_kas_cos001.ktid"}, dir.path().string());
    EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
    // The mark comes first, and the last data line has no empty line after it.
    const std::string with_mark = kBom + kHeader + "3," + name + "\r\n";
    EXPECT_EQ(dir.read("MPR_Muscle_Character_kas_cos001.ktid.txt"), with_mark);
    TempDir lower;
    lower.write("mpr_muscle_character_kas_cos001.ktid", binary);
    run = e2e::Run(e2e::ConverterFast(), {"mpr_muscle_character_kas_cos001.ktid"}, lower.path().string());
    EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
    // With the lower-case name there is no mark, and the text ends with an empty line.
    EXPECT_EQ(lower.read("mpr_muscle_character_kas_cos001.ktid.txt"), kHeader + ("3," + name + "\r\n\r\n"));

    // The marked text reads back: the mark never spoils the first line.
    TempDir back;
    back.write("MPR_Muscle_Character_kas_cos001.ktid.txt", with_mark);
    run = e2e::Run(e2e::Converter(), {"MPR_Muscle_Character_kas_cos001.ktid.txt"}, back.path().string());
    EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
    EXPECT_EQ(back.read("MPR_Muscle_Character_kas_cos001.ktid"), binary);
    // The mark sits directly before the first data line, which ends in a bare "\n". HASH_0x10
    // reads back as hash 0x10.
    back.write("first.ktid.txt", kBom + "3,HASH_0x10\n");
    run = e2e::Run(e2e::Converter(), {"first.ktid.txt"}, back.path().string());
    EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
    EXPECT_EQ(back.read("first.ktid"), ktid_bytes({{3, 0x10}}));
}

TEST(KtidConversion, FullPassRememberedCodeAndMisses)
{
    // One hash that neither pass finds, so both programs end with kSomeLeft.
    const std::vector<uint32_t> unknown = unknown_hashes(1);
    const std::string hit1 = form(3, "BAY", "007", "HAIR", "body02", "kidsalem");
    // Both full-pass names share the code BAY and the number 007, and only the full pass finds
    // them.
    const std::string hit2 = form(4, "BAY", "007", "COS", "mole", "kidsofs");
    const std::string binary = ktid_bytes({{1, name_hash(hit1)}, {2, unknown[0]}, {3, name_hash(hit2)}});

    TempDir dir;
    dir.write("t.ktid", binary);
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"t.ktid"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    // The full pass is announced, finds hit1 and hit2, and still leaves the unknown hash.
    EXPECT_EQ(run.out, std::string(kAnnounce) + kSomeLeft + e2e::kPrompt);
    EXPECT_EQ(dir.read("t.ktid.txt"),
              std::string(kHeader) + "1," + hit1 + "\r\n2," + unresolved(unknown[0]) + "\r\n3," + hit2 + "\r\n\r\n");

    TempDir fast;
    fast.write("t.ktid", binary);
    run = e2e::Run(e2e::ConverterFast(), {"t.ktid"}, fast.path().string());
    EXPECT_EQ(run.err, "");
    // The fast program has no full pass: there is no announcement, and all three names stay
    // placeholders.
    EXPECT_EQ(run.out, std::string(kSomeLeft) + e2e::kPrompt);
    EXPECT_EQ(fast.read("t.ktid.txt"), std::string(kHeader) + "1," + unresolved(name_hash(hit1)) + "\r\n2," +
                                           unresolved(unknown[0]) + "\r\n3," + unresolved(name_hash(hit2)) +
                                           "\r\n\r\n");
    // Unresolved names read back to the same table.
    run = e2e::Run(e2e::ConverterFast(), {"t.ktid.txt"}, fast.path().string());
    EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
    EXPECT_EQ(fast.read("t.ktid"), binary);

    // A folder named FACE keeps the full pass to FACE names.
    TempDir hinted;
    hinted.write("FACE/t.ktid", ktid_bytes({{1, name_hash(hit1)}}));
    // hit1 has the part HAIR, so a full pass limited to FACE names misses it even after announcing
    // itself.
    run = e2e::Run(e2e::Converter(), {"FACE/t.ktid"}, hinted.path().string());
    EXPECT_EQ(run.out, std::string(kAnnounce) + kSomeLeft + e2e::kPrompt);
    EXPECT_EQ(hinted.read("FACE/t.ktid.txt"), std::string(kHeader) + "1," + unresolved(name_hash(hit1)) + "\r\n\r\n");
}

TEST(KtidConversion, TwoHundredEntriesFiftyUnknown)
{
    // 150 names the full pass finds, spread over codes, numbers and forms,
    // and 50 that nothing matches.
    const std::vector<uint32_t> unknown = unknown_hashes(50);
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    std::string expected = kHeader;
    for (uint32_t i = 0; i < 200; ++i) {
        std::string name;
        uint32_t hash;
        // Every fourth entry (i = 3, 7, ...) takes unknown[i / 4], which uses all 50 unknown
        // hashes.
        if (i % 4 == 3) {
            hash = unknown[i / 4];
            name = unresolved(hash);
        } else {
            char number[8];
            // Three digits from (i * 37) % 151: i = 1 gives "037", and i = 5 gives 185 % 151 =
            // "034".
            std::snprintf(number, sizeof(number), "%03u", (i * 37) % 151);
            // Only forms 1 to 3 occur, since i % 4 is 0, 1 or 2 here. Odd i uses FACE and even i
            // uses COS.
            name = form(int(i % 4) + 1, char_codes[(i * 7) % char_codes.size()], number, i % 2 ? "FACE" : "COS",
                        small_dictionary[(i * 13) % 650 + 1], texture_types[i % 16]);
            hash = name_hash(name);
        }
        entries.emplace_back(i, hash);
        expected += std::to_string(i) + "," + name + "\r\n";
    }
    expected += "\r\n";
    TempDir dir;
    dir.write("big.ktid", ktid_bytes(entries));
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"big.ktid"}, dir.path().string());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string(kAnnounce) + kSomeLeft + e2e::kPrompt);
    std::string written = dir.read("big.ktid.txt");
    // Where two candidates share a hash the earlier one is written; every
    // line must still read back to its hash.
    EXPECT_EQ(written.size() > 0, true);
    // Skips the header, then checks each CRLF-ended line in order.
    size_t line_start = std::string(kHeader).size();
    for (uint32_t i = 0; i < 200; ++i) {
        size_t end = written.find("\r\n", line_start);
        ASSERT_NE(end, std::string::npos);
        std::string line = written.substr(line_start, end - line_start);
        std::string name = line.substr(line.find(',') + 1);
        // Placeholders are parsed back as hex and other names are hashed, so a different name with
        // the same hash also passes.
        uint32_t hash = name.rfind("HASH_", 0) == 0 ? uint32_t(std::stoul(name.substr(5), nullptr, 16)) : name_hash(name);
        EXPECT_EQ(hash, entries[i].second) << line;
        // Exactly the entries with i % 4 == 3 must remain placeholders.
        EXPECT_EQ(name.rfind("HASH_", 0) == 0, i % 4 == 3) << line;
        line_start = end + 2;
    }
}

TEST(KtidConversion, EmptyTablesAndFailures)
{
    TempDir dir;
    dir.write("e.ktid", "");
    e2e::RunResult run = e2e::Run(e2e::Converter(), {"e.ktid"}, dir.path().string());
    EXPECT_EQ(run.out, std::string(kSaved) + e2e::kPrompt);
    EXPECT_EQ(dir.read("e.ktid.txt"), std::string(kHeader) + "\r\n");
    // An empty table has no binary form.
    dir.write("f.ktid.txt", dir.read("e.ktid.txt"));
    run = e2e::Run(e2e::Converter(), {"f.ktid.txt"}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    // Compiling that text fails, and no binary file is written.
    EXPECT_EQ(run.err, "Save of ktid to BINARY file failed.\n");
    EXPECT_EQ(run.out, e2e::kPrompt);
    EXPECT_FALSE(dir.exists("f.ktid"));

    struct Case {
        const char *name;
        std::string file;
        std::string bytes;
        std::string err;
    };
    // twelve_bytes is not a multiple of 8, and trailing_comma adds a third field. In one_field,
    // the ';' line and " 3,a" are read, and the trimmed "7" then fails alone.
    // missing_file_is_not_created writes no input, so the program is given missing.ktid.txt.
    const std::vector<Case> cases = {
        {"twelve_bytes", "a.ktid", std::string(12, '\0'),
         "Ktid binary file size must be multiple of 8.\nLoad of ktid BINARY file failed.\n"},
        {"trailing_comma", "a.ktid.txt", "3,name,\n",
         "Failed to decode line \"3,name,\"\nLoad of ktid TEXT file failed.\n"},
        {"one_field", "a.ktid.txt", "; c\n 3,a\n  7 \r\n", "Failed to decode line \"7\"\nLoad of ktid TEXT file failed.\n"},
        {"missing_file_is_not_created", "b.ktid.txt", "", ""},
    };
    for (const Case &c : cases) {
        TempDir t;
        if (!c.err.empty())
            t.write(c.file, c.bytes);
        run = e2e::Run(e2e::Converter(), {c.file == "b.ktid.txt" ? "missing.ktid.txt" : c.file}, t.path().string());
        EXPECT_EQ(run.exit_code, 0) << c.name;
        if (!c.err.empty())
            EXPECT_EQ(run.err, c.err) << c.name;
        else
            EXPECT_NE(run.err.find("Load of ktid TEXT file failed.\n"), std::string::npos) << c.name;
        EXPECT_EQ(run.out, e2e::kPrompt) << c.name;
        // Only the input file may remain in the folder, or nothing at all when no input was
        // written.
        EXPECT_EQ(t.list().size(), c.err.empty() ? 0u : 1u) << c.name << ": no output file";
    }

    // Blanks around fields, "hash_" in lower case, "NULL", an empty name and
    // hexadecimal indices; a mark before a later data line stays in the
    // index (0).
    dir.write("r.ktid.txt", " 3 , abc \n0x10,hash_0x10\n5,NULL\n6,\n" + kBom + "9,x\n" + kBom + ";\n");
    run = e2e::Run(e2e::Converter(), {"r.ktid.txt"}, dir.path().string());
    EXPECT_EQ(run.err, "");
    // " 3 , abc " gives {3, hash of "abc"} and "0x10,hash_0x10" gives {16, 16}. NULL and the empty
    // name give hash 0, the marked "9,x" gets index 0, and the marked ";" line adds no entry.
    EXPECT_EQ(dir.read("r.ktid"),
              ktid_bytes({{3, name_hash("abc")}, {16, 16}, {5, 0}, {6, 0}, {0, name_hash("x")}}));
}
