/*
 * Runs a program in a forked child to its end, timing it from just before the fork to the end of
 * wait4, which also yields the child's peak resident set. The child's output goes to /dev/null, or
 * its standard output to a pipe that the caller reads in full before the wait.
 */
#include "bench/child_process.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orva::bench {

namespace {

[[noreturn]] void Exec(const std::vector<std::string>& argv)
{
    // execv takes a null-terminated array of char pointers that point into the caller's strings.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

ChildRun Wait(pid_t pid, std::chrono::steady_clock::time_point start)
{
    ChildRun run;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child killed by a signal reports -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

}  // namespace

ChildRun RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const std::string& setting : environment)
            ::putenv(const_cast<char*>(setting.c_str()));
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        Exec(argv);
    }
    return Wait(pid, start);
}

ChildRun RunChildReading(const std::vector<std::string>& argv, const std::function<void(int fd)>& read)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(pipe[1], STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        Exec(argv);
    }
    ::close(pipe[1]);
    // The parent closes its write end first, so `read` sees end of file once the child exits.
    // Reading before waiting lets a child with more output than the pipe holds still finish.
    read(pipe[0]);
    ::close(pipe[0]);
    return Wait(pid, start);
}

}  // namespace orva::bench
