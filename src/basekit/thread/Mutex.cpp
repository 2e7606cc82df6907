#include "basekit/thread/Mutex.h"

#include <cassert>

namespace Zelto {
namespace {

/// The address of a byte of the thread's own. Every program loads this library as it starts, so the byte lies in the
/// thread's initial block and is reached directly, without asking the dynamic linker on every lock.
const void* ThisThread() {
    [[gnu::tls_model("initial-exec")]] static thread_local const char sMark = 0;
    return &sMark;
}

}  // namespace

void Mutex::Grab() {
    if (!IsOwnedByMe()) {
        mMutex.lock();
        mOwner.store(ThisThread(), std::memory_order_relaxed);
    }
    ++mDepth;
}

bool Mutex::TryGrab() {
    if (!IsOwnedByMe()) {
        if (!mMutex.try_lock()) return false;
        mOwner.store(ThisThread(), std::memory_order_relaxed);
    }
    ++mDepth;
    return true;
}

void Mutex::Release() {
    assert(IsOwnedByMe());
    if (--mDepth > 0) return;
    mOwner.store(nullptr, std::memory_order_relaxed);
    mMutex.unlock();
}

bool Mutex::IsOwnedByMe() const { return mOwner.load(std::memory_order_relaxed) == ThisThread(); }

}  // namespace Zelto
