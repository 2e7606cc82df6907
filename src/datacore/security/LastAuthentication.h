#pragma once

#include <atomic>
#include <chrono>

namespace Zelto {

class DBFileUser;

/// When the user of a file last proved who they are: `file.GetPart<LastAuthentication>()`. Long ago for never.
struct LastAuthentication {
    /// Unlike the steady clock, it runs on while the machine sleeps.
    using Clock = std::chrono::system_clock;

    explicit LastAuthentication(DBFileUser&) {}
    void SetToNow() { time = Clock::now(); }

    std::atomic<Clock::time_point> time;
};

}  // namespace Zelto
