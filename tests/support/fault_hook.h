#ifndef TESTS_SUPPORT_FAULT_HOOK_H
#define TESTS_SUPPORT_FAULT_HOOK_H

// Calls of the platform layer's folder made to fail in the test's own
// process, through Platform::SetFaultHook, for as long as the object lives.

#include <string>

#include "common/platform/fault_injection.h"

namespace testing_support {

// Counts the folder's calls from its construction on and fails some with
// error, as the system would have answered them: an errno value on POSIX,
// a GetLastError code on Windows. One at a time; not thread-safe.
class FailingCall {
public:
    // Fails the call numbered fail_at (1 for the first), once.
    FailingCall(int fail_at, unsigned long error);
    // Fails every call of the kind only; the others go to the system.
    FailingCall(Platform::FaultCall only, unsigned long error);
    ~FailingCall();
    FailingCall(const FailingCall &) = delete;
    FailingCall &operator=(const FailingCall &) = delete;

    // The calls made so far.
    int Calls() const;
    // Whether the call numbered fail_at was made (and failed).
    bool Failed() const;
    // The last call that failed and the name it was given.
    Platform::FaultCall FailedCall() const;
    const std::string &FailedName() const;

private:
    void Install();

    Platform::FaultHook previous_;
};

} // namespace testing_support

#endif // TESTS_SUPPORT_FAULT_HOOK_H
