/*
 * Replaces the Platform fault hook with one that counts every call it is asked about and returns
 * the stored error for the chosen call, 0 for the rest. Its state is one global, so only one
 * FailingCall works at a time; each constructor resets that state and the destructor puts back the
 * earlier hook.
 */
#include "support/fault_hook.h"

namespace testing_support {

namespace {

// The state of the one FailingCall alive: the hook is a plain function.
struct Countdown {
    int calls = 0;
    int fail_at = 0;
    bool one_kind = false;
    Platform::FaultCall only = Platform::FaultCall::Open;
    unsigned long error = 0;
    int failed = 0;
    Platform::FaultCall failed_call = Platform::FaultCall::Open;
    std::string failed_name;
};

Countdown countdown;

unsigned long answer(Platform::FaultCall call, const std::string &name)
{
    countdown.calls++;
    // The count rises before the check, so fail_at 3 fails the third call and fail_at 0 never
    // fails; one_kind fails every call of that kind.
    if (countdown.one_kind ? call != countdown.only : countdown.calls != countdown.fail_at)
        return 0;
    countdown.failed++;
    countdown.failed_call = call;
    countdown.failed_name = name;
    return countdown.error;
}

} // namespace

FailingCall::FailingCall(int fail_at, unsigned long error)
{
    countdown = Countdown();
    countdown.fail_at = fail_at;
    countdown.error = error;
    Install();
}

FailingCall::FailingCall(Platform::FaultCall only, unsigned long error)
{
    countdown = Countdown();
    countdown.one_kind = true;
    countdown.only = only;
    countdown.error = error;
    Install();
}

void FailingCall::Install()
{
    previous_ = Platform::SetFaultHook(answer);
}

FailingCall::~FailingCall()
{
    Platform::SetFaultHook(previous_);
}

int FailingCall::Calls() const
{
    return countdown.calls;
}

bool FailingCall::Failed() const
{
    return countdown.failed > 0;
}

Platform::FaultCall FailingCall::FailedCall() const
{
    return countdown.failed_call;
}

const std::string &FailingCall::FailedName() const
{
    return countdown.failed_name;
}

} // namespace testing_support
