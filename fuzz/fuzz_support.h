#ifndef FUZZ_FUZZ_SUPPORT_H
#define FUZZ_FUZZ_SUPPORT_H

// Shared by the fuzz harnesses. Each harness defines LLVMFuzzerTestOneInput
// and is linked either with libFuzzer (clang, GC_FUZZ) or with the plain
// replay driver (replay_main.cpp), which feeds it the checked-in inputs.
//
// A harness reports a broken property with FUZZ_CHECK: it prints what failed
// and aborts, which libFuzzer and the replay driver both count as a crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);            \
            std::fflush(stderr);                                                                             \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {

// A folder of this process under the system's temporary folder, created on
// first use and removed when the process ends normally. Harnesses that go
// through files (XML documents, blob files) work inside it.
const std::filesystem::path &ScratchDir();

// Writes the bytes as path, replacing it; aborts when it cannot.
void WriteFile(const std::filesystem::path &path, const void *data, size_t size);

// The bytes of path; aborts when it cannot be read.
std::string ReadFile(const std::filesystem::path &path);

} // namespace fuzz

#endif // FUZZ_FUZZ_SUPPORT_H
