#pragma once

#include "datacore/file/DBCatalogChange.h"
#include "datacore/file/DBLockMgr.h"
#include "datacore/store/OverlayTree.h"

#include <vector>

namespace Zelto {

/// A commit on its way to the file. Its locks are held until it gets there.
struct DBChangeBatch {
    ChangeSet rows;
    std::vector<DBCatalogChange> changes;
    std::vector<DBLock> locks;
};

/// Where a catalog or a schema keeps its pending changes. While it is open it holds what it is given; otherwise it
/// passes that on, to the stage below it or to the file.
class DBStage {
public:
    enum class Holds {
        kOwnWrites,  ///< Only what is written through its tree; batches always pass.
        kEverything,
    };

    DBStage(DBFileUser& file, Holds holds);
    explicit DBStage(std::shared_ptr<DBStage> below);

    const std::shared_ptr<OverlayTree>& GetTree() const { return mTree; }
    /// The tree that batches are made against.
    std::shared_ptr<KeyTree> GetBatchTree() const;
    bool IsOpen() const { return mOpen; }
    bool HasChanges() const;

    void Open(DBLock lock = {});
    /// Takes the batch's locks when it holds the batch.
    Error Accept(DBChangeBatch& batch);
    /// Passes on all that is pending, and stays open. After a failure it is all still there.
    Error Flush(std::span<const DBCatalogChange> ownChanges = {});
    /// Drops what is pending.
    void Close();

private:
    Error PassOn(DBChangeBatch& batch);

    DBFileUser& mFile;
    std::shared_ptr<DBStage> mBelow;
    Holds mHolds;
    std::shared_ptr<OverlayTree> mTree;
    std::atomic<bool> mOpen = false;
    DBLock mOwnLock;
    std::vector<DBCatalogChange> mChanges;
    std::vector<DBLock> mLocks;
};

}  // namespace Zelto
