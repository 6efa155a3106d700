#ifndef COMMON_PLATFORM_FILESYSTEM_H
#define COMMON_PLATFORM_FILESYSTEM_H

// Platform: directory listing, recursive delete, file status and 16-bit paths.

#endif // COMMON_PLATFORM_FILESYSTEM_H
