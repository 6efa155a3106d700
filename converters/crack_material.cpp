#include "converters/crack_material.h"

#include "converters/name_hash.h"

namespace {

const char kPrefix[] = "MPR_Muscle_Character_";
const int kNumbers = 151; // 0..150

std::vector<uint32_t> tail_hashes(const std::vector<std::string> &dictionary)
{
    std::vector<uint32_t> hashes;
    hashes.reserve(dictionary.size() * 2);
    for (const std::string &word : dictionary) {
        hashes.push_back(name_hash(word));
        hashes.push_back(name_hash(word + "_BLEND"));
    }
    return hashes;
}

} // namespace

MaterialCracker::MaterialCracker(const std::vector<std::string> &dictionary, const std::vector<std::string> &codes)
    : dictionary_(dictionary), codes_(codes), tails_(tail_hashes(dictionary))
{
    heads_.reserve(size_t{kNumbers} * 3 * codes_.size());
    for (int n = 0; n < kNumbers; ++n) {
        std::string number = NumberText(n);
        for (const char *part : kPartWords) {
            for (const std::string &code : codes_)
                heads_.emplace_back(kPrefix + code + part + number + "_");
        }
    }
}

std::string MaterialCracker::Tail(uint32_t s) const
{
    std::string tail = dictionary_[s / 2];
    if (s & 1)
        tail += "_BLEND";
    return tail;
}

bool MaterialCracker::CrackFull(uint32_t hash, std::string &out, const std::string &fallback, Hint hint) const
{
    const std::vector<size_t> parts = PartWordIndices(hint);
    const size_t code_count = codes_.size();
    // Every head comes before every later head in the order of trial, and
    // the index keeps the earliest tail of a hash, so the first head with a
    // tail is the answer.
    for (int n = 0; n < kNumbers; ++n) {
        for (size_t part : parts) {
            const HeadKey *row = &heads_[(size_t(n) * 3 + part) * code_count];
            for (size_t c = 0; c < code_count; ++c) {
                uint32_t s = tails_.Find(row[c].TailKey(hash));
                if (s == SuffixIndex::kNone)
                    continue;
                out = kPrefix + codes_[c] + kPartWords[part] + NumberText(n) + "_" + Tail(s);
                return true;
            }
        }
    }
    out = fallback;
    return false;
}

MaterialFastPass::MaterialFastPass(const MaterialCracker &cracker, const std::vector<std::string> &model_names)
    : cracker_(cracker)
{
    for (const std::string &model : model_names) {
        heads_.push_back(kPrefix + model + "_");
        keys_.emplace_back(heads_.back());
    }
}

bool MaterialFastPass::Find(uint32_t hash, std::string &out) const
{
    for (size_t i = 0; i < heads_.size(); ++i) {
        uint32_t s = cracker_.tails_.Find(keys_[i].TailKey(hash));
        if (s != SuffixIndex::kNone) {
            out = heads_[i] + cracker_.Tail(s);
            return true;
        }
    }
    return false;
}
