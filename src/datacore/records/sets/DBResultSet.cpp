/*
 * Changes which records a found set holds, and saves and restores that choice. Most operations
 * work out a list of ids first and then install it through Replace or KeepOnly, so a find that
 * fails has not yet touched the rows. Beside the rows, the set carries a flag for being the whole
 * table and the ids that left while their deletion was pending; code that swaps the rows has to
 * keep both in step. WriteList and ReadList must agree on one layout, which differs for sets with
 * and without an order.
 */
#include "datacore/records/sets/DBResultSet.h"

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/find/DBFind.h"
#include "datacore/records/find/DBQuickFind.h"
#include "datacore/records/find/DBSemanticFind.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/RowSequence.h"
#include "datacore/records/table/TableView.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"

namespace Zelto {

namespace {

/// In a stored list of a set in an order, in the place of a break, which is never as high: the record left the set
/// while its deletion was pending.
constexpr DBRecordId kLeftWhilePending = DBRecordId{UINT16_MAX} + 1;

}  // namespace

std::shared_ptr<DBResultSet> DBResultSet::Create(const DBFileUser& file, const HBAbstractKey& table,
                                                 const HBAbstractKey& listKey, const DBRidList* records,
                                                 bool includeAll, Error* error) {
    auto set = std::dynamic_pointer_cast<DBResultSet>(FindOpenList(file, table, listKey));
    if (!set) {
        set.reset(new DBResultSet(const_cast<DBFileUser&>(file), table));
        // The initial choice is made before OpenList, so that a stored list replaces it, while a
        // missing or unreadable one leaves it standing.
        set->mWholeTable = includeAll && !records;
        if (records) set->Rows().Assign(*records);
        if (!listKey.empty()) set->OpenList(listKey);
    }
    if (error) *error = set->GetStatus();
    return set;
}

// Flushes while WriteList and CatchUp still resolve to the derived classes; the base destructor
// would be too late.
DBResultSet::~DBResultSet() { Flush(); }

// Choosing records

Error DBResultSet::Copy(const std::shared_ptr<DBRecordSet>& source) {
    // Proxies are compared, not table keys, because two occurrences of one base table have
    // different keys but may share their records.
    if (!source || &source->GetTableProxy() != &GetTableProxy()) return Error::kTableMissing;
    if (source.get() == this) return {};
    const std::scoped_lock guard(mMutex, source->mMutex);
    // Catching up first makes the rows, the version and the pending ids that are copied below
    // belong together.
    source->CatchUp();
    Rows().CopyFrom(source->Rows());
    mWholeTable = source->mWholeTable;
    mSeenVersion = source->mSeenVersion;
    mLeftWhilePending = source->mLeftWhilePending;
    if (source->GetTableKey() == GetTableKey()) return NoteError({});

    // The order goes on under this set's name for the table.
    DBSortSpec spec = Rows().GetSpec();
    for (DBSortSpec::Entry& entry : spec.GetEntries()) {
        for (DBFieldSpec* field : {&entry.field, &entry.summaryField}) {
            // Only fields named through the source's occurrence are renamed. If a set of A is
            // copied to one of B, a sort by A's field becomes one by B's, while a field of a
            // related occurrence C keeps its key.
            if (field->GetTableKey() == source->GetTableKey()) field->SetTableKey(GetTableKey());
        }
    }
    Rows().SetSpec(spec);
    return NoteError({});
}

Error DBResultSet::Union(const std::shared_ptr<DBRecordSet>& other) {
    if (!other || &other->GetTableProxy() != &GetTableProxy()) return Error::kTableMissing;
    // Fetched before this set is locked, since GetRidList takes the other set's lock and catches
    // it up.
    const DBRidList records = other->GetRidList();
    const Guard guard = Access();
    Rows().Add(records);
    return {};
}

Error DBResultSet::IncludeAll(bool keepOrder) {
    if (!keepOrder) ClearOrder();
    return IsWholeTable() ? Error() : Replace(GetLiveRecords(), true);
}

void DBResultSet::KeepOnly(const DBRidList& records) {
    const Guard guard = Access();
    Rows().KeepOnly(records);
    // Cleared even if every record stays, so that WriteList stores the ids from now on and not
    // just the flag.
    mWholeTable = false;
    NoteError({});
}

void DBResultSet::ExcludeAll() {
    const Guard guard(mMutex);
    // What fills the set next does not have to take on an order that was made for other records.
    Rows().Assign({});
    mWholeTable = false;
    // Otherwise records whose deletion is aborted later could come back into a set that was
    // emptied on purpose.
    mLeftWhilePending.ClearAll();
}

void DBResultSet::Exclude(const DBRecordCursor& from, int64_t count) {
    const int64_t hint = from.GetRowOffset();
    const Guard guard = Access();
    const int64_t first = Rows().GetOffset(from.GetRecordId(), hint);
    // Offsets count from 1, and 0 means that the cursor's record is not in the set.
    if (first == 0 || count < 1) return;
    DBRidList kept = Rows().GetIds();
    // With 10 rows, a cursor on row 4 and a count of 3, rows 4 to 6 leave. Capping the count at
    // the number of rows keeps the sum from overflowing when a caller passes a huge count to mean
    // the rest.
    KeepOnly(kept -= DBRidList(Rows().GetIds(first, first + std::min(count, Rows().GetCount()) - 1)));
}

Error DBResultSet::Inverse() {
    const DBRidList present = GetRidList();
    // The inverse of an empty set is the whole table, and the second argument says so. With
    // records 1 to 5 and a set of 2 and 4, the result is 1, 3 and 5, and the flag is false.
    return Replace(GetLiveRecords() -= present, present.IsClear());
}

Error DBResultSet::SetRecords(const DBRidList& records) { return Replace(records & GetLiveRecords(), false); }

DBRidList& DBResultSet::GetWritableRidList() {
    // The lock ends with this method, so the caller fills the ids without it.
    const Guard guard = Access();
    mWholeTable = false;
    return Rows().EditIds();
}

void DBResultSet::ResetCursorOffsets(bool forgetSpec) {
    const Guard guard(mMutex);
    if (!Rows().GetOrder()) Rows().EditIds();
    if (forgetSpec) ClearOrder(true);
    Invalidate();
}

// Finds

Error DBResultSet::TakeFound(const Error& error, const DBRidList& found) {
    // An error leaves before the set is touched, whereas an empty result is installed first and
    // reported as kNoRecordsMatch afterwards.
    if (error) return error;
    if (Error failure = Replace(found, false)) return failure;
    return found.IsClear() ? Error::kNoRecordsMatch : Error::kNone;
}

Error DBResultSet::Find(const std::shared_ptr<DBRequestSet>& requests) {
    return requests ? Find(DBFind(GetFileUser(), GetTableKey(), *requests)) : Error::kFindCriteriaEmpty;
}

Error DBResultSet::Constrain(const std::shared_ptr<DBRequestSet>& requests, bool withoutIndexes) {
    if (!requests) return Error::kFindCriteriaEmpty;
    return Constrain(DBFind(GetFileUser(), GetTableKey(), *requests), withoutIndexes);
}

Error DBResultSet::Extend(const std::shared_ptr<DBRequestSet>& requests) {
    if (!requests) return Error::kFindCriteriaEmpty;
    DBRidList found;
    const Error error = DBFind(GetFileUser(), GetTableKey(), *requests).Run(found);
    // The present records are merged in before TakeFound looks for an empty result. If the
    // requests run without error but match nothing, a set that had records keeps them and the
    // answer is kNone.
    return TakeFound(error, found |= GetRidList());
}

Error DBResultSet::Find(const DBFind& find) {
    DBRidList found;
    const Error error = find.Run(found);
    return TakeFound(error, found);
}

Error DBResultSet::Constrain(const DBFind& find, bool withoutIndexes) {
    const DBRidList present = GetRidList();
    DBRidList found;
    if (Error error = find.Run(found, &present, withoutIndexes)) return error;
    // The find was limited to the present records, so rows only have to be taken out, and Replace
    // is not needed.
    KeepOnly(found);
    return found.IsClear() ? Error::kNoRecordsMatch : Error::kNone;
}

Error DBResultSet::Find(const DBQuickFind& find) {
    DBRidList found;
    const Error error = find.Run(found);
    return TakeFound(error, found);
}

Error DBResultSet::SemanticFind(DBSemanticFind& find) {
    SortedRows best;
    if (Error error = find.Run(GetRidList(), best.ids)) return error;
    // An order needs one break for each id; these are all zero, as there is no sort to take them
    // from.
    best.breaks.resize(best.ids.size());
    const DBRidList found(best.ids);
    const Guard guard(mMutex);
    // The ranking is kept as an order but labelled unsorted, so AdjustOrder, which acts on sorted
    // sets only, leaves it alone.
    Rows().Assign(found, std::move(best), RowOrder::kUnsorted);
    mWholeTable = false;
    mLeftWhilePending.ClearAll();
    Invalidate();
    return found.IsClear() ? Error::kNoRecordsMatch : Error::kNone;
}

// The stored list. Rows in the order of their ids are runs of a gap and a length; others are an id and a break each.

void DBResultSet::WriteList(HBPosition& list) const {
    // When the file has closed the table seems empty, and the rows are better left as they were.
    if (!GetTableProxy().GetView().IsClosed()) CatchUp();
    DBRowSet::WriteList(list);
    HBCharOStream out(list, KItems);
    const SortedRows* order = Rows().GetOrder();
    // ReadList takes these three and the sort order in the same sequence, and the third value
    // tells it which of the two layouts follows.
    out << mWholeTable << Rows().GetState() << (order != nullptr);
    Rows().GetSpec().Write(out);
    // What left the set while its deletion is pending goes with it, to come back if that is aborted.
    if (order) {
        for (size_t row = 0; row < order->ids.size(); ++row)
            out.WriteVarInt(order->ids[row]).WriteVarInt(order->breaks[row]);
        for (const DBRecordId id : mLeftWhilePending) out.WriteVarInt(id).WriteVarInt(kLeftWhilePending);
        return;
    }
    // Those of a set in the order of the ids are among them, and leave it again as it catches up.
    DBRidList kept = Rows().GetIds();
    // A whole table is stored as the flag alone, without ids.
    const std::vector<DBRecordId> ids =
        mWholeTable ? std::vector<DBRecordId>() : (kept |= mLeftWhilePending).ToVector();
    for (size_t start = 0, stop = 0; start < ids.size(); start = stop) {
        while (stop < ids.size() && ids[stop] - ids[start] == stop - start) ++stop;
        // The gap counts from the last id of the run before, and the length is stored less one.
        // Ids 3, 4, 5 and 9 become 3 2 and 4 0.
        out.WriteVarInt(ids[start] - (start > 0 ? ids[start - 1] : 0)).WriteVarInt(stop - start - 1);
    }
}

void DBResultSet::ReadList(const HBPosition& list) {
    DBRowSet::ReadList(list);
    HBCharIStream in(list, KItems);
    const bool wholeTable = in.Read<bool>();
    // A stored number above the highest enumerator is brought down to it.
    const auto state = std::min(in.Read<RowOrder>(), RowOrder::kPartlySorted);
    const bool ordered = in.Read<bool>();
    DBSortSpec spec;
    spec.Read(in);
    const DBRecordId lastId = GetTableProxy().GetView().GetAllIds().GetLast();
    DBRidList ids;
    DBRidList left;
    SortedRows order;
    for (DBRecordId last = 0; !in.AtEnd();) {
        const auto first = static_cast<DBRecordId>(in.ReadVarInt());
        const auto second = static_cast<DBRecordId>(in.ReadVarInt());
        if (!ordered) {
            // A run is cut at the highest id of the table: with 4 as the highest, a stored run of
            // 3 to 5 gives 3 and 4. The next line still moves on by the full length, because later
            // gaps count from the end as stored.
            ids.SetRange(last + first, std::min(last + first + second, lastId));
            last += first + second;
        } else if (second == kLeftWhilePending) {
            if (first != 0 && first <= lastId) left.Set(first);
        } else if (first != 0 && !ids.IsSet(first)) {
            // If an id occurs twice, the first place counts. A break is capped at the number of
            // sort entries, so 5 becomes 2 under a sort by two fields.
            ids.Set(first);
            order.Append(first, static_cast<uint16_t>(std::min<size_t>(second, spec.size())));
        }
    }
    // All was read into locals, so damage up to here leaves the rows, flag and order as they were.
    if (!in.IsGood()) return;
    mWholeTable = wholeTable;
    // An id that is among the rows cannot also have left, and the rows win.
    mLeftWhilePending = left -= ids;
    ordered ? Rows().Assign(ids, std::move(order), state) : Rows().Assign(ids);
    Rows().SetSpec(spec);
    Invalidate();
}

}  // namespace Zelto
