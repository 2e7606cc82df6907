#include "basekit/io/DiskWork.h"

#include <condition_variable>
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

    bool IsIdle() const { return waiting.empty() && !busy; }
};

DiskWorker& GetWorker() {
    static DiskWorker& worker = *new DiskWorker;
    return worker;
}

}  // namespace

void DiskWork::Add(std::function<void()> work) {
    DiskWorker& worker = GetWorker();
    {
        std::unique_lock lock(worker.mutex);
        if (!worker.started) {
            try {
                std::thread([&worker] { worker.Run(); }).detach();
                worker.started = true;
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
