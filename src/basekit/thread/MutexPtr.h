#pragma once

#include <mutex>

#include "basekit/thread/Mutex.h"

namespace Zelto {

/// A pointer that keeps the mutex guarding its target for as long as it lives. It may be empty.
template <class T>
class MutexPtr {
public:
    MutexPtr() = default;
    MutexPtr(T* target, Mutex& mutex) : mLock(mutex), mTarget(target) {}

    explicit operator bool() const { return get() != nullptr; }
    T* get() const { return mLock.owns_lock() ? mTarget : nullptr; }
    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }
    void reset() { *this = MutexPtr(); }

private:
    std::unique_lock<Mutex> mLock;
    T* mTarget = nullptr;
};

}  // namespace Zelto
