#include "basekit/thread/LongWaitMutex.h"

namespace Zelto {

void LongWaitMutex::Grab() {
    std::unique_lock lock(mMutex);
    mFreed.wait(lock, [this] { return TakeIfAvailable(); });
}

bool LongWaitMutex::Grab(const std::function<bool()>& stopped) {
    constexpr std::chrono::milliseconds kStopCheck{20};
    std::unique_lock lock(mMutex);
    while (!mFreed.wait_for(lock, kStopCheck, [this] { return TakeIfAvailable(); })) {
        if (stopped()) return false;
    }
    return true;
}

bool LongWaitMutex::TryGrab() {
    const std::lock_guard lock(mMutex);
    return TakeIfAvailable();
}

void LongWaitMutex::Release() {
    const std::lock_guard lock(mMutex);
    if (mDepth > 0 && --mDepth == 0) mFreed.notify_one();
}

bool LongWaitMutex::IsOwnedByMe() const {
    const std::lock_guard lock(mMutex);
    return mDepth > 0 && mOwner == std::this_thread::get_id();
}

bool LongWaitMutex::TakeIfAvailable() {
    if (mDepth > 0 && mOwner != std::this_thread::get_id()) return false;
    mOwner = std::this_thread::get_id();
    ++mDepth;
    return true;
}

}  // namespace Zelto
