#ifndef COMMON_PLATFORM_THREAD_H
#define COMMON_PLATFORM_THREAD_H

// Platform: running work on a stack of a known size.

#include <cstddef>
#include <functional>

namespace Platform {

// Runs task on a new thread with a stack of stack_size bytes and waits for
// it to end, so that deep recursion does not depend on the stack the caller
// happens to have (1 MB on a Windows main thread, whatever the limit says on
// POSIX). An exception that leaves task is thrown again here. Throws
// std::bad_alloc when no such thread can be started.
void RunWithStack(size_t stack_size, const std::function<void()> &task);

} // namespace Platform

#endif // COMMON_PLATFORM_THREAD_H
