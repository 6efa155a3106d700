// KtidFile: the binary form on its own and hostile bytes and text.
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "converters/KtidFile.h"
#include "converters/name_hash.h"
#include "support/temp_dir.h"

TEST(KtidFile, BinaryForm)
{
    KtidFile ktid;
    size_t size = 99;
    EXPECT_EQ(ktid.Save(&size), nullptr); // an empty table has no binary form
    EXPECT_EQ(size, 0u);

    const std::vector<uint8_t> bytes = {1,    0,    0,    0,    0x10, 0x20, 0x30, 0x40,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0};
    ASSERT_TRUE(ktid.Load(bytes.data(), bytes.size()));
    ASSERT_EQ(ktid.texture_entries.size(), 2u);
    EXPECT_EQ(ktid.texture_entries[0].texture_index, 1u);
    EXPECT_EQ(ktid.texture_entries[0].filename_hash, 0x40302010u);
    EXPECT_EQ(ktid.texture_entries[1].texture_index, 0xFFFFFFFFu);
    uint8_t *saved = ktid.Save(&size);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(saved, saved + size), bytes);
    delete[] saved;

    // A size that is not a multiple of 8 empties the table and fails.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ktid.Load(bytes.data(), 12));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ktid binary file size must be multiple of 8.\n");
    EXPECT_TRUE(ktid.texture_entries.empty());
    EXPECT_TRUE(ktid.Load(bytes.data(), 0));
}

namespace {

// The table as (index, hash) pairs, for comparing tables.
std::vector<std::pair<uint32_t, uint32_t>> EntriesOf(const KtidFile &ktid)
{
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (const KtidFile::Entry &entry : ktid.texture_entries)
        entries.emplace_back(entry.texture_index, entry.filename_hash);
    return entries;
}

} // namespace

// Whatever text loads is saved and loaded again as the same table, through
// the text form and through the binary form; the rest fails without harm.
TEST(KtidFile, AnyTextLoadsOrFailsCleanly)
{
    testing_support::TempDir dir;
    std::mt19937 rng(13);
    const std::string alphabet = "0123456789,;#_HASHx- \t\r\n\xEF\xBB\xBF";
    int loaded = 0;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int n = int(rng() % 80); n > 0; --n)
            text += alphabet[rng() % alphabet.size()];
        dir.write("t.ktid.txt", text);
        KtidFile ktid;
        if (!ktid.LoadFromTextFile(dir.file("t.ktid.txt")))
            continue;
        ++loaded;

        ASSERT_TRUE(ktid.SaveToTextFile(dir.file("again.ktid.txt"), nullptr, false));
        KtidFile again;
        ASSERT_TRUE(again.LoadFromTextFile(dir.file("again.ktid.txt")));
        EXPECT_EQ(EntriesOf(again), EntriesOf(ktid)) << text;

        size_t size = 0;
        uint8_t *bytes = ktid.Save(&size);
        KtidFile binary;
        EXPECT_EQ(bytes != nullptr, !ktid.texture_entries.empty());
        if (bytes) {
            EXPECT_TRUE(binary.Load(bytes, size));
            delete[] bytes;
        }
        EXPECT_EQ(EntriesOf(binary), EntriesOf(ktid)) << text;
    }
    testing::internal::GetCapturedStderr();
    EXPECT_GT(loaded, 30); // the property is seen at work
}

// The fast pass builds candidates from the output's file name; those that
// would not read back as themselves are written in the hash form, which does.
TEST(KtidFile, NamesThatWouldNotReadBackAreWrittenAsHashes)
{
    struct Case {
        const char *file;
        std::string name; // a candidate of the fast pass for that file
    } cases[] = {
        {"a,b.ktid.txt", "MPR_Muscle_Character_A,B_armour"},
        {"hash_5.ktid.txt", "HASH_5_MPR_Muscle_Character_HASH5_armour"},
        {" 1.ktid.txt", " 1_MPR_Muscle_Character_ 1_armour"},
        {";1.ktid.txt", ";1_MPR_Muscle_Character_;1_armour"},
        {"#1.ktid.txt", "#1_MPR_Muscle_Character_#1_armour"},
    };
    testing_support::TempDir dir;
    for (const Case &c : cases) {
        KtidFile ktid;
        ktid.texture_entries.push_back({7, name_hash(c.name)});
        bool all_resolved = true;
        ASSERT_TRUE(ktid.SaveToTextFile(dir.file(c.file), &all_resolved, false)) << c.file;
        EXPECT_FALSE(all_resolved) << c.file;
        char line[32];
        std::snprintf(line, sizeof line, "\n7,HASH_0x%x\r\n", ktid.texture_entries[0].filename_hash);
        EXPECT_NE(dir.read(c.file).find(line), std::string::npos) << c.file;
        KtidFile back;
        ASSERT_TRUE(back.LoadFromTextFile(dir.file(c.file)));
        EXPECT_EQ(EntriesOf(back), EntriesOf(ktid)) << c.file;
    }
}

// A file name that starts with the prefix but has no '_' after it keeps the
// prefix in its model name.
TEST(KtidFile, ModelNameWithoutASecondUnderscoreKeepsThePrefix)
{
    const std::string name = "CE1ResourceStaticTexture\xEF\xBC\xBB"
                             "MPR_Muscle_Character_MPRMUSCLECHARACTERKAS_body_kidsalb\xEF\xBC\xBD";
    testing_support::TempDir dir;
    KtidFile ktid;
    ktid.texture_entries.push_back({3, name_hash(name)});
    bool all_resolved = false;
    ASSERT_TRUE(ktid.SaveToTextFile(dir.file("MPR_Muscle_Character_kas.ktid.txt"), &all_resolved, false));
    EXPECT_TRUE(all_resolved);
    EXPECT_EQ(dir.read("MPR_Muscle_Character_kas.ktid.txt"),
              "\xEF\xBB\xBF;\r\n; texture index,filename\r\n;\r\n3," + name + "\r\n");
}
