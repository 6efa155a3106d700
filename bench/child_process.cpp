// A bench tool, not part of the programs: it calls the POSIX process API
// directly, as the end-to-end test runner does, because the measurements it
// needs (a child's own peak memory from wait4) have no portable form.
#include "bench/child_process.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

ChildRun RunChild(const std::vector<std::string> &argv, const std::string &cwd, const std::string &out_path,
                  const std::string &err_path)
{
    ChildRun run;
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    // Everything the child needs is opened before the fork: after it, the
    // child only makes system calls.
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0 || err < 0) {
        for (int fd : {in, out, err})
            if (fd >= 0)
                close(fd);
        return run;
    }

    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        // dup2 clears the close-on-exec flag of the new descriptor.
        if (chdir(cwd.c_str()) != 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    close(in);
    close(out);
    close(err);
    if (child < 0)
        return run;

    int status = 0;
    struct rusage usage = {};
    pid_t waited;
    do {
        waited = wait4(child, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    auto end = std::chrono::steady_clock::now();
    if (waited != child)
        return run;

    run.wall_s = std::chrono::duration<double>(end - start).count();
    run.cpu_s = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.peak_mb = double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    run.ended = WIFEXITED(status);
    run.exit_code = run.ended ? WEXITSTATUS(status) : -1;
    return run;
}

double OwnPeakMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1;
}

std::string OwnExecutable()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    return std::string(path, size_t(length));
}

} // namespace bench
