// The built-in word lists: sizes, order and the repeats that are kept.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/utils/crypto.h"
#include "converters/word_lists.h"
#include "support/bytes.h"

TEST(WordLists, SizesAndEnds)
{
    ASSERT_EQ(small_dictionary.size(), 685u);
    EXPECT_EQ(small_dictionary.front(), "armour");
    EXPECT_EQ(small_dictionary[290], "hair"); // entry 291
    EXPECT_EQ(small_dictionary.back(), "mole");

    ASSERT_EQ(char_codes.size(), 35u);
    EXPECT_EQ(char_codes.front(), "KAS");
    EXPECT_EQ(char_codes[2], "BAY");
    EXPECT_EQ(char_codes.back(), "SRD");

    ASSERT_EQ(texture_types.size(), 16u);
    EXPECT_EQ(texture_types.front(), "kidsair");
    EXPECT_EQ(texture_types[10], "kidsalem");
    EXPECT_EQ(texture_types.back(), "kidsofs");

    // Their contents are not known; they are kept, empty, and read by nobody.
    EXPECT_TRUE(anim_strings.empty());
    EXPECT_TRUE(small_dictionary_stages.empty());
}

TEST(WordLists, DictionaryKeepsItsEightRepeats)
{
    std::map<std::string, int> counts;
    for (const std::string &word : small_dictionary)
        ++counts[word];
    EXPECT_EQ(counts.size(), 677u);
    std::map<std::string, int> repeated;
    for (const auto &entry : counts) {
        if (entry.second > 1)
            repeated.insert(entry);
    }
    const std::map<std::string, int> expected = {{"line", 2},   {"ribbon02", 2},  {"fusa", 2},
                                                 {"line02", 2}, {"butterfly", 2}, {"sensu", 2},
                                                 {"body2", 2},  {"body02", 2}};
    EXPECT_EQ(repeated, expected);
    // "line" stands at entries 7 and 266.
    EXPECT_EQ(small_dictionary[6], "line");
    EXPECT_EQ(small_dictionary[265], "line");
}

// The SHA-1 of the entries joined by "\n", in list order: any changed, moved,
// added or lost letter of a list changes its digest.
TEST(WordLists, WholeContents)
{
    struct Case {
        const char *name;
        const std::vector<std::string> &list;
        size_t size;
        const char *digest;
    };
    const Case cases[] = {
        {"small_dictionary", small_dictionary, 685, "bd1859a67a6adfabf3b48a8893ce9f5c60a70609"},
        {"char_codes", char_codes, 35, "65312a2c1bb57c6600a5bf88c497f621ece8a3a5"},
        {"texture_types", texture_types, 16, "5f806a5238d077f2a5fb8634a039b4168d024d1f"},
    };
    for (const Case &c : cases) {
        std::string joined;
        for (size_t i = 0; i < c.list.size(); i++)
            joined += (i > 0 ? "\n" : "") + c.list[i];
        uint8_t digest[20];
        Utils::Sha1(joined.data(), static_cast<uint32_t>(joined.size()), digest);
        EXPECT_EQ(c.list.size(), c.size) << c.name;
        EXPECT_EQ(testing_support::Hex(digest, sizeof(digest)), c.digest) << c.name;
    }
}
