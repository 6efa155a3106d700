#include "common/platform/temp_name.h"

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "common/platform/filesystem.h"
#include "common/platform/system.h"

namespace Platform {

namespace {

// A clash needs a file of the same random name: a few attempts are plenty.
const int kCandidateAttempts = 100;

// Long enough to tell which output a leftover belonged to, short enough
// that the candidate stays well within the 255-byte limit of a file name.
const size_t kMaxNameBytes = 128;

// 64 bits that differ from call to call: a counter from a seed drawn once,
// mixed (splitmix64). The seed comes from the system's random source, or
// from the clock when that fails; either is safe, since a candidate that
// exists already is skipped, never used.
uint64_t next_random()
{
    static uint64_t state = [] {
        uint64_t seed = 0;
        if (GetCryptoRandom(&seed, sizeof(seed)) != RandomResult::Ok)
            seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return seed;
    }();
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

std::string NewFileTag()
{
    static const char digits[] = "0123456789abcdef";
    uint64_t random = next_random();
    std::string tag(16, '0');
    for (size_t i = 0; i < tag.size(); i++, random >>= 4)
        tag[tag.size() - 1 - i] = digits[random & 0xF];
    return tag;
}

void HiddenFileNameStart(const std::string &name, std::string *out)
{
    size_t keep = name.size();
    if (keep > kMaxNameBytes) {
        keep = kMaxNameBytes;
        // Back off to the start of the character the cut falls into.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            keep--;
    }
    out->assign(1, '.');
    out->append(name, 0, keep);
    out->push_back('.');
}

std::string HiddenFileName(const std::string &name, const std::string &suffix)
{
    std::string out;
    HiddenFileNameStart(name, &out);
    return out + suffix;
}

FILE *CreateReplacementFile(const std::string &folder, const std::string &name,
                            const std::function<FILE *(const std::string &)> &create, std::string *temp_path)
{
    for (int attempt = 0; attempt < kCandidateAttempts; attempt++) {
        std::string candidate = folder + HiddenFileName(name, NewFileTag() + ".tmp");
        FILE *file = create(candidate);
        if (file) {
            *temp_path = candidate;
            return file;
        }
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr; // errno is EEXIST
}

} // namespace Platform
