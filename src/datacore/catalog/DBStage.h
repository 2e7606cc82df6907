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
    DBStage(const DBStage&) = delete;
    DBStage& operator=(const DBStage&) = delete;
    ~DBStage();

    /// How many changes to catalogs' members no modification count has told of, in this process: pending changes that a
    /// stage dropped, which may set the counts back, and identities written to members that were not open. A cache of
    /// members goes by this and the catalog's modification count.
    static uint64_t GetUncountedChanges() { return sUncountedChanges.load(std::memory_order_relaxed); }
    static void NoteUncountedChange() { sUncountedChanges.fetch_add(1, std::memory_order_relaxed); }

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
    /// Counts the pending changes that a close or the destructor drops.
    void NoteDrop() const;

    static inline std::atomic<uint64_t> sUncountedChanges = 0;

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
