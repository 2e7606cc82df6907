#pragma once

#include <map>
#include <memory>

#include "datacore/records/sets/DBRowSet.h"
#include "datacore/records/sets/SortedRows.h"

namespace Zelto {

class Summarizer;
class TableStore;

/// The rows of a set, their order and the summaries that were computed over them. Rows are numbered from 1. The set's
/// mutex guards it.
class RowSequence {
public:
    using RowOrder = DBRowSet::RowOrder;

    const DBRidList& GetIds() const { return mIds; }
    /// Null while the rows are in the order of their ids.
    const SortedRows* GetOrder() const { return mOrder.get(); }
    int64_t GetCount() const { return mOrder ? std::ssize(mOrder->ids) : mIds.GetCount(); }
    /// 0 out of range.
    DBRecordId GetId(int64_t offset) const;
    std::vector<DBRecordId> GetIds(int64_t first, int64_t last) const;
    /// 0 for a row that is not here. `hint` is where it was last seen.
    int64_t GetOffset(DBRecordId id, int64_t hint) const;
    /// For a row that has left: the number of the one that followed it, which may be one past the last.
    int64_t GetSuccessor(DBRecordId id, int64_t hint) const;

    uint16_t GetLevelCount() const { return mState == RowOrder::kUnsorted ? 0 : static_cast<uint16_t>(mSpec.size()); }
    /// The level of the break before a row; at both ends, the highest.
    uint16_t GetBreak(int64_t offset) const;
    /// The first and last rows of the group at the break level that holds the row, which is in range, with `level` at
    /// most the count of levels and above 0. The groups' bounds at a level are found once for the rows as they stand.
    std::pair<int64_t, int64_t> GetGroup(int64_t offset, uint16_t level) const;

    RowOrder GetState() const { return mState; }
    void SetState(RowOrder state);
    const DBSortSpec& GetSpec() const { return mSpec; }
    void SetSpec(const DBSortSpec& spec) { mSpec = spec; }
    bool IsMaintained() const { return mState == RowOrder::kSorted && mSpec.GetMaintain(); }

    /// Leaves the rows unsorted.
    void Assign(DBRidList ids);
    /// `order` has exactly these ids.
    void Assign(DBRidList ids, SortedRows order, RowOrder state);
    /// Shares the order until either changes.
    void CopyFrom(RowSequence& other);
    void KeepOnly(const DBRidList& ids);
    /// Those that are new go to the end, and are misplaced.
    void Add(const DBRidList& ids);
    void Add(DBRecordId id);
    /// Unsorts the rows, for the caller to change them.
    DBRidList& EditIds();

    /// Rows of a sorted set that may no longer be where the order wants them.
    const DBRidList& GetMisplaced() const { return mMisplaced; }
    void NoteMisplaced(const DBRidList& ids);

    struct SummaryKey {
        uint32_t field;
        int16_t repetition;
        int64_t first;
        /// 0 for a running summary.
        int64_t last;
        bool isInternal;
        auto operator<=>(const SummaryKey&) const = default;
    };
    /// The same for as long as neither the rows nor the values that a summary reads change.
    struct Stamp {
        /// Null when the values may be any in the process; else the one table that holds them all.
        const TableStore* table = nullptr;
        uint64_t rollbacks = 0;
        uint64_t data = 0;
        uint64_t definitions = 0;
        uint64_t generation = 0;
        bool operator==(const Stamp&) const = default;
    };
    /// With `table`, for a summary that reads only values stored in that table, which writes elsewhere leave as it is.
    Stamp GetStamp(const TableStore* table = nullptr) const;
    /// Null unless it was kept with `stamp`.
    const Summarizer* FindSummary(const SummaryKey& key, const Stamp& stamp) const;
    /// `stamp` is that from before it was computed.
    void KeepSummary(const Stamp& stamp, const SummaryKey& key, std::shared_ptr<const Summarizer> summary);

private:
    SortedRows& EditOrder();

    DBRidList mIds;
    std::shared_ptr<SortedRows> mOrder;
    bool mOrderIsShared = false;
    RowOrder mState = RowOrder::kUnsorted;
    DBSortSpec mSpec;
    DBRidList mMisplaced;
    uint64_t mGeneration = 0;

    struct KeptSummary {
        Stamp stamp;
        std::shared_ptr<const Summarizer> summary;
    };
    std::map<SummaryKey, KeptSummary> mSummaries;
    /// The first row of each group at a level, for the rows of one generation.
    struct GroupStarts {
        uint64_t generation;
        uint16_t level;
        uint16_t levels;
        std::vector<int64_t> starts;
    };
    mutable std::vector<GroupStarts> mGroupStarts;
    /// Those of the kept summaries: one for each table, and one for the process.
    std::vector<Stamp> mStamps;
};

}  // namespace Zelto
