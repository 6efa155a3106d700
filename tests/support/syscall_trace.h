#ifndef TESTS_SUPPORT_SYSCALL_TRACE_H
#define TESTS_SUPPORT_SYSCALL_TRACE_H

// A child process stopped for good at a chosen system call: traced by the
// test (ptrace), killed while it stands at the entry of the call, so that
// the call never runs and everything before it has. Unlike a kill that
// follows what the child shows (a file event, a message), where it lands
// does not depend on how fast the machine is. Linux only.

#ifdef __linux__

#include <cstdint>
#include <functional>
#include <string>

namespace testing_support {

// A system call of the traced child at its entry, before it runs.
class SyscallEntry {
public:
    SyscallEntry(int pid, int memory, uint64_t number, const uint64_t *arguments);

    uint64_t Number() const { return number_; }
    uint64_t Argument(int index) const { return arguments_[index]; }
    // The NUL-terminated string (at most 4096 bytes) that argument index
    // points to in the child's memory; "" when it cannot be read, which then
    // ends the trace as Untraced.
    std::string StringArgument(int index) const;
    // Why a string could not be read; "" when every one could.
    const std::string &Unreadable() const { return unreadable_; }

private:
    int pid_;
    int memory_; // the child's /proc/PID/mem, open for reading
    uint64_t number_;
    uint64_t arguments_[6];
    mutable std::string unreadable_;
};

// How a traced child ended.
struct TraceResult {
    enum class End {
        Killed,   // at the entry of the call selected, which did not run
        Ended,    // by itself before that call (exit_code, or -signal)
        Untraced, // it could not be traced here: reason says why
    };
    End end = End::Untraced;
    int exit_code = 0;
    std::string reason;
};

// Runs body in a child process traced by this one (the child exits with
// what body returns), and kills the child at the entry of the n-th system
// call (n >= 1, counted from just before body) for which selects returns
// true. Only the child's own thread is
// traced: body starts no thread. The child dies with this process too. A
// system without ptrace, or without PTRACE_GET_SYSCALL_INFO (Linux before
// 5.3), or that keeps a tracer from the child's memory, gives Untraced; the
// caller then skips.
TraceResult KillAtSyscall(const std::function<int()> &body,
                          const std::function<bool(const SyscallEntry &)> &selects, int n);

} // namespace testing_support

#endif // __linux__

#endif // TESTS_SUPPORT_SYSCALL_TRACE_H
