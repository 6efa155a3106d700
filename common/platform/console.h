#ifndef COMMON_PLATFORM_CONSOLE_H
#define COMMON_PLATFORM_CONSOLE_H

namespace Platform {

// Drops whatever is waiting on standard input, so that characters typed
// before a prompt do not answer it: on a terminal the typed-ahead input is
// discarded, a regular file is positioned at its end, a pipe is left alone.
// Never blocks, also when standard input is closed.
void DiscardPendingInput();

} // namespace Platform

#endif // COMMON_PLATFORM_CONSOLE_H
