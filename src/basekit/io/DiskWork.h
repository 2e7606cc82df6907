#pragma once

#include <chrono>
#include <functional>

namespace Zelto {

/// Work that waits for the disk and that its caller must not wait for, as letting go of a removed file of some
/// gigabytes or removing a folder of them: done in order, on a thread of the library's own. Where no thread can be had
/// the work is done at once, here. The work is done before the process ends: `HostEnvironment` waits for it as it
/// goes, and so does exit() (a return from main included), so that a staging folder never outlives the process that
/// made it; only a killed process leaves one, for the next staging beside it to remove. A host that wants to tell its
/// user of the wait calls WaitUntilIdle with some patience first, and says so when it runs out. A signal handler ends
/// the process with _exit(), which waits for nothing and leaves a staging folder as a kill does, since exit() there
/// could wait for a lock that the interrupted thread holds; a host that unloads the library ends its environment
/// first. Thread-safe.
class DiskWork {
public:
    /// Hands `work` to the thread. It must need nothing of the caller any more.
    static void Add(std::function<void()> work);
    /// Whether all that was handed over is done.
    static bool IsIdle();
    /// Waits until all that was handed over is done, what others hand over meanwhile too.
    static void WaitUntilIdle();
    /// The same for at most `patience`; whether all is done by then.
    static bool WaitUntilIdle(std::chrono::milliseconds patience);
};

}  // namespace Zelto
