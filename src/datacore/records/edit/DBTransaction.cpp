/*
 * Holds the records and find requests that are being edited, until they are committed or put back.
 * Records are opened through RecordWriter and stored by RecordCommitter, while requests are
 * handled here by remembering what each was before. Closing gathers the notices of the held
 * tables, releases the rows, and then delivers the notices or holds them back, depending on
 * deferral and loop mode. Nearly all of this state lives in mRows, which the writer and committer
 * reach too.
 */
#include "datacore/records/edit/DBTransaction.h"

#include <algorithm>

#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/DBRequestCursor.h"
#include "datacore/records/edit/RecordCommitter.h"
#include "datacore/records/edit/RecordWriter.h"

namespace Zelto {
namespace {

/// What the commits of each thread stored, for its callers to count what their work kept.
thread_local uint64_t tRecordsCommitted = 0;

// A request is known by its set object and its id together, as the same id can occur in several
// sets.
const HeldRequest* FindRequest(const HeldRows& held, const DBRowSet* set, DBRecordId id) {
    const auto found = std::ranges::find_if(
        held.requests, [&](const HeldRequest& request) { return request.set.get() == set && request.id == id; });
    return found != held.requests.end() ? &*found : nullptr;
}

}  // namespace

DBTransaction::DBTransaction(bool temporary)
    : mID(DBLockMgr::NextTransactionId()), mTemporary(temporary), mRows(std::make_unique<HeldRows>(*this)) {}

// Notices are taken from the tables before ReleaseAll, and are posted rather than delivered.
// Requests that were not settled go back to what they were, without a notice to their sets.
DBTransaction::~DBTransaction() {
    RestoreRequests();
    for (const HeldTable& table : mRows->tables) table.proxy->GetView().Post(table.GetNotices(true));
    for (const auto& [table, notices] : mRows->heldBack) table->GetView().Post(notices);
    mRows->ReleaseAll();
    Sync();
}

// Opening and closing

Error DBTransaction::Add(const DBCursor& cursor) {
    if (const auto* requests = dynamic_cast<const DBRequestCursor*>(&cursor)) {
        if (!requests->IsInSet()) return Error::kRecordMissing;
        HoldRequest(requests->GetRequestSet(), requests->GetRecordId());
        return {};
    }
    PendingRow* row = nullptr;
    return RecordWriter::Open(*this, static_cast<const DBRecordCursor&>(cursor), DBAccess::Selector::kEdit, row);
}

void DBTransaction::HoldRequest(const std::shared_ptr<DBRequestSet>& requests, DBRecordId id) {
    // A set whose generation has moved on no longer has the requests that were held, so they must
    // go first; otherwise an old entry with the same id would pass for this one.
    std::erase_if(mRows->requests, [](const HeldRequest& held) { return held.generation != held.set->mGeneration; });
    // The first hold wins, which keeps the state from before the edits. Holding again after a
    // change would make the changed request the one that is restored.
    if (FindRequest(*mRows, requests.get(), id)) return;
    mRows->requests.push_back({requests, id, requests->GetRequest(id), requests->mGeneration});
}

// The count only grows, so a caller compares two readings: 40 before its work and 43 after it mean
// 3 records.
uint64_t DBTransaction::GetRecordsCommittedOnThread() { return tRecordsCommitted; }

void DBTransaction::NoteRecordsCommitted(uint64_t count) { tRecordsCommitted += count; }

Error DBTransaction::Commit(InteractiveErrorHandler* handler, bool validate, bool skipFailed) {
    ResetFailedCount();
    return RecordCommitter(*this, handler, validate, skipFailed).Run();
}

void DBTransaction::Abort() {
    mNotCarriedOver = false;
    mRows->savedRows = {};
    const std::vector<HeldRequest> restored = RestoreRequests();
    Finish(false);
    // Sets are told only after the rows are released, so whoever reacts finds the transaction
    // finished. A request that did not exist when it was held is reported as deleted, any other as
    // added and modified.
    for (const HeldRequest& request : restored) {
        request.set->Notify(kDBAttnSettled | (request.before ? kDBAttnModify | kDBAttnAdd : kDBAttnDelete), request.id);
    }
}

void DBTransaction::KeepGlobals() { mRows->keepingGlobals = true; }

void DBTransaction::RestoreGlobals() {
    // The images are taken out of the map before any is put back, and each table gets its image
    // before the notice about it is posted.
    for (auto& [table, image] : std::exchange(mRows->globalsBefore, {})) {
        table->GetView().PutBackGlobals(std::move(image));
        table->GetView().Post({{}, {}, {}, true});
    }
    mRows->keepingGlobals = false;
}

void DBTransaction::ForgetGlobals() {
    mRows->globalsBefore.clear();
    mRows->keepingGlobals = false;
}

std::vector<HeldRequest> DBTransaction::RestoreRequests() {
    std::vector<HeldRequest> restored = std::exchange(mRows->requests, {});
    // Requests of an outdated generation must not be written into the newer set, and unchanged
    // ones need no restoring. What remains is also the list that Abort notifies about.
    std::erase_if(restored, [](const HeldRequest& held) {
        return held.generation != held.set->mGeneration || held.before == held.set->GetRequest(held.id);
    });
    for (const HeldRequest& request : restored) request.set->SetRequest(request.id, request.before);
    return restored;
}

void DBTransaction::Finish(bool stored) {
    // Notices must be gathered while the rows are still held. They are merged by table, so several
    // commits in a row can pile up here until delivery is allowed.
    for (const HeldTable& table : mRows->tables) mRows->heldBack[table.proxy].Merge(table.GetNotices(!stored));
    mRows->ReleaseAll();
    if (!mDeferNotices && mLoopMode == LoopMode::kAlways) DeliverHeldBackNotices();
}

Error DBTransaction::Sync() {
    Error error;
    // The list is emptied up front, and a failed flush does not keep the other tables from theirs.
    for (const auto& table : std::exchange(mRows->unsynced, {})) {
        // Closing a file puts it on the disk.
        if (!table->GetView().IsClosed()) error.KeepFirst(table->GetFileUser().GetFile()->Flush());
    }
    return error;
}

// What is open

int64_t DBTransaction::GetRecordCount() const { return mRows->rowCount + std::ssize(mRows->requests); }

bool DBTransaction::HasChanges() const {
    const auto hasChanges = [](const HeldTable& table) {
        return std::ranges::any_of(table.rows, &PendingRow::IsChanged);
    };
    const auto isChanged = [](const HeldRequest& held) { return held.before != held.set->GetRequest(held.id); };
    return std::ranges::any_of(mRows->tables, hasChanges) || std::ranges::any_of(mRows->requests, isChanged);
}

void DBTransaction::ResetFailedCount() {
    mFailedCount = 0;
    mFailedRecords.clear();
    mFirstFailure.Clear();
}

bool DBTransaction::IsHeld(const DBFileUser& file, const HBAbstractKey& table) const {
    return std::ranges::any_of(mRows->tables, [&](const HeldTable& held) {
        // An empty table key matches every table of the file. A table that is listed but has no
        // rows left does not count as held.
        const bool isOfTable = table.empty() || table == held.proxy->GetTableKey();
        return !held.rows.empty() && &held.proxy->GetFileUser() == &file && isOfTable;
    });
}

DBTransaction::RowState DBTransaction::GetRowState(const DBCursor& cursor) const {
    if (cursor.IsRequestCursor()) {
        const HeldRequest* request = FindRequest(*mRows, cursor.GetRowSet().get(), cursor.GetRecordId());
        if (!request) return RowState::kClosed;
        // A request that has left its set is deleted even if it was also new. Of the others, one
        // with nothing remembered from before is new.
        return !cursor.IsInSet() ? RowState::kDeleted : request->before ? RowState::kOpen : RowState::kNew;
    }
    const PendingRow* row = cursor.HasTable() ? mRows->Find(cursor) : nullptr;
    if (!row) return RowState::kClosed;
    // Deletion is asked first, so a record both created and deleted in this transaction counts as
    // deleted.
    return row->isDeleted ? RowState::kDeleted : row->isNew ? RowState::kNew : RowState::kOpen;
}

void DBTransaction::ModifiedFields(const DBCursor& cursor, std::vector<DBFieldSpec>& fields) const {
    const PendingRow* row = cursor.HasTable() && !cursor.IsRequestCursor() ? mRows->Find(cursor) : nullptr;
    if (!row) return;
    const auto plan = cursor.GetTableProxy().GetView().GetPlan();
    // The set puts the fields in order and names each repetition once. They are added after
    // whatever the caller's list already holds.
    std::set<DBFieldSpec> modified;
    RowImage::ForEachDifference(row->image, row->original, [&](const RowImage::Cell& cell) {
        const FieldPlan* field = plan->Find(cell.field);
        // Differences in fields that are not entered, and in cells whose field the plan no longer
        // finds, are left out.
        if (field && field->IsEntered()) modified.emplace(cursor.GetTableKey(), field->GetKey(), cell.repetition);
    });
    fields.insert(fields.end(), modified.begin(), modified.end());
}

bool DBTransaction::LoadRow(const DBCursor& cursor) const { return cursor.RowExists(); }

// Notices

void DBTransaction::DeliverHeldBackNotices() {
    // The map is emptied before delivery, so notices that a listener causes start a fresh one
    // instead of changing the one being walked.
    for (const auto& [table, notices] : std::exchange(mRows->heldBack, {})) {
        mTemporary ? table->GetView().Post(notices) : notices.Deliver(*table, kDBAttnSettled);
    }
}

void DBTransaction::DeferLocalNotifications(bool defer) {
    // Only going from deferred to not deferred delivers; turning off what was already off does
    // nothing.
    if (std::exchange(mDeferNotices, defer) && !defer) ProcessDeferredNotificationInLoop();
}

void DBTransaction::ProcessDeferredNotificationInLoop() {
    // The notices of rows still open are copied out before anything is delivered, since a listener
    // may change the held tables. Those held back go first, marked as settled; those of open rows
    // follow without that mark.
    std::vector<std::pair<std::shared_ptr<DBTableProxy>, RecordNotices>> pending;
    for (const HeldTable& table : mRows->tables) pending.emplace_back(table.proxy, table.GetNotices(false));
    for (const auto& [table, notices] : std::exchange(mRows->heldBack, {})) notices.Deliver(*table, kDBAttnSettled);
    for (const auto& [table, notices] : pending) notices.Deliver(*table, 0);
}

}  // namespace Zelto
