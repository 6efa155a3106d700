// A helper the Windows unit tests start to see the arguments a started
// program receives (in UTF-8, as the converter takes them):
//   arg_echo FILE TEXT       writes TEXT to FILE, byte for byte
//   arg_echo --exit N        ends with exit code N
//   arg_echo --after GATE FILE
//                            waits for the file GATE to appear, then writes
//                            "after" to FILE; "timeout" when it has not
//                            appeared within 20 seconds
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
    if (args.size() == 4 && args[1] == "--after") {
        bool appeared = false;
        for (int i = 0; i < 2000 && !appeared; ++i) {
            Platform::FileStatus status;
            appeared = Platform::Stat64(args[2], &status);
            if (!appeared)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return write_file(args[3], appeared ? "after" : "timeout") ? 0 : 1;
    }
    if (args.size() != 3)
        return 100 + static_cast<int>(args.size());
    if (args[1] == "--exit")
        return std::atoi(args[2].c_str());
    return write_file(args[1], args[2]) ? 0 : 1;
}
