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
        mKept = false;
        return;
    }
    // Until the next batch may keep it, a stop takes it back whole.
    mTransaction->SetDroppedWholeByStop(true);
}

DBHeldCommits::~DBHeldCommits() { Drop(); }

bool DBHeldCommits::IsOpen() const { return mTransaction && mTransaction->IsOpen(); }

bool DBHeldCommits::IsKept() const { return mTransaction ? mTransaction->IsCommitted() : mKept; }

void DBHeldCommits::KeepWithNextBatch() {
    if (!mTransaction) return;
    // A stop while the commit folds the log into the file ends the fold, and the work that stopped hears it next.
    mTransaction->SetStoppable(true);
    mTransaction->SetDroppedWholeByStop(false);
    mTransaction->CommitWithNextInner();
}

Error DBHeldCommits::Keep() {
    if (!mTransaction) return {};
    Error error;
    if (mTransaction->IsOpen()) {
        error = mTransaction->Commit();
    } else if (!mTransaction->IsCommitted()) {
        // The batch that was to keep it failed, and took it back with its own rows.
        error = mTransaction->GetError();
    }
    LetGo();
    return error;
}

void DBHeldCommits::Drop() {
    if (mTransaction) LetGo();
}

void DBHeldCommits::LetGo() {
    // One still open is rolled back as it goes.
    mKept = mTransaction->IsCommitted();
    mTransaction.reset();
    if (!mKept) DBStage::NoteUncountedChange();
}

}  // namespace Zelto
