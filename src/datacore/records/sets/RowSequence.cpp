/*
 * Holds the rows of a set as a collection of ids and, once they are sorted, an order with break
 * levels beside it. Without an order, the ids alone determine the row numbers. Changes to the rows
 * raise a generation number, which outdates the kept group bounds and summaries. Copies share one
 * order until one of them edits it. A summary is kept under the stamp taken before it was
 * computed, and is found again only with an equal stamp.
 */
#include "datacore/records/sets/RowSequence.h"

#include <algorithm>

#include "datacore/records/storage/RecordEpoch.h"
#include "datacore/records/storage/TableStore.h"
#include "datacore/store/SqlDatabase.h"

namespace Zelto {
namespace {

// Reaching this drops the summaries that do not start at the first row. Those that do are kept, so
// the number can go beyond it.
constexpr size_t kMaxKeptSummaries = 4096;

}  // namespace

DBRecordId RowSequence::GetId(int64_t offset) const {
    if (!mOrder) return mIds.GetNth(offset);
    return offset >= 1 && offset <= GetCount() ? mOrder->ids[offset - 1] : 0;
}

std::vector<DBRecordId> RowSequence::GetIds(int64_t first, int64_t last) const {
    last = std::min(last, GetCount());
    if (first > last) return {};
    if (mOrder) return {mOrder->ids.begin() + first - 1, mOrder->ids.begin() + last};
    // The range also covers ids between the two that are no rows here, and the intersection drops
    // them. With the ids 2, 5, 9 and 12, rows 2 to 3 give the range 5 to 9 and the result 5, 9.
    DBRidList range;
    range.SetRange(mIds.GetNth(first), mIds.GetNth(last));
    return (range & mIds).ToVector();
}

int64_t RowSequence::GetOffset(DBRecordId id, int64_t hint) const {
    // GetId returns 0 out of range, so without the test for 0 a stale hint would pass as the place
    // of id 0.
    if (mOrder && id != 0 && GetId(hint) == id) return hint;
    // Without this test, an id that is missing from the order would come out as the count plus 1.
    if (!mIds.IsSet(id)) return 0;
    return mOrder ? std::ranges::find(mOrder->ids, id) - mOrder->ids.begin() + 1 : mIds.GetRank(id);
}

int64_t RowSequence::GetSuccessor(DBRecordId id, int64_t hint) const {
    // In an order, the row that followed has moved up into the number of the one that left.
    return mOrder ? std::clamp<int64_t>(hint, 1, GetCount() + 1) : mIds.GetRank(id) + 1;
}

uint16_t RowSequence::GetBreak(int64_t offset) const {
    if (mState == RowOrder::kUnsorted) return 0;
    return offset <= 1 || offset > GetCount() ? GetLevelCount() : mOrder->breaks[offset - 1];
}

std::pair<int64_t, int64_t> RowSequence::GetGroup(int64_t offset, uint16_t level) const {
    const uint16_t levels = GetLevelCount();
    // This changes kept data in a const method, so callers that only read need the mutex too.
    std::erase_if(mGroupStarts, [&](const GroupStarts& kept) { return kept.generation != mGeneration; });
    // The level count is matched as well, because SetSpec can change it without raising the
    // generation.
    auto kept = std::ranges::find_if(
        mGroupStarts, [&](const GroupStarts& each) { return each.level == level && each.levels == levels; });
    if (kept == mGroupStarts.end()) {
        kept = mGroupStarts.insert(mGroupStarts.end(), {mGeneration, level, levels, {}});
        for (int64_t row = 1; row <= GetCount(); ++row) {
            if (GetBreak(row) >= level) kept->starts.push_back(row);
        }
    }
    // With the starts 1, 4 and 9 in 12 rows, row 5 finds 9 as the next start and gives 4 to 8. Row
    // 10 finds none and gives 9 to 12.
    const auto next = std::ranges::upper_bound(kept->starts, offset);
    const int64_t first = next == kept->starts.begin() ? 1 : *std::prev(next);
    return {first, next == kept->starts.end() ? GetCount() : *next - 1};
}

void RowSequence::SetState(RowOrder state) {
    if (state == RowOrder::kUnsorted) return Assign(mIds);
    // Unsorted rows stay unsorted, since a state alone brings no order. That takes the Assign that
    // is given one.
    if (mState != RowOrder::kUnsorted) mState = state;
}

void RowSequence::Assign(DBRidList ids) {
    mIds = std::move(ids);
    mOrder = nullptr;
    mState = RowOrder::kUnsorted;
    mMisplaced.ClearAll();
    ++mGeneration;
}

void RowSequence::Assign(DBRidList ids, SortedRows order, RowOrder state) {
    Assign(std::move(ids));
    mOrder = std::make_shared<SortedRows>(std::move(order));
    mOrderIsShared = false;
    mState = state;
}

void RowSequence::CopyFrom(RowSequence& other) {
    Assign(other.mIds);
    mOrder = other.mOrder;
    // Both sides are marked, which is why `other` is not const: whichever edits the order first
    // makes its own copy.
    mOrderIsShared = other.mOrderIsShared = true;
    mState = other.mState;
    mSpec = other.mSpec;
    mMisplaced = other.mMisplaced;
}

SortedRows& RowSequence::EditOrder() {
    if (std::exchange(mOrderIsShared, false)) mOrder = std::make_shared<SortedRows>(*mOrder);
    return *mOrder;
}

void RowSequence::KeepOnly(const DBRidList& ids) {
    DBRidList kept = mIds & ids;
    // No row went, so the generation stays and what was kept under it remains valid.
    if (kept.GetCount() == mIds.GetCount()) return;
    mIds = std::move(kept);
    if (mOrder) EditOrder().RemoveIf([&](DBRecordId id) { return !mIds.IsSet(id); });
    mMisplaced &= mIds;
    ++mGeneration;
}

void RowSequence::Add(const DBRidList& ids) {
    ++mGeneration;
    if (!mOrder) {
        mIds |= ids;
        return;
    }
    DBRidList added = ids;
    for (const DBRecordId id : (added -= mIds).ToVector()) Add(id);
}

void RowSequence::Add(DBRecordId id) {
    if (!mIds.Insert(id)) return;
    ++mGeneration;
    // The highest level starts a new group at each level, so an added row does not count towards
    // the group before it.
    if (mOrder) EditOrder().Append(id, GetLevelCount());
    // In a maintained sort the state stays sorted and the row waits among the misplaced ones.
    // Otherwise the state itself records that the order is incomplete.
    if (IsMaintained()) {
        mMisplaced.Set(id);
    } else if (mState == RowOrder::kSorted) {
        mState = RowOrder::kPartlySorted;
    }
}

DBRidList& RowSequence::EditIds() {
    // The generation is raised before the caller makes its changes, so nothing may be computed
    // over these rows until the changes are complete.
    Assign(mIds);
    return mIds;
}

void RowSequence::NoteMisplaced(const DBRidList& ids) {
    if (mState == RowOrder::kSorted) mMisplaced |= ids & mIds;
}

RowSequence::Stamp RowSequence::GetStamp(const TableStore* table) const {
    if (!table) return {.data = RecordEpoch::GetData(), .generation = mGeneration};
    return {table, table->GetDatabase().GetRollbackCount(), table->GetDataVersion(), RecordEpoch::GetDefinitions(),
            mGeneration};
}

const Summarizer* RowSequence::FindSummary(const SummaryKey& key, const Stamp& stamp) const {
    const auto found = mSummaries.find(key);
    return found != mSummaries.end() && found->second.stamp == stamp ? found->second.summary.get() : nullptr;
}

void RowSequence::KeepSummary(const Stamp& stamp, const SummaryKey& key, std::shared_ptr<const Summarizer> summary) {
    // Those kept on the same terms as this one, but from other values or rows, can never be found again.
    const auto sameTerms = [&stamp](const Stamp& other) { return other.table == stamp.table; };
    if (const auto current = std::ranges::find_if(mStamps, sameTerms); current == mStamps.end()) {
        mStamps.push_back(stamp);
    } else if (*current != stamp) {
        *current = stamp;
        std::erase_if(mSummaries, [&](const auto& kept) { return sameTerms(kept.second.stamp); });
    }
    if (mStamps.front().generation != stamp.generation) {
        std::erase_if(mSummaries, [&](const auto& kept) { return kept.second.stamp.generation != stamp.generation; });
        std::erase_if(mStamps, [&](const Stamp& other) { return other.generation != stamp.generation; });
    }
    // Those that start at the first row are the grand totals, which cost the most.
    if (mSummaries.size() >= kMaxKeptSummaries)
        std::erase_if(mSummaries, [](auto& kept) { return kept.first.first > 1; });
    // The key does not name the table, so a summary kept for the same key under another table's
    // stamp is replaced.
    mSummaries[key] = {stamp, std::move(summary)};
}

}  // namespace Zelto
