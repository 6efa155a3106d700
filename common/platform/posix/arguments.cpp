// The arguments of main: the shell has expanded wildcards already, and the
// bytes are passed on as they came.
#include "common/platform/console.h"

namespace Platform {

std::vector<std::string> Utf8Arguments(int argc, char **argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; i++)
        args.push_back(argv[i] ? argv[i] : "");
    return args;
}

} // namespace Platform
