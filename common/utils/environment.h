#ifndef COMMON_UTILS_ENVIRONMENT_H
#define COMMON_UTILS_ENVIRONMENT_H

// Utils: application-data folder, temporary files and executable versions.

#include <string>

namespace Utils {

// The value of the environment variable "APPDATA", unchanged. When it is not
// set, prints "APPDATA doesn't exist in this system.\n" and throws a
// std::runtime_error with that text; nothing in the program catches it.
std::string GetAppData();

// True when name is a regular file in the application-data folder. Throws as
// GetAppData.
bool AppDataFileExists(const std::string &name);

// The normalised ("/") path of name in the application-data folder. Throws
// as GetAppData.
std::string GetAppDataPath(std::string name);

// A new file in the system's temporary folder, named by the first three
// bytes of prefix, hexadecimal digits and ".TMP" as the system writes them
// (on POSIX: four upper-case digits), with suffix appended. The file is
// created (empty, for the user only) so that the name is ours. "<NULL>" when
// the folder is unknown or too long, or when no file could be created; and
// when those three bytes of prefix or suffix hold a separator ('/', '\' or
// a NUL byte), which is refused rather than passed on, since the name would
// then lie outside the temporary folder (a suffix of "/../x" would climb out).
std::string GetTempFile(const std::string &prefix, const std::string &suffix);

// A random file name, relative to the current folder (below "temp/" with
// in_temp_dir, which is created), ending in suffix as an extension, that no
// regular file has yet. The name is only tested, not reserved.
std::string GetTempFileLocal(const std::string &suffix, bool in_temp_dir);

// The file version of a Windows executable as major + minor / 100 + build /
// 1000, read from its version resource; 0 for a file that cannot be read,
// that is not such an executable, or whose version resource is missing or
// damaged.
float GetExeVersion(const std::string &path);

} // namespace Utils

#endif // COMMON_UTILS_ENVIRONMENT_H
