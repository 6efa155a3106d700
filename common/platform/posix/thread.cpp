/*
 * Runs a task on a new pthread with the requested stack size and blocks until it ends; a Job on
 * the caller's stack carries the task in and any escaping exception back out, where it is
 * rethrown.
 */
#include "common/platform/thread.h"

#include <exception>
#include <new>
#include <pthread.h>

namespace Platform {

namespace {

struct Job {
    const std::function<void()> *task;
    std::exception_ptr failure;
};

void *run_job(void *argument)
{
    Job *job = static_cast<Job *>(argument);
    try {
        (*job->task)();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

} // namespace

void RunWithStack(size_t stack_size, const std::function<void()> &task)
{
    Job job{&task, nullptr};
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        throw std::bad_alloc();
    pthread_t thread;
    // The && stops before pthread_create when the size is refused.
    bool started = pthread_attr_setstacksize(&attributes, stack_size) == 0 &&
                   pthread_create(&thread, &attributes, run_job, &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!started)
        throw std::bad_alloc();
    // The join must come first, since the thread uses job by address and sets failure.
    pthread_join(thread, nullptr);
    if (job.failure)
        std::rethrow_exception(job.failure);
}

} // namespace Platform
