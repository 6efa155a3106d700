/*
 * Refused writes then return an error instead of ending the process.
 */
#include "common/platform/system.h"

#include <csignal>

namespace Platform {

void KeepRunningOnRefusedWrites()
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace Platform
