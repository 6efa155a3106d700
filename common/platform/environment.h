#ifndef COMMON_PLATFORM_ENVIRONMENT_H
#define COMMON_PLATFORM_ENVIRONMENT_H

// Platform: environment variables, temporary file names, new files and the
// version resource of an executable. Texts and paths are UTF-8.

#include <cstdint>
#include <string>

namespace Platform {

// The separator that joins path components natively.
char PathSeparator();

// The value of the environment variable name, in UTF-8 on Windows as well.
// False when it is not set.
bool GetEnv(const std::string &name, std::string *value);

// The name the system gives the temporary file of prefix (its first three
// bytes) and unique in the system's temporary folder, without creating it:
// "<folder><pre><hex digits of unique's low 16 bits>.TMP", where unique must
// have a non-zero low half. "" when the folder is unknown, its path does not
// fit 245 characters, or the name does not fit 259.
std::string TempFileName(const std::string &prefix, uint32_t unique);

// Outcome of creating a file that must not exist yet.
enum class CreateResult {
    Created,
    Exists,
    Failed,
};

// Creates path as a new, empty file readable and writable by the user only;
// never opens or replaces a file (or a link) that is already there.
CreateResult CreateNewFile(const std::string &path);

// The file version (most and least significant halves) of the fixed file
// information in the version resource of the executable at path. False when
// the file cannot be read, is not an executable with a version resource, or
// the resource is damaged or its signature is not 0xFEEF04BD.
bool ReadFileVersion(const std::string &path, uint32_t &version_ms, uint32_t &version_ls);

} // namespace Platform

#endif // COMMON_PLATFORM_ENVIRONMENT_H
