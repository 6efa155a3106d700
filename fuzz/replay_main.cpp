// Plain driver of a fuzz harness for builds without libFuzzer: feeds it
// every file named on the command line, and every file under each folder
// named there (in sorted order, so a failure always names the same input).
// A harness that finds a fault aborts, and the test fails with the input's
// path printed just before.
//
//   gc_replay_<harness> fuzz/corpus/<harness> fuzz/regressions/<harness>
//
// A folder that does not exist holds no input; at least one path must exist.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_support.h"

int main(int argc, char **argv)
{
    std::vector<std::filesystem::path> inputs;
    bool any_exists = false;
    for (int i = 1; i < argc; i++) {
        std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            any_exists = true;
            for (const auto &entry : std::filesystem::recursive_directory_iterator(path)) {
                if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                    inputs.push_back(entry.path());
            }
        } else if (std::filesystem::is_regular_file(path, error)) {
            any_exists = true;
            inputs.push_back(path);
        }
    }
    if (!any_exists) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER... (none of them exists)\n", argv[0]);
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());

    for (const auto &path : inputs) {
        std::fprintf(stderr, "replaying %s\n", path.string().c_str());
        std::string bytes = fuzz::ReadFile(path);
        // A heap copy of exactly the input's size, so that a read past its
        // end is caught by AddressSanitizer as libFuzzer would catch it.
        std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), copy.get());
        LLVMFuzzerTestOneInput(copy.get(), bytes.size());
    }
    std::printf("%zu inputs replayed, no fault\n", inputs.size());
    return 0;
}
