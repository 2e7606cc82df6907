#include "datacore/catalog/DBStage.h"

#include "datacore/file/DBFileUser.h"

namespace Zelto {

using Mode = OverlayTree::Mode;

DBStage::DBStage(DBFileUser& file, Holds holds)
    : mFile(file), mHolds(holds), mTree(std::make_shared<OverlayTree>(file.GetTree(), Mode::kWriteThrough)) {}

DBStage::DBStage(std::shared_ptr<DBStage> below)
    : mFile(below->mFile),
      mBelow(std::move(below)),
      mHolds(Holds::kEverything),
      mTree(std::make_shared<OverlayTree>(mBelow->mTree, Mode::kWriteThrough)) {}

DBStage::~DBStage() {
    const auto guard = mTree->Lock();
    NoteDrop();
}

void DBStage::NoteDrop() const {
    if (!mTree->GetChanges().IsEmpty()) NoteUncountedChange();
}

std::shared_ptr<KeyTree> DBStage::GetBatchTree() const {
    return mHolds == Holds::kEverything ? mTree : mTree->GetBase();
}

bool DBStage::HasChanges() const {
    const auto guard = mTree->Lock();
    return !mTree->GetChanges().IsEmpty();
}

void DBStage::Open(DBLock lock) {
    const auto guard = mTree->Lock();
    if (mOpen.exchange(true)) return;
    mOwnLock = std::move(lock);
    mTree->Restart(Mode::kBuffering);
}

Error DBStage::Accept(DBChangeBatch& batch) {
    const auto guard = mTree->Lock();
    if (!mOpen || mHolds != Holds::kEverything) return PassOn(batch);
    mChanges.insert(mChanges.end(), batch.changes.begin(), batch.changes.end());
    for (DBLock& lock : std::exchange(batch.locks, {})) mLocks.push_back(std::move(lock));
    // A batch that is held is not read again, and its rows move over.
    return mTree->Apply(std::move(batch.rows));
}

Error DBStage::PassOn(DBChangeBatch& batch) {
    return mBelow ? mBelow->Accept(batch) : mFile.CommitChanges(batch.rows, batch.changes);
}

Error DBStage::Flush(std::span<const DBCatalogChange> ownChanges) {
    const auto guard = mTree->Lock();
    if (!HasChanges()) return {};
    // The rows move rather than copy, since a schema of many fields holds millions. On their way down nothing reads
    // through this stage: its mutex is held, and the file's own catalogs read the file.
    DBChangeBatch batch{mTree->TakeChanges(), mChanges, std::exchange(mLocks, {})};
    batch.changes.insert(batch.changes.end(), ownChanges.begin(), ownChanges.end());
    if (Error error = PassOn(batch)) {
        mTree->GiveBack(std::move(batch.rows));
        mLocks = std::move(batch.locks);
        return error;
    }
    mChanges.clear();
    mTree->Restart(Mode::kBuffering);
    return {};
}

void DBStage::Close() {
    const auto guard = mTree->Lock();
    NoteDrop();
    mOpen = false;
    mTree->Restart(Mode::kWriteThrough);
    mChanges.clear();
    mLocks.clear();
    mOwnLock.Release();
}

}  // namespace Zelto
