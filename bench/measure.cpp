/*
 * Helpers for the whole-program benches: a Series collects one ChildRun per measured run, which
 * RunMeasured appends whether the run succeeds or not, and answers medians and extremes over them.
 * SameFile and SameTree compare the files the runs wrote byte for byte. SameTree descends folder
 * by folder and hands each pair of regular files to SameFile; both stop at the first difference
 * and put its description in why.
 */
#include "bench/measure.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "bench/crack_timing.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

// Applies f to each run in order and passes the values to Median.
template <typename F> double median_of(const std::vector<ChildRun> &runs, F f)
{
    std::vector<double> values;
    for (const ChildRun &r : runs)
        values.push_back(f(r));
    return Median(values);
}

// A folder that cannot be listed, such as a missing one, sets error instead of throwing and yields
// an empty set.
std::set<std::string> entry_names(const fs::path &dir)
{
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry &entry : fs::directory_iterator(dir, error))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace

double Series::Wall() const
{
    return median_of(runs, [](const ChildRun &r) { return r.wall_s; });
}

double Series::Cpu() const
{
    return median_of(runs, [](const ChildRun &r) { return r.cpu_s; });
}

double Series::MedianPeak() const
{
    return median_of(runs, [](const ChildRun &r) { return r.peak_mb; });
}

double Series::MinWall() const
{
    // Starting from the first run rather than 0 keeps 0 from always winning the minimum.
    double value = runs.empty() ? 0 : runs[0].wall_s;
    for (const ChildRun &r : runs)
        value = std::min(value, r.wall_s);
    return value;
}

double Series::MaxWall() const
{
    double value = 0;
    for (const ChildRun &r : runs)
        value = std::max(value, r.wall_s);
    return value;
}

double Series::Peak() const
{
    double peak = 0;
    for (const ChildRun &r : runs)
        peak = std::max(peak, r.peak_mb);
    return peak;
}

bool RunMeasured(Series &series, const std::vector<std::string> &argv, const fs::path &cwd,
                 const fs::path &out_path, const fs::path &err_path, const char *what)
{
    ChildRun result = RunChild(argv, cwd.string(), out_path.string(), err_path.string());
    // The run is recorded before its result is checked, so failed runs also count in the series'
    // figures.
    series.runs.push_back(result);
    if (result.ended && result.exit_code == 0)
        return true;
    // The child's standard error is read back from err_path to show why it failed.
    std::printf("  %s did not succeed (exit %d): %s\n", what, result.exit_code, ReadText(err_path).c_str());
    return false;
}

std::string ReadText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SameFile(const fs::path &a, const fs::path &b, std::string &why)
{
    std::ifstream in_a(a, std::ios::binary), in_b(b, std::ios::binary);
    if (!in_a || !in_b) {
        why = "cannot open " + (in_a ? b : a).string();
        return false;
    }
    static std::vector<char> chunk_a(1 << 20), chunk_b(1 << 20); // once: blob files are many
    uint64_t offset = 0;
    while (true) {
        in_a.read(chunk_a.data(), std::streamsize(chunk_a.size()));
        in_b.read(chunk_b.data(), std::streamsize(chunk_b.size()));
        size_t got_a = size_t(in_a.gcount()), got_b = size_t(in_b.gcount());
        // A read shorter than the other means the lengths differ. For a 10-byte and a 12-byte
        // file, common is 10, no byte differs, and the message says they differ at byte 10.
        size_t common = std::min(got_a, got_b);
        auto diff = std::mismatch(chunk_a.begin(), chunk_a.begin() + std::ptrdiff_t(common), chunk_b.begin());
        if (diff.first != chunk_a.begin() + std::ptrdiff_t(common) || got_a != got_b) {
            why = a.string() + " and " + b.string() + " differ at byte " +
                  std::to_string(offset + uint64_t(diff.first - chunk_a.begin()));
            return false;
        }
        // Both streams reached their end with no difference, because equal counts were checked
        // above.
        if (got_a == 0)
            return true;
        offset += got_a;
    }
}

bool SameTree(const fs::path &a, const fs::path &b, std::string &why)
{
    std::set<std::string> names = entry_names(a), names_b = entry_names(b);
    if (names != names_b) {
        // Both sets are sorted, so the first mismatch holds the smallest name found on one side
        // only. For a {x, y} and b {x, z}, y sorts before z, so in_a is true and y is reported as
        // missing from b.
        auto diff = std::mismatch(names.begin(), names.end(), names_b.begin(), names_b.end());
        bool in_a = diff.first != names.end() && (diff.second == names_b.end() || *diff.first < *diff.second);
        why = (in_a ? (a / *diff.first) : (b / *diff.second)).string() + " has no counterpart in " +
              (in_a ? b : a).string();
        return false;
    }
    for (const std::string &name : names) {
        std::error_code error;
        // symlink_status does not follow links, so a link is neither folder nor regular file and
        // lands in the last branch. An entry whose status cannot be read lands there too.
        fs::file_status status_a = fs::symlink_status(a / name, error);
        fs::file_status status_b = fs::symlink_status(b / name, error);
        if (fs::is_directory(status_a) && fs::is_directory(status_b)) {
            if (!SameTree(a / name, b / name, why))
                return false;
        } else if (fs::is_regular_file(status_a) && fs::is_regular_file(status_b)) {
            if (!SameFile(a / name, b / name, why))
                return false;
        } else {
            why = (a / name).string() + " and " + (b / name).string() + " are not both files or folders";
            return false;
        }
    }
    return true;
}

} // namespace bench
