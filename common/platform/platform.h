#ifndef COMMON_PLATFORM_PLATFORM_H
#define COMMON_PLATFORM_PLATFORM_H

// The only door to the operating system. Everything in namespace Platform is
// implemented once per system: common/platform/posix/ here, and a Windows
// implementation can sit beside it in common/platform/win32/ without any
// caller changing. No other file of the tree calls an OS-specific API.
#include "common/platform/console.h"
#include "common/platform/filesystem.h"
#include "common/platform/system.h"
#include "common/platform/environment.h"
#include "common/platform/thread.h"

#endif // COMMON_PLATFORM_PLATFORM_H
