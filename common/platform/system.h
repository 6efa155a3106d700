#ifndef COMMON_PLATFORM_SYSTEM_H
#define COMMON_PLATFORM_SYSTEM_H

// Platform: cryptographic random bytes, registry store, running programs.

#endif // COMMON_PLATFORM_SYSTEM_H
