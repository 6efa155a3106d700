#ifndef BENCH_CHILD_PROCESS_H
#define BENCH_CHILD_PROCESS_H

// Runs a program as a child process and measures it: wall time, processor
// time and the child's own peak resident memory. POSIX only; the benches
// that use it are not built for Windows.

#include <string>
#include <vector>

namespace bench {

struct ChildRun {
    bool ended = false; // the program ran and ended normally
    int exit_code = -1; // its exit code when it ended normally
    double wall_s = 0;  // from the start of the child to its end
    double cpu_s = 0;   // user and system time of the child
    double peak_mb = 0; // the child's peak resident memory (MB of 2^20 bytes)
};

// Runs argv[0] (a path) with argv as its arguments in the folder cwd, with
// standard input from /dev/null and standard output and standard error
// written to the files out_path and err_path (replaced). The peak memory is
// the child's own as the system counts it, which may include pages the
// child shared with this process before its exec: keep the caller small.
ChildRun RunChild(const std::vector<std::string> &argv, const std::string &cwd, const std::string &out_path,
                  const std::string &err_path);

// This process's own peak resident memory in MB; -1 when unknown.
double OwnPeakMb();

// The path of this process's own executable; empty when unknown.
std::string OwnExecutable();

} // namespace bench

#endif // BENCH_CHILD_PROCESS_H
