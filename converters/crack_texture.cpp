#include "converters/crack_texture.h"

#include <algorithm>

#include "converters/name_hash.h"

const char kTextureOpen[] = "CE1ResourceStaticTexture\xEF\xBC\xBB";
const char kTextureClose[] = "\xEF\xBC\xBD";

namespace {

const char kPrefix[] = "MPR_Muscle_Character_";
const int kNumbers = 151; // 0..150

std::vector<uint32_t> wrapped_hashes(const std::vector<std::string> &dictionary, const std::vector<std::string> &types)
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

std::vector<uint32_t> plain_hashes(const std::vector<std::string> &dictionary)
{
    std::vector<uint32_t> hashes;
    hashes.reserve(dictionary.size() * 2);
    for (const std::string &word : dictionary) {
        hashes.push_back(name_hash(word));
        hashes.push_back(name_hash(word + "_BLEND"));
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
        return kTextureOpen + std::string(kPrefix) + code + x + n + "_";
    return kTextureOpen + code + "_" + x + "_" + n + "_" + kPrefix + code + x + n + "_";
}

} // namespace

TextureCracker::TextureCracker(const std::vector<std::string> &dictionary, const std::vector<std::string> &types,
                               const std::vector<std::string> &codes)
    : dictionary_(dictionary), types_(types), codes_(codes), wrapped_(wrapped_hashes(dictionary, types)),
      plain_(plain_hashes(dictionary))
{
    heads_.reserve(codes_.size() * kNumbers * 3 * 2);
    for (const std::string &code : codes_) {
        for (int n = 0; n < kNumbers; ++n) {
            for (size_t part = 0; part < 3; ++part) {
                for (int group = 0; group < 2; ++group)
                    heads_.emplace_back(full_head(code, n, part, group));
            }
        }
    }
}

std::string TextureCracker::WrappedTail(uint32_t s) const
{
    size_t pair = s / 2;
    return dictionary_[pair / types_.size()] + ((s & 1) ? "_BLEND_" : "_") + types_[pair % types_.size()] +
           kTextureClose;
}

std::string TextureCracker::PlainTail(uint32_t s) const
{
    std::string tail = dictionary_[s / 2];
    if (s & 1)
        tail += "_BLEND";
    return tail;
}

HeadKey TextureCracker::FullHead(const std::string &code, size_t code_index, int number, size_t part,
                                 int form_group) const
{
    if (code_index < codes_.size() && number >= 0 && number < kNumbers)
        return heads_[((code_index * kNumbers + size_t(number)) * 3 + part) * 2 + size_t(form_group)];
    // A remembered code or number outside the lists: only reachable when the
    // memory comes from other lists, so it may be slow.
    return HeadKey(full_head(code, number, part, form_group));
}

bool TextureCracker::CrackFull(uint32_t hash, std::string &out, const std::string &fallback, Hint hint,
                               CrackMemory &memory) const
{
    const std::vector<size_t> parts = PartWordIndices(hint);

    // Codes as (text, list index); the remembered code moves to the front,
    // or is put there when the list does not hold it.
    std::vector<std::pair<std::string, size_t>> codes;
    codes.reserve(codes_.size() + 1);
    for (size_t c = 0; c < codes_.size(); ++c)
        codes.emplace_back(codes_[c], c);
    if (!memory.saved_char.empty() && (codes.empty() || codes.front().first != memory.saved_char)) {
        auto it = std::find_if(codes.begin(), codes.end(),
                               [&](const std::pair<std::string, size_t> &code) { return code.first == memory.saved_char; });
        std::pair<std::string, size_t> front(memory.saved_char, codes_.size());
        if (it != codes.end()) {
            front = *it;
            codes.erase(it);
        }
        codes.insert(codes.begin(), front);
    }

    std::vector<int> numbers;
    numbers.reserve(kNumbers + 1);
    if (memory.saved_i >= 0)
        numbers.push_back(memory.saved_i);
    for (int n = 0; n < kNumbers; ++n)
        numbers.push_back(n);

    for (const auto &code : codes) {
        for (int n : numbers) {
            for (size_t part : parts) {
                // Within one code, number and part word the order is word,
                // type, form; the two form groups have their own heads, so
                // the earliest tail of each is found and the two compared
                // on (word, type, group, blend).
                uint64_t best = UINT64_MAX;
                for (int group = 0; group < 2; ++group) {
                    HeadKey key = FullHead(code.first, code.second, n, part, group);
                    uint32_t s = wrapped_.Find(key.TailKey(hash));
                    if (s == SuffixIndex::kNone)
                        continue;
                    uint64_t rank = ((uint64_t(s / 2) * 2 + uint64_t(group)) * 2) + (s & 1);
                    best = std::min(best, rank);
                }
                if (best == UINT64_MAX)
                    continue;
                int group = int(best / 2 % 2);
                uint32_t s = uint32_t(best / 4 * 2 + best % 2);
                std::string head = full_head(code.first, n, part, group);
                out = head + WrappedTail(s);
                memory.saved_char = code.first;
                memory.saved_i = n;
                return true;
            }
        }
    }
    out = fallback;
    return false;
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
        bool use_wrapped = wrapped != SuffixIndex::kNone &&
                           (plain == SuffixIndex::kNone || wrapped / per_word <= plain / 2);
        if (use_wrapped) {
            out = kTextureOpen + heads_[i] + cracker_.WrappedTail(wrapped);
            return true;
        }
        if (plain != SuffixIndex::kNone) {
            out = heads_[i] + cracker_.PlainTail(plain);
            return true;
        }
    }
    return false;
}
