#ifndef CONVERTERS_CRACK_COMMON_H
#define CONVERTERS_CRACK_COMMON_H

// What the material and texture crackers share: the Hint and its part words,
// the three-digit number text, the dictionary tails with and without
// "_BLEND", and the meet-in-the-middle lookup that lets a search test a whole
// family of candidates with one probe.
//
// name_hash is linear: name_hash(A + B) = name_hash(A) + 31^len(A) *
// name_hash(B) (mod 2^32), and 31 is invertible mod 2^32. For a fixed head A
// and a target hash, the hash that the tail must have is therefore
// (target - name_hash(A)) * 31^-len(A); looking that up in a table of tail
// hashes built once replaces hashing every head + tail candidate.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Selects the part words that a full pass tries. Any other value counts as
// HINT_NONE, so the type is wide enough to hold one.
enum Hint : int {
    HINT_NONE = 0,
    HINT_COS = 1,
    HINT_HAIR = 2,
    HINT_FACE = 3,
};

// The part words in their order of trial.
constexpr size_t kPartWordCount = 3;
extern const char *const kPartWords[kPartWordCount];

// The indices into kPartWords that hint selects, in order: one word for
// HINT_COS, HINT_HAIR and HINT_FACE, all three for any other value.
std::vector<size_t> PartWordIndices(Hint hint);

// The Hint of a path: the first of "COS", "HAIR", "FACE" (tested in that
// order, letter case respected) that occurs anywhere in the path; HINT_NONE
// when none does.
Hint HintOfPath(const std::string &path);

// The full passes try the numbers 0 to 150.
constexpr int kNumberCount = 151;

// n in decimal, padded on the left with '0' to at least three digits.
std::string NumberText(int n);

// A tail of BlendTailHashes: a dictionary word w, alone or followed by
// "_BLEND".
struct BlendTailAt {
    uint32_t word;
    bool blend;
};

// The position of a tail in BlendTailHashes, and the tail at a position.
// Positions run words outermost, w before w + "_BLEND", so that the order of
// positions is the order of trial after one head.
uint32_t EncodeBlendTail(const BlendTailAt &at);
BlendTailAt DecodeBlendTail(uint32_t position);

// The text of a tail.
std::string BlendTail(const std::vector<std::string> &dictionary, const BlendTailAt &at);

// The hashes of the tails of every dictionary word, each at its position.
std::vector<uint32_t> BlendTailHashes(const std::vector<std::string> &dictionary);

// The character code and the number of the texture full pass's last hit,
// tried first by the next search. Empty and -1 until the first hit.
struct CrackMemory {
    std::string saved_char;
    int32_t saved_i = -1;
};

// A head of candidate names, ready to be probed against a SuffixIndex: the
// mixed key of the tail that completes it to a target hash is
// target * scale - offset.
struct HeadKey {
    uint32_t scale = 0;
    uint32_t offset = 0;

    explicit HeadKey(const std::string &head);
    HeadKey() = default;

    uint32_t TailKey(uint32_t target) const { return target * scale - offset; }
};

// 31^n mod 2^32.
uint32_t Pow31(size_t n);

// Maps the hashes of a list of tails to the position of the earliest tail
// with that hash. Keys are the tail hashes multiplied by an odd constant, so
// their top bits are well spread; a bitmap over those bits answers most
// misses with a single memory read.
class SuffixIndex {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // Indexes tail_hashes; the position of a hash in the vector is its order.
    explicit SuffixIndex(const std::vector<uint32_t> &tail_hashes);

    // The mixed key of a tail hash.
    static uint32_t Mix(uint32_t tail_hash) { return tail_hash * kMixer; }

    // The earliest position whose mixed tail hash is key, or kNone.
    uint32_t Find(uint32_t key) const
    {
        uint32_t bit = key >> filter_shift_;
        if (!(filter_[bit >> 6] >> (bit & 63) & 1))
            return kNone;
        return FindSlow(key);
    }

    // Appends to hits the position of every head among keys[0..count) whose
    // tail key for target passes the filter: a superset of the heads that
    // have a tail, in head order. Each hit must still be confirmed by Find.
    void Scan(const HeadKey *keys, size_t count, uint32_t target, std::vector<uint32_t> &hits) const
    {
        // Branch-free: every position is written, and kept only when its
        // bit is set, so the loop never mispredicts on the filter.
        const size_t base = hits.size();
        hits.resize(base + count + 1);
        uint32_t *out = hits.data() + base;
        size_t kept = 0;
        const uint64_t *filter = filter_.data();
        const unsigned shift = filter_shift_;
        for (size_t i = 0; i < count; ++i) {
            uint32_t bit = keys[i].TailKey(target) >> shift;
            out[kept] = static_cast<uint32_t>(i);
            kept += (filter[bit >> 6] >> (bit & 63)) & 1;
        }
        hits.resize(base + kept);
    }

    size_t size() const { return count_; }

private:
    static constexpr uint32_t kMixer = 0x9E3779B1u;

    uint32_t FindSlow(uint32_t key) const;

    struct Slot {
        uint32_t key;
        uint32_t order; // kNone marks an empty slot
    };

    std::vector<uint64_t> filter_;
    unsigned filter_shift_ = 0;
    std::vector<Slot> slots_;
    unsigned slot_shift_ = 0;
    size_t count_ = 0;
};

#endif // CONVERTERS_CRACK_COMMON_H
