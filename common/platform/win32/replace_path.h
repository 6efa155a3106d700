#ifndef COMMON_PLATFORM_WIN32_REPLACE_PATH_H
#define COMMON_PLATFORM_WIN32_REPLACE_PATH_H

// Shared by the Windows implementation files; nothing outside
// common/platform/win32/ includes this.

#include <cstdio>
#include <string>

#include "common/platform/folder.h"

namespace Platform {

// The C runtime's error number for a system error (GetLastError), for
// messages through strerror and for callers that test errno: ENOENT exactly
// when IsMissingError holds, so that a failure that cannot tell (a lost
// network path, a drive or a name the system refuses) never reads as
// absence; EINVAL for a code it does not know.
int ErrnoOf(unsigned long error);

// True when a system error (GetLastError) says that nothing stands at the
// name asked for: the one answer of "absent" among the failures of a look,
// and the one rule for it in the Windows code.
bool IsMissingError(unsigned long error);

// Creates the new file temp that is to replace target (both full paths),
// as Folder::CreateReplacement describes.
FILE *CreateReplacementPath(const std::string &target, const std::string &temp, ReplaceRules rules,
                            bool *in_place);

} // namespace Platform

#endif // COMMON_PLATFORM_WIN32_REPLACE_PATH_H
