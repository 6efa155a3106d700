#ifndef COMMON_DEBUG_H
#define COMMON_DEBUG_H

// Console output of the whole program. Both printers format into a 1024-byte
// buffer (at most 1023 characters reach the stream), add no newline and do
// not flush. Texts are UTF-8; a Windows console window shows them as such
// (Platform::WriteText).
//
// Sizes and 64-bit numbers are printed with the standard conversions
// ("%zu", "%zd", "%" PRIu64, ...), which give the same text as the Windows
// runtime's "%Id" and "%I64u". A 16-bit string is converted to UTF-8 by the
// caller (Utils::Ucs2ToUtf8) and printed with "%s".

// Brings in the C runtime's own format flavour where it has one.
#include <cstdio>

// mingw-w64 names the flavour its printf follows (the C99 one in our Windows
// build); plain "printf" there would mean the old msvcrt conversions, which
// lack "%zd" and "%llu".
#if defined(__GNUC__) && defined(__MINGW_PRINTF_FORMAT)
#define GC_PRINTF_LIKE(fmt, args) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, args)))
#elif defined(__GNUC__)
#define GC_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define GC_PRINTF_LIKE(fmt, args)
#endif

// Prints to standard error. Returns the length of the text, -1 when it was
// cut to 1023 characters (or could not be formatted). When the heap has no
// buffer to spare, the text is formatted on the stack: a message that
// reports running out of memory still gets out.
int DebugPrintf(const char *format, ...) GC_PRINTF_LIKE(1, 2);

// Prints to standard output; results as DebugPrintf.
int UserPrintf(const char *format, ...) GC_PRINTF_LIKE(1, 2);

// Sets the debug level and returns the previous one. The printers ignore it.
int set_debug_level(int level);

// Adds delta to the debug level and returns the previous one.
int mod_debug_level(int delta);

#endif // COMMON_DEBUG_H
