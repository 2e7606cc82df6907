/*
 * Runs queued items on at most maxThreads threads, started one at a time when unfinished items
 * outnumber them. DispatchTaskAsync passes an item to Add, which queues it with a copy of the
 * caller's thread storage; Run takes it, adopts that storage and calls the item. mUnfinished
 * counts items queued or running, and WaitAll sleeps until it is zero. Threads stay until the
 * group is destroyed.
 */
#include "basekit/thread/DispatchQueueGroup.h"

#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "basekit/thread/Thread.h"

namespace Zelto {

class DispatchQueueGroupBase::Workers {
public:
    Workers(std::string name, DispQueuePriority priority, size_t maxThreads)
        : mName(std::move(name)), mPriority(priority), mMaxThreads(maxThreads) {}

    ~Workers() {
        WaitAll();
        std::unique_lock lock(mMutex);
        mClosing = true;
        lock.unlock();
        mQueued.notify_all();
        // The threads need mMutex to wake and see mClosing, so it is released before they are
        // joined.
        for (std::thread& thread : mThreads) thread.join();
    }

    void Add(DispatchQueueObject* item) {
        // Copied here, on the calling thread, because the storage is that of whichever thread
        // asks.
        Job job{item, Thread::CurrentThread().CopyStorageForChild()};
        std::unique_lock lock(mMutex);
        // With two threads and two unfinished items, a third item makes 3 > 2 and starts another
        // thread if the limit allows. If that start fails, the item is still queued for the two
        // that exist.
        if (++mUnfinished > mThreads.size() && mThreads.size() < mMaxThreads && !StartThread() && mThreads.empty()) {
            // No thread of the group would run it, and WaitAll would wait for it forever.
            --mUnfinished;
            lock.unlock();
            item->dispatchCallBack();
            return;
        }
        mJobs.push_back(std::move(job));
        lock.unlock();
        mQueued.notify_one();
    }

    void WaitAll() {
        std::unique_lock lock(mMutex);
        mDrained.wait(lock, [this] { return mUnfinished == 0; });
    }

private:
    struct Job {
        DispatchQueueObject* item;
        Thread::StorageMap storage;
    };

    /// False where the system would start no further thread; the threads that the group has then do the work.
    bool StartThread() {
        try {
            mThreads.emplace_back([this] { Run(); });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

    void Run() {
        // Only a privileged process may raise a priority, so high and default are alike.
        constexpr int kLowNiceness = 10;
        // On Linux a thread ID makes this apply to the one thread, not to the whole process.
        if (mPriority == DispQueuePriority::kLow) setpriority(PRIO_PROCESS, gettid(), kLowNiceness);
        Thread::CurrentThread().SetName(mName);

        std::unique_lock lock(mMutex);
        for (;;) {
            mQueued.wait(lock, [this] { return mClosing || !mJobs.empty(); });
            // Closing ends a thread only once the queue is empty, so work already queued still
            // runs.
            if (mJobs.empty()) return;
            Job job = std::move(mJobs.front());
            mJobs.pop_front();
            lock.unlock();
            // Also drops the records that the previous job left on this thread.
            Thread::CurrentThread().AdoptStorage(std::move(job.storage));
            job.item->dispatchCallBack();
            lock.lock();
            // Counted down only after the callback returns, so that WaitAll covers running items
            // as well as queued ones.
            if (--mUnfinished == 0) mDrained.notify_all();
        }
    }

    const std::string mName;
    const DispQueuePriority mPriority;
    const size_t mMaxThreads;

    std::mutex mMutex;
    std::condition_variable mQueued;
    std::condition_variable mDrained;
    std::deque<Job> mJobs;
    std::vector<std::thread> mThreads;
    size_t mUnfinished = 0;
    bool mClosing = false;
};

DispatchQueueGroupBase::DispatchQueueGroupBase(std::string name, DispQueuePriority priority, size_t maxThreads)
    : mWorkers(std::make_unique<Workers>(std::move(name), priority, maxThreads)) {}

DispatchQueueGroupBase::~DispatchQueueGroupBase() { WaitAll(); }

void DispatchQueueGroupBase::DispatchTaskAsync(DispatchQueueObject* item) {
    if (item) mWorkers->Add(item);
}

void DispatchQueueGroupBase::WaitAll() { mWorkers->WaitAll(); }

}  // namespace Zelto
