#include "converters/crack_texture.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "converters/name_hash.h"
#include "converters/table_names.h"

const char kTextureOpen[] = "CE1ResourceStaticTexture\xEF\xBC\xBB";
const char kTextureClose[] = "\xEF\xBC\xBD";

namespace {

// A tail of the wrapped candidates (TextureCracker::wrapped_): a dictionary
// word, "_" or "_BLEND_", a texture type and the closing bracket.
struct WrappedTailAt {
    uint32_t word;
    uint32_t type;
    bool blend;
};

// Tails run words outermost, then types, "_" before "_BLEND_".
uint32_t encode_wrapped_tail(const WrappedTailAt &at, size_t type_count)
{
    return static_cast<uint32_t>((at.word * type_count + at.type) * 2 + (at.blend ? 1 : 0));
}

WrappedTailAt decode_wrapped_tail(uint32_t position, size_t type_count)
{
    const uint32_t pair = position / 2;
    return {static_cast<uint32_t>(pair / type_count), static_cast<uint32_t>(pair % type_count),
            (position & 1) != 0};
}

std::string wrapped_tail(const std::vector<std::string> &dictionary, const std::vector<std::string> &types,
                         const WrappedTailAt &at)
{
    return dictionary[at.word] + (at.blend ? "_BLEND_" : "_") + types[at.type] + kTextureClose;
}

std::vector<uint32_t> wrapped_hashes(const std::vector<std::string> &dictionary,
                                     const std::vector<std::string> &types)
{
    std::vector<uint32_t> hashes(dictionary.size() * types.size() * 2);
    for (uint32_t word = 0; word < dictionary.size(); ++word) {
        for (uint32_t type = 0; type < types.size(); ++type) {
            for (bool blend : {false, true}) {
                const WrappedTailAt at{word, type, blend};
                hashes[encode_wrapped_tail(at, types.size())] =
                    name_hash(wrapped_tail(dictionary, types, at));
            }
        }
    }
    return hashes;
}

// A head of the full pass (TextureCracker::Heads()). Form group 0 holds forms
// 1 and 2, group 1 forms 3 and 4; they differ only in the head.
struct FullHeadAt {
    uint32_t code;
    uint32_t number;
    uint32_t part;
    uint32_t group;
};

// Heads run codes outermost, then numbers, part words and form groups.
uint32_t encode_full_head(const FullHeadAt &at)
{
    return static_cast<uint32_t>(((at.code * kNumberCount + at.number) * kPartWordCount + at.part) * 2 +
                                 at.group);
}

FullHeadAt decode_full_head(uint32_t position)
{
    const uint32_t parts = position / 2;
    const uint32_t numbers = static_cast<uint32_t>(parts / kPartWordCount);
    return {numbers / kNumberCount, numbers % kNumberCount, static_cast<uint32_t>(parts % kPartWordCount),
            position % 2};
}

// The head with code as its character code (which need not be in the list).
std::string full_head(const std::string &code, const FullHeadAt &at)
{
    std::string n = NumberText(static_cast<int>(at.number));
    std::string x = kPartWords[at.part];
    if (at.group == 0)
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
        std::unique_ptr<std::vector<HeadKey>> heads(
            new std::vector<HeadKey>(codes_.size() * kNumberCount * kPartWordCount * 2));
        for (uint32_t code = 0; code < codes_.size(); ++code) {
            for (uint32_t number = 0; number < uint32_t{kNumberCount}; ++number) {
                for (uint32_t part = 0; part < kPartWordCount; ++part) {
                    for (uint32_t group = 0; group < 2; ++group) {
                        const FullHeadAt at{code, number, part, group};
                        (*heads)[encode_full_head(at)] = HeadKey(full_head(codes_[code], at));
                    }
                }
            }
        }
        heads_ = std::move(heads);
    });
    return *heads_;
}

bool TextureCracker::CrackFull(uint32_t hash, std::string &out, const std::string &fallback, Hint hint,
                               CrackMemory &memory) const
{
    int part_rank[kPartWordCount] = {-1, -1, -1};
    const std::vector<size_t> parts = PartWordIndices(hint);
    for (size_t r = 0; r < parts.size(); ++r)
        part_rank[parts[r]] = static_cast<int>(r);

    // The remembered code comes first; codes_.size() stands for one that the
    // list does not hold.
    const bool remembered =
        !memory.saved_char.empty() && (codes_.empty() || codes_.front() != memory.saved_char);
    uint32_t remembered_index = static_cast<uint32_t>(codes_.size());
    if (remembered) {
        auto it = std::find(codes_.begin(), codes_.end(), memory.saved_char);
        remembered_index = static_cast<uint32_t>(it - codes_.begin());
    }
    auto code_rank = [&](uint32_t c) -> uint32_t {
        if (!remembered)
            return c;
        if (c == remembered_index)
            return 0;
        return c < remembered_index ? c + 1 : c;
    };
    // The remembered number comes first for every code; it is tried again
    // at its own place, which can find nothing new.
    auto number_rank = [&](uint32_t n) -> int64_t {
        return int64_t{n} == memory.saved_i ? 0 : int64_t{n} + 1;
    };

    // Every candidate gets a rank that sorts like the order of trial:
    // (code, number, part word, word, type, form group, blend).
    using Rank = std::tuple<uint32_t, int64_t, int, uint32_t, uint32_t, uint32_t, bool>;
    bool found = false;
    Rank best;
    std::string best_code;
    FullHeadAt best_head{};
    WrappedTailAt best_tail{};
    // code is the text of at.code, which may be remembered_index.
    auto consider = [&](const HeadKey &key, const std::string &code, const FullHeadAt &at) {
        if (part_rank[at.part] < 0)
            return;
        uint32_t position = wrapped_.Find(key.TailKey(hash));
        if (position == SuffixIndex::kNone)
            return;
        const WrappedTailAt tail = decode_wrapped_tail(position, types_.size());
        Rank rank(code_rank(at.code), number_rank(at.number), part_rank[at.part], tail.word, tail.type,
                  at.group, tail.blend);
        if (!found || rank < best) {
            found = true;
            best = rank;
            best_code = code;
            best_head = at;
            best_tail = tail;
        }
    };

    // The listed codes and numbers 0..150: one scan over the whole table.
    const std::vector<HeadKey> &heads = Heads();
    std::vector<uint32_t> hits;
    hits.reserve(512);
    wrapped_.Scan(heads.data(), heads.size(), hash, hits);
    for (uint32_t i : hits) {
        const FullHeadAt at = decode_full_head(i);
        consider(heads[i], codes_[at.code], at);
    }

    // A remembered code or number from other lists has no precomputed heads.
    std::vector<std::pair<uint32_t, std::string>> codes;
    for (uint32_t c = 0; c < codes_.size(); ++c)
        codes.emplace_back(c, codes_[c]);
    if (remembered && remembered_index == codes_.size()) {
        for (uint32_t n = 0; n < uint32_t{kNumberCount}; ++n)
            for (uint32_t part = 0; part < kPartWordCount; ++part)
                for (uint32_t group = 0; group < 2; ++group) {
                    const FullHeadAt at{remembered_index, n, part, group};
                    consider(HeadKey(full_head(memory.saved_char, at)), memory.saved_char, at);
                }
        codes.emplace_back(remembered_index, memory.saved_char);
    }
    if (memory.saved_i >= kNumberCount) {
        for (const auto &code : codes)
            for (uint32_t part = 0; part < kPartWordCount; ++part)
                for (uint32_t group = 0; group < 2; ++group) {
                    const FullHeadAt at{code.first, static_cast<uint32_t>(memory.saved_i), part, group};
                    consider(HeadKey(full_head(code.second, at)), code.second, at);
                }
    }

    if (!found) {
        out = fallback;
        return false;
    }
    out = full_head(best_code, best_head) + wrapped_tail(dictionary_, types_, best_tail);
    memory.saved_char = best_code;
    memory.saved_i = static_cast<int32_t>(best_head.number);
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
    const size_t type_count = cracker_.types_.size();
    for (size_t i = 0; i < heads_.size(); ++i) {
        uint32_t wrapped = cracker_.wrapped_.Find(wrapped_keys_[i].TailKey(hash));
        uint32_t plain = cracker_.plain_.Find(plain_keys_[i].TailKey(hash));
        // For one word the wrapped candidates come before the plain ones.
        if (wrapped != SuffixIndex::kNone) {
            const WrappedTailAt at = decode_wrapped_tail(wrapped, type_count);
            if (plain == SuffixIndex::kNone || at.word <= DecodeBlendTail(plain).word) {
                out = kTextureOpen + heads_[i] + wrapped_tail(cracker_.dictionary_, cracker_.types_, at);
                return true;
            }
        }
        if (plain != SuffixIndex::kNone) {
            out = heads_[i] + BlendTail(cracker_.dictionary_, DecodeBlendTail(plain));
            return true;
        }
    }
    return false;
}
