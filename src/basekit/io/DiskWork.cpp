#include "basekit/io/DiskWork.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace Zelto {
namespace {

/// Never destroyed: its thread may still be at work while the program's statics go.
struct DiskWorker {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> waiting;
    bool started = false;
    bool busy = false;
    /// The process whose thread this is: a child that a host forked has the queue but not the thread.
    pid_t process = 0;

    void Run() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return !waiting.empty(); });
            std::function<void()> work = std::move(waiting.front());
            waiting.pop_front();
            busy = true;
            lock.unlock();
            work();
            work = nullptr;
            lock.lock();
            busy = false;
            if (waiting.empty()) idle.notify_all();
        }
    }

    /// Also where no thread of this process has work to do.
    bool IsIdle() const { return (waiting.empty() && !busy) || process != getpid(); }
};

DiskWorker& GetWorker() {
    static DiskWorker& worker = *new DiskWorker;
    return worker;
}

/// Registered with the thread's start, and so run before the statics made earlier go: the process ends once all that
/// was handed over is done, so that a staging folder never outlives the process that made it.
void FinishAtExit() {
    DiskWorker& worker = GetWorker();
    std::unique_lock lock(worker.mutex);
    worker.idle.wait(lock, [&worker] { return worker.IsIdle(); });
}

}  // namespace

void DiskWork::Add(std::function<void()> work) {
    DiskWorker& worker = GetWorker();
    {
        std::unique_lock lock(worker.mutex);
        // A child that a host forked has the parent's queue but no thread for it.
        if (!worker.started || worker.process != getpid()) {
            try {
                std::thread([&worker] { worker.Run(); }).detach();
                worker.busy = false;
                if (!worker.started) std::atexit(FinishAtExit);
                worker.started = true;
                worker.process = getpid();
            } catch (const std::exception&) {
                lock.unlock();
                work();
                return;
            }
        }
        worker.waiting.push_back(std::move(work));
    }
    worker.wake.notify_one();
}

bool DiskWork::IsIdle() {
    DiskWorker& worker = GetWorker();
    const std::scoped_lock lock(worker.mutex);
    return worker.IsIdle();
}

void DiskWork::WaitUntilIdle() {
    DiskWorker& worker = GetWorker();
    std::unique_lock lock(worker.mutex);
    worker.idle.wait(lock, [&worker] { return worker.IsIdle(); });
}

bool DiskWork::WaitUntilIdle(std::chrono::milliseconds patience) {
    DiskWorker& worker = GetWorker();
    std::unique_lock lock(worker.mutex);
    return worker.idle.wait_for(lock, patience, [&worker] { return worker.IsIdle(); });
}

}  // namespace Zelto
