// The material cracker against an exhaustive enumeration of the same order of
// trial: same result, same name, on targets spread over the whole order.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converters/crack_material.h"
#include "converters/name_hash.h"
#include "converters/word_lists.h"
#include "support/crack_reference.h"

namespace {

// "aA" and "BB" hash alike wherever they stand, so do the codes "aAZ" and
// "BBZ"; "aA_BLEND" and the later word "BB_BLEND" collide as well.
const std::vector<std::string> kWords = {"armour", "aA", "line", "BB_BLEND", "body", "BB", "line", "mole"};
const std::vector<std::string> kCodes = {"KAS", "aAZ", "BAY", "BBZ"};

// Every candidate of the full pass in its order of trial, for HINT_NONE.
std::vector<std::string> all_candidates(const std::vector<std::string> &words,
                                        const std::vector<std::string> &codes)
{
    std::vector<std::string> names;
    for (int n = 0; n <= 150; ++n)
        for (const char *part : kPartWords)
            for (const std::string &code : codes)
                for (const std::string &word : words) {
                    std::string a = "MPR_Muscle_Character_" + code + part + NumberText(n) + "_" + word;
                    names.push_back(a);
                    names.push_back(a + "_BLEND");
                }
    return names;
}

void expect_same_full(const MaterialCracker &cracker, const std::vector<std::string> &words,
                      const std::vector<std::string> &codes, uint32_t hash, Hint hint)
{
    std::string fast_out = "stale", ref_out = "stale";
    const std::string fallback = "HASH_fallback";
    bool fast = cracker.CrackFull(hash, fast_out, fallback, hint);
    bool ref = reference::MaterialFull(words, codes, hash, ref_out, fallback, hint);
    ASSERT_EQ(fast, ref) << "hash " << hash << " hint " << hint;
    EXPECT_EQ(fast_out, ref_out) << "hash " << hash << " hint " << hint;
    if (fast) {
        EXPECT_EQ(name_hash(fast_out), hash);
    }
}

} // namespace

TEST(MaterialCracker, FullPassAgreesWithEnumerationOnReducedLists)
{
    MaterialCracker cracker(kWords, kCodes);
    std::vector<std::string> names = all_candidates(kWords, kCodes);
    std::vector<uint32_t> targets = {name_hash(names.front()), name_hash(names.back()), name_hash(names[1]),
                                     name_hash(names[names.size() - 2])};
    std::mt19937 rng(1);
    for (int i = 0; i < 300; ++i)
        targets.push_back(name_hash(names[rng() % names.size()]));
    for (int i = 0; i < 30; ++i)
        targets.push_back(static_cast<uint32_t>(rng())); // almost surely misses
    const Hint hints[] = {HINT_NONE, HINT_COS, HINT_HAIR, HINT_FACE, static_cast<Hint>(9)};
    for (size_t i = 0; i < targets.size(); ++i)
        expect_same_full(cracker, kWords, kCodes, targets[i], hints[i % 5]);
}

TEST(MaterialCracker, SharedHashesYieldTheEarlierCandidate)
{
    MaterialCracker cracker(kWords, kCodes);
    std::string out;
    // The "_BLEND" form of aA comes before the plain form of BB_BLEND.
    ASSERT_TRUE(cracker.CrackFull(name_hash("MPR_Muscle_Character_KASHAIR004_BB_BLEND"), out, "", HINT_HAIR));
    EXPECT_EQ(out, "MPR_Muscle_Character_KASHAIR004_aA_BLEND");
    // The code aAZ stands before BBZ.
    ASSERT_TRUE(cracker.CrackFull(name_hash("MPR_Muscle_Character_BBZFACE150_mole"), out, "", HINT_NONE));
    EXPECT_EQ(out, "MPR_Muscle_Character_aAZFACE150_mole");
    // With HINT_HAIR a name built on COS is not found.
    EXPECT_FALSE(cracker.CrackFull(name_hash("MPR_Muscle_Character_KASCOS004_mole"), out, "fb", HINT_HAIR));
    EXPECT_EQ(out, "fb");
    // Numbers stop at 150.
    EXPECT_FALSE(cracker.CrackFull(name_hash("MPR_Muscle_Character_KASCOS151_armour"), out, "fb", HINT_NONE));
}

TEST(MaterialCracker, FullPassAgreesWithEnumerationOnFullLists)
{
    MaterialCracker cracker(small_dictionary, char_codes);
    const char *names[] = {
        "MPR_Muscle_Character_KASCOS000_armour", // the first candidate
        "MPR_Muscle_Character_KASCOS000_armour_BLEND", "MPR_Muscle_Character_SRDFACE003_mole_BLEND",
        "MPR_Muscle_Character_MAIHAIR001_line02", // a repeated word
    };
    for (const char *name : names)
        expect_same_full(cracker, small_dictionary, char_codes, name_hash(name), HINT_NONE);
    // The last candidate of a one-part search, and a miss over all of it.
    expect_same_full(cracker, small_dictionary, char_codes,
                     name_hash("MPR_Muscle_Character_SRDHAIR150_mole_BLEND"), HINT_HAIR);
    expect_same_full(cracker, small_dictionary, char_codes, 0x12345678u, HINT_HAIR);
}

TEST(MaterialCracker, FastPassAgreesWithEnumeration)
{
    MaterialCracker cracker(small_dictionary, char_codes);
    const std::vector<std::vector<std::string>> model_sets = {
        {"KASCOS005B", "KASCOS005"}, {""}, {"\xC3\xA9T\xC3\xA9"}, {}};
    std::mt19937 rng(3);
    for (const std::vector<std::string> &models : model_sets) {
        MaterialFastPass pass(cracker, models);
        std::vector<uint32_t> targets;
        for (const std::string &model : models) {
            for (int i = 0; i < 8; ++i) {
                std::string word = small_dictionary[rng() % small_dictionary.size()];
                targets.push_back(
                    name_hash("MPR_Muscle_Character_" + model + "_" + word + (i % 2 ? "_BLEND" : "")));
            }
        }
        targets.push_back(static_cast<uint32_t>(rng()));
        for (uint32_t hash : targets) {
            std::string fast_out = "untouched", ref_out = "untouched";
            bool fast = pass.Find(hash, fast_out);
            bool ref = reference::MaterialFast(small_dictionary, models, hash, ref_out);
            ASSERT_EQ(fast, ref) << hash;
            EXPECT_EQ(fast_out, ref_out) << hash;
        }
    }
}
