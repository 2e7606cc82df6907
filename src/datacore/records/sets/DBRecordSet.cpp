/*
 * Keeps a set of records in step with its table and in its sort order. CatchUp compares the
 * table's membership version with the one last seen and adjusts the rows only when they differ.
 * Sorting works on copies without holding the lock, so the rows may change meanwhile; afterwards
 * the set is invalidated or, in UpdateOrder, compared with what was sorted.
 */
#include "datacore/records/sets/DBRecordSet.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/sets/RecordSorter.h"
#include "datacore/records/sets/RowSequence.h"
#include "datacore/records/table/TableView.h"

namespace Zelto {

std::shared_ptr<DBRecordSet> DBRecordSet::Create(const DBFileUser& file, const HBAbstractKey& table, Error* error) {
    return DBResultSet::Create(file, table, KNull, nullptr, true, error);
}

std::unique_ptr<DBCursor> DBRecordSet::MakeCursor() {
    return std::make_unique<DBRecordCursor>(std::static_pointer_cast<DBRecordSet>(shared_from_this()));
}

bool DBRecordSet::IsWholeTable() const {
    const Guard guard(mMutex);
    return mWholeTable;
}

DBRidList DBRecordSet::GetLiveRecords() const { return GetTableProxy().GetView().GetLiveIds(); }

void DBRecordSet::CatchUp() const {
    const uint64_t version = GetTableProxy().GetView().GetMembershipVersion();
    if (version == mSeenVersion) return;
    // The version was read before the ids, so a change that comes in between is noticed by the
    // next call.
    mSeenVersion = version;
    const DBRidList live = GetLiveRecords();
    if (mWholeTable && !Rows().GetOrder()) return Rows().Assign(live);
    // This must run before KeepOnly, while the rows still hold the records that are about to
    // leave.
    if (!mWholeTable) KeepWhilePending(live);
    Rows().KeepOnly(live);
    if (mWholeTable) Rows().Add(live);
}

void DBRecordSet::KeepWhilePending(const DBRidList& live) const {
    // Pending deletions keep their records in the table until the commit. They are few, and only they are looked at.
    const DBRidList pending = GetTableProxy().GetView().GetDeletedIds();
    if (pending.IsClear() && mLeftWhilePending.IsClear()) return;
    // Taken before the list is trimmed. If 2 of the rows 1, 2, 3 is being deleted, it is noted
    // here and dropped by the caller. An abort makes it live again, and it comes back; after a
    // commit it is neither live nor pending, and is forgotten.
    const DBRidList back = mLeftWhilePending & live;
    mLeftWhilePending &= pending;
    mLeftWhilePending |= Rows().GetIds() & pending;
    if (!back.IsClear()) Rows().Add(back);
}

void DBRecordSet::AddCreated(DBRecordId id) {
    const Guard guard(mMutex);
    // A set for the whole table gets the new record through CatchUp.
    if (!mWholeTable) Rows().Add(id);
}

Error DBRecordSet::Sort(const DBSortSpec& spec, bool sort, bool, bool) {
    if (!sort || spec.empty()) {
        const Guard guard = Access();
        Rows().SetState(RowOrder::kUnsorted);
        Rows().SetSpec(spec);
        return {};
    }
    if (Error error = spec.Validate(GetFileUser().GetTableAliasCatalog())) return error;
    return SortRecords(GetRidList(), spec);
}

Error DBRecordSet::SortRecords(const DBRidList& records, const DBSortSpec& spec) {
    SortedRows sorted;
    // A failed sort returns before anything in the set has changed.
    if (Error error = RecordSorter(GetFileUser(), GetTableKey(), spec).Sort(records, sorted)) return error;
    const Guard guard(mMutex);
    Rows().Assign(records, std::move(sorted), RowOrder::kSorted);
    Rows().SetSpec(spec);
    Invalidate();
    return {};
}

Error DBRecordSet::Replace(const DBRidList& records, bool wholeTable) {
    Guard guard(mMutex);
    if (Rows().IsMaintained()) {
        const DBSortSpec spec = Rows().GetSpec();
        // SortRecords locks the same mutex itself, after sorting, so it must be free here.
        guard.unlock();
        if (Error error = SortRecords(records, spec)) return error;
        guard.lock();
    } else {
        Rows().Assign(records);
    }
    mWholeTable = wholeTable;
    // Noted deletions belong to the former records and must not bring them back into the new ones.
    mLeftWhilePending.ClearAll();
    Invalidate();
    return NoteError({});
}

bool DBRecordSet::UpdateOrder() {
    Guard guard = Access();
    if (Rows().GetState() != RowOrder::kSorted || Rows().GetMisplaced().IsClear()) return false;
    const DBRidList records = Rows().GetIds();
    const DBRidList misplaced = Rows().GetMisplaced();
    const DBSortSpec spec = Rows().GetSpec();
    const SortedRows before = *Rows().GetOrder();
    guard.unlock();

    SortedRows after = before;
    const Error error = RecordSorter(GetFileUser(), GetTableKey(), spec).Reposition(misplaced, after);
    guard.lock();
    // If the records, state or sort changed during the unlocked sort, the result fits no longer
    // and is dropped.
    if (Rows().GetIds() != records || Rows().GetState() != RowOrder::kSorted || Rows().GetSpec() != spec) return false;
    // Without a maintained sort, rows do not move by themselves. If an edit turns 4, 7, 9 into 7,
    // 4, 9, the set keeps 4, 7, 9 and becomes kPartlySorted; a maintained one takes the new order.
    const bool givesUp = error || (!spec.GetMaintain() && after.ids != before.ids);
    const bool changed = givesUp || after != before;
    Rows().Assign(records, givesUp ? before : after, givesUp ? RowOrder::kPartlySorted : RowOrder::kSorted);
    return changed;
}

}  // namespace Zelto
