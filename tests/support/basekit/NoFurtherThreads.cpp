#include "support/basekit/NoFurtherThreads.h"

#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

namespace Zelto::Test {

namespace {

/// The users that the processes take, one for each process id, away from those that a system gives out.
constexpr uid_t kFirstUser = 62000;
constexpr uid_t kUsers = 1000;
/// Exit status of a process that could not forbid its threads.
constexpr int kCannotForbid = 2;

}  // namespace

bool CanForbidFurtherThreads() { return geteuid() == 0; }

void ForbidFurtherThreads(unsigned patienceSeconds) {
    const uid_t user = kFirstUser + static_cast<uid_t>(getpid()) % kUsers;
    const rlimit one{1, 1};
    if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0 || setrlimit(RLIMIT_NPROC, &one) != 0) {
        std::_Exit(kCannotForbid);
    }
    alarm(patienceSeconds);
}

}  // namespace Zelto::Test
