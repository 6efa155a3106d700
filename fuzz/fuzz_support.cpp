/*
 * Gives each fuzzing process a private temporary folder, plus file helpers that abort on any
 * failure instead of returning an error. The folder lives in a function-local static, so the first
 * call to ScratchDir creates it and its destructor removes it at normal process exit. WriteFile
 * and ReadFile take full paths and never touch the folder themselves; harnesses build paths under
 * ScratchDir and pass them in.
 */
#include "fuzz/fuzz_support.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

namespace fuzz {

namespace {

struct Scratch {
    std::filesystem::path path;

    Scratch()
    {
        // Several fuzzing jobs run at once: each process takes a folder of
        // its own under a random name.
        std::random_device device;
        // Mixing the clock into the device's value keeps names apart even where std::random_device
        // gives the same value in every process.
        std::mt19937_64 random(
            device() ^ static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        path = std::filesystem::temp_directory_path() / ("gc_fuzz_" + std::to_string(random()));
        std::error_code error;
        // Clears any folder already there under the same name, so a run never starts with files
        // left by another; its error is overwritten by the next call and only creation failures
        // are reported.
        std::filesystem::remove_all(path, error);
        std::filesystem::create_directories(path, error);
        if (error) {
            std::fprintf(stderr, "cannot create %s: %s\n", path.string().c_str(), error.message().c_str());
            std::abort();
        }
    }
    ~Scratch()
    {
        std::error_code error;
        // Errors are ignored here: a folder that cannot be removed at exit is left behind rather
        // than failing the run.
        std::filesystem::remove_all(path, error);
    }
};

} // namespace

const std::filesystem::path &ScratchDir()
{
    static Scratch scratch;
    return scratch.path;
}

void WriteFile(const std::filesystem::path &path, const void *data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
    // Closing before the check flushes the stream's buffer, so a failure of the last buffered
    // write also sets the failed state and aborts.
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        std::abort();
    }
}

std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.string().c_str());
        std::abort();
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace fuzz
