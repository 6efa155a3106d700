#ifndef COMMON_PLATFORM_ENVIRONMENT_H
#define COMMON_PLATFORM_ENVIRONMENT_H

// Platform: temporary folder and file names.

#include <string>

namespace Platform
{

// The separator that joins path components natively.
char PathSeparator();

// The system's temporary folder, ending in a separator; "" when none is
// known.
std::string GetTempFolder();

// Outcome of creating a file that must not exist yet.
enum class CreateResult {
    Created,
    Exists,
    Failed,
};

// Creates path as a new, empty file readable and writable by the user only;
// never opens or replaces a file (or a link) that is already there.
CreateResult CreateNewFile(const std::string &path);

} // namespace Platform

#endif // COMMON_PLATFORM_ENVIRONMENT_H
