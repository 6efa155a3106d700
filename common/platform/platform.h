#ifndef COMMON_PLATFORM_PLATFORM_H
#define COMMON_PLATFORM_PLATFORM_H

// The only door to the operating system: no other file of the tree calls an
// OS-specific API. Everything in namespace Platform is declared once in the
// headers below and implemented twice, the build taking one of the two:
//
//   common/platform/posix/  Linux and other POSIX systems. Paths and texts
//       go to the system as the bytes they are; stand-ins take the place of
//       what only Windows has (the registry becomes a folder of files under
//       the user's configuration folder, the version resource is read from
//       the executable's own bytes, the shell's recursive delete is a walk
//       that never follows links).
//   common/platform/win32/  Windows, built with mingw-w64. The rest of the
//       tree keeps paths and texts in UTF-8; this implementation crosses to
//       UTF-16 at every system call and uses the wide-character calls only
//       (_wfopen, _wstat64, FindFirstFileExW, SHFileOperationW,
//       CreateProcessW, the registry's and the version API's W calls...).
//       Paths cross in the form that works whatever their length
//       (win32/wide.h: SystemPath), and the programs declare themselves
//       long-path aware in their manifest.
//       The command line is taken in UTF-16 and handed to main's callers in
//       UTF-8, and a console window receives text as wide characters, so
//       no name depends on the ANSI code page.
//
// Files of common/platform/ itself (wide_path.cpp) hold what both share.
#include "common/platform/console.h"
#include "common/platform/environment.h"
#include "common/platform/filesystem.h"
#include "common/platform/memory.h"
#include "common/platform/paths.h"
#include "common/platform/system.h"
#include "common/platform/thread.h"

#endif // COMMON_PLATFORM_PLATFORM_H
