#include "datacore/catalog/DBHeldCommits.h"

#include "datacore/catalog/DBStage.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"

namespace Zelto {

DBHeldCommits::DBHeldCommits(DBFileUser& file) {
    // What a user without storage of its own commits stays in memory, and is held by nothing here.
    DBFile* storage = file.GetFile();
    if (!storage || file.IsReadOnly()) return;
    mTransaction.emplace(storage->GetDatabase(), SqlTransaction::Durability::kDeferred);
    mError = mTransaction->GetError();
    if (mError) {
        mTransaction.reset();
        return;
    }
    // Until the next batch may keep it, a stop takes it back whole.
    mTransaction->SetDroppedWholeByStop(true);
}

DBHeldCommits::~DBHeldCommits() { Drop(); }

bool DBHeldCommits::IsOpen() const { return mTransaction && mTransaction->IsOpen(); }

void DBHeldCommits::KeepWithNextBatch() {
    if (!mTransaction) return;
    // A stop while the commit folds the log into the file ends the fold, and the work that stopped hears it next.
    mTransaction->SetStoppable(true);
    mTransaction->SetDroppedWholeByStop(false);
    mTransaction->CommitWithNextInner();
}

Error DBHeldCommits::Keep() {
    if (!IsOpen()) {
        mTransaction.reset();
        return {};
    }
    const Error error = mTransaction->Commit();
    mTransaction.reset();
    if (error) DBStage::NoteUncountedChange();
    return error;
}

void DBHeldCommits::Drop() {
    if (!IsOpen()) {
        mTransaction.reset();
        return;
    }
    mTransaction.reset();
    // The rollback sets the catalogs' modification counts back, which caches of members must not take for their own.
    DBStage::NoteUncountedChange();
}

}  // namespace Zelto
