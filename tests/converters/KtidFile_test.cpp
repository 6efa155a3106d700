// KtidFile: the binary form on its own and hostile bytes and text.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converters/KtidFile.h"
#include "support/temp_dir.h"

TEST(KtidFile, BinaryForm)
{
    KtidFile ktid;
    size_t size = 99;
    EXPECT_EQ(ktid.Save(&size), nullptr); // an empty table has no binary form
    EXPECT_EQ(size, 0u);

    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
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

TEST(KtidFile, AnyTextLoadsOrFailsCleanly)
{
    testing_support::TempDir dir;
    std::mt19937 rng(13);
    const std::string alphabet = "0123456789,;#_HASHx- \t\r\n\xEF\xBB\xBF";
    testing::internal::CaptureStderr();
    for (int i = 0; i < 300; ++i) {
        std::string text;
        for (int n = int(rng() % 80); n > 0; --n)
            text += alphabet[rng() % alphabet.size()];
        dir.write("t.ktid.txt", text);
        KtidFile ktid;
        ktid.LoadFromTextFile(dir.file("t.ktid.txt"));
    }
    testing::internal::GetCapturedStderr();
}
