#pragma once

#include <cstddef>

namespace Zelto {

/// A pool of objects that threads take and give back without waiting. It keeps pointers; when it owns its items it
/// deletes those left in it when it is drained or destroyed. Thread-safe.
template <class T>
class LockFreeQueue {
public:
    LockFreeQueue(size_t capacity, bool ownsItems);
    virtual ~LockFreeQueue();
    LockFreeQueue(const LockFreeQueue&) = delete;
    LockFreeQueue& operator=(const LockFreeQueue&) = delete;

    /// An item that cannot be taken in, for want of memory, stays the caller's; false then.
    virtual bool AtomicEnqueue(T* item);
    /// Null at once when the pool is empty.
    virtual T* AtomicDequeue();
    /// Takes everything out, deleting it when the pool owns its items.
    virtual void AtomicDeleteAll();
    /// Never negative.
    virtual long GetCount() const;
    /// Each element of the array, in order.
    virtual void AtomicBulkEnqueue(T* first, int count);

private:
    struct Queue;
    Queue* mQueue;
    bool mOwnsItems;
};

}  // namespace Zelto
