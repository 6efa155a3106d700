#include "common/platform/thread.h"

#include <exception>
#include <new>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace Platform {

namespace {

struct Job {
    const std::function<void()> *task;
    std::exception_ptr failure;
};

// No exception may cross the thread's entry: each is carried back in the job.
DWORD WINAPI run_job(LPVOID argument)
{
    Job *job = static_cast<Job *>(argument);
    try {
        (*job->task)();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return 0;
}

} // namespace

void RunWithStack(size_t stack_size, const std::function<void()> &task)
{
    Job job{&task, nullptr};
    // The size reserves address space for the stack; pages are committed as
    // it grows.
    HANDLE thread =
        CreateThread(nullptr, stack_size, run_job, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread)
        throw std::bad_alloc();
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    if (job.failure)
        std::rethrow_exception(job.failure);
}

} // namespace Platform
