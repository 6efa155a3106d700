#ifndef COMMON_PLATFORM_POSIX_REPLACE_AT_H
#define COMMON_PLATFORM_POSIX_REPLACE_AT_H

// The one rule for new files that replace an entry, relative to an open
// folder or to the current folder (AT_FDCWD), shared by OpenReplacement and
// Folder; nothing outside common/platform/posix/ includes this.

#include <cstdio>
#include <string>

#include "common/platform/folder.h"

namespace Platform {

// Creates the new file temp (relative to dirfd) that is to replace target,
// as Folder::CreateReplacement describes, and returns it open for writing:
// the descriptor, or -1 with errno set.
int CreateReplacementFdAt(int dirfd, const std::string &target, const std::string &temp, ReplaceRules rules,
                          bool *in_place, bool *existed);

// CreateReplacementFdAt as a stream; existed may be null.
FILE *CreateReplacementAt(int dirfd, const std::string &target, const std::string &temp, ReplaceRules rules,
                          bool *in_place, bool *existed);

} // namespace Platform

#endif // COMMON_PLATFORM_POSIX_REPLACE_AT_H
