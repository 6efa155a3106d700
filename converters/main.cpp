#include <string>
#include <vector>

#include "common/platform/console.h"
#include "converters/driver.h"

int main(int argc, char **argv)
{
    // Paths are UTF-8 everywhere inside, whatever the system gave main.
    std::vector<std::string> args = Platform::Utf8Arguments(argc, argv);
    std::vector<char *> utf8_argv;
    for (std::string &arg : args)
        utf8_argv.push_back(&arg[0]);
    utf8_argv.push_back(nullptr);
    return RunDriver(static_cast<int>(args.size()), utf8_argv.data());
}
