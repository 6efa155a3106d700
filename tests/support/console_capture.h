#ifndef TESTS_SUPPORT_CONSOLE_CAPTURE_H
#define TESTS_SUPPORT_CONSOLE_CAPTURE_H

// Runs code in-process as a program runs in a folder: with that folder as
// the current one, its standard output and standard error captured.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// What a call printed. On Windows the console streams end lines in CR LF,
// which reads back as LF here.
struct Printed {
    std::string out;
    std::string err;
};

// Calls call() with folder as the current folder and returns what it
// printed; the current folder is restored afterwards.
template <typename Call> Printed RunInFolder(const std::filesystem::path &folder, Call &&call)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    call();
    Printed printed;
    printed.out = testing::internal::GetCapturedStdout();
    printed.err = testing::internal::GetCapturedStderr();
    std::filesystem::current_path(previous);
    return printed;
}

} // namespace testing_support

#endif // TESTS_SUPPORT_CONSOLE_CAPTURE_H
