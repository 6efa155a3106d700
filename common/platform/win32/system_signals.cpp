#include "common/platform/system.h"

namespace Platform {

// A write to a closed pipe or past a quota fails with an error here; there
// is no signal to turn off.
void KeepRunningOnRefusedWrites()
{
}

} // namespace Platform
