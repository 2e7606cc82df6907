// Runs a program in a process of its own and reports the most memory that it held at once.
//
//     measure_peak FD PROGRAM [ARGUMENT...]
//
// Once PROGRAM has ended, writes "STATUS KIB\n" to the open descriptor FD: the wait status of its process and that
// process's ru_maxrss. A process's peak starts from the peak of the memory that it was started from whenever it shares
// that memory until it runs the program, as under vfork and posix_spawn, which Python's subprocess uses. Started from
// there, a program would report the most that the test ever held. Started here by fork, it is lent at most the few
// pages of this small process, fewer than any program holds to start.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kUsageStatus = 2;
constexpr int kCannotRunStatus = 127;

int Fail(const char* what) {
    std::perror(what);
    return kUsageStatus;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: measure_peak FD PROGRAM [ARGUMENT...]\n", stderr);
        return kUsageStatus;
    }
    const int report = std::atoi(argv[1]);
    // The program must not hold the report open: its reader waits for the end of it.
    if (fcntl(report, F_SETFD, FD_CLOEXEC) != 0) return Fail("measure_peak: report");
    const pid_t child = fork();
    if (child < 0) return Fail("measure_peak: fork");
    if (child == 0) {
        execv(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(kCannotRunStatus);
    }
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) return Fail("measure_peak: wait");
    }
    if (dprintf(report, "%d %ld\n", status, usage.ru_maxrss) < 0) return Fail("measure_peak: report");
    return 0;
}
