#include "converters/crack_common.h"

#include <cstdio>

#include "converters/name_hash.h"

const char *const kPartWords[kPartWordCount] = {"COS", "HAIR", "FACE"};

std::vector<size_t> PartWordIndices(Hint hint)
{
    switch (hint) {
    case HINT_COS:
        return {0};
    case HINT_HAIR:
        return {1};
    case HINT_FACE:
        return {2};
    default:
        return {0, 1, 2};
    }
}

Hint HintOfPath(const std::string &path)
{
    if (path.find("COS") != std::string::npos)
        return HINT_COS;
    if (path.find("HAIR") != std::string::npos)
        return HINT_HAIR;
    if (path.find("FACE") != std::string::npos)
        return HINT_FACE;
    return HINT_NONE;
}

std::string NumberText(int n)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%03d", n);
    return text;
}

uint32_t EncodeBlendTail(const BlendTailAt &at)
{
    return at.word * 2 + (at.blend ? 1 : 0);
}

BlendTailAt DecodeBlendTail(uint32_t position)
{
    return {position / 2, (position & 1) != 0};
}

std::string BlendTail(const std::vector<std::string> &dictionary, const BlendTailAt &at)
{
    return at.blend ? dictionary[at.word] + "_BLEND" : dictionary[at.word];
}

std::vector<uint32_t> BlendTailHashes(const std::vector<std::string> &dictionary)
{
    std::vector<uint32_t> hashes(dictionary.size() * 2);
    for (uint32_t word = 0; word < dictionary.size(); ++word) {
        for (bool blend : {false, true}) {
            const BlendTailAt at{word, blend};
            hashes[EncodeBlendTail(at)] = name_hash(BlendTail(dictionary, at));
        }
    }
    return hashes;
}

uint32_t Pow31(size_t n)
{
    uint32_t result = 1;
    uint32_t base = 31;
    while (n) {
        if (n & 1)
            result *= base;
        base *= base;
        n >>= 1;
    }
    return result;
}

namespace {

// The inverse of an odd number mod 2^32 (Newton's iteration doubles the
// number of correct low bits at every step).
uint32_t inverse_of_odd(uint32_t a)
{
    uint32_t x = a; // correct to 3 bits for any odd a
    for (int i = 0; i < 5; ++i)
        x *= 2u - a * x;
    return x;
}

unsigned bits_for(size_t count)
{
    unsigned bits = 0;
    while ((size_t{1} << bits) < count)
        ++bits;
    return bits;
}

} // namespace

HeadKey::HeadKey(const std::string &head)
{
    // A head hashes like a whole name; the tail's bytes then sit at powers
    // 31^(len+1) and up, which the inverse of 31^len brings back to the
    // tail's own hash.
    uint32_t inverse = inverse_of_odd(Pow31(head.size()));
    scale = SuffixIndex::Mix(inverse);
    offset = SuffixIndex::Mix(name_hash(head) * inverse);
}

SuffixIndex::SuffixIndex(const std::vector<uint32_t> &tail_hashes)
{
    // About 32 filter bits and at least two slots per tail keep false
    // positives near 3% and probe chains short.
    unsigned filter_bits = bits_for(tail_hashes.size() * 32);
    if (filter_bits < 12)
        filter_bits = 12;
    filter_shift_ = 32 - filter_bits;
    filter_.assign((size_t{1} << filter_bits) / 64, 0);

    unsigned slot_bits = bits_for(tail_hashes.size() * 2);
    if (slot_bits < 4)
        slot_bits = 4;
    slot_shift_ = 32 - slot_bits;
    slots_.assign(size_t{1} << slot_bits, Slot{0, kNone});

    const size_t mask = slots_.size() - 1;
    for (size_t order = 0; order < tail_hashes.size(); ++order) {
        uint32_t key = Mix(tail_hashes[order]);
        uint32_t bit = key >> filter_shift_;
        filter_[bit >> 6] |= uint64_t{1} << (bit & 63);
        size_t slot = key >> slot_shift_;
        while (slots_[slot].order != kNone && slots_[slot].key != key)
            slot = (slot + 1) & mask;
        if (slots_[slot].order == kNone) {
            // Positions arrive in increasing order, so the first one stored
            // for a key is its earliest.
            slots_[slot] = Slot{key, static_cast<uint32_t>(order)};
            ++count_;
        }
    }
}

uint32_t SuffixIndex::FindSlow(uint32_t key) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t slot = key >> slot_shift_;; slot = (slot + 1) & mask) {
        if (slots_[slot].order == kNone)
            return kNone;
        if (slots_[slot].key == key)
            return slots_[slot].order;
    }
}
