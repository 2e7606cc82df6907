/*
 * Empties a base table in one SQL transaction instead of record by record. DeleteTable settles the
 * lock id, leaves the checks, locking and deletion to DeleteAllRecords, then frees the locks and
 * passes on the notices. These get their ids only after the commit succeeds, so a failed run names
 * no deleted rows.
 */
#include "datacore/records/table/DBQueryProgramRunner.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/table/TableView.h"
#include "datacore/store/SqlTransaction.h"

namespace Zelto {
namespace {

Error DeleteAllRecords(DBTableProxy& table, uint32_t lockId, RecordNotices& notices) {
    if (Error error = table.GetStatus()) return error;
    if (table.IsReadOnly()) return Error::kFileReadOnly;
    // Anything short of kAll is refused, since no row is checked by itself later.
    if (table.GetTableAccess().GetRowAccessLevel(DBAccess::Selector::kDelete) != DBAccess::RowLevel::kAll) {
        return Error::kRecordAccessDenied;
    }
    DBLock lock;
    if (Error error = lock.Acquire(DBLockUser(table.GetFileUser(), lockId), DBLock::MakePath(table.GetTableKey()))) {
        return DBLockError::WithCode(error, Error::kRecordLocked);
    }
    TableView& view = table.GetView();
    const auto guard = view.Lock();
    // A copy, since GetIds answers a reference to the store's own list, which DeleteAll changes;
    // the count and the notices need the ids from before.
    const DBRidList deleted = view.GetStore().GetIds();
    SqlTransaction transaction(view.GetStore().GetDatabase());
    if (transaction.GetError()) return transaction.GetError();
    // All or nothing: a stop before the commit shows takes the deletion back whole.
    transaction.SetStoppable(true);
    transaction.SetCommitStoppable(true);
    if (Error error = view.GetStore().DeleteAll(view.GetLibrary())) return error;
    if (Error error = transaction.Commit()) return error;
    DBTransaction::NoteRecordsCommitted(static_cast<uint64_t>(deleted.GetCount()));
    notices.deleted = deleted;
    view.PostToOtherUsers(notices);
    return {};
}

}  // namespace

Error DBQueryProgramRunner::DeleteTable(const HBAbstractKey& table, bool notify, uint32_t lockId) {
    // Settled first, so that locking and freeing use the same id.
    if (lockId == 0) lockId = DBLockMgr::NextTransactionId();
    DBTableProxy& proxy = mFile.GetTableProxy(table);
    RecordNotices notices;
    const Error error = DeleteAllRecords(proxy, lockId, notices);
    // Reached on failure too, when the view's guard is already released.
    DBLockMgr::KillAllLocks(DBLockUser(mFile, lockId));
    if (notify) {
        notices.Deliver(proxy, kDBAttnSettled);
    } else {
        proxy.GetView().Post(notices);
    }
    return error;
}

}  // namespace Zelto
