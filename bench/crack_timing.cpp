/*
 * Random hashes that neither cracker's full pass matches are collected first, then each full pass
 * is timed on them one hash at a time, giving one microsecond figure per hash, and Median reduces
 * such a list. Each timed result goes to the volatile g_sink so the optimiser cannot drop the
 * call.
 */
#include "bench/crack_timing.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double micros_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A sink the optimiser cannot see through.
volatile size_t g_sink;

} // namespace

std::vector<uint32_t> CrackMisses(const MaterialCracker &material, const TextureCracker &texture,
                                  size_t count)
{
    // The fixed seed makes every run draw the same hash sequence, so runs compare like with like.
    std::mt19937 rng(20261214);
    std::vector<uint32_t> misses;
    std::string out;
    // Runs until count misses are found; a count of 0 returns an empty list.
    while (misses.size() < count) {
        uint32_t hash = static_cast<uint32_t>(rng());
        CrackMemory probe{"BAY", 7};
        if (!material.CrackFull(hash, out, "", HINT_NONE) &&
            !texture.CrackFull(hash, out, "", HINT_NONE, probe))
            misses.push_back(hash);
    }
    return misses;
}

std::vector<double> TimeMaterialFull(const MaterialCracker &material, const std::vector<uint32_t> &hashes)
{
    std::vector<double> us;
    std::string out;
    for (uint32_t hash : hashes) {
        Clock::time_point start = Clock::now();
        bool found = material.CrackFull(hash, out, "fallback", HINT_NONE);
        us.push_back(micros_since(start));
        // Writing the result to the volatile sink keeps the timed call from being optimised away.
        g_sink = found + out.size();
    }
    return us;
}

std::vector<double> TimeTextureFull(const TextureCracker &texture, const std::vector<uint32_t> &hashes)
{
    std::vector<double> us;
    std::string out;
    CrackMemory memory{"BAY", 7};
    for (uint32_t hash : hashes) {
        Clock::time_point start = Clock::now();
        bool found = texture.CrackFull(hash, out, "fallback", HINT_NONE, memory);
        us.push_back(micros_since(start));
        g_sink = found + out.size();
    }
    return us;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    // Example: {3, 1, 4, 2} sorts to 1, 2, 3, 4, mid is 2, giving (2 + 3) / 2 = 2.5; {5, 1, 9}
    // gives 5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace bench
