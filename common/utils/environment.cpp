/*
 * Reads the APPDATA environment variable, throwing when it is unset, and joins a file name onto
 * that folder, either to test whether the file exists or to give its normalised path.
 */
#include "common/utils/environment.h"

#include <stdexcept>

#include "common/debug.h"
#include "common/platform/environment.h"
#include "common/utils/files.h"

namespace Utils {

std::string GetAppData()
{
    // Read anew on every call: nothing is cached between calls.
    std::string value;
    if (!Platform::GetEnv("APPDATA", &value)) {
        static const char message[] = "APPDATA doesn't exist in this system.\n";
        DebugPrintf("%s", message);
        throw std::runtime_error(message);
    }
    return value;
}

bool AppDataFileExists(const std::string &name)
{
    // Each call reads APPDATA again, so it throws whenever the variable is unset.
    return FileExists(GetAppData() + Platform::PathSeparator() + name);
}

std::string GetAppDataPath(std::string name)
{
    // The "/" joiner is fine here because NormalizePath rewrites the whole path afterwards.
    return NormalizePath(GetAppData() + "/" + name);
}

} // namespace Utils
