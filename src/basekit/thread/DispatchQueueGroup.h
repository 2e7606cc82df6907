#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace Zelto {

/// One piece of queued work, made with `new`.
class DispatchQueueObject {
public:
    virtual ~DispatchQueueObject() = default;
    /// Does the work on a thread of the group and then deletes this object.
    virtual void dispatchCallBack() = 0;
};

/// A queue with its own threads, which start when work needs them. Thread-safe. Destruction waits for all work.
class DispatchQueueGroupBase {
public:
    enum class DispQueuePriority { kHigh = 0, kDefault = 1, kLow = 2 };

    virtual ~DispatchQueueGroupBase();

    /// Queues the item and returns at once. Where the group has no thread and the system would start none, does the
    /// work here before returning.
    void DispatchTaskAsync(DispatchQueueObject* item);
    /// Waits until every queued item has run. An item of this group must not call it.
    void WaitAll();

protected:
    DispatchQueueGroupBase(std::string name, DispQueuePriority priority, size_t maxThreads);

private:
    class Workers;
    std::unique_ptr<Workers> mWorkers;
};

/// Runs items side by side; they may block or sleep.
class DispatchQueueGroup : public DispatchQueueGroupBase {
public:
    static constexpr size_t kMaxThreads = 64;

    explicit DispatchQueueGroup(std::string name, DispQueuePriority priority = DispQueuePriority::kDefault)
        : DispatchQueueGroupBase(std::move(name), priority, kMaxThreads) {}
};

/// Runs items one at a time, in the order in which they were queued.
class DispatchSerialQueueGroup : public DispatchQueueGroupBase {
public:
    explicit DispatchSerialQueueGroup(std::string name, DispQueuePriority priority = DispQueuePriority::kDefault)
        : DispatchQueueGroupBase(std::move(name), priority, 1) {}
};

}  // namespace Zelto
