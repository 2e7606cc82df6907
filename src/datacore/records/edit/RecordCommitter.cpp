/*
 * Carries out one commit in a fixed order: it prepares and checks the changed rows, builds the
 * report while the rows still exist, writes and commits them file by file, and only then finishes
 * the transaction and hands out the report. The rows stay in the transaction's HeldRows
 * throughout, and are let go of one by one when refused, or by table once stored. Checks can run
 * handlers that change those lists, so the loops go by index and compare the generation of
 * HeldRows. The store versions noted while checking decide whether uniqueness is checked again
 * under the file's transaction.
 */
#include "datacore/records/edit/RecordCommitter.h"

#include <json/value.h>

#include <algorithm>
#include <list>

#include "basekit/thread/Task.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBJson.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/edit/RecordWriter.h"
#include "datacore/records/table/TableRights.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/store/SqlDatabase.h"
#include "datacore/store/SqlTransaction.h"

namespace Zelto {
namespace {

/// A record that is created and deleted in one transaction leaves no trace.
bool IsToBeStored(const PendingRow* row) { return row->IsChanged() && !(row->isNew && row->isDeleted); }

// False too for a table whose rows were merely opened, or created and deleted again, so such
// tables are passed over by the checks, the report and the store.
bool HasChanges(const HeldTable& table) { return std::ranges::any_of(table.rows, IsToBeStored); }

// A row that was opened but not written is not judged, even if it has a limit.
bool IsLimited(const PendingRow* row) { return row->limit && (row->isNew || row->isWritten); }

/// A record that its creator may make, or its editor change, only where a calculation holds is judged as it is to be
/// stored.
Error CheckLimit(const DBRecordCursor& cursor, const PendingRow& row) {
    const DBAccess::Selector selector = row.isNew ? DBAccess::Selector::kCreate : DBAccess::Selector::kEdit;
    if (!IsLimited(&row) || row.limit->Allows(selector, cursor)) return {};
    return Error::kRecordAccessDenied;
}

}  // namespace

RecordCommitter::RecordCommitter(DBTransaction& transaction, InteractiveErrorHandler* handler, bool validate,
                                 bool skipFailed)
    : mTransaction(transaction),
      mHeld(transaction.GetHeldRows()),
      mValidator(transaction, handler, validate),
      mSkipFailed(skipFailed),
      mGeneration(mHeld.generation) {}

Error RecordCommitter::Run() {
    Error error = PrepareRows();
    // This must come before Store, which lets go of the rows whose images the report reads.
    const unistring report = error ? unistring() : MakeReport();
    if (!error) error = Store();
    if (error) {
        mHeld.DeliverNotices();
        return error;
    }
    // Copied before Finish, whose notices may run code that sets another callback. An empty report
    // means that nobody asked for one.
    const DBTransaction::NameCallback callback = report.empty() ? nullptr : mTransaction.GetNameCallback();
    mTransaction.Finish(true);
    if (callback) callback(report);
    return {};
}

Error RecordCommitter::PrepareRows() {
    // By index, for a handler may open more rows.
    for (size_t index = 0; index < mHeld.tables.size(); ++index) {
        // The reference stays valid while a handler opens rows in further tables, because `tables`
        // is a deque.
        HeldTable& table = mHeld.tables[index];
        if (!HasChanges(table)) continue;
        const auto plan = table.proxy->GetView().GetPlan();
        if (Error error = table.proxy->GetStatus()) return error;
        // Noted before the rows are checked, so that a change stored during the checks shows up in
        // Store as a different version. If a base table is held through two occurrences, emplace
        // keeps the earlier version.
        mValidatedAt.emplace(table.proxy.get(), table.proxy->GetView().GetStore().GetVersion());
        const bool entersValues = !plan->GetAutoEntered().empty();
        const auto isPlain = [&](const PendingRow* row) {
            return !row->isUnsettled && row->planVersion == plan->GetVersion();
        };
        const bool isJudged = std::ranges::any_of(table.rows, IsLimited);
        // The table is skipped only if there is nothing to enter, to judge or to validate, and its
        // rows were all prepared under the current plan. A single row with an older planVersion
        // sends the changed rows through the checks.
        if (!entersValues && !isJudged && !mValidator.HasWork(*plan) && std::ranges::all_of(table.rows, isPlain)) {
            continue;
        }
        const Error error = CheckRows(table, [&](const DBRecordCursor& cursor, PendingRow& row) {
            // Preparing comes first because the limit and the rules judge the values as they will
            // be stored. Validation runs only when both earlier steps have passed.
            Error failure = RecordWriter(mTransaction, cursor, row).PrepareToCommit();
            if (!failure) failure = CheckLimit(cursor, row);
            return failure || !mValidator.HasWork(*plan) ? failure : mValidator.CheckRecord(cursor, row);
        });
        if (error) return error;
    }
    return {};
}

// Runs `check` on the changed rows that are not deleted. The first error ends it, unless failed
// records are to be skipped; then the refused row is recorded, let go of, and the next one is
// checked.
Error RecordCommitter::CheckRows(HeldTable& table, const Check& check) {
    DBRecordCursor cursor = table.MakeCursor();
    for (size_t index = 0; index < table.rows.size(); ++index) {
        PendingRow* row = table.rows[index];
        if (!row->IsChanged() || row->isDeleted) continue;
        RecordReader::MoveTo(cursor, row->id);
        const Error error = check(cursor, *row);
        // Asked before `row` or `table` is touched again: if a handler inside `check` has let go
        // of everything, both are gone.
        if (mHeld.generation != mGeneration) return Error::kUserCanceled;
        if (!error) continue;
        // A cancellation concerns the whole commit, so it is not counted as one refused record.
        if (!mSkipFailed || error == Error::kUserCanceled) return error;
        ++mTransaction.mFailedCount;
        mTransaction.mFailedRecords.push_back({table.proxy->GetTableKey(), row->id, error});
        mTransaction.mFirstFailure.KeepFirst(error);
        // To those who saw the pending row, a refused new record disappears, while a refused
        // change goes back to the stored values.
        RecordNotices& notices = mHeld.heldBack[table.proxy];
        (row->isNew ? notices.deleted : notices.modified).Set(row->id);
        mHeld.Release(table, {&row, 1});
        // Release has moved the next row to this index. At index 0 the unsigned value wraps
        // around, and the loop's increment brings it back to 0.
        --index;
    }
    return {};
}

unistring RecordCommitter::MakeReport() const {
    const bool wanted = mTransaction.GetNameCallback() && std::ranges::any_of(mHeld.tables, HasChanges);
    const unistring fieldName = wanted ? mTransaction.GetNameCallback()({}) : unistring();
    if (fieldName.empty()) return {};
    Json::Value report(Json::objectValue);
    for (const HeldTable& table : mHeld.tables) {
        if (!HasChanges(table)) continue;
        DBTableProxy& proxy = *table.proxy;
        const DBFileUser& file = proxy.GetFileUser();
        const DBFieldSpec field(proxy.GetTableKey(), proxy.GetFieldCatalog().GetKeyByName(fieldName));
        DBRecordCursor cursor =
            RecordReader::MakeCursor(file, proxy.GetTableKey(), proxy, RecordReader::Sight::kAccount);
        // Indexing creates a missing member and finds an existing one, so two occurrences of one
        // base table add to the same list.
        Json::Value& entries =
            report[file.GetDisplayName().ToUTF8()][file.GetTableCatalog().GetMemberName(proxy.GetTableKey()).ToUTF8()];
        for (const PendingRow* row : table.rows) {
            if (!IsToBeStored(row)) continue;
            // A deleted record is read as it last was.
            RecordReader::MoveTo(cursor, row->id);
            DBData value;
            RecordReader::Of(cursor).ReadFrom(row->image, field, value);
            Json::Value context;
            const std::string text = value.GetAsUTF8();
            // Only an object or an array is nested as JSON; the rest is reported as text. A value
            // of {"a":1} becomes an object, while 12 parses as a number and is therefore entered
            // as the string "12".
            if (!DBJson::ParseExact(text, context) || !(context.isObject() || context.isArray())) context = text;
            Json::Value& entry = entries.append(Json::arrayValue);
            entry.append(row->isDeleted ? "Deleted" : row->isNew ? "New" : "Modified");
            entry.append(row->id);
            entry.append(context);
        }
    }
    std::string text;
    DBJson::Write(report, text);
    return unistring(text);
}

/// Every file is written before any is committed, so that only a failure of the very last step can part them.
Error RecordCommitter::Store() {
    // Tables are grouped so that a file gets one transaction, however many of its tables have
    // changed.
    std::map<uint32_t, std::vector<HeldTable*>> files;
    for (HeldTable& table : mHeld.tables) {
        if (!HasChanges(table)) continue;
        if (table.proxy->GetView().IsClosed()) return Error::kFileClosing;
        files[table.proxy->GetFileUser().GetFileID()].push_back(&table);
    }
    using Durability = SqlTransaction::Durability;
    std::list<SqlTransaction> transactions;
    for (const auto& [id, tables] : files) {
        SqlTransaction& transaction =
            transactions.emplace_back(tables.front()->proxy->GetView().GetStore().GetDatabase(),
                                      mTransaction.mSyncDeferred ? Durability::kDeferred : Durability::kSynced);
        transaction.SetStoppable(mTransaction.mStoppable);
        // A stop may refuse the commit of one file's rows; of several files, it could end one commit after another
        // was kept.
        transaction.SetCommitStoppable(mTransaction.mStoppable && files.size() == 1);
        if (transaction.GetError()) return transaction.GetError();
        for (HeldTable* table : tables) {
            const TableView& view = table->proxy->GetView();
            // An unchanged version means that nothing was stored in the table since PrepareRows
            // checked it, so that check still holds. Otherwise another session may have stored an
            // equal value, and uniqueness is checked once more.
            if (mValidatedAt[table->proxy.get()] == view.GetStore().GetVersion()) continue;
            if (!mValidator.HasWork(*table->proxy->GetView().GetPlan())) continue;
            const auto check = [&](const DBRecordCursor& cursor, PendingRow& row) {
                return mValidator.CheckUniqueness(cursor, row);
            };
            if (Error error = CheckRows(*table, check)) return error;
        }
        // A loop of its own, so that refused records of the file's tables are let go of before its
        // first row is written.
        for (HeldTable* table : tables) {
            if (Error error = StoreTable(*table)) return error;
        }
    }
    // Writing one long row takes a while, and until the commit taking it back costs nothing.
    if (mTransaction.mStoppable && Task().IsAborted()) return Error::kUserCanceled;
    for (const auto& [id, tables] : files) {
        // The transactions were appended in the order of `files`, so the front one belongs to the
        // file at hand. If the second of two commits fails, the rows of the first are stored and
        // let go of, and those of the second stay pending.
        if (Error error = transactions.front().Commit()) return error;
        // Still under the file's lock, so that nobody sees the rows both stored and pending.
        for (HeldTable* table : tables) {
            DBTransaction::NoteRecordsCommitted(
                static_cast<uint64_t>(std::ranges::count_if(table->rows, IsToBeStored)));
            // The count above and these notices are taken from the rows, so both must come before
            // ReleaseTable empties the list.
            const RecordNotices notices = table->GetNotices(false);
            table->proxy->GetView().PostToOtherUsers(notices);
            mHeld.heldBack[table->proxy].Merge(notices);
            if (mTransaction.mSyncDeferred) mHeld.unsynced.insert(table->proxy);
            mHeld.ReleaseTable(*table);
        }
        // Ends the transaction only now, after the rows were let go of, which keeps the file's
        // lock up to this point.
        transactions.pop_front();
    }
    return {};
}

Error RecordCommitter::StoreTable(HeldTable& table) {
    TableView& view = table.proxy->GetView();
    const auto plan = view.GetPlan();
    if (plan->GetStatus()) return plan->GetStatus();
    std::vector<TableStore::Change> changes;
    changes.reserve(table.rows.size());
    for (PendingRow* row : table.rows) {
        if (!IsToBeStored(row)) continue;
        // Deleted rows are written without an image, so they need no preparing under a new plan.
        if (!row->isDeleted && row->planVersion != plan->GetVersion()) {
            // The schema has changed since the row was prepared.
            DBRecordCursor cursor = table.MakeCursor();
            RecordReader::MoveTo(cursor, row->id);
            if (Error error = RecordWriter(mTransaction, cursor, *row).PrepareToCommit()) return error;
        }
        // The change refers to the row's image without copying it, so the rows must stay as they
        // are until Write returns. No image stands for a deletion.
        changes.push_back(
            {row->id, row->isNew, row->isDeleted ? std::nullopt : std::optional<std::string_view>(row->image)});
    }
    if (Error error = view.GetStore().Write(changes, view.GetLibrary())) return error;
    const auto writesValues = [](const TableStore::Change& change) { return change.image.has_value(); };
    // Deletions alone enter no values, so the serials are left as they are.
    if (std::ranges::none_of(changes, writesValues)) return {};
    return view.GetStore().WriteSerials([&](FieldId id) {
        // A field that the plan does not have is answered with nothing.
        const FieldPlan* field = plan->Find(id);
        return field ? std::optional(field->member) : std::nullopt;
    });
}

}  // namespace Zelto
