#pragma once

#include <chrono>
#include <functional>

namespace Zelto {

/// Work that waits for the disk and that its caller must not wait for, as letting go of a removed file of some
/// gigabytes or removing a folder of them: done in order, on a thread of the library's own. Where no thread can be had
/// the work is done at once, here. Work still waiting when the program ends is left: a descriptor then closes with the
/// process, and a folder stays for the next one that cleans where it lies. Thread-safe.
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
