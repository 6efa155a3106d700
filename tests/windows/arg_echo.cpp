// A helper the Windows unit tests start to see the arguments a started
// program receives (in UTF-8, as the converter takes them):
//   arg_echo FILE TEXT       writes TEXT to FILE, byte for byte
//   arg_echo --exit N        ends with exit code N
//   arg_echo --late FILE     waits a moment, then writes "x" to FILE
// Any other command line ends with 100 plus the argument count.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/console.h"
#include "common/platform/filesystem.h"

namespace {

bool write_file(const std::string &path, const std::string &text)
{
    FILE *out = Platform::OpenFile(path, "wb");
    if (!out)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && ok;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args = Platform::Utf8Arguments(argc, argv);
    if (args.size() != 3)
        return 100 + static_cast<int>(args.size());
    if (args[1] == "--exit")
        return std::atoi(args[2].c_str());
    if (args[1] == "--late") {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return write_file(args[2], "x") ? 0 : 1;
    }
    return write_file(args[1], args[2]) ? 0 : 1;
}
