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

} // namespace

const std::string &Converter()
{
    static const std::string path = GC_CONVERTER;
    return path;
}

const std::string &ConverterFast()
{
    static const std::string path = GC_CONVERTER_FAST;
    return path;
}

RunResult Run(const std::string &program, const std::vector<std::string> &args, const std::string &cwd)
{
    testing_support::TempDir capture;
    std::string out_file = capture.file("stdout");
    std::string err_file = capture.file("stderr");
    std::string rc_file = capture.file("rc");

    // The program gets exactly these arguments; "<&-" closes standard input.
    std::string command = "cd " + shell_quote(cwd) + " && " + shell_quote(program);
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
    std::string rc = testing_support::ReadBytes(rc_file);
    result.exit_code = rc.empty() ? -1 : std::atoi(rc.c_str());
    return result;
}

} // namespace e2e
