#ifndef CONVERTERS_CRACK_TEXTURE_H
#define CONVERTERS_CRACK_TEXTURE_H

// Recovery of texture file names from their hashes. Texture names are
// wrapped as "CE1ResourceStaticTexture［" + ... + "］" (full-width brackets,
// stored as UTF-8) around a head, a dictionary word and a texture type. Both
// passes return exactly the first candidate of their order of trial whose
// name_hash matches, as an exhaustive search in that order would; hash
// collisions between candidates are common here, so that order matters.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "converters/crack_common.h"

// The wrapping of texture names.
extern const char kTextureOpen[];  // "CE1ResourceStaticTexture［"
extern const char kTextureClose[]; // "］"

class TextureCracker {
public:
    // Builds the lookup tables of the fast pass for the given lists; those
    // of the full pass follow on its first use. The lists are copied; the
    // cracker does not refer to them afterwards.
    TextureCracker(const std::vector<std::string> &dictionary, const std::vector<std::string> &types,
                   const std::vector<std::string> &codes);

    // Full pass. Order of trial, from the outermost loop in: character code
    // (memory.saved_char first when set, then the others in list order),
    // number (memory.saved_i first when 0 or more, then 0..150), part word
    // of hint, dictionary word w, texture type t, then the four forms
    //   1 open + "MPR_Muscle_Character_" + C + X + NNN + "_" + w + "_" + t + close
    //   2 as 1 with "_BLEND_" in place of the "_" before t
    //   3 open + C + "_" + X + "_" + NNN + "_MPR_Muscle_Character_" + C + X + NNN + "_" + w + "_" + t + close
    //   4 as 3 with "_BLEND_" in place of the "_" before t.
    // Returns true with the first matching candidate in out, after recording
    // its code and number in memory; false with out set to fallback and
    // memory unchanged.
    bool CrackFull(uint32_t hash, std::string &out, const std::string &fallback, Hint hint,
                   CrackMemory &memory) const;

private:
    friend class TextureFastPass;

    std::vector<std::string> dictionary_;
    std::vector<std::string> types_;
    std::vector<std::string> codes_;
    SuffixIndex wrapped_; // w + ("_" or "_BLEND_") + t + close
    SuffixIndex plain_;   // BlendTailHashes of the dictionary

    // The heads of the full pass, one per code, number, part word and form
    // group, built by its first use.
    const std::vector<HeadKey> &Heads() const;
    mutable std::once_flag heads_once_;
    mutable std::unique_ptr<const std::vector<HeadKey>> heads_;
};

// The fast pass of one texture table, for the heads (model prefixes) of its
// text file's path, tried in the given order. For every head P and word w:
// open + P + w + "_" + t + close and open + P + w + "_BLEND_" + t + close for
// every type t in order, then P + w, then P + w + "_BLEND".
class TextureFastPass {
public:
    TextureFastPass(const TextureCracker &cracker, const std::vector<std::string> &heads);

    // True with the first matching candidate in out; false leaves out as is.
    bool Find(uint32_t hash, std::string &out) const;

private:
    const TextureCracker &cracker_;
    std::vector<std::string> heads_;
    std::vector<HeadKey> wrapped_keys_;
    std::vector<HeadKey> plain_keys_;
};

#endif // CONVERTERS_CRACK_TEXTURE_H
