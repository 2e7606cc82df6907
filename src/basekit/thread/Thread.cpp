#include "basekit/thread/Thread.h"

#include <pthread.h>

#include <chrono>
#include <thread>
#include <utility>

#include "basekit/thread/TaskHandler.h"

namespace Zelto {

Thread& Thread::CurrentThread() {
    // A key's destructor runs after those of thread-local objects, and never for the main thread, so the destructors
    // of thread-local and static objects can still use the record.
    static thread_local Thread* sCurrent = nullptr;
    if (sCurrent) return *sCurrent;

    static const pthread_key_t sKey = [] {
        pthread_key_t key;
        pthread_key_create(&key, [](void*) { delete std::exchange(sCurrent, nullptr); });
        return key;
    }();
    sCurrent = new Thread;
    pthread_setspecific(sKey, sCurrent);
    return *sCurrent;
}

void Thread::Sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

bool Thread::IsTerminated() {
    const TaskHandler* handler = CurrentThread().mTaskHandler;
    return handler && handler->IsTerminated();
}

TaskHandler* Thread::SetTaskHandler(TaskHandler* handler) { return std::exchange(mTaskHandler, handler); }

Thread::StorageMap Thread::CopyStorageForChild() const {
    StorageMap copies;
    for (const auto& [type, record] : mStorage) {
        if (auto copy = record ? record->CopyToChildThread() : nullptr) copies.emplace(type, std::move(copy));
    }
    return copies;
}

ExternalThread::ExternalThread(std::string name) : mPreviousName(Thread::CurrentThread().GetName()) {
    Thread::CurrentThread().SetName(std::move(name));
}

ExternalThread::~ExternalThread() { Thread::CurrentThread().SetName(std::move(mPreviousName)); }

}  // namespace Zelto
