#ifndef COMMON_SANITIZERS_H
#define COMMON_SANITIZERS_H

// Whether this build is instrumented by AddressSanitizer. GCC says so with
// __SANITIZE_ADDRESS__, clang only through __has_feature(address_sanitizer).
// Code steps aside for the sanitizer here: a heap of one's own would hide
// its blocks from the sanitizer's checks, and the sanitizer's shadow memory
// takes terabytes of address space, which no address-space limit leaves.

#if defined(__SANITIZE_ADDRESS__)
#define GC_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GC_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef GC_ADDRESS_SANITIZER
#define GC_ADDRESS_SANITIZER 0
#endif

// GC_ADDRESS_SANITIZER for an if.
constexpr bool kAddressSanitizer = GC_ADDRESS_SANITIZER != 0;

#endif // COMMON_SANITIZERS_H
