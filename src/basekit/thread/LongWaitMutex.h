#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace Zelto {

/// A lock that is held across calls. The thread that took it may take it again, and any thread may give it back.
/// Those that wait for it take it in the order they came, so that none waits while later ones go first. A holder may
/// let go of it for a while and take it back (LetGoOfAll, TakeBack) ahead of those that wait for a first turn.
class LongWaitMutex {
public:
    /// Waits without limit.
    void Grab();
    /// Grab, but a wait that `stopped` ends, which it asks at least every 20 milliseconds, and that lasts no longer
    /// than `wait` where one is given: false then, and the lock is not taken.
    bool Grab(const std::function<bool()>& stopped, std::optional<std::chrono::milliseconds> wait = std::nullopt);
    /// Takes it only where nobody holds it or waits for it, or where this thread holds it.
    bool TryGrab();
    /// Does nothing when the lock is free.
    void Release();
    bool IsOwnedByMe() const;
    /// Lets go of every level that this thread holds, so that others may take the lock while this thread waits for
    /// something else, and answers how many those were: 0 where it holds none, and then it does nothing.
    unsigned LetGoOfAll();
    /// Takes `levels` back for this thread, which let go of them: once the lock is free and those that let go before
    /// it have taken it back, ahead of those that wait for a first turn, so that work left half done goes on before
    /// new work begins. The wait has no bound: it lasts as long as the work of the holders. Nothing for 0.
    void TakeBack(unsigned levels);

    void lock() { Grab(); }
    void unlock() { Release(); }

private:
    /// `ticket` is the waiter's place in line, 0 for one that has none.
    bool TakeIfAvailable(uint64_t ticket);
    /// The line that goes first: those that take the lock back.
    const std::deque<uint64_t>& FirstLine() const { return mReturning.empty() ? mWaiting : mReturning; }

    mutable std::mutex mMutex;
    std::condition_variable mFreed;
    std::thread::id mOwner;
    unsigned mDepth = 0;
    std::deque<uint64_t> mWaiting;
    std::deque<uint64_t> mReturning;
    uint64_t mLastTicket = 0;
};

}  // namespace Zelto
