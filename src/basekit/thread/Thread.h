#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace Zelto {

class TaskHandler;

/// What the library keeps for a thread. Every thread has one, however it was started, and only that thread uses it.
class Thread {
public:
    /// The base of a per-thread record.
    class Storage {
    public:
        virtual ~Storage() = default;
        /// The record that work queued from this thread starts with; none means a new one.
        virtual std::unique_ptr<Storage> CopyToChildThread() const { return nullptr; }
    };
    using StorageMap = std::unordered_map<std::type_index, std::unique_ptr<Storage>>;

    static Thread& CurrentThread();

    /// The calling thread's record of a class derived from `Storage`, made on first use and kept for the thread's life.
    template <class T>
    static T& GetThreadStorage() {
        std::unique_ptr<Storage>& record = CurrentThread().mStorage[typeid(T)];
        if (!record) record = std::make_unique<T>();
        return static_cast<T&>(*record);
    }

    static void Sleep(uint32_t milliseconds);
    /// Whether the calling thread's task handler was terminated.
    static bool IsTerminated();

    /// Null until one is set. Not owned.
    TaskHandler* GetTaskHandler() const { return mTaskHandler; }
    /// Returns the handler that was set before.
    TaskHandler* SetTaskHandler(TaskHandler* handler);

    const std::string& GetName() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    StorageMap CopyStorageForChild() const;
    /// Replaces all records.
    void AdoptStorage(StorageMap storage) { mStorage = std::move(storage); }

private:
    Thread() = default;

    std::string mName;
    TaskHandler* mTaskHandler = nullptr;
    StorageMap mStorage;
};

/// Names the calling thread for a scope, as the debug stream shows it.
class ExternalThread {
public:
    explicit ExternalThread(std::string name);
    ~ExternalThread();
    ExternalThread(const ExternalThread&) = delete;
    ExternalThread& operator=(const ExternalThread&) = delete;

private:
    std::string mPreviousName;
};

/// Gives the calling thread a task handler for a scope.
class ScopedTaskHandler {
public:
    explicit ScopedTaskHandler(TaskHandler* handler) : mPrevious(Thread::CurrentThread().SetTaskHandler(handler)) {}
    ~ScopedTaskHandler() { Thread::CurrentThread().SetTaskHandler(mPrevious); }
    ScopedTaskHandler(const ScopedTaskHandler&) = delete;
    ScopedTaskHandler& operator=(const ScopedTaskHandler&) = delete;

private:
    TaskHandler* mPrevious;
};

}  // namespace Zelto
