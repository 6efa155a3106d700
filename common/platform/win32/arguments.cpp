// The command line in UTF-16, expanded and split by the runtime.
#include "common/platform/console.h"

#include "common/platform/win32/wide.h"

// The Windows runtime hands wildcard arguments to main expanded, as a
// command prompt user expects ("*.mtl" arrives as the matching names); on
// POSIX the shell does this. mingw-w64 leaves it off unless the program
// asks for it with this flag, which its start-up code reads before main.
extern "C" {
int _dowildcard = -1;

// The runtime's splitter of the UTF-16 command line, the one its start-up
// code calls for wmain; the runtime's headers do not declare it. The last
// argument points to the allocation mode of new (its start-up record).
int __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***env, int expand_wildcards, int *new_mode);
}

namespace Platform {

std::vector<std::string> Utf8Arguments(int argc, char **argv)
{
    int wide_argc = 0;
    wchar_t **wide_argv = nullptr;
    wchar_t **wide_env = nullptr;
    int new_mode = 0;
    std::vector<std::string> args;
    if (__wgetmainargs(&wide_argc, &wide_argv, &wide_env, _dowildcard, &new_mode) == 0 && wide_argv) {
        for (int i = 0; i < wide_argc; i++)
            args.push_back(FromWide(wide_argv[i]));
        return args;
    }
    // Not to be had: the arguments as main got them.
    for (int i = 0; i < argc; i++)
        args.push_back(argv[i] ? argv[i] : "");
    return args;
}

} // namespace Platform
