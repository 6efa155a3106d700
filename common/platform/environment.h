#ifndef COMMON_PLATFORM_ENVIRONMENT_H
#define COMMON_PLATFORM_ENVIRONMENT_H

// Platform: temporary folder and file names.

#endif // COMMON_PLATFORM_ENVIRONMENT_H
