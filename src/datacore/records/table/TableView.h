#pragma once

#include <algorithm>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <span>
#include <unordered_map>

#include "datacore/records/table/DBTableProxy.h"
#include "datacore/records/table/PendingRow.h"
#include "datacore/records/table/RecordNotices.h"
#include "datacore/records/table/TablePlan.h"
#include "datacore/records/table/TableRights.h"

namespace Zelto {

class DBData;
class DBLibrary;
class DBRowSet;
class RecordStore;

/// The rows that one reader has fetched. It reads further ahead the longer the reader goes on in the order of the ids;
/// a reader that walks in another order has the rows of the ids that come next in it fetched together.
class RowCache {
public:
    /// Whether the last read gave the pending image of the read before it, with cells added to its end alone.
    bool OnlyGrew() const { return mOnlyGrew; }

private:
    friend class TableView;

    struct Row {
        DBRecordId id;
        size_t start;
        size_t size;
    };

    /// In mWalkRow, for an id that has no row, and for one that was not reached.
    static constexpr uint32_t kNoRow = UINT32_MAX - 1;
    static constexpr uint32_t kNotReached = UINT32_MAX;

    bool Covers(DBRecordId id) const {
        if (!mChosen) return id >= mFirst && !mRows.empty() && id <= mRows.back().id;
        // Off the walk, an id without a row is fetched again.
        if (mWalkNext < mWalk.size() && mWalk[mWalkNext] == id) return mWalkRow[mWalkNext] != kNotReached;
        return Holds(id);
    }
    std::string_view Find(DBRecordId id);
    bool Holds(DBRecordId id) const {
        const auto row = std::ranges::lower_bound(mRows, id, {}, &Row::id);
        return row != mRows.end() && row->id == id;
    }

    /// The rows are those of the store from mFirst on, at mVersion; or, when mChosen is set, those that the store has
    /// of the ids of mWalk, which are in the order that the reader wants them.
    std::vector<Row> mRows;
    bool mChosen = false;
    std::vector<DBRecordId> mWalk;
    /// For each id of the walk, the index of its row, or kNoRow or kNotReached.
    std::vector<uint32_t> mWalkRow;
    size_t mWalkNext = 0;
    /// What the rows fetched so far held, and how many rows the table had at the last fetch, which size the next batch
    /// of chosen ones.
    uint64_t GetRowBytes() const;
    uint64_t GetChosenBytes() const;
    uint64_t mFetchedBytes = 0;
    uint64_t mFetchedRows = 0;
    uint64_t mTableRows = 0;
    std::string mBytes;
    DBRecordId mFirst = 0;
    uint64_t mVersion = 0;
    size_t mNext = 0;
    /// The epoch at which they were last seen to be current and no pending row hid any; else 0.
    uint64_t mEpoch = 0;
    DBRecordId mLastAsked = 0;
    size_t mReadAhead = 1;
    /// A copy of the pending image that was read last, and the row and prefix version that it was copied from.
    std::string mPendingImage;
    DBRecordId mPendingId = 0;
    uint64_t mPendingVersion = 0;
    bool mOnlyGrew = false;
};

/// The inside of a DBTableProxy: the store's rows, what the user has pending over them, and the user's plan, rights and
/// global values. Thread-safe under the database's lock, which each operation takes.
///
/// A view whose user has closed has no rows, and never touches that user again.
class TableView {
public:
    using Guard = std::unique_lock<std::recursive_mutex>;

    explicit TableView(DBTableProxy& proxy);
    ~TableView();

    [[nodiscard]] Guard Lock() const { return Guard(*mMutex); }
    /// What Lock takes, which the row sets of the table take too.
    const std::shared_ptr<std::recursive_mutex>& GetMutex() const { return mMutex; }
    /// Also true for a view that never had a table.
    bool IsClosed() const { return mClosed; }
    /// `status` is what its plan says from now on.
    void Close(const Error& status);
    /// Only while it is not closed.
    TableStore& GetStore() const { return *mStore; }
    DBLibrary& GetLibrary() const;
    const Locale& GetLocale() const { return mLocale; }

    /// The current plan. Making a new one brings the cells of changed calculations up to date. One that a stop cut
    /// short is not kept.
    std::shared_ptr<const TablePlan> GetPlan();
    /// Puts into the cells of every record the values that the calculations among `fields` give under the current
    /// plan, stored or not, for a change of the schema that turns them into fields of another kind, which keep what
    /// their cells hold. Inside the caller's transaction; for a user that writes.
    Error StoreCalculated(std::span<const FieldId> fields);
    std::shared_ptr<const TableRights> GetRights(const TablePlan& plan);
    void ForgetPlan();

    // Reading

    /// Never 0; goes up when the answer of either list below may have changed.
    uint64_t GetMembershipVersion() const;
    /// With the records that are created or deleted but not committed; and without the latter.
    DBRidList GetAllIds() const;
    DBRidList GetLiveIds() const;
    /// The records that are deleted but not committed.
    DBRidList GetDeletedIds() const;
    bool Exists(DBRecordId id) const;
    /// Whether the record was created here and is not committed.
    bool IsNew(DBRecordId id) const;
    /// The ids of at most so many records that a walk reads next, in its order and from the one being read on; empty
    /// when the walk goes in the order of the ids.
    using UpcomingIds = std::function<std::vector<DBRecordId>(size_t count)>;
    /// The image, valid until the cache is used again; empty for a record that is missing or deleted. `walking` says
    /// that the following records will be wanted too, and `upcoming`, if given, which. kFileDamaged for a record whose
    /// row is lost.
    Error Read(DBRecordId id, RowCache& cache, bool walking, std::string_view& image, const UpcomingIds& upcoming = {});
    uint64_t GetCommittedModCount(DBRecordId id, std::string_view image) const;
    /// The same for a record that is not read: its count as it is stored, which takes no more of a long row than that.
    /// kRecordMissing for a record that is missing or deleted, kFileDamaged for one whose row is lost.
    Error ReadCommittedModCount(DBRecordId id, uint64_t& count);

    /// Adds the live records that have a key in one of the ranges. False when there is no index and none can be made.
    bool Collect(const IndexSpec& spec, std::span<const KeyRange> ranges, DBRidList& records);

    // Pending rows

    /// Null when no transaction has it, or another than `transaction`.
    PendingRow* FindPending(DBRecordId id, uint32_t transaction);
    /// Whether any transaction has a row of the table.
    bool HasPending() const;
    /// Locks and reads a record that the transaction does not have yet.
    Error Open(DBRecordId id, uint32_t transaction, PendingRow*& row);
    /// Under the next id, or under `id` when that is not 0.
    Error Create(DBRecordId id, uint32_t transaction, PendingRow*& row);
    /// Tells whether the image changed.
    bool PutCell(PendingRow& row, const RowImage::Cell& cell);
    /// The same, for the cell of a value. One that is not long and that the row surely lacks is encoded straight onto
    /// the end of its image; any other is encoded into `scratch` first, whose room a long cell that is added takes.
    bool PutCell(PendingRow& row, FieldId field, uint16_t repetition, const DBData& value, std::string& scratch);
    void SetImage(PendingRow& row, std::string image);
    void MarkDeleted(PendingRow& row);
    /// Destroys the rows, which frees their locks.
    void Release(std::span<PendingRow* const> rows);

    // Global fields

    std::string GetGlobal(FieldId field, uint16_t repetition);
    bool PutGlobal(const RowImage::Cell& cell);
    Error StoreGlobals();
    /// Every global value of the table, as one image, for PutBackGlobals.
    std::string CopyGlobals();
    void PutBackGlobals(std::string image);

    // Notices, sets and visits

    /// Has the notices delivered by the next ProcessNotifications.
    void Post(const RecordNotices& notices);
    void PostToOtherUsers(const RecordNotices& notices);
    RecordNotices TakePosted();

    void AddList(const std::shared_ptr<DBRowSet>& set);
    std::vector<std::shared_ptr<DBRowSet>> GetLists();

    void Visit(const HBAbstractKey& row);
    HBAbstractKey GetVisited() const;
    HBAbstractKey GetLastVisited() const;

    /// Whether the row surely has no cell of the field's repetition, so that one is added, or found missing, with no
    /// search. The row is the caller's, as PendingRow says.
    static bool IsSurelyAbsent(const PendingRow& row, FieldId field, uint16_t repetition);

private:
    /// PutCell, with the lock held.
    bool PutCellLocked(PendingRow& row, const RowImage::Cell& cell);
    /// A copy, in the cache, of a pending row's image.
    static std::string_view CopyPending(const PendingRow& row, RowCache& cache);
    /// Records that the row has a cell of the field's repetition, which has changed.
    void NoteCell(PendingRow& row, FieldId field, uint16_t repetition);
    /// The keys of the pending rows, so that a search does not have to look at each of them.
    struct PendingIndex {
        IndexSpec spec;
        std::set<std::pair<std::string, DBRecordId>> entries;
        std::unordered_map<DBRecordId, std::vector<std::string>> keys;
        DBRidList stale;
    };

    /// The ids that a walk reads next from `id` on, when they may be worth reading in one pass; else none.
    static std::vector<DBRecordId> ChosenWalk(DBRecordId id, const RowCache& cache, const UpcomingIds& upcoming);
    /// `walk` is what ChosenWalk gave.
    Error Fetch(DBRecordId id, RowCache& cache, bool walking, std::vector<DBRecordId>& walk);
    /// Fills the cache with the rows of the ids that come next, read in the order of the store: in passes over it where
    /// they lie close together, and sought where they do not. False, with the cache as it was, when the walk does not
    /// start at `id`.
    bool FetchChosen(DBRecordId id, RowCache& cache, std::vector<DBRecordId>& walk, Error& error);
    using PendingRows = std::unordered_map<DBRecordId, PendingRow>;

    /// A new pending row, made of one let go of when there is one: a batch of new records reuses their memory.
    PendingRow& AddPending(DBRecordId id);
    /// Lets go of a pending row, and keeps it for AddPending.
    void ErasePending(PendingRows::iterator row);

    Error UpdateCalculations();
    PendingIndex& GetPendingIndex(const IndexSpec& spec);
    void NoteChange(DBRecordId id);
    std::string& Globals();

    DBTableProxy& mProxy;
    const Locale mLocale;
    std::shared_ptr<std::recursive_mutex> mMutex;
    RecordStore* mRecords = nullptr;
    std::shared_ptr<TableStore> mStore;
    std::atomic<bool> mClosed = true;

    std::shared_ptr<const TablePlan> mPlan;
    bool mPlanForgotten = false;
    /// By privilege set, for mPlan.
    std::map<HBAbstractKey, std::shared_ptr<const TableRights>> mRights;

    PendingRows mPending;
    std::vector<PendingRows::node_type> mSpareRows;
    DBRidList mPendingIds;
    DBRidList mDeletedIds;
    /// Those of the pending rows that are stored.
    DBRidList mOpenedIds;
    std::list<PendingIndex> mPendingIndexes;
    size_t mTypicalImageSize = 0;
    /// The last prefix version that a pending row took.
    uint64_t mPrefixVersions = 0;
    std::atomic<uint64_t> mMembershipVersion = 1;

    std::optional<std::string> mGlobals;
    RecordNotices mPosted;
    std::vector<std::weak_ptr<DBRowSet>> mLists;
    HBAbstractKey mVisited = KUnknown;
    HBAbstractKey mLastVisited = KUnknown;
};

}  // namespace Zelto
