#include "converters/crack_material.h"

#include <tuple>

#include "converters/name_hash.h"
#include "converters/table_names.h"

namespace {

// A head of the full pass (MaterialCracker::heads_):
// "MPR_Muscle_Character_" + code + part word.
struct FullHeadAt {
    uint32_t part;
    uint32_t code;
};

// Heads run part words outermost, then codes.
uint32_t encode_full_head(const FullHeadAt &at, size_t code_count)
{
    return static_cast<uint32_t>(at.part * code_count + at.code);
}

FullHeadAt decode_full_head(uint32_t position, size_t code_count)
{
    return {static_cast<uint32_t>(position / code_count), static_cast<uint32_t>(position % code_count)};
}

std::vector<HeadKey> full_heads(const std::vector<std::string> &codes)
{
    std::vector<HeadKey> heads(kPartWordCount * codes.size());
    for (uint32_t part = 0; part < kPartWordCount; ++part) {
        for (uint32_t code = 0; code < codes.size(); ++code)
            heads[encode_full_head({part, code}, codes.size())] =
                HeadKey(kCharacterPrefix + codes[code] + kPartWords[part]);
    }
    return heads;
}

// A tail of the full pass (MaterialCracker::NumberedTails()): a number's
// three digits, "_" and a tail of BlendTailHashes.
struct NumberedTailAt {
    uint32_t number;
    uint32_t tail; // a position of BlendTailHashes
};

// Tails run numbers outermost, then the positions of BlendTailHashes: the
// order of trial after one head.
uint32_t encode_numbered_tail(const NumberedTailAt &at, size_t tail_count)
{
    return static_cast<uint32_t>(at.number * tail_count + at.tail);
}

NumberedTailAt decode_numbered_tail(uint32_t position, size_t tail_count)
{
    return {static_cast<uint32_t>(position / tail_count), static_cast<uint32_t>(position % tail_count)};
}

std::vector<uint32_t> numbered_tail_hashes(const std::vector<std::string> &dictionary)
{
    // name_hash(number + tail) = name_hash(number) + 31^len(number) *
    // name_hash(tail): the tails are hashed once, not once per number.
    const std::vector<uint32_t> tails = BlendTailHashes(dictionary);
    std::vector<uint32_t> hashes(size_t{kNumberCount} * tails.size());
    for (uint32_t number = 0; number < uint32_t{kNumberCount}; ++number) {
        const std::string text = NumberText(static_cast<int>(number)) + "_";
        const uint32_t head = name_hash(text);
        const uint32_t shift = Pow31(text.size());
        for (uint32_t tail = 0; tail < tails.size(); ++tail)
            hashes[encode_numbered_tail({number, tail}, tails.size())] = head + shift * tails[tail];
    }
    return hashes;
}

} // namespace

MaterialCracker::MaterialCracker(const std::vector<std::string> &dictionary,
                                 const std::vector<std::string> &codes)
    : dictionary_(dictionary), codes_(codes), tails_(BlendTailHashes(dictionary)), heads_(full_heads(codes))
{
}

const SuffixIndex &MaterialCracker::NumberedTails() const
{
    std::call_once(numbered_tails_once_,
                   [this] { numbered_tails_.reset(new SuffixIndex(numbered_tail_hashes(dictionary_))); });
    return *numbered_tails_;
}

bool MaterialCracker::CrackFull(uint32_t hash, std::string &out, const std::string &fallback, Hint hint) const
{
    int part_rank[kPartWordCount] = {-1, -1, -1};
    const std::vector<size_t> parts = PartWordIndices(hint);
    for (size_t r = 0; r < parts.size(); ++r)
        part_rank[parts[r]] = static_cast<int>(r);

    // For one part word and code the index yields the earliest (number,
    // word, blend); across heads the order of trial is number, part word,
    // code, word, blend.
    const size_t tail_count = dictionary_.size() * 2;
    const SuffixIndex &numbered_tails = NumberedTails();
    std::vector<uint32_t> hits;
    numbered_tails.Scan(heads_.data(), heads_.size(), hash, hits);
    bool found = false;
    std::tuple<uint32_t, int, uint32_t, uint32_t> best; // number, part rank, code, tail
    FullHeadAt best_head{};
    NumberedTailAt best_tail{};
    for (uint32_t i : hits) {
        const FullHeadAt head = decode_full_head(i, codes_.size());
        if (part_rank[head.part] < 0)
            continue;
        uint32_t position = numbered_tails.Find(heads_[i].TailKey(hash));
        if (position == SuffixIndex::kNone)
            continue;
        const NumberedTailAt tail = decode_numbered_tail(position, tail_count);
        std::tuple<uint32_t, int, uint32_t, uint32_t> rank(tail.number, part_rank[head.part], head.code,
                                                           tail.tail);
        if (!found || rank < best) {
            found = true;
            best = rank;
            best_head = head;
            best_tail = tail;
        }
    }
    if (!found) {
        out = fallback;
        return false;
    }
    out = kCharacterPrefix + codes_[best_head.code] + kPartWords[best_head.part] +
          NumberText(static_cast<int>(best_tail.number)) + "_" +
          BlendTail(dictionary_, DecodeBlendTail(best_tail.tail));
    return true;
}

MaterialFastPass::MaterialFastPass(const MaterialCracker &cracker,
                                   const std::vector<std::string> &model_names)
    : cracker_(cracker)
{
    for (const std::string &model : model_names) {
        heads_.push_back(kCharacterPrefix + model + "_");
        keys_.emplace_back(heads_.back());
    }
}

bool MaterialFastPass::Find(uint32_t hash, std::string &out) const
{
    for (size_t i = 0; i < heads_.size(); ++i) {
        uint32_t s = cracker_.tails_.Find(keys_[i].TailKey(hash));
        if (s != SuffixIndex::kNone) {
            out = heads_[i] + BlendTail(cracker_.dictionary_, DecodeBlendTail(s));
            return true;
        }
    }
    return false;
}
