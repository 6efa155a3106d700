#include "e2e/cli_runner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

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
    testing_support::TempDir capture;
    std::string out_file = capture.file("stdout");
    std::string err_file = capture.file("stderr");
    std::string rc_file = capture.file("rc");

    // The program gets exactly these arguments; "<&-" closes standard input.
    std::string command = "cd " + shell_quote(cwd) + " && " + ShellWords(program);
    for (const std::string &arg : args)
        command += " " + shell_quote(arg);
    command += " <&- >" + shell_quote(out_file) + " 2>" + shell_quote(err_file);
    command += "; echo $? >" + shell_quote(rc_file);

    std::string script = "sh -c " + shell_quote(command);
    int status = std::system(script.c_str());
    EXPECT_EQ(status, 0) << "the shell could not run: " << script;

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
