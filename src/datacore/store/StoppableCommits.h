#pragma once

#include "basekit/thread/Task.h"

#include <cstddef>

namespace Zelto {

/// While one lives, the long commits of its thread hear the thread's task handler: a commit that is asked to stop
/// writes nothing, and fails with kUserCanceled. For work that a stop takes back whole, such as the table that an
/// import makes; whatever must finish after a stop runs outside of one.
class StoppableCommits {
public:
    StoppableCommits() { ++sDepth; }
    ~StoppableCommits() { --sDepth; }
    StoppableCommits(const StoppableCommits&) = delete;
    StoppableCommits& operator=(const StoppableCommits&) = delete;

    /// Whether a commit of this thread is to stop now.
    static bool IsStopAsked() { return sDepth > 0 && Task().IsAborted(); }
    /// The same for a loop over many small steps, which asks only every so many of them; `steps` counts them.
    static bool IsStopAsked(size_t& steps) {
        constexpr size_t kStepsBetweenAsks = 1024;
        return ++steps % kStepsBetweenAsks == 0 && IsStopAsked();
    }

private:
    static inline thread_local int sDepth = 0;
};

}  // namespace Zelto
