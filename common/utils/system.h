#ifndef COMMON_UTILS_SYSTEM_H
#define COMMON_UTILS_SYSTEM_H

// Utils: random numbers, zlib, registry values, commands and programs.
//
// The cryptographic helpers draw from the system's random source and end the
// process with exit status -1 (after a message on standard error) when it
// fails; they have no failure result. The others report failure through
// their result only and print nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/platform/system.h"

namespace Utils {

// A number in [min, max) from the cryptographic source; min when max is not
// above min.
uint64_t RandomInt(uint64_t min, uint64_t max);

// length ASCII letters of both cases from the cryptographic source.
std::string RandomString(uint64_t length);

// A float in [0, 1]: a random 16-bit number divided by 65535.
float RandomProbability();

// Fills buffer with size bytes from the cryptographic source.
void GetRandomData(void *buffer, size_t size);

// length ASCII letters from the runtime's pseudo-random generator, seeded
// from the clock on the first call.
std::string GetRandomString(uint64_t length);

// Compresses source into dest in the zlib format at the default level.
// *dest_length is the room on entry and the compressed size on return. False
// when zlib fails (room too small included) or source_length is above 4 GiB.
bool CompressZlib(void *dest, uint32_t *dest_length, const void *source, uint64_t source_length);

// Inflates source into dest with one pass; window_bits as zlib takes them
// (zlib, raw deflate or gzip framing). False, *dest_length untouched, when the
// stream cannot be set up. Otherwise *dest_length becomes the number of bytes
// produced and the result says whether the stream was released cleanly: a
// damaged or truncated input, or a destination too small, shows only in that
// count.
bool UncompressZlib(void *dest, uint32_t *dest_length, const void *source, uint32_t source_length,
                    int window_bits);

// Registry paths: the key path below root, a backslash (or '/'), the value's
// name; a path ending in the separator addresses the key's default value, a
// path without one addresses nothing and fails at once.

// True when the value was read into dest and is exactly size bytes long; a
// shorter value is still copied but gives false, a longer one fails.
bool GetRegistryValueBinary(HKEY root, const std::string &path, void *dest, uint64_t size);

// True when size bytes of data were stored as a binary value (creating the
// key). False for sizes that do not fit a 32-bit count.
bool SetRegistryValueBinary(HKEY root, const std::string &path, const void *data, uint64_t size);

// True when a text value of at most 256 bytes was read into output (up to
// its first NUL); output is untouched on failure or for any other type.
bool GetRegistryValueString(HKEY root, const std::string &path, std::string &output);

// Runs program with args through the command interpreter, each argument
// arriving as one literal argument. Returns the command's exit code, -1
// when it could not run or did not exit normally.
int RunCmd(const std::string &program, const std::vector<std::string> &args);

// Starts program with args directly. With wait: its exit code (-1 when it
// did not exit normally); without: 0. -1 when it cannot be started.
int RunProgram(const std::string &program, const std::vector<std::string> &args, bool wait);

} // namespace Utils

#endif // COMMON_UTILS_SYSTEM_H
