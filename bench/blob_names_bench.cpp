// Time per blob file of an object database decompile whose blob columns all
// share one name, so that every file after the first takes a clash suffix
// ("_2", "_3", ...): the time per name must not grow with their count.
//
//   bench_blob_names [small] [large] [runs]
//
// Defaults: 2,000 and 16,000 columns, best of 3 runs each, decompiled
// in-process into a fresh folder under the system's temporary folder.
// Target: the time per name at the large count within 2 x of that at the
// small count.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "converters/KidsObjDBFile.h"

namespace {

namespace fs = std::filesystem;

// Seconds per blob file of the best of runs decompiles of count columns.
double seconds_per_name(int count, int runs)
{
    KidsObjDBFile file;
    file.objects.resize(1);
    file.objects[0].name = 0xABC;
    file.objects[0].columns.resize(size_t(count));
    for (KidsODBColumn &column : file.objects[0].columns) {
        column.name = 0x10;
        column.type = KIDSODB_UINT8;
        column.values8.assign(128, KidsODBValue8{0x5A});
    }
    double best = 1e30;
    for (int run = 0; run < runs; run++) {
        fs::path folder = fs::temp_directory_path() / ("gc_bench_blob_names_" + std::to_string(count));
        fs::remove_all(folder);
        fs::create_directories(folder);
        auto start = std::chrono::steady_clock::now();
        bool ok = file.DecompileToFile((folder / "db.kidsobjdb.xml").string(), true, false);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fs::remove_all(folder);
        if (!ok) {
            std::fprintf(stderr, "the decompile of %d columns failed\n", count);
            std::exit(1);
        }
        best = std::min(best, seconds);
    }
    return best / count;
}

} // namespace

int main(int argc, char **argv)
{
    const int small = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int large = argc > 2 ? std::atoi(argv[2]) : 16000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    double small_us = seconds_per_name(small, runs) * 1e6;
    double large_us = seconds_per_name(large, runs) * 1e6;
    double ratio = large_us / small_us;
    std::printf("%6d blob columns of one name: %8.2f us per name\n", small, small_us);
    std::printf("%6d blob columns of one name: %8.2f us per name\n", large, large_us);
    std::printf("ratio %.2f, target <= 2.00  %s\n", ratio, ratio <= 2.0 ? "PASS" : "FAIL");
    return ratio <= 2.0 ? 0 : 1;
}
