#ifndef COMMON_PLATFORM_CONSOLE_H
#define COMMON_PLATFORM_CONSOLE_H

// Platform: the command line and the console. Texts are UTF-8.

#include <cstdio>
#include <string>
#include <vector>

namespace Platform {

// The program's arguments in UTF-8, the program name first. POSIX: argc and
// argv as given. Windows: taken anew from the system in UTF-16, since the
// argv that main receives is in the ANSI code page and loses every
// character outside it; wildcard arguments are expanded to the matching
// names as the runtime expands those of main.
std::vector<std::string> Utf8Arguments(int argc, char **argv);

// Writes text as fputs does and returns its result. On Windows a stream
// that is a console window receives the text as wide characters, so that
// names in every script show whatever the console's code page (bytes that
// are not UTF-8 show as U+FFFD); a pipe or a file receives the bytes as
// they are, as everywhere else.
int WriteText(FILE *stream, const char *text);

// Drops whatever is waiting on standard input, so that characters typed
// before a prompt do not answer it: on a terminal the typed-ahead input is
// discarded, a regular file is positioned at its end, a pipe is left alone.
// Never blocks, also when standard input is closed.
void DiscardPendingInput();

} // namespace Platform

#endif // COMMON_PLATFORM_CONSOLE_H
