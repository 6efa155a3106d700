#ifndef TESTS_E2E_CLI_RUNNER_H
#define TESTS_E2E_CLI_RUNNER_H

#include <string>
#include <vector>

namespace e2e {

// The two programs under test.
const std::string &Converter();
const std::string &ConverterFast();

struct RunResult {
    int exit_code = -1; // as a POSIX shell sees it: -1 becomes 255
    std::string out;    // standard output, byte for byte
    std::string err;    // standard error, byte for byte
};

// True when the programs under test are the Windows ones (run under wine):
// their console lines end in CR LF (Run reads them as LF), their file names
// match in any letter case, and the system's error texts are Windows' own.
bool WindowsPrograms();

// A Unix path as the Windows programs see it under wine, which maps "/" to
// drive Z:.
std::string WindowsPath(const std::string &path);

// The shell words that start program (with the runner that the Windows
// programs need in front), quoted for the POSIX shell.
std::string ShellWords(const std::string &program);

// Runs program with args in the folder cwd as a user would from a shell,
// with standard input closed. The captured output is kept outside cwd, so
// cwd holds only what the program wrote.
RunResult Run(const std::string &program, const std::vector<std::string> &args, const std::string &cwd);

// What Run changes of the surroundings a user's shell gives the program.
struct RunOptions {
    // The most bytes the program may write into one file (its file-size
    // limit, set with setrlimit); 0 for no limit. Standard error and the
    // captured output count too.
    uint64_t file_size_limit = 0;
    // Standard output: captured, a pipe whose reader is gone, closed, or a
    // device that takes no byte (/dev/full). Only captured output is read.
    enum class Output { Captured, BrokenPipe, Closed, Full };
    Output output = Output::Captured;
    // When the tests run as root: run the program as the unprivileged user
    // nobody, so that file permissions apply (the folders it needs must be
    // open to everyone).
    bool unprivileged = false;
};

// Run, with the surroundings changed as options say. POSIX only: the
// programs run under a POSIX shell either way.
RunResult Run(const std::string &program, const std::vector<std::string> &args, const std::string &cwd,
              const RunOptions &options);

// The closing prompt every run ends with (no newline).
inline const char *kPrompt = "Press enter to exit.";

} // namespace e2e

#endif // TESTS_E2E_CLI_RUNNER_H
