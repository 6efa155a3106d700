#include "converters/crack_texture.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "converters/name_hash.h"
#include "converters/table_names.h"

const char kTextureOpen[] = "CE1ResourceStaticTexture\xEF\xBC\xBB";
const char kTextureClose[] = "\xEF\xBC\xBD";

namespace {

std::vector<uint32_t> wrapped_hashes(const std::vector<std::string> &dictionary,
                                     const std::vector<std::string> &types)
{
    std::vector<uint32_t> hashes;
    hashes.reserve(dictionary.size() * types.size() * 2);
    for (const std::string &word : dictionary) {
        for (const std::string &type : types) {
            hashes.push_back(name_hash(word + "_" + type + kTextureClose));
            hashes.push_back(name_hash(word + "_BLEND_" + type + kTextureClose));
        }
    }
    return hashes;
}

// Form group 0 holds forms 1 and 2, group 1 forms 3 and 4; they differ only
// in the head.
std::string full_head(const std::string &code, int number, size_t part, int form_group)
{
    std::string n = NumberText(number);
    std::string x = kPartWords[part];
    if (form_group == 0)
        return kTextureOpen + std::string(kCharacterPrefix) + code + x + n + "_";
    return kTextureOpen + code + "_" + x + "_" + n + "_" + kCharacterPrefix + code + x + n + "_";
}

} // namespace

TextureCracker::TextureCracker(const std::vector<std::string> &dictionary,
                               const std::vector<std::string> &types, const std::vector<std::string> &codes)
    : dictionary_(dictionary), types_(types), codes_(codes), wrapped_(wrapped_hashes(dictionary, types)),
      plain_(BlendTailHashes(dictionary))
{
}

const std::vector<HeadKey> &TextureCracker::Heads() const
{
    std::call_once(heads_once_, [this] {
        std::unique_ptr<std::vector<HeadKey>> heads(new std::vector<HeadKey>);
        heads->reserve(codes_.size() * kNumberCount * 3 * 2);
        for (const std::string &code : codes_) {
            for (int n = 0; n < kNumberCount; ++n) {
                for (size_t part = 0; part < 3; ++part) {
                    for (int group = 0; group < 2; ++group)
                        heads->emplace_back(full_head(code, n, part, group));
                }
            }
        }
        heads_ = std::move(heads);
    });
    return *heads_;
}

std::string TextureCracker::WrappedTail(uint32_t s) const
{
    size_t pair = s / 2;
    return dictionary_[pair / types_.size()] + ((s & 1) ? "_BLEND_" : "_") + types_[pair % types_.size()] +
           kTextureClose;
}

bool TextureCracker::CrackFull(uint32_t hash, std::string &out, const std::string &fallback, Hint hint,
                               CrackMemory &memory) const
{
    // Every candidate gets a rank that sorts like the order of trial:
    // (code, number, part word, word and type, form group, blend).
    using Rank = std::tuple<size_t, int, int, uint32_t, int, uint32_t>;

    int part_rank[3] = {-1, -1, -1};
    const std::vector<size_t> parts = PartWordIndices(hint);
    for (size_t r = 0; r < parts.size(); ++r)
        part_rank[parts[r]] = static_cast<int>(r);

    // The remembered code comes first; codes_.size() stands for one that the
    // list does not hold.
    const bool remembered =
        !memory.saved_char.empty() && (codes_.empty() || codes_.front() != memory.saved_char);
    size_t remembered_index = codes_.size();
    if (remembered) {
        auto it = std::find(codes_.begin(), codes_.end(), memory.saved_char);
        remembered_index = static_cast<size_t>(it - codes_.begin());
    }
    auto code_rank = [&](size_t c) -> size_t {
        if (!remembered)
            return c;
        if (c == remembered_index)
            return 0;
        return c < remembered_index ? c + 1 : c;
    };
    // The remembered number comes first for every code; it is tried again
    // at its own place, which can find nothing new.
    auto number_rank = [&](int n) { return n == memory.saved_i ? 0 : n + 1; };

    bool found = false;
    Rank best;
    std::string best_code;
    int best_number = 0;
    auto consider = [&](const HeadKey &key, size_t c, const std::string &code, int n, size_t part,
                        int group) {
        if (part_rank[part] < 0)
            return;
        uint32_t s = wrapped_.Find(key.TailKey(hash));
        if (s == SuffixIndex::kNone)
            return;
        Rank rank(code_rank(c), number_rank(n), part_rank[part], s / 2, group, s & 1);
        if (!found || rank < best) {
            found = true;
            best = rank;
            best_code = code;
            best_number = n;
        }
    };

    // The listed codes and numbers 0..150: one scan over the whole table.
    const std::vector<HeadKey> &heads = Heads();
    std::vector<uint32_t> hits;
    hits.reserve(512);
    wrapped_.Scan(heads.data(), heads.size(), hash, hits);
    for (uint32_t i : hits) {
        int group = static_cast<int>(i % 2);
        size_t part = i / 2 % 3;
        int n = static_cast<int>(i / 6 % kNumberCount);
        size_t c = i / 6 / kNumberCount;
        consider(heads[i], c, codes_[c], n, part, group);
    }

    // A remembered code or number from other lists has no precomputed heads.
    std::vector<std::pair<size_t, std::string>> codes;
    for (size_t c = 0; c < codes_.size(); ++c)
        codes.emplace_back(c, codes_[c]);
    if (remembered && remembered_index == codes_.size()) {
        for (int n = 0; n < kNumberCount; ++n)
            for (size_t part = 0; part < 3; ++part)
                for (int group = 0; group < 2; ++group)
                    consider(HeadKey(full_head(memory.saved_char, n, part, group)), remembered_index,
                             memory.saved_char, n, part, group);
        codes.emplace_back(remembered_index, memory.saved_char);
    }
    if (memory.saved_i >= kNumberCount) {
        for (const auto &code : codes)
            for (size_t part = 0; part < 3; ++part)
                for (int group = 0; group < 2; ++group)
                    consider(HeadKey(full_head(code.second, memory.saved_i, part, group)), code.first,
                             code.second, memory.saved_i, part, group);
    }

    if (!found) {
        out = fallback;
        return false;
    }
    const int group = std::get<4>(best);
    const uint32_t s = std::get<3>(best) * 2 + std::get<5>(best);
    size_t part = 0;
    while (part_rank[part] != std::get<2>(best))
        ++part;
    out = full_head(best_code, best_number, part, group) + WrappedTail(s);
    memory.saved_char = best_code;
    memory.saved_i = best_number;
    return true;
}

TextureFastPass::TextureFastPass(const TextureCracker &cracker, const std::vector<std::string> &heads)
    : cracker_(cracker), heads_(heads)
{
    for (const std::string &head : heads_) {
        wrapped_keys_.emplace_back(kTextureOpen + head);
        plain_keys_.emplace_back(head);
    }
}

bool TextureFastPass::Find(uint32_t hash, std::string &out) const
{
    const size_t per_word = cracker_.types_.size() * 2;
    for (size_t i = 0; i < heads_.size(); ++i) {
        uint32_t wrapped = cracker_.wrapped_.Find(wrapped_keys_[i].TailKey(hash));
        uint32_t plain = cracker_.plain_.Find(plain_keys_[i].TailKey(hash));
        // For one word the wrapped candidates come before the plain ones.
        bool use_wrapped =
            wrapped != SuffixIndex::kNone && (plain == SuffixIndex::kNone || wrapped / per_word <= plain / 2);
        if (use_wrapped) {
            out = kTextureOpen + heads_[i] + cracker_.WrappedTail(wrapped);
            return true;
        }
        if (plain != SuffixIndex::kNone) {
            out = heads_[i] + BlendTail(cracker_.dictionary_, plain);
            return true;
        }
    }
    return false;
}
