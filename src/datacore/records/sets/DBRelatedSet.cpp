/*
 * Holds the records related to one parent, optionally filtered, sorted and limited. Create stores
 * these wishes in Source and calls Fill, which follows the relationship, filters, sorts and
 * finally cuts to the limit. Refresh repeats Fill when the data epoch has moved on since. Fill
 * works on local results and locks the set only to install them.
 */
#include "datacore/records/sets/DBRelatedSet.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/records/cursor/RecordReader.h"
#include "datacore/records/find/RecordJoin.h"
#include "datacore/records/sets/DBFilterCalc.h"
#include "datacore/records/sets/RecordSorter.h"
#include "datacore/records/sets/RowSequence.h"
#include "datacore/records/table/DBTableMgr.h"

namespace Zelto {
namespace {

constexpr size_t kRowsPerProgress = 256;

/// A request has no values that could relate records, but global fields still do.
DBRecordCursor CopyParent(const DBCursor& parent) {
    if (const auto* record = dynamic_cast<const DBRecordCursor*>(&parent)) return *record;
    return DBRecordCursor(parent.GetFileUser(), parent.GetTableKey());
}

}  // namespace

// Everything needed to fill the set again. An empty sort leaves the order to the relationship, a
// null filter passes every row, and a limit of 0 means none.
struct DBRelatedSet::Source {
    explicit Source(const DBCursor& cursor) : parent(CopyParent(cursor)) {}

    /// It is only ever copied, never read through, so that any threads can use it.
    const DBRecordCursor parent;
    DBSortSpec sort;
    DBFilterCalc filter{nullptr};
    int16_t limit = 0;
    Error status;
    uint64_t epoch = 0;
};

DBRelatedSet::DBRelatedSet(const DBCursor& parent, const HBAbstractKey& table)
    : DBRecordSet(parent.GetFileUser(), table), mSource(std::make_unique<Source>(parent)) {}

DBRelatedSet::~DBRelatedSet() = default;

std::shared_ptr<DBRelatedSet> DBRelatedSet::Create(const DBCursor& parent, const HBAbstractKey& table,
                                                   const DBSortSpec* sort, const DBFilterCalc* filter, int16_t limit,
                                                   Error* error, const ProgressCallback& progress) {
    // The set is returned even if filling it failed; it is then empty, and its status tells why.
    // Sort and filter are copied, so the caller's need not outlive the call.
    const std::shared_ptr<DBRelatedSet> set(new DBRelatedSet(parent, table));
    if (sort) set->mSource->sort = *sort;
    if (filter) set->mSource->filter = *filter;
    set->mSource->limit = limit;
    const Error status = set->Fill(progress);
    if (error) *error = status;
    return set;
}

std::shared_ptr<DBRelatedSet> DBRelatedSet::Create(const DBCursor& parent, const DBFieldSpec& field, Error* error) {
    return Create(parent, field.GetTableKey(), nullptr, nullptr, 0, error);
}

void DBRelatedSet::Flush(const DBFileUser& file) { DBTableMgr::Of(file).ClearCachedAccess(); }

Error DBRelatedSet::Fill(const ProgressCallback& progress) {
    // Read before the records are, so that a change during the fill leaves an old epoch behind and
    // the next Refresh fills again.
    const uint64_t epoch = RecordEpoch::GetData();
    const DBRecordCursor parent = mSource->parent;
    const bool hasOwnSort = !mSource->sort.empty();
    RelatedRecords records;
    // With a sort of its own the set would throw the relationship's order away, so that sorting is
    // spared.
    Error error =
        RecordJoin::Follow(parent, parent.GetTableKey(), GetTableKey(),
                           hasOwnSort ? RecordJoin::Order::kOfIds : RecordJoin::Order::kOfRelationship, records);
    if (!error && !mSource->filter.IsEmpty()) {
        DBRecordCursor row =
            RecordReader::MakeCursor(GetFileUser(), GetTableKey(), GetTableProxy(), RecordReader::Sight::kAccount);
        size_t visited = 0;
        // The loop runs over a copy, because rows that fail the filter are cleared from the ids on
        // the way.
        for (const DBRecordId id : records.ids.ToVector()) {
            if (progress && ++visited % kRowsPerProgress == 0 && !progress()) error = Error::kUserCanceled;
            if (error) break;
            RecordReader::MoveTo(row, id);
            if (!mSource->filter.Accepts(parent, row)) records.ids.Clear(id);
        }
        // Rows that the filter removed must leave the order too.
        if (records.order) records.order->RemoveIf([&](DBRecordId id) { return !records.ids.IsSet(id); });
    }
    // Sorting comes after the filter, so only rows that passed are sorted.
    if (!error && hasOwnSort) {
        records.sort = mSource->sort;
        error = RecordSorter(GetFileUser(), GetTableKey(), records.sort).Sort(records.ids, records.order.emplace());
    }
    if (error) records = {};

    const Guard guard(mMutex);
    // An order without a sort can come from an earlier hop of the path. It is kept, but the rows
    // do not count as sorted.
    const RowOrder state = records.sort.empty() ? RowOrder::kUnsorted : RowOrder::kSorted;
    records.order ? Rows().Assign(records.ids, std::move(*records.order), state) : Rows().Assign(records.ids);
    Rows().SetSpec(records.sort);
    // The limit comes last, so it keeps the first rows in the final order: with a limit of 3, the
    // order 9, 4, 7, 2 becomes 9, 4, 7.
    if (mSource->limit > 0) Rows().KeepOnly(DBRidList(Rows().GetIds(1, mSource->limit)));
    Invalidate();
    mSource->epoch = epoch;
    return mSource->status = NoteError(error);
}

Error DBRelatedSet::Refresh(bool force, bool notify) {
    {
        const Guard guard(mMutex);
        // An unchanged epoch means the last result still holds, even if that was an error. The
        // lock ends with this block because Fill takes it again.
        if (!force && mSource->epoch == RecordEpoch::GetData()) return mSource->status;
    }
    const std::vector<DBRecordId> before = notify ? GetOrderedIds() : std::vector<DBRecordId>();
    const Error error = Fill({});
    // Ordered ids are compared, so a mere change of order is notified as well.
    if (notify && before != GetOrderedIds()) {
        GetFileUser().OnRelationChange(GetParent().GetTableKey(), GetTableKey(), &GetParent().GetRowKey(), nullptr);
    }
    return error;
}

Error DBRelatedSet::GetStatus() const {
    const Guard guard(mMutex);
    return mSource->status;
}

bool DBRelatedSet::RelationshipCreatesRecords() const {
    const auto graph = DBTableMgr::Of(GetFileUser()).GetGraph();
    const RelationPath& path = graph->FindPath(GetParent().GetTableKey(), GetTableKey());
    // Only the last hop matters, since it is the one that leads into this set's table.
    return !path.empty() && path.back()->createsRecords;
}

bool DBRelatedSet::CanCreateRelated() const {
    if (!RelationshipCreatesRecords()) return false;
    const auto sight = RecordReader::Sight::kAccount;
    // GetCreateAccess returns an error, and no error means that the account may create records.
    return !RecordReader::MakeCursor(GetFileUser(), GetTableKey(), GetTableProxy(), sight).GetCreateAccess();
}

const DBRecordCursor& DBRelatedSet::GetParent() const { return mSource->parent; }

}  // namespace Zelto
