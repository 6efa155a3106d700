// The built-in word lists: sizes, order and the repeats that are kept.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "converters/word_lists.h"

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
    const std::map<std::string, int> expected = {{"line", 2},      {"ribbon02", 2}, {"fusa", 2},  {"line02", 2},
                                                 {"butterfly", 2}, {"sensu", 2},    {"body2", 2}, {"body02", 2}};
    EXPECT_EQ(repeated, expected);
    // "line" stands at entries 7 and 266.
    EXPECT_EQ(small_dictionary[6], "line");
    EXPECT_EQ(small_dictionary[265], "line");
}
