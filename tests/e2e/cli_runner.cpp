#include "e2e/cli_runner.h"

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/temp_dir.h"

namespace e2e {

namespace {

// Quotes a word for the POSIX shell: everything between single quotes is
// literal, and a single quote itself is written as '\''.
std::string shell_quote(const std::string &word)
{
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

// The value of an environment variable, or fallback when it is unset or empty.
std::string env_or(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    return (value && *value) ? value : fallback;
}

// Turns the console's CR LF line ends back into LF.
std::string drop_cr_before_lf(const std::string &text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            result += text[i];
    }
    return result;
}

// Runs "sh -c command" with the surroundings that options ask for; false
// when the shell could not run. capture is the folder the shell writes the
// captured streams into.
bool run_shell(const std::string &command, const RunOptions &options, const std::filesystem::path &capture)
{
#ifdef _WIN32
    // The programs are driven from a POSIX host, also the Windows ones (under
    // wine); built for Windows, the tests only have to compile.
    (void)options;
    (void)capture;
    return std::system(("sh -c " + shell_quote(command)).c_str()) == 0;
#else
    const uid_t nobody = 65534;
    bool drop_root = options.unprivileged && geteuid() == 0;
    if (drop_root)
        std::filesystem::permissions(capture, std::filesystem::perms::all);

    // Everything the child needs is made before the fork: after it, the
    // child only makes system calls.
    int broken[2] = {-1, -1};
    if (options.output == RunOptions::Output::BrokenPipe) {
        if (pipe(broken) != 0)
            return false;
        close(broken[0]); // no reader, ever
    }
    const char *argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t child = fork();
    if (child == 0) {
        if (broken[1] >= 0 && dup2(broken[1], 1) < 0)
            _exit(120);
        if (options.file_size_limit != 0) {
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = options.file_size_limit;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(121);
        }
        if (drop_root && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(122);
        execv("/bin/sh", const_cast<char *const *>(argv));
        _exit(123);
    }
    if (broken[1] >= 0)
        close(broken[1]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

} // namespace

// The Windows programs run under wine with the built test binary for Linux:
// GC_TEST_CONVERTER and GC_TEST_CONVERTER_FAST name them (as the program will
// see its own name), GC_TEST_RUNNER is the program that starts them, and
// GC_TEST_WINDOWS=1 says they are Windows programs.
bool WindowsPrograms()
{
    static const bool windows = env_or("GC_TEST_WINDOWS", "") == "1";
    return windows;
}

std::string WindowsPath(const std::string &path)
{
    std::string out = "Z:" + path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

std::string ShellWords(const std::string &program)
{
    static const std::string runner = env_or("GC_TEST_RUNNER", "");
    return runner.empty() ? shell_quote(program) : shell_quote(runner) + " " + shell_quote(program);
}

const std::string &Converter()
{
    static const std::string path = env_or("GC_TEST_CONVERTER", GC_CONVERTER);
    return path;
}

const std::string &ConverterFast()
{
    static const std::string path = env_or("GC_TEST_CONVERTER_FAST", GC_CONVERTER_FAST);
    return path;
}

RunResult Run(const std::string &program, const std::vector<std::string> &args, const std::string &cwd)
{
    return Run(program, args, cwd, RunOptions());
}

RunResult Run(const std::string &program, const std::vector<std::string> &args, const std::string &cwd,
              const RunOptions &options)
{
    testing_support::TempDir capture;
    std::string out_file = capture.file("stdout");
    std::string err_file = capture.file("stderr");
    std::string rc_file = capture.file("rc");

    // The program gets exactly these arguments; "<&-" closes standard input.
    std::string command = "cd " + shell_quote(cwd) + " && " + ShellWords(program);
    for (const std::string &arg : args)
        command += " " + shell_quote(arg);
    command += " <&-";
    switch (options.output) {
    case RunOptions::Output::Captured:
        command += " >" + shell_quote(out_file);
        break;
    case RunOptions::Output::BrokenPipe:
        break; // set up below, before the shell starts
    case RunOptions::Output::Closed:
        command += " >&-";
        break;
    case RunOptions::Output::Full:
        command += " >/dev/full";
        break;
    }
    command += " 2>" + shell_quote(err_file);
    command += "; echo $? >" + shell_quote(rc_file);

    EXPECT_TRUE(run_shell(command, options, capture.path())) << "the shell could not run: " << command;

    RunResult result;
    result.out = testing_support::ReadBytes(out_file);
    result.err = testing_support::ReadBytes(err_file);
    // The Windows runtime writes the console streams in text mode: each
    // line ends in CR LF, which the checks read as LF.
    if (WindowsPrograms()) {
        result.out = drop_cr_before_lf(result.out);
        result.err = drop_cr_before_lf(result.err);
    }
    std::string rc = testing_support::ReadBytes(rc_file);
    result.exit_code = rc.empty() ? -1 : std::atoi(rc.c_str());
    return result;
}

} // namespace e2e
