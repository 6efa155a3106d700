// The texture cracker against an exhaustive enumeration of the same order of
// trial: same result, same name and the same memory of the last hit after
// every call, on targets spread over the whole order.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converters/crack_texture.h"
#include "converters/name_hash.h"
#include "converters/word_lists.h"
#include "support/crack_reference.h"

namespace {

const std::string kOpen = "CE1ResourceStaticTexture\xEF\xBC\xBB";
const std::string kClose = "\xEF\xBC\xBD";

// "aA" and "BB" hash alike wherever they stand, so do the codes "aAZ" and
// "BBZ". Form 2 of "body" is form 1 of "body_BLEND", byte for byte.
const std::vector<std::string> kWords = {"armour", "aA", "line", "body", "BB", "body_BLEND", "line", "mole"};
const std::vector<std::string> kTypes = {"kidsalb", "kidsnmh", "kidsofs"};
const std::vector<std::string> kCodes = {"KAS", "aAZ", "BAY", "BBZ"};

std::string form(int f, const std::string &code, int n, const std::string &part, const std::string &word,
                 const std::string &type)
{
    std::string number = NumberText(n);
    std::string mid = (f % 2 == 1) ? "_" : "_BLEND_";
    std::string body = "MPR_Muscle_Character_" + code + part + number + "_" + word + mid + type;
    if (f >= 3)
        body = code + "_" + part + "_" + number + "_" + body;
    return kOpen + body + kClose;
}

// Every candidate of the full pass in its order of trial for an empty memory
// and HINT_NONE.
std::vector<std::string> all_candidates()
{
    std::vector<std::string> names;
    for (const std::string &code : kCodes)
        for (int n = 0; n <= 150; ++n)
            for (const char *part : kPartWords)
                for (const std::string &word : kWords)
                    for (const std::string &type : kTypes)
                        for (int f = 1; f <= 4; ++f)
                            names.push_back(form(f, code, n, part, word, type));
    return names;
}

struct Pair {
    CrackMemory fast;
    CrackMemory ref;
};

void expect_same_full(const TextureCracker &cracker, const std::vector<std::string> &words,
                      const std::vector<std::string> &types, const std::vector<std::string> &codes,
                      uint32_t hash, Hint hint, Pair &memory)
{
    std::string fast_out = "stale", ref_out = "stale";
    const std::string fallback = "HASH_fallback";
    bool fast = cracker.CrackFull(hash, fast_out, fallback, hint, memory.fast);
    bool ref = reference::TextureFull(words, types, codes, hash, ref_out, fallback, hint, memory.ref);
    ASSERT_EQ(fast, ref) << "hash " << hash << " hint " << hint;
    EXPECT_EQ(fast_out, ref_out) << "hash " << hash << " hint " << hint;
    EXPECT_EQ(memory.fast.saved_char, memory.ref.saved_char);
    EXPECT_EQ(memory.fast.saved_i, memory.ref.saved_i);
    if (fast) {
        EXPECT_EQ(name_hash(fast_out), hash);
    }
}

} // namespace

TEST(TextureCracker, FullPassAgreesWithEnumerationOnReducedLists)
{
    TextureCracker cracker(kWords, kTypes, kCodes);
    std::vector<std::string> names = all_candidates();
    std::vector<uint32_t> targets = {name_hash(names.front()), name_hash(names.back())};
    std::mt19937 rng(2);
    for (int i = 0; i < 400; ++i)
        targets.push_back(name_hash(names[rng() % names.size()]));
    for (int i = 0; i < 20; ++i)
        targets.push_back(static_cast<uint32_t>(rng()));
    std::shuffle(targets.begin() + 2, targets.end(), rng);

    // The memory carries over from call to call, as in the program, so most
    // calls start from a remembered code and number.
    const Hint hints[] = {HINT_NONE, HINT_NONE, HINT_COS, HINT_HAIR, HINT_FACE, static_cast<Hint>(5)};
    Pair memory;
    for (size_t i = 0; i < targets.size(); ++i)
        expect_same_full(cracker, kWords, kTypes, kCodes, targets[i], hints[i % 6], memory);
    EXPECT_FALSE(memory.fast.saved_char.empty());

    // A remembered code and number from other lists are tried first as well.
    Pair odd;
    odd.fast = odd.ref = CrackMemory{"QQQ", 149};
    expect_same_full(cracker, kWords, kTypes, kCodes,
                     name_hash(form(3, "QQQ", 149, "FACE", "mole", "kidsnmh")), HINT_NONE, odd);
    odd.fast = odd.ref = CrackMemory{"BAY", 200};
    expect_same_full(cracker, kWords, kTypes, kCodes, name_hash(form(4, "KAS", 200, "HAIR", "aA", "kidsalb")),
                     HINT_NONE, odd);
}

TEST(TextureCracker, OrderOfTrialDecidesSharedHashes)
{
    TextureCracker cracker(kWords, kTypes, kCodes);
    CrackMemory memory;
    std::string out;

    // Form 2 of body and form 1 of body_BLEND are one string; found once.
    ASSERT_TRUE(cracker.CrackFull(name_hash(form(1, "BAY", 7, "COS", "body_BLEND", "kidsofs")), out, "",
                                  HINT_NONE, memory));
    EXPECT_EQ(out, form(2, "BAY", 7, "COS", "body", "kidsofs"));
    EXPECT_EQ(memory.saved_char, "BAY");
    EXPECT_EQ(memory.saved_i, 7);

    // BAY and 7 are now first: for the code KAS, 007 comes before 000, and
    // BAY comes before KAS.
    ASSERT_TRUE(cracker.CrackFull(name_hash(form(1, "KAS", 0, "COS", "armour", "kidsalb")), out, "",
                                  HINT_NONE, memory));
    EXPECT_EQ(out, form(1, "KAS", 0, "COS", "armour", "kidsalb"));
    EXPECT_EQ(memory.saved_char, "KAS");
    EXPECT_EQ(memory.saved_i, 0);

    // The codes aAZ and BBZ collide: with BBZ remembered it wins, else aAZ.
    memory = CrackMemory{"BBZ", 3};
    ASSERT_TRUE(cracker.CrackFull(name_hash(form(3, "aAZ", 3, "HAIR", "mole", "kidsnmh")), out, "", HINT_NONE,
                                  memory));
    EXPECT_EQ(out, form(3, "BBZ", 3, "HAIR", "mole", "kidsnmh"));
    memory = CrackMemory{};
    ASSERT_TRUE(cracker.CrackFull(name_hash(form(3, "BBZ", 3, "HAIR", "mole", "kidsnmh")), out, "", HINT_NONE,
                                  memory));
    EXPECT_EQ(out, form(3, "aAZ", 3, "HAIR", "mole", "kidsnmh"));

    // A miss keeps the memory and hands back the fallback.
    memory = CrackMemory{"BAY", 9};
    EXPECT_FALSE(cracker.CrackFull(name_hash(form(4, "KAS", 1, "COS", "mole", "kidsalb")), out, "fallback",
                                   HINT_FACE, memory));
    EXPECT_EQ(out, "fallback");
    EXPECT_EQ(memory.saved_char, "BAY");
    EXPECT_EQ(memory.saved_i, 9);

    // Numbers stop at 150 unless one beyond is remembered.
    memory = CrackMemory{};
    EXPECT_FALSE(cracker.CrackFull(name_hash(form(1, "KAS", 151, "COS", "armour", "kidsalb")), out,
                                   "fallback", HINT_NONE, memory));
    EXPECT_EQ(memory.saved_i, -1);
}

// With the real lists, a hash whose first candidate with an empty memory is
// a form 2 name of KAS and 080, while the remembered 150 puts a form 1 name
// of KAS and 150 first. The names come from the exhaustive enumeration.
TEST(TextureCracker, RememberedNumberIsTriedFirst)
{
    TextureCracker cracker(small_dictionary, texture_types, char_codes);
    const std::string target = form(1, "KAS", 150, "FACE", "line", "kidsmm2");
    const std::string earlier = form(2, "KAS", 80, "HAIR", "gentian", "kidsalb");
    ASSERT_EQ(name_hash(earlier), name_hash(target));

    CrackMemory memory;
    std::string out;
    ASSERT_TRUE(cracker.CrackFull(name_hash(target), out, "", HINT_NONE, memory));
    EXPECT_EQ(out, earlier);
    EXPECT_EQ(memory.saved_char, "KAS");
    EXPECT_EQ(memory.saved_i, 80);

    memory = CrackMemory{"KAS", 150};
    ASSERT_TRUE(cracker.CrackFull(name_hash(target), out, "", HINT_NONE, memory));
    EXPECT_EQ(out, target);
    EXPECT_EQ(memory.saved_i, 150);
}

TEST(TextureCracker, FullPassAgreesWithEnumerationOnFullLists)
{
    // Targets near the front of the order, so that the enumeration stays
    // short: every form, a remembered code and number, and a hint.
    TextureCracker cracker(small_dictionary, texture_types, char_codes);
    struct Case {
        CrackMemory start;
        std::string name;
        Hint hint;
    };
    const std::vector<Case> cases = {
        {{}, form(1, "KAS", 0, "COS", "armour", "kidsair"), HINT_NONE}, // the first candidate
        {{}, form(2, "KAS", 0, "HAIR", "mole", "kidsofs"), HINT_NONE},
        {{}, form(3, "KAS", 1, "FACE", "line02", "kidsalb"), HINT_FACE},
        {{"BAY", 7}, form(4, "BAY", 7, "COS", "body02", "kidsalem"), HINT_COS},
        {{"BAY", 7}, form(1, "BAY", 0, "FACE", "a01", "kidsemi"), HINT_NONE},
        {{"SRD", 150}, form(3, "SRD", 150, "HAIR", "cloth04", "kidsmm2"), HINT_HAIR},
    };
    for (const Case &c : cases) {
        Pair memory{c.start, c.start};
        expect_same_full(cracker, small_dictionary, texture_types, char_codes, name_hash(c.name), c.hint,
                         memory);
    }
}

TEST(TextureCracker, FastPassAgreesWithEnumeration)
{
    TextureCracker cracker(small_dictionary, texture_types, char_codes);
    const std::vector<std::vector<std::string>> head_sets = {
        {"MPR_Muscle_Character_ABC001FACE_", "MPR_Muscle_Character_ABC001_",
         "ABC001_MPR_Muscle_Character_ABC001_"},
        {"MPR_Muscle_Character_KAS_", "_MPR_Muscle_Character__"},
        {"", "\xC3\xA9"},
    };
    std::mt19937 rng(4);
    for (const std::vector<std::string> &heads : head_sets) {
        TextureFastPass pass(cracker, heads);
        std::vector<uint32_t> targets;
        for (const std::string &head : heads) {
            for (int i = 0; i < 6; ++i) {
                std::string word = small_dictionary[rng() % small_dictionary.size()];
                std::string type = texture_types[rng() % texture_types.size()];
                targets.push_back(name_hash(kOpen + head + word + (i % 2 ? "_BLEND_" : "_") + type + kClose));
                targets.push_back(name_hash(head + word + (i % 2 ? "_BLEND" : "")));
            }
        }
        targets.push_back(static_cast<uint32_t>(rng()));
        for (uint32_t hash : targets) {
            std::string fast_out = "untouched", ref_out = "untouched";
            bool fast = pass.Find(hash, fast_out);
            bool ref = reference::TextureFast(small_dictionary, texture_types, heads, hash, ref_out);
            ASSERT_EQ(fast, ref) << hash;
            EXPECT_EQ(fast_out, ref_out) << hash;
        }
    }
}

// For one word the wrapped candidates come before the plain ones. The type
// was chosen so that its wrapped candidate and the plain candidate of the
// same head and word share a hash.
TEST(TextureCracker, FastPassTriesTheWrappedFormsOfAWordFirst)
{
    const std::string head = "MPR_Muscle_Character_ABC001_";
    const std::vector<std::string> words = {"armour"};
    const std::vector<std::string> types = {"kidsalb", "kidspcntabzz"};
    const std::string wrapped = kOpen + head + "armour_kidspcntabzz" + kClose;
    const std::string plain = head + "armour";
    ASSERT_EQ(name_hash(wrapped), name_hash(plain));

    TextureCracker cracker(words, types, kCodes);
    TextureFastPass pass(cracker, {head});
    std::string out, ref_out;
    ASSERT_TRUE(pass.Find(name_hash(plain), out));
    EXPECT_EQ(out, wrapped);
    ASSERT_TRUE(reference::TextureFast(words, types, {head}, name_hash(plain), ref_out));
    EXPECT_EQ(ref_out, wrapped);
}
