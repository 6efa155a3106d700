/*
 * Four exhaustive searches for a name whose name_hash equals hash: each builds candidates from a
 * fixed prefix, code or model words, part words, numbers, dictionary words and optional "_BLEND"
 * and type tails, and returns the first match through out. The full searches hash a shared head
 * once per combination with RunningHash and extend it per word and tail, so the cost per word is
 * only its own bytes. TextureFull reads and updates CrackMemory, so a hit steers where the next
 * call starts. On a miss the full searches set out to fallback, while the fast ones leave out
 * untouched.
 */
#include "support/crack_reference.h"

#include <algorithm>

#include "converters/name_hash.h"

namespace reference {

namespace {

const std::string kPrefix = "MPR_Muscle_Character_";
const std::string kOpen = "CE1ResourceStaticTexture\xEF\xBC\xBB";
const std::string kClose = "\xEF\xBC\xBD";

// name_hash computed byte by byte, resumable: a shared head is hashed once
// and every candidate only adds its own tail.
struct RunningHash {
    uint32_t hash = 0;
    // Weight of the next byte; starting at 31 gives the first byte weight 31 and the second 961.
    uint32_t power = 31;

    // Returns a copy, so a head's hash can be extended by many tails without being rehashed.
    RunningHash Extended(const std::string &bytes) const
    {
        RunningHash next = *this;
        for (char c : bytes) {
            // Bytes are sign-extended, so a byte of 0xC3 counts as -61 and the sum wraps modulo
            // 2^32; 'A' (65) as the first byte adds 65 * 31 = 2015.
            next.hash += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(c))) * next.power;
            next.power *= 31;
        }
        return next;
    }
};

} // namespace

bool MaterialFull(const std::vector<std::string> &dictionary, const std::vector<std::string> &codes,
                  uint32_t hash, std::string &out, const std::string &fallback, Hint hint)
{
    // Loop order sets which of several colliding names wins: number outermost, then the hint's
    // part words, then codes, then dictionary words.
    for (int n = 0; n <= 150; ++n) {
        for (size_t part : PartWordIndices(hint)) {
            for (const std::string &code : codes) {
                const std::string head = kPrefix + code + kPartWords[part] + NumberText(n) + "_";
                // Hashed once per (number, part, code), then reused for every dictionary word.
                const RunningHash head_hash = RunningHash().Extended(head);
                for (const std::string &word : dictionary) {
                    RunningHash a = head_hash.Extended(word);
                    if (a.hash == hash) {
                        out = head + word;
                        return true;
                    }
                    // For each word the plain form is tried before its "_BLEND" form.
                    if (a.Extended("_BLEND").hash == hash) {
                        out = head + word + "_BLEND";
                        return true;
                    }
                }
            }
        }
    }
    out = fallback;
    return false;
}

// No numbers or part words here; every candidate is hashed whole with name_hash.
bool MaterialFast(const std::vector<std::string> &dictionary, const std::vector<std::string> &model_names,
                  uint32_t hash, std::string &out)
{
    for (const std::string &model : model_names) {
        for (const std::string &word : dictionary) {
            std::string a = kPrefix + model + "_" + word;
            if (name_hash(a) == hash) {
                out = a;
                return true;
            }
            if (name_hash(a + "_BLEND") == hash) {
                out = a + "_BLEND";
                return true;
            }
        }
    }
    return false;
}

bool TextureFull(const std::vector<std::string> &dictionary, const std::vector<std::string> &types,
                 const std::vector<std::string> &codes, uint32_t hash, std::string &out,
                 const std::string &fallback, Hint hint, CrackMemory &memory)
{
    // Puts the remembered code first and drops its other place in the list; a remembered code
    // missing from codes is still tried first.
    std::vector<std::string> order = codes;
    if (!memory.saved_char.empty() && (order.empty() || order.front() != memory.saved_char)) {
        auto it = std::find(order.begin(), order.end(), memory.saved_char);
        if (it != order.end())
            order.erase(it);
        order.insert(order.begin(), memory.saved_char);
    }
    std::vector<int> numbers;
    // The remembered number is tried first and again at its own place in 0..150.
    if (memory.saved_i >= 0)
        numbers.push_back(memory.saved_i);
    for (int n = 0; n <= 150; ++n)
        numbers.push_back(n);

    // The tails after the word, per type: form 1/3 and form 2/4.
    std::vector<std::string> plain_tails, blend_tails;
    for (const std::string &type : types) {
        plain_tails.push_back("_" + type + kClose);
        blend_tails.push_back("_BLEND_" + type + kClose);
    }

    for (const std::string &code : order) {
        for (int n : numbers) {
            const std::string number = NumberText(n);
            for (size_t part : PartWordIndices(hint)) {
                const std::string x = kPartWords[part];
                const std::string head12 = kOpen + kPrefix + code + x + number + "_";
                // Forms 3 and 4 repeat the code, part word and number before the prefix.
                const std::string head34 =
                    kOpen + code + "_" + x + "_" + number + "_" + kPrefix + code + x + number + "_";
                const RunningHash h12 = RunningHash().Extended(head12);
                const RunningHash h34 = RunningHash().Extended(head34);
                for (const std::string &word : dictionary) {
                    const RunningHash w12 = h12.Extended(word);
                    const RunningHash w34 = h34.Extended(word);
                    // Per type, the four forms are tried in the order 1, 2, 3, 4; the first type
                    // with any match wins.
                    for (size_t t = 0; t < types.size(); ++t) {
                        const std::string *found = nullptr;
                        if (w12.Extended(plain_tails[t]).hash == hash)
                            out = head12 + word + plain_tails[t], found = &out;
                        else if (w12.Extended(blend_tails[t]).hash == hash)
                            out = head12 + word + blend_tails[t], found = &out;
                        else if (w34.Extended(plain_tails[t]).hash == hash)
                            out = head34 + word + plain_tails[t], found = &out;
                        else if (w34.Extended(blend_tails[t]).hash == hash)
                            out = head34 + word + blend_tails[t], found = &out;
                        // Remembers the code and number that matched so the next call tries them
                        // first.
                        if (found) {
                            memory.saved_char = code;
                            memory.saved_i = n;
                            return true;
                        }
                    }
                }
            }
        }
    }
    out = fallback;
    return false;
}

// For each head and word, the bracketed forms for every type come first, then the bare head and
// word with and without "_BLEND".
bool TextureFast(const std::vector<std::string> &dictionary, const std::vector<std::string> &types,
                 const std::vector<std::string> &heads, uint32_t hash, std::string &out)
{
    for (const std::string &head : heads) {
        for (const std::string &word : dictionary) {
            for (const std::string &type : types) {
                for (const char *middle : {"_", "_BLEND_"}) {
                    std::string candidate = kOpen + head + word + middle + type + kClose;
                    if (name_hash(candidate) == hash) {
                        out = candidate;
                        return true;
                    }
                }
            }
            for (const char *end : {"", "_BLEND"}) {
                std::string candidate = head + word + end;
                if (name_hash(candidate) == hash) {
                    out = candidate;
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace reference
