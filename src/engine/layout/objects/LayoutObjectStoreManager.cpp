#include "engine/layout/objects/LayoutObjectStoreManager.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "basekit/thread/BackgroundRelease.h"
#include "datacore/store/StoppableCommits.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"

namespace Zelto {
namespace {

constinit std::mutex gLayoutObjectStoreMutex;
constinit std::unique_ptr<TFLayoutPB::LayoutObjectStore> gLayoutObjectStorePool;
/// The idle passes that are left until the pooled message is emptied; 0 when it is empty or there is none.
constinit std::atomic<int> gLayoutObjectStoreNeedClear = 0;

void ReleaseInBackground(std::unique_ptr<TFLayoutPB::LayoutObjectStore> message) {
    BackgroundRelease::Release([held = std::shared_ptr<TFLayoutPB::LayoutObjectStore>(std::move(message))] {
        auto& objects = *held->mutable_objectdef();
        const int slice = std::min(objects.size(), static_cast<int>(BackgroundRelease::kElementsPerSlice));
        objects.DeleteSubrange(objects.size() - slice, slice);
        return !objects.empty();
    });
}

/// An arena frees all that it holds at once; it goes on the thread as one slice.
void ReleaseInBackground(std::unique_ptr<google::protobuf::Arena> arena) {
    BackgroundRelease::Release([held = std::shared_ptr<google::protobuf::Arena>(std::move(arena))] {
        held->Reset();
        return false;
    });
}

}  // namespace

LayoutObjectStoreManager::LayoutObjectStoreManager(size_t objects) {
    if (objects >= kMostPooledObjects) {
        mArena = std::make_unique<google::protobuf::Arena>();
        mArenaMessage = google::protobuf::Arena::CreateMessage<TFLayoutPB::LayoutObjectStore>(mArena.get());
        return;
    }
    bool used = false;
    {
        const std::lock_guard lock(gLayoutObjectStoreMutex);
        mMessage = std::move(gLayoutObjectStorePool);
        used = gLayoutObjectStoreNeedClear.exchange(0) != 0;
    }
    if (!mMessage) mMessage = std::make_unique<TFLayoutPB::LayoutObjectStore>();
    if (used) mMessage->Clear();
}

LayoutObjectStoreManager::~LayoutObjectStoreManager() {
    // A stopped load or save filled the message in vain, and the stop would wait while it is freed, here or, were it
    // kept, as the program ends.
    if (StoppableCommits::IsStopAsked()) {
        mArena ? ReleaseInBackground(std::move(mArena)) : ReleaseInBackground(std::move(mMessage));
        return;
    }
    // The message of a layout of very many objects is not kept: emptied, it would still hold all of them for reuse,
    // and freeing them would hold up whoever frees it next, as the end of a stopped program does. It goes here, with
    // the load or save that filled it.
    if (mArena || mMessage->objectdef_size() >= kMostPooledObjects) return;
    const std::lock_guard lock(gLayoutObjectStoreMutex);
    if (gLayoutObjectStorePool) return;
    gLayoutObjectStorePool = std::move(mMessage);
    gLayoutObjectStoreNeedClear = kIdlePassesBeforeClear;
}

void LayoutObjectStoreManager::OnIdle() {
    if (gLayoutObjectStoreNeedClear == 0) return;
    const std::lock_guard lock(gLayoutObjectStoreMutex);
    if (gLayoutObjectStoreNeedClear > 0 && --gLayoutObjectStoreNeedClear == 0) gLayoutObjectStorePool->Clear();
}

void LayoutObjectStoreManager::PurgeMemoryCaches() {
    const std::lock_guard lock(gLayoutObjectStoreMutex);
    gLayoutObjectStorePool.reset();
    gLayoutObjectStoreNeedClear = 0;
}

}  // namespace Zelto
