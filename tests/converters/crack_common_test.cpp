// Hint of a path, number text and the lookup pieces shared by the crackers.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converters/crack_common.h"
#include "converters/name_hash.h"

TEST(CrackCommon, HintOfPath)
{
    struct Case {
        const char *path;
        Hint hint;
    };
    const Case cases[] = {
        {"kas_cos_005.mtl.txt", HINT_NONE}, // letter case is respected
        {"KAS_COS_005.mtl.txt", HINT_COS},
        {"/data/COSTUME/abc_face.mtl.txt", HINT_COS}, // folders count too
        {"cos/HAIR/x_FACE.ktid.txt", HINT_HAIR},
        {"FACE/HAIR.ktid.txt", HINT_HAIR}, // HAIR is tested before FACE
        {"x/FACE_HAIRCOS", HINT_COS},      // COS first, wherever it stands
        {"FACE", HINT_FACE},
        {"", HINT_NONE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HintOfPath(c.path), c.hint) << c.path;
}

TEST(CrackCommon, PartWordsAndNumberText)
{
    EXPECT_EQ(PartWordIndices(HINT_NONE), (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(PartWordIndices(HINT_HAIR), (std::vector<size_t>{1}));
    EXPECT_EQ(PartWordIndices(static_cast<Hint>(7)), (std::vector<size_t>{0, 1, 2}));
    EXPECT_STREQ(kPartWords[PartWordIndices(HINT_FACE)[0]], "FACE");

    EXPECT_EQ(NumberText(0), "000");
    EXPECT_EQ(NumberText(7), "007");
    EXPECT_EQ(NumberText(42), "042");
    EXPECT_EQ(NumberText(150), "150");
}

TEST(CrackCommon, HeadKeyFindsTheTailHash)
{
    // Any head, also one with bytes above 0x7F (negative in the hash), gives
    // back the hash of the tail that completes it to a target.
    std::mt19937 rng(5);
    for (int i = 0; i < 200; ++i) {
        std::string head, tail;
        for (int n = int(rng() % 40); n > 0; --n)
            head += static_cast<char>(1 + rng() % 255);
        for (int n = int(rng() % 20); n > 0; --n)
            tail += static_cast<char>(1 + rng() % 255);
        HeadKey key(head);
        EXPECT_EQ(key.TailKey(name_hash(head + tail)), SuffixIndex::Mix(name_hash(tail)));
    }
}

TEST(CrackCommon, SuffixIndexKeepsEarliestPosition)
{
    std::vector<uint32_t> hashes = {10, 20, 10, 30, 20, 0};
    SuffixIndex index(hashes);
    EXPECT_EQ(index.size(), 4u);
    EXPECT_EQ(index.Find(SuffixIndex::Mix(10)), 0u);
    EXPECT_EQ(index.Find(SuffixIndex::Mix(20)), 1u);
    EXPECT_EQ(index.Find(SuffixIndex::Mix(30)), 3u);
    EXPECT_EQ(index.Find(SuffixIndex::Mix(0)), 5u);
    EXPECT_EQ(index.Find(SuffixIndex::Mix(11)), SuffixIndex::kNone);
    EXPECT_EQ(SuffixIndex(std::vector<uint32_t>{}).Find(0), SuffixIndex::kNone);

    // Many keys in a small table: every one is found at its own position.
    std::vector<uint32_t> many;
    std::mt19937 rng(9);
    for (int i = 0; i < 5000; ++i)
        many.push_back(static_cast<uint32_t>(rng()));
    SuffixIndex big(many);
    for (size_t i = 0; i < many.size(); ++i) {
        size_t first = 0;
        while (many[first] != many[i])
            ++first;
        EXPECT_EQ(big.Find(SuffixIndex::Mix(many[i])), first);
    }
}
