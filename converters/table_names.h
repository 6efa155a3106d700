#ifndef CONVERTERS_TABLE_NAMES_H
#define CONVERTERS_TABLE_NAMES_H

// How the three text tables (material, texture-id and object-id) write and
// read the names behind their hashes: the unresolved form of a hash, the
// name field read back as a hash, the rule that a found name is written only
// when it reads back as itself, the two-pass resolution of the cracked
// tables, and the prefix of character names that both crackers build on.

#include <cstdint>
#include <functional>
#include <string>

// Starts the unresolved form of a hash; a name field that begins with it, in
// any letter case, is read as the number after it.
inline constexpr char kUnresolvedPrefix[] = "HASH_";

// Starts the names of character materials and textures.
inline constexpr char kCharacterPrefix[] = "MPR_Muscle_Character_";

// The unresolved form of a name hash: "HASH_0x" and lower-case hexadecimal
// digits without leading zeros ("HASH_0x1f", "HASH_0x0").
std::string UnresolvedName(uint32_t hash);

// The hash a name field of a text table stands for: after "HASH_" (in any
// letter case) the number that follows, 0 when none does; any other field
// is a name and gives its name_hash. Never fails.
uint32_t HashOfNameField(const std::string &field);

// True when name, written as a field of a text table, reads back as the same
// name: no ',', CR or LF; no blank (0x00 to 0x20) at either end; not empty
// and not "NULL"; and not starting with ';', '#' or "HASH_" (in any case),
// which the readers take as a comment, a section mark or a number. Names
// that fail are written in their unresolved form instead.
bool NameReadsBack(const std::string &name);

// Names the hashes of one text table, one after the other: the fast pass
// first, then, when the table was asked for it, the full pass, and the
// unresolved form when neither finds a name that reads back as itself.
class TableNameResolver {
public:
    // True with a name whose hash is hash in out; false leaves out as is.
    using FastPass = std::function<bool(uint32_t hash, std::string &out)>;
    // True with a name whose hash is hash in out; false with out = fallback.
    using FullPass = std::function<bool(uint32_t hash, std::string &out, const std::string &fallback)>;

    // full_pass is called only when full_crack is set.
    TableNameResolver(FastPass fast_pass, FullPass full_pass, bool full_crack);

    // The name to write for hash: the first find that reads back, else the
    // unresolved form, which clears all_resolved().
    std::string Resolve(uint32_t hash);

    // True until a hash stays unresolved.
    bool all_resolved() const { return all_resolved_; }

private:
    FastPass fast_pass_;
    FullPass full_pass_;
    bool full_crack_;
    bool all_resolved_ = true;
};

#endif // CONVERTERS_TABLE_NAMES_H
