// Creating, deleting, opening, committing and reverting records and find requests.

#include "basekit/core/ErrorString.h"
#include "basekit/core/ScopedSetter.h"
#include "basekit/thread/Task.h"
#include "datacore/file/DBLockMgr.h"
#include "datacore/records/cursor/DBRowDataIterator.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/records/table/DBQueryProgramRunner.h"
#include "datacore/records/table/DBTableMgr.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/DataEntryTriggers.h"
#include "engine/dataentry/model/FocusPlace.h"
#include "engine/dataentry/model/ReadOnlyFile.h"
#include "engine/dataentry/model/ScriptContext.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/TriggerState.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>
#include <optional>

#include "strings/records.h"
#include "strings/storage.h"

namespace Zelto {

namespace {

// Changes rows in the window's transaction, broadly in this order: check the access, ask the user,
// leave the active row, change the data, then settle the cursor and the focus again. Leaving comes
// before the change because it can fail, be deferred by a trigger or take away a new row. In a
// script transaction errors are noted with the script and nothing is committed here; outside one,
// deleting a record or the found set commits or aborts by itself. DeleteAllRows empties the whole
// table in one go where that has the same effect and otherwise deletes in batches.
constexpr int kDeletingRecordTask = 139;
constexpr int kDeletingRecordsTask = 140;
constexpr int64_t kDeleteBatchSize = 100;

// So many requests, or so many criteria in one, suggest that the user thinks they are records.
constexpr int64_t kSuspiciousRequestCount = 10;
constexpr size_t kSuspiciousCriteriaCount = 5;

bool Declines(const DataEntryModel& model, const DBError& question) {
    return model.ConfirmAction(question) != TFSession::kConfirmed;
}

DBError QuestionAbout(Error::Code question, int64_t count) {
    return ErrorString(question, unistring::NumToString(count));
}

void EnterCurrentRow(TFWindowModel& window) {
    int64_t noPortalRow = 0;
    window.GetActive().EnterRow(window.GetCursor().GetTableKey(), noPortalRow, true);
}

DBError DuplicatePortalRow(DataEntryModel& model) {
    TFWindowModel& window = model.GetWindow();
    ActiveObjectBase& active = window.GetActive();
    if (Error error = active.ExitObject(true)) return error;
    // Leaving the object can end with no portal record any more; then there is nothing to
    // duplicate and no error.
    if (!active.GetPortalRecordCursor()) return {};

    FocusPlace place;
    HBAbstractKey portal = active.GetPortalKey();
    if (model.FindField(portal, place.key, place.repetition)) place = {0, portal, 0};

    const DBRecordCursor source = *active.GetPortalRecordCursor();
    DBRecordCursor copy = source;
    if (Error error = copy.Create(model.GetTransaction(), &source))
        return ScriptContext(window).NoteInTransaction(error);
    const int64_t row = copy.GetRowOffset();
    // The copy exists by now, so a failure to enter it does not turn the command into an error.
    model.GotoObject(place.key, place.repetition, row);
    window.OnPortalRowDuplicate(row);
    return {};
}

DBError CreateOwnRow(DataEntryModel& model, const ActiveObjectState& captured, bool duplicate, bool plain,
                     bool enterObject) {
    TFWindowModel& window = model.GetWindow();
    DBCursor& cursor = model.GetCursor();
    // The place, the list state and the old key all come from the focus or the cursor as they are
    // before ExitRow and Create change them.
    FocusPlace place = FocusPlace::Of(model, captured);
    const bool followsRecord = window.GetActive().UseCurrentFoundSet();
    const HBAbstractKey previous = cursor.GetRowKey();
    if (Error error = window.GetActive().ExitRow(true, true)) return error;

    // Cloned after the old row has been left and before Create moves the cursor, so the copy is
    // made from the row as it was left.
    const std::unique_ptr<DBCursor> source = duplicate ? cursor.Clone() : nullptr;
    if (Error error = cursor.Create(model.GetTransaction(), source.get(), plain)) {
        return ScriptContext(window).NoteInTransaction(error);
    }
    window.OnRowSelectionChange(&previous);
    window.QueueScriptTrigger(TriggerEvent::kOnRecordLoad, TriggerFlag::kRecordLoad);

    if (enterObject) {
        // Browse mode starts a new record at the object that Advance gives from an empty place.
        // Find mode stays on the object that had the focus, if any, and in a list of the requests
        // moves with it to the new row.
        if (!model.IsInFindMode() || !place.HasObject()) {
            place = {};
            place.Advance(model, NavigationFlag::kDefault);
        } else if (followsRecord) {
            place.row = cursor.GetRowOffset();
        }
        model.GotoObject(place.key, place.repetition, place.row);
    }
    // Covers both a caller that wants no object and a GotoObject that did not get into one: the
    // new row is entered all the same.
    if (!window.GetActive().IsInDataEntry()) EnterCurrentRow(window);
    return {};
}

DBError DeleteCurrentRow(DataEntryModel& model) {
    Task task(kDeletingRecordTask, 0);
    task.Begin();
    DBTransaction& transaction = model.GetTransaction();
    DBError error = model.GetCursor().Delete(transaction);
    const ScriptContext script(model.GetWindow());
    // Returns before the commit: the deletion stays pending until the script's transaction ends.
    if (script.InTransaction()) return script.NoteInTransaction(error);

    if (!error) error = transaction.Commit(nullptr, false);
    if (error) transaction.Abort();
    return error;
}

// `row` comes by value, as leaving the portal may reset the active object's own cursor. The
// deletion is not committed here.
DBError DeleteRelatedRow(DataEntryModel& model, DBRecordCursor row) {
    ActiveObjectBase& active = model.GetWindow().GetActive();
    DBTransaction& transaction = model.GetTransaction();
    // A row that neither exists nor can be loaded has no record to delete, so the portal is just
    // left.
    if (!row.RowExists() && !transaction.LoadRow(row)) {
        if (!active.ExitObject(false)) active.ExitPortal(true);
        return {};
    }

    // A portal inside a popover keeps it open; closing it would take the portal away with it.
    if (const PortalLayoutObject* portal = active.GetPortalObj(); !portal || !portal->GetOwningPopover()) {
        if (Error error = active.ExitPopover(false)) return error;
    }
    // An account may delete related records without the right to change their parent.
    const Error opened = transaction.Add(model.GetCursor());
    // Only a parent that is missing or locked ends the deletion; another error, such as a lack of
    // access, is passed over.
    if (opened == Error::kRecordMissing || opened == Error::kRecordLocked) return opened;
    if (Error error = active.ExitObject(false)) return error;
    if (Error error = active.ExitPortal(true)) return error;
    return row.Delete(transaction);
}

// Goes by the field definitions alone, so a container field that is global but empty counts too.
bool HasGlobalContainerData(const DBTableProxy& table) {
    DBFieldCatalog& fields = table.GetFieldCatalog();
    return std::ranges::any_of(fields.GetMemberKeys(), [&](const HBAbstractKey& key) {
        const DBFieldDefinition definition = DBField(fields, key).GetFieldDefinition();
        return definition.IsGlobal() && definition.IsContainer();
    });
}

/// Whether emptying the table does all that deleting its records one by one would.
bool CanDeleteAsWholeTable(const TFWindowModel& window, const DBRecordSet& records) {
    const DBTableProxy& table = records.GetTableProxy();
    const DBTransaction::NameCallback& reporter = window.GetTransaction().GetNameCallback();
    // One failed condition sends DeleteAllRows to the batches. With 480 of 500 records found, for
    // example, the second one fails.
    return !table.GetForeignDataSource() && records.GetRowCount() == table.GetRowCount() &&
           table.GetTableAccess().GetRowAccessLevel(DBAccess::Selector::kDelete) == DBAccess::RowLevel::kAll &&
           table.DoesNotHaveCascadeDeleteInAnyAlias() && !HasGlobalContainerData(table) &&
           !ScriptContext(window).InTransaction() && (!reporter || reporter({}).empty());
}

/// Nothing when the table is in use, or has turned out to have other records too.
std::optional<DBError> DeleteAsWholeTable(const DBRecordSet& records) {
    const DBTableProxy& table = records.GetTableProxy();
    DBFileUser& file = table.GetFileUser();
    const DBLockUser holder(file, DBLockMgr::NextTransactionId());
    // Lock answers an error if the table is in use, and the empty result makes the caller delete
    // record by record.
    if (DBLockMgr::Lock(holder, DBLock::MakePath(table.GetTableKey()))) return {};
    // The counts matched earlier, but pending notices can change them. They are compared again
    // under the lock, which has to be given back by hand if the set no longer covers the table.
    if (!records.IsWholeTable()) {
        DBTableMgr::Of(file).ProcessNotifications();
        if (records.GetRowCount() != table.GetRowCount()) {
            DBLockMgr::KillAllLocks(holder);
            return {};
        }
    }
    // The records may be deleted as a whole only by a user with full access; the account's delete access was checked.
    const bool raise = !file.HasGlobalAccess();
    // Raised around a single call with no return in between, and lowered only if raised here, so
    // that a user with full access keeps it.
    if (raise) file.SetPrivileges(true);
    const DBError error = DBQueryProgramRunner(file).DeleteTable(table.GetTableKey(), true, holder.GetTransactionId());
    if (raise) file.SetPrivileges(false);
    return error;
}

/// What the transaction deletes leaves the set at once, so each batch begins with the first record. A stop leaves
/// what it deleted pending in the transaction, which is committed whole or not at all.
DBError DeleteWithinTransaction(DBRecordCursor& cursor, DBTransaction& transaction, Task& task) {
    // 250 deletable records go in three rounds: `left` is 250, then min(249, 150) = 150, then 50,
    // then 0. If a batch deletes nothing, `left` still falls by one each time, so the loop ends
    // after at most 250 rounds.
    for (int64_t left = cursor.GetRowCount(); left > 0 && cursor.Get(1);) {
        if (!task.Continue()) return Error::kUserCanceled;
        if (Error error = cursor.Delete(transaction, kDeleteBatchSize)) return error;
        task.Continue(task.GetCurrent() - kDeleteBatchSize);
        // Records that it cannot delete would otherwise come first again.
        left = std::min(left - 1, cursor.GetRowCount());
    }
    return {};
}

/// Each batch is committed as it is deleted, so that a stop keeps the batches before it, and says how many records
/// they took.
DBError DeleteInBatches(DBRecordCursor& cursor, DBTransaction& transaction, Task& task) {
    // Paired with the reset and the Sync below, which every way out of the loop reaches, because a
    // stop uses `break` and not `return`.
    transaction.SetSyncDeferred(true);
    const int64_t found = cursor.GetRowCount();
    DBError error;
    while (!error && cursor.Get(1)) {
        if (!task.Continue()) {
            error = ErrorString(Error::kUserCanceled,
                                FormatLocalized(StringId::kStoppedAfterDeleting,
                                                {FormatCount(StringId::kRecordCount,
                                                             static_cast<uint64_t>(found - cursor.GetRowCount())),
                                                 unistring::NumToString(found)}));
            break;
        }
        error = cursor.Delete(transaction, kDeleteBatchSize);
        if (!error) error = transaction.Commit(nullptr, false);
        task.Continue(task.GetCurrent() - kDeleteBatchSize);
    }
    if (error) transaction.Abort();
    transaction.SetSyncDeferred(false);
    error.KeepFirst(transaction.Sync());
    return error;
}

DBError DeleteOneByOne(DataEntryModel& model) {
    const ScriptContext script(model.GetWindow());
    DBRecordCursor& cursor = model.GetRecordCursor();
    DBTransaction& transaction = model.GetTransaction();
    Task task(kDeletingRecordsTask, 0, cursor.GetRowCount(), 0);
    task.Begin();
    const ScopedSetter<bool> quiet(true, transaction.GetDeferLocalNotifications(),
                                   [&](bool defer) { transaction.DeferLocalNotifications(defer); });
    cursor.GetRowSet()->ClearOrder();
    return script.InTransaction() ? script.NoteInTransaction(DeleteWithinTransaction(cursor, transaction, task))
                                  : DeleteInBatches(cursor, transaction, task);
}

}  // namespace

DBError DataEntryModel::CreateRow(bool askFirst, bool duplicate, bool plain, bool enterObject) {
    if (DBError error = CanModifyDataViaLayout()) return error;

    const ActiveObjectState captured(mWindow);
    const ActiveObjectBase& active = GetActive();
    DBError error;
    if (duplicate && active.IsPortalRowSelected() && active.HasFlag(ActiveObjectBase::kCanCreateRelated) &&
        !IsInFindMode()) {
        error = DuplicatePortalRow(*this);
    } else if (!askFirst || ConfirmNewRecord()) {
        error = CreateOwnRow(*this, captured, duplicate, plain, enterObject);
    }
    if (error == Error::kDeferredByTrigger) GetRuntime().CaptureActiveState(captured);
    return error;
}

bool DataEntryModel::ConfirmNewRecord() const {
    if (!mWindow.IsInMode(UserMode::kFind) || !mAskBeforeNewRequest || ScriptContext(mWindow).IsScriptRunning()) {
        return true;
    }
    // Asks at exactly 10 requests, or from 5 criteria in the current one: 9 requests with 4
    // criteria pass, 9 with 5 do not.
    if (mRequestCursor.GetRowCount() != kSuspiciousRequestCount &&
        DBRowDataIterator(mRequestCursor).GetCount() < kSuspiciousCriteriaCount) {
        return true;
    }
    // Cleared whatever the answer, so the question does not come up at every further request.
    mAskBeforeNewRequest = false;
    return !Declines(*this, Error::kAskNewRequest);
}

DBError DataEntryModel::ResolveAmbiguousDelete(bool, bool& deletePortalRow) {
    deletePortalRow = false;
    if (DBError error = CanModifyDataViaLayout()) return error;

    const TriggerState* resumed = mWindow.GetActiveTriggerState();
    // A resumed deletion keeps the choice made before the trigger, since the portal row may not be
    // selected any more.
    if (const auto* pending = resumed ? resumed->GetTriggerAction<DeleteRowTrigger>() : nullptr) {
        deletePortalRow = pending->IsForPortalRow();
        return {};
    }

    const ActiveObjectBase& active = GetActive();
    const DBCursor* row = active.GetPortalCursor();
    const PortalLayoutObject* portal = active.GetPortalObj();
    // False for a list of the found set, whose rows DeleteRow handles. With the user interface
    // blocked the portal's own permission flag is not needed, but the record must still be
    // deletable.
    deletePortalRow = portal && row && active.IsPortalRowSelected() && !active.UseCurrentFoundSet() &&
                      row->CanDelete() &&
                      (portal->HasPortalFlag(PortalLayoutObject::kPortalFlagAllowDelete) || GetRuntime().IsUIBlocked());
    return {};
}

DBError DataEntryModel::DeleteRow(bool confirm) {
    if (DBError error = CanModifyDataViaLayout()) return error;

    const ScriptContext script(mWindow);
    ActiveObjectBase& active = GetActive();
    const HBAbstractKey row = mCursor->GetRowKey();
    // Remembered before leaving, to put the focus back on the list once the record is gone.
    const HBAbstractKey listPortal = active.IsPortalRowSelected() && active.UseCurrentFoundSet()
                                         ? active.GetPortalKey()
                                         : LayoutObject::kNoObjectKey;
    if (!mCursor->CanDelete()) return script.NoteInTransaction(Error::kRecordAccessDenied);
    if (confirm && !IsInFindMode() && mCursor->IsInSet() && Declines(*this, Error::kAskDeleteRecord)) {
        return Error::kUserCanceled;
    }

    if (Error error = active.ExitRow(!active.IsInDataEntry(), true)) {
        // The question has been dealt with by now, so the action is stored with DeferConfirmed;
        // `false` makes ResolveAmbiguousDelete choose the record and not the portal row.
        if (error == Error::kDeferredByTrigger) script.DeferConfirmed(std::make_unique<DeleteRowTrigger>(false));
        return error;
    }
    // Reverting a new record has taken it away.
    if (mCursor->GetRowKey() != row) return {};

    const DBError error = DeleteCurrentRow(*this);
    // Runs after a failed deletion too, as the cursor's row may have gone in either case.
    GotoNearestRow(IsInFindMode());
    if (IsInFindMode() && mCursor->GetRowCount() == 0) SetupRequestSet(true, false);
    if (!error && !active.IsActive() && listPortal != LayoutObject::kNoObjectKey) {
        GotoObject(listPortal, 0, mCursor->GetRowOffset());
    }
    return error;
}

DBError DataEntryModel::DeletePortalRow(bool confirm) {
    // The rows of a found-set list are the window's own records, so they go through DeleteRow with
    // its own checks and cursor handling.
    return GetActive().UseCurrentFoundSet() ? DeleteRow(confirm) : DeletePortalRowInternal(confirm);
}

DBError DataEntryModel::DeletePortalRowInternal(bool confirm) {
    if (!GetActive().GetPortalRecordCursor() || IsInFindMode()) return Error::kCommandUnavailable;
    if (DBError error = CanModifyDataViaLayout()) return error;

    const ScriptContext script(mWindow);
    const DBRecordCursor row = *GetActive().GetPortalRecordCursor();
    if (!row.CanDelete()) return script.NoteInTransaction(Error::kRecordAccessDenied);
    if (confirm && Declines(*this, Error::kAskDeletePortalRow)) return Error::kUserCanceled;

    const DBError error = DeleteRelatedRow(*this, row);
    if (error == Error::kDeferredByTrigger) script.DeferConfirmed(std::make_unique<DeleteRowTrigger>(true));
    return script.NoteInTransaction(error);
}

DBError DataEntryModel::DeleteAllRows(bool confirm) {
    // Holding the pointer keeps the set alive even if leaving the row or deleting gives the cursor
    // another one.
    const std::shared_ptr<DBRecordSet> records = mRecordCursor.GetRecordSet();
    if (!mWindow.IsInMode(UserMode::kBrowse) || !records || records->IsEmpty()) return Error::kCommandUnavailable;

    const ScriptContext script(mWindow);
    if (mLayout.GetLayoutDataAccess() < DBAccessLevel::kReadWrite) {
        return script.NoteInTransaction(Error::kRecordAccessDenied);
    }
    const Error::Code question = records->IsWholeTable() ? Error::kAskDeleteAllRecords : Error::kAskDeleteFoundRecords;
    if (confirm && Declines(*this, QuestionAbout(question, records->GetRowCount()))) return Error::kUserCanceled;
    if (Error error = GetActive().ExitRow(false, true)) return error;
    // The records may live in another file than the window's, so the table's own file is tested.
    if (Error error = CheckWritable(records->GetTableProxy().GetFileUser())) return error;

    std::optional<DBError> error;
    if (CanDeleteAsWholeTable(mWindow, *records)) error = DeleteAsWholeTable(*records);
    if (!error.has_value()) {
        error = DeleteOneByOne(*this);
        // A stopped or failed deletion does not go back to all records; only a complete one does.
        // After the whole table was emptied this step is left out.
        if (error->IsOK()) FindAllRecords();
    }
    SetupFoundSet(true);
    return *error;
}

DBError DataEntryModel::TruncateTable(const HBAbstractKey& table, bool confirm) {
    const bool ofLayout = table == KUnknown;
    if (ofLayout && !mRecordCursor.HasTable()) return Error::kTableMissing;
    DBFileUser& file = ofLayout ? mRecordCursor.GetTableProxy().GetFileUser() : mWindow.GetFileUser();
    if (Error error = CheckWritable(file)) return error;

    const HBAbstractKey key = ofLayout ? mRecordCursor.GetTableProxy().GetTableKey() : table;
    if (!key.IsRealSerialKey()) return Error::kTableMissing;
    if (!DBTableAlias::IsBaseTable(key)) {
        return DBTableAlias(file, key).Exists() ? Error::kCommandUnavailable : Error::kTableMissing;
    }
    const DBTable definition(file.GetTableCatalog(), key);
    if (!definition.Exists()) return Error::kTableMissing;
    if (file.GetTableProxy(key).GetForeignDataSource()) return Error::kCommandUnavailable;
    const int64_t count = definition.IsShadowTable() ? 0 : file.GetTableProxy(key).GetRowCount();
    if (count == 0) return Error::kCommandUnavailable;
    // Unlike DeleteAsWholeTable, this asks for full access of the user's own and does not raise
    // it.
    if (!file.HasGlobalAccess()) return Error::kNoPrivilege;
    if (confirm && Declines(*this, QuestionAbout(Error::kAskDeleteAllRecords, count))) return Error::kUserCanceled;

    const DBLockUser holder(file, DBLockMgr::NextTransactionId());
    if (Error error = DBLockMgr::Lock(holder, DBLock::MakePath(key))) {
        return error == Error::kLockConflict ? DBLockError::WithCode(error, Error::kRecordLocked) : error;
    }
    return DBQueryProgramRunner(file).DeleteTable(key, true, holder.GetTransactionId());
}

DBError DataEntryModel::OpenRow() {
    // In data entry the row is entered already, so write access is all that is missing.
    if (GetActive().IsInDataEntry()) return GetActive().GrabWriteAccess(true, false);
    if (Error error = GetActive().Exit(false)) return error;
    if (DBError error = CanModifyDataViaLayout()) return error;
    // The row joins the transaction before it is entered, so a refusal leaves nothing active.
    if (Error error = GetTransaction().Add(*mCursor)) return ScriptContext(mWindow).NoteInTransaction(error);
    EnterCurrentRow(mWindow);
    return {};
}

DBError DataEntryModel::Commit() {
    // Leaving everything is what commits; the transaction is not called here.
    const DBError error = GetActive().Exit(false);
    if (error == Error::kDeferredByTrigger) ScriptContext(mWindow).Defer(std::make_unique<CommitTrigger>());
    return error;
}

DBError DataEntryModel::Abort(bool confirm) {
    const Error::Code question = IsInFindMode() ? Error::kAskRevertRequest : Error::kAskRevertRecord;
    // Without an open transaction there is nothing to lose, so nothing is asked.
    if (confirm && GetTransaction().IsOpen() && Declines(*this, question)) return Error::kUserCanceled;

    const DBError error = GetActive().ExitRow(false, false);
    if (error == Error::kDeferredByTrigger) ScriptContext(mWindow).DeferConfirmed(std::make_unique<AbortTrigger>());
    if (!error) mWindow.OnRowStateChange();
    return error;
}

void DataEntryModel::SetOmitRequest(bool omit, bool notify) {
    // OpenRow answers an error if the request could not be opened, and the omit state then stays
    // as it is.
    if (!OpenRow()) mRequestCursor.SetOmitState(GetTransaction(), omit, notify);
}

}  // namespace Zelto
