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
// GC_TEST_CONSOLE_CRLF=1 says their console streams end lines in CR LF (the
// Windows runtime writes them in text mode), which the checks read as LF.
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
    static const std::string runner = env_or("GC_TEST_RUNNER", "");
    std::string command = "cd " + shell_quote(cwd) + " && ";
    if (!runner.empty())
        command += shell_quote(runner) + " ";
    command += shell_quote(program);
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
    static const bool console_crlf = env_or("GC_TEST_CONSOLE_CRLF", "") == "1";
    if (console_crlf) {
        result.out = drop_cr_before_lf(result.out);
        result.err = drop_cr_before_lf(result.err);
    }
    std::string rc = testing_support::ReadBytes(rc_file);
    result.exit_code = rc.empty() ? -1 : std::atoi(rc.c_str());
    return result;
}

} // namespace e2e
