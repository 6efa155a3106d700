#include "converters/crack_material.h"

#include <tuple>

#include "converters/name_hash.h"
#include "converters/table_names.h"

namespace {

std::vector<uint32_t> numbered_tail_hashes(const std::vector<std::string> &dictionary)
{
    // name_hash(number + tail) = name_hash(number) + 31^len(number) *
    // name_hash(tail): the tails are hashed once, not once per number.
    const std::vector<uint32_t> tails = BlendTailHashes(dictionary);
    std::vector<uint32_t> hashes;
    hashes.reserve(size_t{kNumberCount} * tails.size());
    for (int n = 0; n < kNumberCount; ++n) {
        const std::string number = NumberText(n) + "_";
        const uint32_t head = name_hash(number);
        const uint32_t shift = Pow31(number.size());
        for (uint32_t tail : tails)
            hashes.push_back(head + shift * tail);
    }
    return hashes;
}

} // namespace

MaterialCracker::MaterialCracker(const std::vector<std::string> &dictionary,
                                 const std::vector<std::string> &codes)
    : dictionary_(dictionary), codes_(codes), tails_(BlendTailHashes(dictionary))
{
    heads_.reserve(3 * codes_.size());
    for (const char *part : kPartWords) {
        for (const std::string &code : codes_)
            heads_.emplace_back(kCharacterPrefix + code + part);
    }
}

const SuffixIndex &MaterialCracker::NumberedTails() const
{
    std::call_once(numbered_tails_once_,
                   [this] { numbered_tails_.reset(new SuffixIndex(numbered_tail_hashes(dictionary_))); });
    return *numbered_tails_;
}

bool MaterialCracker::CrackFull(uint32_t hash, std::string &out, const std::string &fallback, Hint hint) const
{
    int part_rank[3] = {-1, -1, -1};
    const std::vector<size_t> parts = PartWordIndices(hint);
    for (size_t r = 0; r < parts.size(); ++r)
        part_rank[parts[r]] = static_cast<int>(r);

    // For one part word and code the index yields the earliest (number,
    // word, blend); across heads the order of trial is number, part word,
    // code, word, blend.
    const size_t code_count = codes_.size();
    const uint32_t per_number = static_cast<uint32_t>(dictionary_.size() * 2);
    const SuffixIndex &numbered_tails = NumberedTails();
    std::vector<uint32_t> hits;
    numbered_tails.Scan(heads_.data(), heads_.size(), hash, hits);
    bool found = false;
    std::tuple<uint32_t, int, size_t, uint32_t> best;
    for (uint32_t i : hits) {
        size_t part = i / code_count;
        if (part_rank[part] < 0)
            continue;
        uint32_t order = numbered_tails.Find(heads_[i].TailKey(hash));
        if (order == SuffixIndex::kNone)
            continue;
        std::tuple<uint32_t, int, size_t, uint32_t> rank(order / per_number, part_rank[part], i % code_count,
                                                         order % per_number);
        if (!found || rank < best) {
            found = true;
            best = rank;
        }
    }
    if (!found) {
        out = fallback;
        return false;
    }
    size_t part = 0;
    while (part_rank[part] != std::get<1>(best))
        ++part;
    out = kCharacterPrefix + codes_[std::get<2>(best)] + kPartWords[part] +
          NumberText(static_cast<int>(std::get<0>(best))) + "_" + BlendTail(dictionary_, std::get<3>(best));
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
            out = heads_[i] + BlendTail(cracker_.dictionary_, s);
            return true;
        }
    }
    return false;
}
