#ifndef COMMON_UTILS_SYSTEM_H
#define COMMON_UTILS_SYSTEM_H

// Utils: random numbers, zlib, registry values, commands and programs.

#endif // COMMON_UTILS_SYSTEM_H
