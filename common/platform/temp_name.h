#ifndef COMMON_PLATFORM_TEMP_NAME_H
#define COMMON_PLATFORM_TEMP_NAME_H

// Names for the new files that replace outputs, shared by the platform
// implementations; not for callers outside common/platform/.

#include <cstdio>
#include <functional>
#include <string>

namespace Platform {

// Creates the new file that is to replace the file name in folder (folder
// is empty or ends with its separator) under a fresh name: folder +
// HiddenFileName(name, NewFileTag() + ".tmp"). create(candidate) must create the file
// exclusively and return it open, or NULL with errno set (EEXIST when the
// name is taken: another candidate is tried). Returns the file with its
// name in *temp_path, or NULL with errno set.
FILE *CreateReplacementFile(const std::string &folder, const std::string &name,
                            const std::function<FILE *(const std::string &)> &create, std::string *temp_path);

} // namespace Platform

#endif // COMMON_PLATFORM_TEMP_NAME_H
