// Times the material and texture crackers on random hashes that no
// candidate matches (the worst case: the whole order of trial is searched),
// on one thread, and the exhaustive enumeration of the same order on some of
// the same hashes.
//
//   gc_crack_bench [samples] [material_reference_runs] [texture_reference_runs]
//
// Defaults: 2000 samples, 5 exhaustive material runs, 2 exhaustive texture
// runs (each of the latter takes several seconds). Targets: material full
// pass <= 50 us, texture full pass <= 200 us, fast pass <= 5 us per entry,
// and the enumeration at least 10,000 (materials) and 100,000 (textures)
// times slower.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/crack_timing.h"
#include "converters/crack_material.h"
#include "converters/crack_texture.h"
#include "converters/word_lists.h"
#include "support/crack_reference.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

using bench::Median;

void print_row(const char *what, const std::vector<double> &us, const char *target)
{
    std::printf("%-34s median %12.3f us  (min %10.3f, max %12.3f, n=%zu)  target %s\n", what, Median(us),
                *std::min_element(us.begin(), us.end()), *std::max_element(us.begin(), us.end()), us.size(),
                target);
}

// A row with a limit on its median, and whether the median keeps to it.
void print_limited_row(const char *what, const std::vector<double> &us, double limit)
{
    std::string target =
        "<= " + std::to_string(int(limit)) + " us  " + (Median(us) <= limit ? "PASS" : "FAIL");
    print_row(what, us, target.c_str());
}

// A sink the optimiser cannot see through.
volatile size_t g_sink;

} // namespace

int main(int argc, char **argv)
{
    const int samples = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int material_runs = argc > 2 ? std::atoi(argv[2]) : 5;
    const int texture_runs = argc > 3 ? std::atoi(argv[3]) : 2;

    Clock::time_point start = Clock::now();
    MaterialCracker material(small_dictionary, char_codes);
    double material_build = micros_since(start);
    start = Clock::now();
    TextureCracker texture(small_dictionary, texture_types, char_codes);
    double texture_build = micros_since(start);
    std::printf("tables built: material %.0f us, texture %.0f us (once per process)\n\n", material_build,
                texture_build);

    // Random hashes that no candidate of either full pass matches.
    std::vector<uint32_t> misses = bench::CrackMisses(material, texture, size_t(samples));
    std::string out;

    std::vector<double> material_us = bench::TimeMaterialFull(material, misses);
    std::vector<double> texture_us = bench::TimeTextureFull(texture, misses);
    print_limited_row("material full pass (miss)", material_us, bench::kMaterialFullLimitUs);
    print_limited_row("texture full pass (miss)", texture_us, bench::kTextureFullLimitUs);

    // Fast passes, per entry, with the heads of a real file name; batches of
    // 64 entries keep the clock's own cost out of the figure.
    const std::vector<std::string> material_models = {"KASCOS005B", "KASCOS005"};
    const std::vector<std::string> texture_heads = {"MPR_Muscle_Character_ABC001FACE_",
                                                    "MPR_Muscle_Character_ABC001_",
                                                    "ABC001_MPR_Muscle_Character_ABC001_"};
    MaterialFastPass material_fast(material, material_models);
    TextureFastPass texture_fast(texture, texture_heads);
    std::vector<double> material_fast_us, texture_fast_us;
    const size_t batch = 64;
    for (size_t i = 0; i + batch <= misses.size(); i += batch) {
        start = Clock::now();
        for (size_t j = i; j < i + batch; ++j)
            g_sink = material_fast.Find(misses[j], out);
        material_fast_us.push_back(micros_since(start) / batch);
        start = Clock::now();
        for (size_t j = i; j < i + batch; ++j)
            g_sink = texture_fast.Find(misses[j], out);
        texture_fast_us.push_back(micros_since(start) / batch);
    }
    start = Clock::now();
    for (int i = 0; i < 1000; ++i) {
        TextureFastPass setup(texture, texture_heads);
        g_sink = setup.Find(misses[0], out);
    }
    double setup_us = micros_since(start) / 1000;
    print_row("material fast pass, per entry", material_fast_us, "<= 5 us");
    print_row("texture fast pass, per entry", texture_fast_us, "<= 5 us");
    std::printf("%-34s        %12.3f us  (once per table)\n\n", "texture fast pass, setup", setup_us);

    // Exhaustive enumerations on the first hashes of the same set.
    std::vector<double> material_ref_us, texture_ref_us, material_fast_ref_us, texture_fast_ref_us;
    for (int i = 0; i < material_runs && i < samples; ++i) {
        start = Clock::now();
        g_sink = reference::MaterialFull(small_dictionary, char_codes, misses[size_t(i)], out, "fallback",
                                         HINT_NONE);
        material_ref_us.push_back(micros_since(start));
        start = Clock::now();
        g_sink = reference::MaterialFast(small_dictionary, material_models, misses[size_t(i)], out);
        material_fast_ref_us.push_back(micros_since(start));
        start = Clock::now();
        g_sink =
            reference::TextureFast(small_dictionary, texture_types, texture_heads, misses[size_t(i)], out);
        texture_fast_ref_us.push_back(micros_since(start));
    }
    for (int i = 0; i < texture_runs && i < samples; ++i) {
        CrackMemory ref_memory{"BAY", 7};
        start = Clock::now();
        g_sink = reference::TextureFull(small_dictionary, texture_types, char_codes, misses[size_t(i)], out,
                                        "fallback", HINT_NONE, ref_memory);
        texture_ref_us.push_back(micros_since(start));
    }
    if (!material_ref_us.empty()) {
        print_row("material enumeration (miss)", material_ref_us, "");
        std::printf("%-34s %12.0f x  (target >= 10000)\n", "  ratio",
                    Median(material_ref_us) / Median(material_us));
        print_row("material fast enumeration, entry", material_fast_ref_us, "");
        std::printf("%-34s %12.0f x\n", "  ratio", Median(material_fast_ref_us) / Median(material_fast_us));
        print_row("texture fast enumeration, entry", texture_fast_ref_us, "");
        std::printf("%-34s %12.0f x\n", "  ratio", Median(texture_fast_ref_us) / Median(texture_fast_us));
    }
    if (!texture_ref_us.empty()) {
        print_row("texture enumeration (miss)", texture_ref_us, "");
        std::printf("%-34s %12.0f x  (target >= 100000)\n", "  ratio",
                    Median(texture_ref_us) / Median(texture_us));
    }
    return 0;
}
