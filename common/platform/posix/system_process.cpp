#include "common/platform/system.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Platform {

namespace {

// Quotes text for the POSIX shell: inside double quotes only ", \, $ and `
// keep a meaning, so escaping those four leaves every other byte literal.
std::string shell_quote(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// Exit code of a wait status; -1 when the process did not exit normally.
int exit_code(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int wait_for(pid_t pid)
{
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    return got == pid ? exit_code(status) : -1;
}

// In a fresh child: close every descriptor but the standard three and
// keep_fd, so the program inherits no handle of ours.
void close_inherited(int keep_fd)
{
    long limit = sysconf(_SC_OPEN_MAX);
    if (limit < 0 || limit > 65536)
        limit = 65536;
    for (int fd = 3; fd < limit; ++fd) {
        if (fd != keep_fd)
            close(fd);
    }
}

// Child side: replaces the process with the program; on failure reports
// errno through report_fd and ends.
[[noreturn]] void exec_program(char *const argv[], int report_fd)
{
    close_inherited(report_fd);
    execvp(argv[0], argv);
    int error = errno;
    ssize_t ignored = write(report_fd, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

} // namespace

int RunShellCommand(const std::string &program, const std::vector<std::string> &args)
{
    std::string command = program;
    for (const std::string &arg : args)
        command += " " + shell_quote(arg);
    int status = std::system(command.c_str());
    return status == -1 ? -1 : exit_code(status);
}

int StartProgram(const std::string &program, const std::vector<std::string> &args, bool wait)
{
    // Everything the child needs is built before fork: after it, the child
    // only makes calls that are safe there.
    if (program.empty())
        return -1;
    std::vector<std::string> strings;
    strings.reserve(args.size() + 1);
    strings.push_back(program);
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : strings)
        argv.push_back(&s[0]);
    argv.push_back(nullptr);

    // The pipe stays silent and closes on a successful exec; a failed exec
    // writes its errno into it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return -1;

    pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (pid == 0) {
        close(report[0]);
        if (!wait) {
            // Not waited for: an intermediate child starts the program and
            // ends at once, so the program is adopted and reaped by init.
            pid_t grandchild = fork();
            if (grandchild < 0) {
                int error = errno;
                ssize_t ignored = write(report[1], &error, sizeof error);
                (void)ignored;
                _exit(127);
            }
            if (grandchild > 0)
                _exit(0);
        }
        exec_program(argv.data(), report[1]);
    }

    close(report[1]);
    int error = 0;
    ssize_t got;
    do {
        got = read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(report[0]);

    if (!wait) {
        wait_for(pid); // the intermediate child
        return got > 0 ? -1 : 0;
    }
    int code = wait_for(pid);
    return got > 0 ? -1 : code;
}

} // namespace Platform
