#ifndef CONVERTERS_CRACK_MATERIAL_H
#define CONVERTERS_CRACK_MATERIAL_H

// Recovery of material names from their hashes. Material names have the
// shape "MPR_Muscle_Character_" + head + "_" + word, optionally followed by
// "_BLEND". Both passes return exactly the first candidate of their order of
// trial whose name_hash matches, as an exhaustive search in that order would.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "converters/crack_common.h"

class MaterialCracker {
public:
    // Builds the lookup tables of the fast pass for the given dictionary and
    // character codes; those of the full pass follow on its first use. The
    // lists are copied; the cracker does not refer to them afterwards.
    MaterialCracker(const std::vector<std::string> &dictionary, const std::vector<std::string> &codes);

    // Full pass. Order of trial, from the outermost loop in: number 0..150,
    // part word of hint, character code C, dictionary word w, then the plain
    // candidate "MPR_Muscle_Character_" + C + part + NNN + "_" + w before its
    // "_BLEND" form. Returns true with the first matching candidate in out;
    // false with out set to fallback.
    bool CrackFull(uint32_t hash, std::string &out, const std::string &fallback, Hint hint) const;

private:
    friend class MaterialFastPass;

    std::vector<std::string> dictionary_;
    std::vector<std::string> codes_;
    SuffixIndex tails_;          // BlendTailHashes of the dictionary
    std::vector<HeadKey> heads_; // of the full pass: prefix + code + part word

    // The tails of the full pass, NNN + "_" + word (+ "_BLEND"): the number
    // moves into the tail, so that the full pass has one head per part word
    // and code. Built by the first full pass (it takes far longer to build
    // than a conversion that needs only the fast pass takes as a whole).
    const SuffixIndex &NumberedTails() const;
    mutable std::once_flag numbered_tails_once_;
    mutable std::unique_ptr<const SuffixIndex> numbered_tails_;
};

// The fast pass of one material table, for the model names of its text
// file's path, tried in the given order: "MPR_Muscle_Character_" + model +
// "_" + w, then that + "_BLEND", for every word w in order.
class MaterialFastPass {
public:
    MaterialFastPass(const MaterialCracker &cracker, const std::vector<std::string> &model_names);

    // True with the first matching candidate in out; false leaves out as is.
    bool Find(uint32_t hash, std::string &out) const;

private:
    const MaterialCracker &cracker_;
    std::vector<std::string> heads_;
    std::vector<HeadKey> keys_;
};

#endif // CONVERTERS_CRACK_MATERIAL_H
