#include "common/debug.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

#include "common/platform/console.h"

namespace {

int debug_level = 0;

constexpr size_t kPrintBufferSize = 1024;

// Formats into buffer (kPrintBufferSize bytes) and writes it to stream.
int format_and_write(char *buffer, FILE *stream, const char *format, va_list args)
{
    int needed = std::vsnprintf(buffer, kPrintBufferSize, format, args);
    if (needed < 0)
        return -1; // the formatter failed: nothing usable to print

    Platform::WriteText(stream, buffer);
    // Like the Windows formatter: the length when the text fitted, -1 when it
    // had to be cut to the buffer.
    return (static_cast<size_t>(needed) < kPrintBufferSize) ? needed : -1;
}

// Out of line, so that the common path keeps its stack small.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
int format_and_write_on_stack(FILE *stream, const char *format, va_list args)
{
    char buffer[kPrintBufferSize];
    return format_and_write(buffer, stream, format, args);
}

int vprint_to(FILE *stream, const char *format, va_list args)
{
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPrintBufferSize]);
    // The message that reports running out of memory must still get out:
    // without a block from the heap it is formatted on the stack.
    if (!buffer)
        return format_and_write_on_stack(stream, format, args);
    return format_and_write(buffer.get(), stream, format, args);
}

} // namespace

int DebugPrintf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vprint_to(stderr, format, args);
    va_end(args);
    return result;
}

int UserPrintf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int result = vprint_to(stdout, format, args);
    va_end(args);
    return result;
}

int set_debug_level(int level)
{
    int previous = debug_level;
    debug_level = level;
    return previous;
}

int mod_debug_level(int delta)
{
    int previous = debug_level;
    debug_level += delta;
    return previous;
}
