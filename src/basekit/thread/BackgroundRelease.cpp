/*
 * Hands freeing work to a single detached thread, which the first call that can do so starts.
 * Release queues a callable under the mutex and wakes the thread, which takes callables in order
 * and calls each until it returns false. IsIdle looks at the same queue and flag.
 */
#include "basekit/thread/BackgroundRelease.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace Zelto {
namespace {

constexpr auto kPauseBetweenSlices = std::chrono::milliseconds(1);

/// Never destroyed: its thread may still be at work while the program's statics go.
struct Releaser {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<bool()>> waiting;
    bool started = false;
    // True from when a callable leaves the queue until it is destroyed, so that IsIdle does not
    // answer true in between.
    bool busy = false;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !waiting.empty(); });
            std::function<bool()> freeSlice = std::move(waiting.front());
            waiting.pop_front();
            busy = true;
            lock.unlock();
            while (freeSlice()) std::this_thread::sleep_for(kPauseBetweenSlices);
            // Destroys the callable, with whatever it captured, outside the lock and before busy
            // is cleared.
            freeSlice = nullptr;
            lock.lock();
            busy = false;
        }
    }
};

Releaser& GetReleaser() {
    static Releaser& releaser = *new Releaser;
    return releaser;
}

}  // namespace

void BackgroundRelease::Release(std::function<bool()> freeSlice) {
    Releaser& releaser = GetReleaser();
    {
        std::unique_lock lock(releaser.mutex);
        if (!releaser.started) {
            try {
                std::thread([&releaser] { releaser.Run(); }).detach();
                releaser.started = true;
            } catch (const std::exception&) {
                // Unlocked first, so that other callers need not wait while this one frees
                // everything here. As started stays false, the next call tries for a thread again.
                lock.unlock();
                while (freeSlice()) {
                }
                return;
            }
        }
        releaser.waiting.push_back(std::move(freeSlice));
    }
    releaser.wake.notify_one();
}

bool BackgroundRelease::IsIdle() {
    Releaser& releaser = GetReleaser();
    const std::scoped_lock lock(releaser.mutex);
    return releaser.waiting.empty() && !releaser.busy;
}

}  // namespace Zelto
