/*
 * Forks a child that asks to be traced, stops itself and then runs body, while the parent sets the
 * tracing options, opens the child's memory file and resumes it from one system-call stop to the
 * next. At each call entry the parent builds a SyscallEntry, whose StringArgument reads strings
 * through that memory file and keeps any failure in Unreadable, and asks selects whether the entry
 * counts. The n-th entry that counts gets the child killed before the call runs. The child's own
 * end, or a failure of tracing, ends the loop instead, and the failures kill and reap the child
 * through untraced.
 */
#include "support/syscall_trace.h"

#ifdef __linux__

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

// Upper bound on the bytes StringArgument returns for one string.
const size_t kMaxString = 4096;

std::string system_error(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Kills the traced child and waits for its end.
void kill_child(pid_t child)
{
    kill(child, SIGKILL);
    int status = 0;
    // Retried only when a signal interrupts the wait, so that the killed child is always reaped.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// The result keeps its default end, Untraced, and carries the reason.
TraceResult untraced(pid_t child, const std::string &reason)
{
    kill_child(child);
    TraceResult result;
    result.reason = reason;
    return result;
}

// The child's end as TraceResult::Ended tells it.
TraceResult ended(int status)
{
    TraceResult result;
    result.end = TraceResult::End::Ended;
    // A child killed by signal 11 gives -11.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return result;
}

} // namespace

SyscallEntry::SyscallEntry(int pid, int memory, uint64_t number, const uint64_t *arguments)
    : pid_(pid), memory_(memory), number_(number)
{
    // Copies six words, so arguments must point to at least six.
    std::memcpy(arguments_, arguments, sizeof(arguments_));
}

std::string SyscallEntry::StringArgument(int index) const
{
    std::string text;
    char chunk[256];
    const uint64_t address = arguments_[index];
    // Reads 256-byte chunks at the child's address plus what is already read. A string with no NUL
    // within 4096 bytes comes back cut at exactly 4096, because each chunk adds at most 256 and
    // the check runs before each read.
    while (text.size() < kMaxString) {
        ssize_t got = pread(memory_, chunk, sizeof(chunk), off_t(address + text.size()));
        if (got <= 0) {
            // pread returning 0 sets no errno, so EIO gives the message a cause.
            if (got == 0)
                errno = EIO;
            unreadable_ = system_error(("memory of process " + std::to_string(pid_)).c_str());
            // The caller sees "" and KillAtSyscall then reads Unreadable and ends the trace.
            return "";
        }
        const void *end = std::memchr(chunk, '\0', size_t(got));
        if (end) {
            text.append(chunk, size_t(static_cast<const char *>(end) - chunk));
            return text;
        }
        text.append(chunk, size_t(got));
    }
    return text;
}

TraceResult KillAtSyscall(const std::function<int()> &body,
                          const std::function<bool(const SyscallEntry &)> &selects, int n)
{
    pid_t child = fork();
    if (child < 0)
        return {TraceResult::End::Untraced, 0, system_error("fork")};
    if (child == 0) {
        // Refused: the exit code says why, before the stop that tracing
        // begins with.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(errno);
        // The stop lets the parent set its options before body runs, so that every system call of
        // body is seen.
        raise(SIGSTOP);
        _exit(body());
    }

    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return untraced(child, system_error("waitpid"));
    // No stop means PTRACE_TRACEME failed and the child already exited with its errno, or it died,
    // so there is nothing left to kill.
    if (!WIFSTOPPED(status)) {
        TraceResult result;
        result.reason = std::string("PTRACE_TRACEME: ") +
                        (WIFEXITED(status) ? std::strerror(WEXITSTATUS(status)) : "the child died");
        return result;
    }
    // TRACESYSGOOD marks system-call stops as SIGTRAP | 0x80, which sets them apart from a real
    // SIGTRAP. EXITKILL kills the child if this process dies.
    if (ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
        return untraced(child, system_error("PTRACE_SETOPTIONS"));
    const std::string memory_path = "/proc/" + std::to_string(child) + "/mem";
    int memory = open(memory_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (memory < 0)
        return untraced(child, system_error(memory_path.c_str()));

    TraceResult result;
    int selected = 0;
    int deliver = 0; // the signal the child stopped with, passed on (not the first stop's)
    for (;;) {
        // Runs the child to its next system-call stop, handing on the signal held from the last
        // stop, if any.
        if (ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void *>(intptr_t(deliver))) != 0) {
            result = untraced(child, system_error("PTRACE_SYSCALL"));
            break;
        }
        deliver = 0;
        if (waitpid(child, &status, 0) != child) {
            result = untraced(child, system_error("waitpid"));
            break;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            result = ended(status);
            break;
        }
        // Any other stop is a signal meant for the child. It is held in deliver and passed on at
        // the next resume.
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            deliver = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info;
        std::memset(&info, 0, sizeof(info));
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void *>(sizeof(info)), &info) <= 0) {
            result = untraced(child, system_error("PTRACE_GET_SYSCALL_INFO"));
            break;
        }
        // Exit stops are skipped, so each call counts once, at its entry.
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;
        SyscallEntry entry(child, memory, info.entry.nr, info.entry.args);
        const bool chosen = selects(entry);
        // Checked after selects because selects may have read string arguments.
        if (!entry.Unreadable().empty()) {
            result = untraced(child, entry.Unreadable());
            break;
        }
        // selected grows only for chosen entries. With n = 2, the child dies at the second chosen
        // entry.
        if (chosen && ++selected == n) {
            // SIGKILL ends a child that stands at the entry of a call
            // without letting the call run.
            kill_child(child);
            result.end = TraceResult::End::Killed;
            break;
        }
    }
    close(memory);
    return result;
}

} // namespace testing_support

#endif // __linux__
