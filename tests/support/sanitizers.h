#ifndef TESTS_SUPPORT_SANITIZERS_H
#define TESTS_SUPPORT_SANITIZERS_H

// Whether the tests run under AddressSanitizer. Its shadow memory takes
// terabytes of address space, so no address-space limit can be set there,
// and its unoptimised build makes bulk work (hashing gigabytes) take minutes:
// tests of that kind skip under it and run in the plain build.
#if defined(__SANITIZE_ADDRESS__)
#define GC_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GC_TEST_ADDRESS_SANITIZER 1
#endif
#endif

namespace testing_support {

#ifdef GC_TEST_ADDRESS_SANITIZER
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

} // namespace testing_support

#endif // TESTS_SUPPORT_SANITIZERS_H
