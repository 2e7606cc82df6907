/*
 * Gives record sets and request sets their common locking, order state and stored lists. Methods
 * that look at rows go through Access, which locks and lets the derived class catch up first, so
 * that they do not see stale rows. Change notices pass through AdjustOrder, which judges each sort
 * entry and marks rows as misplaced without moving them. OpenList ties a set to a node of the
 * temporary tree and registers it with the table's view, where FindOpenList finds the same object
 * again; Flush writes it back only if it is kept.
 */
#include "datacore/records/sets/DBRowSet.h"

#include <atomic>

#include "datacore/file/DBFileUser.h"
#include "datacore/records/sets/RowSequence.h"
#include "datacore/records/table/TableView.h"

namespace Zelto {
namespace {

/// Gives out list keys, above the one-byte keys under which a file's saved lists are opened.
struct ListKeys {
    // The first key given out is therefore 256. The counter is atomic because sets that ask for
    // keys at the same time may hold different locks.
    std::atomic<uint64_t> last = 0xFF;
};

/// Whether a change to a table, or to one field of it, can move rows by this entry; and whether any row, or only those
/// that changed.
enum class Effect { kNone, kChangedRows, kAllRows };

Effect GetEffect(const DBRowSet& set, const DBSortSpec::Entry& entry, const DBTableProxy& table, const DBField* field) {
    const bool isOwnTable = &table == &set.GetTableProxy();
    // A summary can change with any field of the set's own table, so the field is not looked at.
    if (!entry.summaryField.IsEmpty() && isOwnTable) return Effect::kChangedRows;
    if (entry.field.IsEmpty()) return Effect::kNone;
    const DBTableProxy& sorted = set.GetFileUser().GetTableProxy(entry.field.GetTableKey());
    const auto plan = sorted.GetView().GetPlan();
    const FieldPlan* sortField = plan->Find(entry.field.GetFieldKey());
    if (!sortField) return Effect::kNone;
    const bool isStored = sortField->source == FieldPlan::Source::kCell;
    const bool isRelated = entry.field.GetTableKey() != set.GetTableKey();
    // It is not known here which rows relate to the changed records, so all of them count. This
    // comes before the test for the own table, as a related occurrence may lie on the same base
    // table.
    if (isRelated && &table == &sorted) return Effect::kAllRows;
    // A change in some third table cannot alter a stored value, but a field that is not stored may
    // depend on it.
    if (!isOwnTable) return isStored ? Effect::kNone : Effect::kAllRows;
    // For a sort by a related field, any change in the own table counts, since it may lead the row
    // to another related record. For a stored field of its own, only that field matters, or a
    // notice that names none.
    const bool mayConcern = isRelated || !isStored || !field || field->GetKey() == sortField->GetKey();
    return mayConcern ? Effect::kChangedRows : Effect::kNone;
}

}  // namespace

// The lock and the proxy are held by shared pointers, so they still exist if the set is destroyed
// after its file user. mMutex refers into mLock, which must stay declared before it.
DBRowSet::DBRowSet(DBFileUser& file, const HBAbstractKey& table)
    : mLock(file.GetTableProxy(table).GetView().GetMutex()),
      mMutex(*mLock),
      mFile(file),
      mTableKey(table),
      mProxy(file.GetTableProxy(table).shared_from_this()),
      mRows(std::make_unique<RowSequence>()) {}

// Defined here because the unique pointer needs the complete RowSequence to delete it.
DBRowSet::~DBRowSet() = default;

// The caller has to keep the guard in a variable for as long as it uses the rows. Nested calls are
// fine, as the mutex is recursive.
DBRowSet::Guard DBRowSet::Access() const {
    Guard guard(mMutex);
    CatchUp();
    return guard;
}

Error DBRowSet::GetStatus() const { return mProxy->GetStatus(); }

Error DBRowSet::GetLastError() const {
    const Guard guard(mMutex);
    return mLastError;
}

Error DBRowSet::NoteError(const Error& error) {
    const Guard guard(mMutex);
    return mLastError = error;
}

int64_t DBRowSet::GetRowCount() const {
    const Guard guard = Access();
    return mRows->GetCount();
}

bool DBRowSet::Contains(const HBAbstractKey& row) const {
    const Guard guard = Access();
    return mRows->GetIds().IsSet(row);
}

DBRidList DBRowSet::GetRidList() const {
    const Guard guard = Access();
    return mRows->GetIds();
}

std::vector<DBRecordId> DBRowSet::GetOrderedIds() const {
    const Guard guard = Access();
    return mRows->GetIds(1, mRows->GetCount());
}

// Order

Error DBRowSet::Sort(const DBSortSpec&, bool, bool, bool) { return Error::kCommandUnavailable; }

void DBRowSet::ClearOrder(bool forgetSpec) {
    const Guard guard = Access();
    mRows->SetState(RowOrder::kUnsorted);
    if (forgetSpec) mRows->SetSpec({});
}

DBSortSpec DBRowSet::GetSortSpec() const {
    const Guard guard(mMutex);
    return mRows->GetSpec();
}

DBRowSet::RowOrder DBRowSet::GetRowOrder() const {
    const Guard guard = Access();
    return mRows->GetState();
}

void DBRowSet::SetRowOrder(RowOrder order) {
    const Guard guard = Access();
    mRows->SetState(order);
}

void DBRowSet::AdjustOrder(uint32_t change, const DBTableProxy& table, const HBAbstractKey* record,
                           const DBField* field) {
    if (IsSorted()) AdjustOrder(change, table, record ? DBRidList{ToRecordId(*record)} : GetRidList(), field);
}

void DBRowSet::AdjustOrder(uint32_t, const DBTableProxy& table, const DBRidList& records, const DBField* field) {
    if (!IsSorted()) return;
    Effect effect = Effect::kNone;
    // Taking the maximum relies on the enumerators being declared from the narrowest effect to the
    // widest.
    for (const DBSortSpec::Entry& entry : GetSortSpec())
        effect = std::max(effect, GetEffect(*this, entry, table, field));
    const Guard guard = Access();
    // kChangedRows comes only from the set's own table, so the ids in the notice are row ids here.
    // For kAllRows they may belong to another table, and the set's own ids are used instead.
    if (effect != Effect::kNone) mRows->NoteMisplaced(effect == Effect::kAllRows ? mRows->GetIds() : records);
}

// Stored lists

std::shared_ptr<DBRowSet> DBRowSet::FindOpenList(const DBFileUser& file, const HBAbstractKey& table,
                                                 const HBAbstractKey& listKey) {
    if (listKey.empty()) return nullptr;
    for (const std::shared_ptr<DBRowSet>& set : file.GetTableProxy(table).GetView().GetLists()) {
        // The view's lists can include sets of other users and occurrences, so all three must
        // match. Sets are registered only after they have a key, so GetListKey does not make one
        // here.
        if (&set->mFile == &file && set->mTableKey == table && set->GetListKey() == listKey) return set;
    }
    return nullptr;
}

void DBRowSet::OpenList(const HBAbstractKey& listKey) {
    const Guard guard(mMutex);
    mListKey = listKey;
    // Without a temporary tree mList stays unset: the set can still be found while it is open, but
    // Flush writes nothing.
    if (const HBPosition root = mFile.GetTempFilePos()) mList = root.At(mTableKey + KList + listKey);
    if (mList.Exists()) ReadList(mList);
    mProxy->GetView().AddList(shared_from_this());
}

HBAbstractKey DBRowSet::GetListKey() {
    const Guard guard(mMutex);
    while (mListKey.empty()) {
        const HBAbstractKey key = HBAbstractKey::FromSerial(++mFile.GetPart<ListKeys>().last);
        // Keys that already have a stored list are passed over: if 256 and 257 exist, 258 is
        // taken. As nothing is stored under the new key, OpenList leaves the present rows alone,
        // and it sets mListKey, which ends the loop.
        if (!mFile.GetTempFilePos().Exists(mTableKey + KList + key)) OpenList(key);
    }
    return mListKey;
}

void DBRowSet::SetKeep(bool keep) {
    const Guard guard(mMutex);
    // The key is needed at once, because getting it also sets the position to which Flush writes.
    if (keep) GetListKey();
    mKeep = keep;
}

void DBRowSet::Flush() {
    const Guard guard(mMutex);
    if (mKeep && mList) WriteList(mList);
}

// The overrides call this first and then add their own values under other keys of the same node.
void DBRowSet::WriteList(HBPosition& list) const { list.Put(KDefaults, mDefaultRow); }

void DBRowSet::ReadList(const HBPosition& list) { list.Get(KDefaults, mDefaultRow); }

HBAbstractKey DBRowSet::GetDefaultRowKey() const {
    const Guard guard(mMutex);
    return mDefaultRow;
}

void DBRowSet::SetDefaultRowKey(const HBAbstractKey& row) {
    const Guard guard(mMutex);
    // The key is not checked against the rows, and it reaches the stored list only when a kept set
    // is flushed.
    mDefaultRow = row;
}

}  // namespace Zelto
