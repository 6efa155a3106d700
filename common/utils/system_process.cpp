/*
 * Both helpers pass their arguments straight to the platform layer and return its result
 * unchanged.
 */
#include "common/utils/system.h"

namespace Utils {

int RunCmd(const std::string &program, const std::vector<std::string> &args)
{
    return Platform::RunShellCommand(program, args);
}

int RunProgram(const std::string &program, const std::vector<std::string> &args, bool wait)
{
    return Platform::StartProgram(program, args, wait);
}

} // namespace Utils
