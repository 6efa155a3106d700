#ifndef BENCH_MEASURE_H
#define BENCH_MEASURE_H

// What the whole-program benches share: the runs of one measurement with
// their medians, a measured child run that reports its failure, and the
// byte-for-byte checks of the files the runs wrote. POSIX only, as
// child_process.h.

#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_process.h"

namespace bench {

// The runs of one measurement.
struct Series {
    std::vector<ChildRun> runs;

    // Medians of the runs' wall time, processor time and peak memory.
    double Wall() const;
    double Cpu() const;
    double MedianPeak() const;
    // The shortest and longest wall time; 0 without runs.
    double MinWall() const;
    double MaxWall() const;
    // The most peak memory of any run.
    double Peak() const;
};

// Runs argv as RunChild does, in cwd with its streams written to out_path
// and err_path, and adds the run to series. False, after a message naming
// what with the exit code and standard error, when it did not exit with 0.
bool RunMeasured(Series &series, const std::vector<std::string> &argv, const std::filesystem::path &cwd,
                 const std::filesystem::path &out_path, const std::filesystem::path &err_path,
                 const char *what);

// The whole content of a file; empty when it cannot be read.
std::string ReadText(const std::filesystem::path &path);

// True when the two files hold the same bytes; otherwise why says where
// they differ, or which one cannot be opened.
bool SameFile(const std::filesystem::path &a, const std::filesystem::path &b, std::string &why);

// True when the two folders hold the same names (hidden ones too; a missing
// folder holds none), each file the same bytes and each folder the same
// tree; otherwise why names the first difference. A link or other special
// entry counts as a difference.
bool SameTree(const std::filesystem::path &a, const std::filesystem::path &b, std::string &why);

} // namespace bench

#endif // BENCH_MEASURE_H
