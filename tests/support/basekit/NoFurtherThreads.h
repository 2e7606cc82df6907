#pragma once

namespace Zelto::Test {

/// Whether a test can run work as a process that may start no further thread: it takes root, since only a user's
/// own processes count against their limit and root is not held to it.
bool CanForbidFurtherThreads();

/// In a process of its own, such as the child of a death test: becomes a user whose processes no other run shares,
/// which may start no further thread or process, and has SIGALRM end it after `patienceSeconds`, as work that no
/// thread runs would be waited for forever. Exits with 2 when it cannot.
void ForbidFurtherThreads(unsigned patienceSeconds);

}  // namespace Zelto::Test
