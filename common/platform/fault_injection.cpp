// The tests' hook into the folder's system calls.
#include "common/platform/fault_injection.h"

namespace Platform {

namespace {

FaultHook installed_hook = nullptr;

} // namespace

FaultHook SetFaultHook(FaultHook hook)
{
    FaultHook previous = installed_hook;
    installed_hook = hook;
    return previous;
}

unsigned long InjectedFault(FaultCall call, const std::string &name)
{
    return installed_hook ? installed_hook(call, name) : 0;
}

} // namespace Platform
