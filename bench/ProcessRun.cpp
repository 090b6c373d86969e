/*
 * Measures one command with fork, exec and wait4, which reports the child's own peak memory with
 * its status, and can empty the kernel's file caches.
 */
#include "ProcessRun.h"

#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

ProcessRun runProcess(const std::vector<std::string>& arguments, bool keepOutput,
                      std::optional<long> openFiles)
{
    int pipeEnds[2] = {-1, -1};
    if (keepOutput && ::pipe(pipeEnds) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = keepOutput ? pipeEnds[1] : ::open("/dev/null", O_WRONLY);
        ::dup2(out, 1);
        if (!keepOutput)
            ::dup2(out, 2);
        if (keepOutput)
            ::close(pipeEnds[0]);
        ::close(out);
        if (openFiles) {
            // Set in the child, after the fork, so the benchmark's own limit stays as it was.
            const rlimit limit{rlim_t(*openFiles), rlim_t(*openFiles)};
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(126);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ProcessRun run;
    // The pipe is emptied before the wait, since a child with a full pipe would never exit. The
    // parent's write end must be closed first, or the read would never see the end.
    if (keepOutput) {
        ::close(pipeEnds[1]);
        char buffer[4096];
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            run.output.append(buffer, std::size_t(got));
        ::close(pipeEnds[0]);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    // Also catches a child that never ran the command: it exits with 126 or 127.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

bool dropPageCache()
{
    ::sync();
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
    const bool dropped = fd >= 0 && ::write(fd, "3", 1) == 1;
    if (fd >= 0)
        ::close(fd);
    return dropped;
}
