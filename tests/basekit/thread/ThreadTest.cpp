#include "basekit/thread/Thread.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <vector>

#include "basekit/thread/DispatchQueueGroup.h"
#include "basekit/thread/LongWaitMutex.h"
#include "basekit/thread/Mutex.h"
#include "basekit/thread/SharingLock.h"
#include "basekit/thread/Task.h"
#include "basekit/thread/TaskHandler.h"
#include "basekit/thread/Tick.h"
#include "support/basekit/NoFurtherThreads.h"

namespace Zelto {
namespace {

template <class Work>
auto OnOtherThread(Work work) {
    return std::async(std::launch::async, work).get();
}

struct Item : DispatchQueueObject {
    explicit Item(std::function<void()> work) : work(std::move(work)) {}
    void dispatchCallBack() override {
        work();
        delete this;
    }
    std::function<void()> work;
};

TEST(LockTest, AMutexIsFreeOnlyAfterItsLastRelease) {
    Mutex mutex;
    const auto isFree = [&] { return std::unique_lock(mutex, std::try_to_lock).owns_lock(); };
    mutex.Grab();
    mutex.Grab();
    mutex.Release();
    EXPECT_TRUE(mutex.IsOwnedByMe());
    EXPECT_FALSE(OnOtherThread(isFree));
    mutex.Release();
    EXPECT_TRUE(OnOtherThread(isFree));
}

TEST(LockTest, AMutexLetsOneThreadAtATimeIn) {
    Mutex mutex;
    int64_t total = 0;
    int inside = 0, overlaps = 0;
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < 4; ++thread) {
            threads.emplace_back([&] {
                for (int i = 0; i < 20'000; ++i) {
                    const MutexHolder outer(mutex);
                    const MutexHolder inner(mutex);
                    overlaps += inside++ != 0;
                    ++total;
                    --inside;
                }
            });
        }
    }
    EXPECT_EQ(total, 80'000);
    EXPECT_EQ(overlaps, 0);
    EXPECT_TRUE(std::unique_lock(mutex, std::try_to_lock).owns_lock());
}

TEST(LockTest, AnotherThreadMayGiveALongWaitMutexBack) {
    LongWaitMutex mutex;
    mutex.Grab();
    EXPECT_FALSE(OnOtherThread([&] { return mutex.TryGrab(); }));
    OnOtherThread([&] { mutex.Release(); });
    EXPECT_TRUE(OnOtherThread([&] { return mutex.TryGrab(); }));
}

// A wait for a long-held lock ends when the waiter is told to stop, and takes the lock once it is given back.
TEST(LockTest, AWaitForALongWaitMutexHearsAStop) {
    LongWaitMutex mutex;
    mutex.Grab();
    std::atomic<int> asked = 0;
    EXPECT_FALSE(OnOtherThread([&] { return mutex.Grab([&] { return ++asked == 3; }); }));
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(mutex.Grab([] { return true; }));  // The holder takes it again at once.
    mutex.Release();
    mutex.Release();
    EXPECT_TRUE(OnOtherThread([&] { return mutex.Grab([] { return false; }); }));
    EXPECT_FALSE(mutex.TryGrab());
}

// Those that wait for a long-held lock take it in the order they came: a holder that gives it back and asks again
// goes behind them, and a wait that is bounded ends at its bound.
TEST(LockTest, ThoseThatWaitForALongWaitMutexTakeItInTurn) {
    LongWaitMutex mutex;
    mutex.Grab();
    std::atomic<bool> inLine = false;
    std::atomic<bool> waiterHadIt = false;
    auto waiter = std::async(std::launch::async, [&] {
        // It is asked about a stop only once the waiter is in line.
        if (!mutex.Grab([&] { return inLine = true, false; })) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        waiterHadIt = true;
        mutex.Release();
    });
    while (!inLine) std::this_thread::yield();
    mutex.Release();
    mutex.Grab();
    EXPECT_TRUE(waiterHadIt);
    EXPECT_FALSE(OnOtherThread([&] { return mutex.Grab([] { return false; }, std::chrono::milliseconds(50)); }));
    mutex.Release();
    waiter.get();
    EXPECT_TRUE(OnOtherThread([&] {
        const bool taken = mutex.Grab([] { return false; }, std::chrono::milliseconds(50));
        if (taken) mutex.Release();
        return taken;
    }));
}

// A holder that lets go of every level it holds lets another thread in, and takes its levels back ahead of a thread
// that waits for a first turn; a thread that holds nothing lets go of nothing.
TEST(LockTest, AHolderOfALongWaitMutexLetsGoAndTakesItBackFirst) {
    LongWaitMutex mutex;
    EXPECT_EQ(mutex.LetGoOfAll(), 0u);
    mutex.Grab();
    mutex.Grab();
    EXPECT_EQ(OnOtherThread([&] { return mutex.LetGoOfAll(); }), 0u);
    ASSERT_EQ(mutex.LetGoOfAll(), 2u);
    EXPECT_FALSE(mutex.IsOwnedByMe());

    // Another thread has it while this one is away, and keeps it until this one is in line to take it back.
    std::atomic<bool> returning = false;
    std::atomic<bool> newcomerInLine = false;
    std::vector<std::string> order;
    std::mutex orderMutex;
    const auto note = [&](const char* who) {
        const std::scoped_lock lock(orderMutex);
        order.push_back(who);
    };
    auto other = std::async(std::launch::async, [&] {
        mutex.Grab();
        while (!returning || !newcomerInLine) std::this_thread::yield();
        // The holder is in line to take it back by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        note("other");
        mutex.Release();
    });
    while (OnOtherThread([&] { return mutex.TryGrab() ? (mutex.Release(), true) : false; })) std::this_thread::yield();
    auto newcomer = std::async(std::launch::async, [&] {
        if (!mutex.Grab([&] { return newcomerInLine = true, false; })) return;
        note("newcomer");
        mutex.Release();
    });
    while (!newcomerInLine) std::this_thread::yield();
    returning = true;
    mutex.TakeBack(2);
    note("holder");
    other.get();
    EXPECT_TRUE(mutex.IsOwnedByMe());
    mutex.Release();
    EXPECT_TRUE(mutex.IsOwnedByMe());
    mutex.Release();
    newcomer.get();
    EXPECT_EQ(order, (std::vector<std::string>{"other", "holder", "newcomer"}));
}

TEST(LockTest, NestedReadersThatTurnWriterExcludeEachOtherWithoutDeadlock) {
    SharingLock lock;
    int first = 0, second = 0;
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < 4; ++thread) {
            threads.emplace_back([&] {
                for (int i = 0; i < 500; ++i) {
                    const SharedLockHolder outer(lock), inner(lock);
                    EXPECT_EQ(first, second);
                    lock.Upgrade();
                    ++first;
                    std::this_thread::yield();
                    const SharedLockHolder whileWriting(lock);
                    ++second;
                }
            });
        }
    }
    EXPECT_EQ(second, 2000);
}

TEST(TaskTest, ReportsToTheThreadsHandlerAndStaysStopped) {
    struct Recorder : TaskHandler {
        void Begin(Task&) override { events += "<"; }
        bool Continue(Task& task) override {
            events += std::to_string(task.GetCurrent());
            return TaskHandler::Continue(task);
        }
        void End(Task&) override { events += ">"; }
        std::string events;
    } handler;
    const ScopedTaskHandler scope(&handler);
    {
        Task task(0, Task::kCancellable, 4, 9);
        task.Begin();
        task.Begin();
        EXPECT_TRUE(task.Step());
        OnOtherThread([&] { handler.SetTerminated(true); });
        EXPECT_TRUE(Thread::IsTerminated());
        EXPECT_FALSE(OnOtherThread(Thread::IsTerminated));
        EXPECT_FALSE(task.Continue(7));
        handler.SetTerminated(false);
        EXPECT_FALSE(task.Continue(8));
    }
    EXPECT_EQ(handler.events, "<57>");
}

TEST(TickTest, MeasuresAcrossTheWrap) { EXPECT_EQ(Tick::DiffSecs(Tick(1999), Tick(0xFFFFFFFF)), 2u); }

TEST(DispatchTest, ASerialGroupKeepsOrderAndHandsDownStorage) {
    struct Offset : Thread::Storage {
        std::unique_ptr<Storage> CopyToChildThread() const override { return std::make_unique<Offset>(*this); }
        int value = 0;
    };
    DispatchSerialQueueGroup group("serial");
    std::vector<int> order;
    for (int i = 1; i <= 4; ++i) {
        Thread::GetThreadStorage<Offset>().value = i;
        group.DispatchTaskAsync(new Item([&] { order.push_back(Thread::GetThreadStorage<Offset>().value); }));
    }
    group.WaitAll();
    EXPECT_THAT(order, testing::ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(OnOtherThread([] { return Thread::GetThreadStorage<Offset>().value; }), 0);
}

TEST(DispatchTest, FiftyBlockedItemsRunAtOnce) {
    DispatchQueueGroup group("concurrent");
    std::latch all(50);
    for (int i = 0; i < 50; ++i) group.DispatchTaskAsync(new Item([&] { all.arrive_and_wait(); }));
    group.WaitAll();
    EXPECT_TRUE(all.try_wait());
}

/// Exits with 0 when each kind of group, in a process that may start no thread, still does all the work queued on it.
[[noreturn]] void DispatchWithoutThreads() {
    constexpr unsigned kPatienceSeconds = 20;
    Zelto::Test::ForbidFurtherThreads(kPatienceSeconds);
    for (const bool serial : {true, false}) {
        std::unique_ptr<DispatchQueueGroupBase> group;
        if (serial) group = std::make_unique<DispatchSerialQueueGroup>("serial");
        if (!serial) group = std::make_unique<DispatchQueueGroup>("concurrent");
        int done = 0;
        for (int i = 0; i < 3; ++i) group->DispatchTaskAsync(new Item([&] { ++done; }));
        group->WaitAll();
        if (done != 3) std::_Exit(3);
    }
    std::_Exit(0);
}

TEST(DispatchTest, AGroupThatCanStartNoThreadDoesTheWorkItself) {
    if (!Zelto::Test::CanForbidFurtherThreads()) GTEST_SKIP() << "limiting the threads takes root";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DispatchWithoutThreads(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace Zelto
