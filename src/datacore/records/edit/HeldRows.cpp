/*
 * Keeps, for one transaction, lists of pointers to its pending rows, grouped by table and
 * occurrence, while the TableView of a table finds and releases the rows themselves. Add enters a
 * row that the view has already opened; the release methods take the pointers out of the list
 * before the view lets go of the rows. The row count and the row found last must change along with
 * the lists, since Find relies on both. Notices are queued here and delivered later, when the
 * lists are in order.
 */
#include "datacore/records/edit/HeldRows.h"

#include <algorithm>

#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/RecordReader.h"
#include "datacore/records/edit/DBTransaction.h"

namespace Zelto {

DBRecordCursor HeldTable::MakeCursor() const {
    const std::shared_ptr<DBFileUser> user = file.lock();
    const bool isOpen = user && user->IsOpen();
    return RecordReader::MakeCursor(isOpen ? *user : proxy->GetFileUser(), isOpen ? occurrence : proxy->GetTableKey(),
                                    *proxy, RecordReader::Sight::kInternal);
}

RecordNotices HeldTable::GetNotices(bool undone) const {
    // Gathered first, since a list takes many ids at once more cheaply than one at a time.
    std::vector<DBRecordId> deleted, added, modified;
    for (const PendingRow* row : rows) {
        if (!row->IsChanged()) continue;
        // A created row is added when stored and deleted when undone; a deleted row is the
        // reverse. One that is both counts as deleted either way, because `goes` is tested first.
        const bool goes = undone ? row->isNew : row->isDeleted;
        const bool comes = undone ? row->isDeleted : row->isNew;
        (goes ? deleted : comes ? added : modified).push_back(row->id);
    }
    RecordNotices notices;
    notices.deleted = DBRidList(deleted);
    notices.added = DBRidList(added);
    notices.modified = DBRidList(modified);
    return notices;
}

PendingRow* HeldRows::Search(const DBCursor& cursor) {
    if (rowCount == 0) return nullptr;
    lastTable = &cursor.GetTableProxy();
    // A miss is remembered as null, which Find takes as a reason to search again.
    return lastRow = lastTable->GetView().FindPending(cursor.GetRecordId(), transaction.GetID());
}

void HeldRows::Add(const DBCursor& cursor, PendingRow& row) {
    // All three must match, so one base table opened through two occurrences has two entries.
    auto table = std::ranges::find_if(tables, [&](const HeldTable& held) {
        return held.proxy.get() == &cursor.GetTableProxy() && held.fileAddress == &cursor.GetFileUser() &&
               held.occurrence == cursor.GetTableKey();
    });
    if (table == tables.end()) {
        DBFileUser& file = cursor.GetFileUser();
        tables.push_back(
            {cursor.GetTableProxy().shared_from_this(), file.GetSharedPtr(), &file, cursor.GetTableKey(), {}});
        // Adding to a deque invalidates its iterators but not references to its elements, so
        // callers may go on using a HeldTable while others are added.
        table = tables.end() - 1;
    }
    table->rows.push_back(&row);
    ++rowCount;
    lastTable = table->proxy.get();
    lastRow = &row;
}

void HeldRows::Release(HeldTable& table, std::span<PendingRow* const> rows) {
    // Copied first, because `rows` may be a part of table.rows itself, as it is in ~Attempt, and
    // the erasure moves those elements.
    const std::vector<PendingRow*> going(rows.begin(), rows.end());
    const std::set<PendingRow*> lookup(going.begin(), going.end());
    rowCount -= std::erase_if(table.rows, [&](PendingRow* row) { return lookup.contains(row); });
    lastRow = nullptr;
    table.proxy->GetView().Release(going);
}

void HeldRows::ReleaseTable(HeldTable& table) {
    if (table.rows.empty()) return;
    rowCount -= std::ssize(table.rows);
    lastRow = nullptr;
    table.proxy->GetView().Release(std::exchange(table.rows, {}));
}

void HeldRows::ReleaseAll() {
    for (HeldTable& table : tables) ReleaseTable(table);
    tables.clear();
    requests.clear();
    notices.clear();
    // RecordCommitter compares this number to learn that its row pointers are no longer valid.
    ++generation;
}

HeldRows::Attempt::Attempt(HeldRows& held) : mHeld(held), mNotices(held.notices.size()) {
    for (const HeldTable& table : held.tables) mSizes.push_back(table.rows.size());
}

HeldRows::Attempt::~Attempt() {
    if (mKept) return;
    // Tables that were added since get the size 0. With sizes 3 and 1 before, and 4, 1 and 2 rows
    // now, the last row of the first table and both of the third are let go of.
    mSizes.resize(mHeld.tables.size());
    for (size_t index = 0; index < mSizes.size(); ++index) {
        HeldTable& table = mHeld.tables[index];
        if (table.rows.size() > mSizes[index]) mHeld.Release(table, std::span(table.rows).subspan(mSizes[index]));
    }
    if (mHeld.notices.size() > mNotices) mHeld.notices.resize(mNotices);
}

void HeldRows::Notify(DBTableProxy& table, uint32_t change, DBRecordId record,
                      const std::shared_ptr<const TablePlan>& plan, const FieldPlan* field) {
    if (!transaction.AreNoticesHeldBack()) notices.push_back({table.shared_from_this(), change, record, plan, field});
}

void HeldRows::DeliverQueued() {
    // The queue is emptied before the first delivery, so notices that a handler causes go into a
    // new queue and not into the one being walked.
    for (const Notice& notice : std::exchange(notices, {})) {
        RecordNotices::Deliver(*notice.table, notice.change, notice.record, notice.field);
    }
}

}  // namespace Zelto
