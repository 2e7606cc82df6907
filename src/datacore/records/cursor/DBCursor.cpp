#include "datacore/records/cursor/DBCursor.h"

#include <algorithm>

#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/sets/RowSequence.h"
#include "datacore/records/table/DBTableMgr.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/records/table/RelationGraph.h"

namespace Zelto {

DBCursor::DBCursor() = default;
DBCursor::DBCursor(const DBCursor& other) = default;
DBCursor& DBCursor::operator=(const DBCursor& other) = default;
DBCursor::~DBCursor() = default;

void DBCursor::Attach(std::shared_ptr<DBRowSet> rows) {
    mFile = rows ? &rows->GetFileUser() : nullptr;
    mTableKey = rows ? rows->GetTableKey() : KUnknown;
    mProxy = rows ? rows->mProxy : nullptr;
    mRowSet = std::move(rows);
    Set(KBegin);
}

const DBCursor& DBCursor::Choose(const DBCursor& record, const DBCursor* portalRow, const HBAbstractKey& table) {
    return portalRow && portalRow->LeadsToTable(record, table) ? *portalRow : record;
}

DBCursor& DBCursor::Choose(DBCursor& record, DBCursor* portalRow, const HBAbstractKey& table) {
    return portalRow && portalRow->LeadsToTable(record, table) ? *portalRow : record;
}

bool DBCursor::LeadsToTable(const DBCalcRecord& parent, const HBSerialKey<5>& table) const {
    if (!HasTable()) return false;
    // A portal of the found set stands in for the record altogether.
    if (table == mTableKey || parent.GetCalcTableKey() == mTableKey) return true;
    const auto graph = DBTableMgr::Of(*mFile).GetGraph();
    const RelationPath& path = graph->FindPath(parent.GetCalcTableKey(), table);
    return std::ranges::any_of(path, [&](const RelationHop* hop) { return hop->to == mTableKey; });
}

// What the cursor walks

std::shared_ptr<DBRelatedSet> DBCursor::GetRelatedSet() const {
    return std::dynamic_pointer_cast<DBRelatedSet>(mRowSet);
}

int64_t DBCursor::GetRowCount() const {
    if (mRowSet) return mRowSet->GetRowCount();
    return mProxy ? mProxy->GetRowCount() : 0;
}

DBSortSpec DBCursor::GetSortSpec() const {
    return mRowSet && mRowSet->GetRowOrder() != DBRowSet::RowOrder::kUnsorted ? mRowSet->GetSortSpec() : DBSortSpec();
}

bool DBCursor::IsSameBaseTable(const HBAbstractKey& table) const {
    return HasTable() &&
           (table == mTableKey || (mProxy->GetTableKey() != KUnknown && &mFile->GetTableProxy(table) == mProxy.get()));
}

bool DBCursor::IsSameRow(const DBCursor& other) const {
    if (mKey != other.mKey || IsRequestCursor() != other.IsRequestCursor()) return false;
    return IsRequestCursor() ? mRowSet == other.mRowSet : IsSameBaseTable(other);
}

bool DBCursor::IsParentOf(const DBCursor& other) const {
    return IsValidRowKey() && other.GetRelatedSet() && !IsSameRow(other);
}

bool DBCursor::CanCreateRelated() const {
    const auto related = GetRelatedSet();
    return related && related->CanCreateRelated();
}

// Position

int64_t DBCursor::GetRowOffset() const {
    if (!mRowSet || mId == 0) return 0;
    const auto guard = mRowSet->Access();
    const int64_t offset = mRowSet->Rows().GetOffset(mId, mOffset);
    if (offset != 0) mOffset = offset;
    return offset;
}

bool DBCursor::IsInSet() const { return mRowSet ? mRowSet->Contains(mKey) : RowExists(); }

void DBCursor::Set(const HBAbstractKey& row) {
    if (row != mKey || mId == 0) mOffset = 0;
    mId = ToRecordId(row);
    mKey = row;
}

void DBCursor::MoveTo(DBRecordId id, int64_t offset) {
    mKey = HBAbstractKey::FromSerial(id);
    mId = id;
    mOffset = offset;
}

bool DBCursor::Get(int64_t number) {
    int64_t count = 0;
    if (mRowSet && number >= 1) {
        const auto guard = mRowSet->Access();
        if (const DBRecordId id = mRowSet->Rows().GetId(number)) {
            MoveTo(id, number);
            return true;
        }
        count = mRowSet->Rows().GetCount();
    }
    Set(number < 1 ? KBegin : number == count + 1 && CanCreateRelated() ? KUnknown : KEnd);
    return false;
}

bool DBCursor::Move(bool forward) {
    if (!mRowSet) return false;
    const auto guard = mRowSet->Access();
    const RowSequence& rows = mRowSet->Rows();
    const bool fromStart = mId == 0 && mKey == KBegin;
    if (mBreakLow == 0 && !rows.GetOrder()) {
        // In creation order a neighbour is the next or previous id, which needs no count of the ids before it.
        if (forward) {
            const DBRecordId next = mId != 0 || fromStart ? rows.GetIds().GetNext(mId) : 0;
            next != 0 ? MoveTo(next) : Set(KEnd);
            return next != 0;
        }
        const DBRecordId previous = mId != 0 ? rows.GetIds().GetPrev(mId) : fromStart ? 0 : rows.GetIds().GetLast();
        previous != 0 ? MoveTo(previous) : Set(KBegin);
        return previous != 0;
    }

    // Row n has break n before it and break n + 1 after it; a place that is no row lies at a break.
    const int64_t count = rows.GetCount();
    const int64_t offset = mId != 0 ? rows.GetOffset(mId, mOffset) : 0;
    int64_t edge = offset + (forward ? 1 : 0);
    if (offset == 0) edge = mId != 0 ? rows.GetSuccessor(mId, mOffset) : fromStart ? 1 : count + 1;
    while (edge > 1 && edge <= count && rows.GetBreak(edge) < mBreakLow) edge += forward ? 1 : -1;
    const uint16_t level = rows.GetBreak(edge);
    if (level < mBreakLow || level > mBreakHigh) return false;

    const int64_t target = forward ? edge : edge - 1;
    const DBRecordId id = rows.GetId(target);
    id != 0 ? MoveTo(id, target) : Set(forward ? KEnd : KBegin);
    return id != 0;
}

std::vector<DBRecordId> DBCursor::GetIdsAhead(size_t count) const {
    if (!mRowSet || mId == 0 || count == 0) return {};
    const auto guard = mRowSet->Access();
    const RowSequence& rows = mRowSet->Rows();
    if (!rows.GetOrder()) return {};
    const int64_t offset = rows.GetOffset(mId, mOffset);
    if (offset == 0) return {};
    mOffset = offset;
    const auto wanted = static_cast<int64_t>(std::min<size_t>(count, rows.GetCount()));
    return rows.GetIds(offset, offset + wanted - 1);
}

bool DBCursor::Step(bool forward) {
    const HBAbstractKey key = mKey;
    const int64_t offset = mOffset;
    if (Move(forward)) return true;
    Set(key);
    mOffset = offset;
    return false;
}

bool DBCursor::Offset(int64_t count) {
    if (count == 0) return IsInSet();
    const bool forward = count > 0;
    if (!Move(forward)) return false;
    count += forward ? -1 : 1;
    if (count != 0 && mBreakLow == 0 && mBreakHigh == kMaxBreakLevel) {
        const int64_t rowCount = GetRowCount();
        return Get(GetRowOffset() + std::clamp(count, -rowCount, rowCount + 1));
    }
    for (; count != 0; count += forward ? -1 : 1) {
        if (!Move(forward)) return false;
    }
    return true;
}

bool DBCursor::GetNearest() {
    if (!mRowSet) return false;
    const auto guard = mRowSet->Access();
    const RowSequence& rows = mRowSet->Rows();
    if (rows.GetIds().IsSet(mId)) return false;
    const HBAbstractKey previous = mKey;
    const int64_t place = mId != 0 ? rows.GetSuccessor(mId, mOffset) : mKey == KEnd ? rows.GetCount() : 1;
    const int64_t offset = std::min(place, rows.GetCount());
    offset > 0 ? MoveTo(rows.GetId(offset), offset) : Set(KBegin);
    return mKey != previous;
}

unistring DBCursor::GetUniqueId() const { return mId != 0 ? unistring::NumToString(mId) : unistring(); }

void DBCursor::SetUniqueId(const unistring& id) {
    const FixPt number(id, Locale(Locale::Type::kCanonical));
    const bool plain = number.GetState() == FixPt::State::kValid && number.IsInteger() && number.IsPositive();
    Set(plain ? HBAbstractKey::FromSerial(number.AsLongLong()) : KUnknown);
}

// Values

void DBCursor::SetAutoEntryEnabled(bool enabled, const std::vector<HBAbstractKey>* fields) {
    mAutoEntry = {enabled,
                  fields && !fields->empty() ? std::make_shared<std::vector<HBAbstractKey>>(*fields) : nullptr};
}

Error DBCursor::GetRecordValue(DBGetId id, DBData& value) const {
    switch (id) {
        case DBGetId::kFoundCount: value.SetAsNumber(GetRowCount()); break;
        case DBGetId::kTableRecordCount: value.SetAsNumber(mProxy ? mProxy->GetRowCount() : 0); break;
        case DBGetId::kRecordNumber: value.SetAsNumber(GetRowOffset()); break;
        case DBGetId::kSortState: value.SetAsNumber(mRowSet ? static_cast<int>(mRowSet->GetRowOrder()) : 0); break;
        case DBGetId::kRecordID: mId != 0 ? value.SetAsNumber(mId) : value.Clear(); break;
        case DBGetId::kRecordModificationCount: value.SetAsNumber(GetModCount().GetSerialKeyValue()); break;
        case DBGetId::kRecordAccess: value.SetAsNumber(GetReadAccess() ? 0 : CanModify() ? 2 : 1); break;
        default: return Error::kCalcInvalidGetParameter;
    }
    return {};
}

}  // namespace Zelto
