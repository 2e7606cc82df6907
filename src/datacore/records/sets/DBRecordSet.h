#pragma once

#include "datacore/records/sets/DBRowSet.h"

namespace Zelto {

/// A set of records. One that is deleted leaves the sets of its file user at once, even while the deletion is pending,
/// and every other set when the deletion is committed; the sets that it left take it back if the deletion is aborted.
/// One whose creation is aborted leaves every set then.
class DBRecordSet : public DBRowSet {
public:
    /// All records of a base table or an occurrence. Never null: `error` receives the set's status.
    static std::shared_ptr<DBRecordSet> Create(const DBFileUser& file, const HBAbstractKey& table,
                                               Error* error = nullptr);

    std::unique_ptr<DBCursor> MakeCursor() override;
    Error Sort(const DBSortSpec& spec, bool sort = true, bool hostMaySort = true, bool now = true) override;
    bool UpdateOrder() override;

    /// Whether the set stands for the table as a whole, so that records which anybody creates join it. A set that
    /// merely has them all does not.
    bool IsWholeTable() const;

protected:
    DBRecordSet(DBFileUser& file, const HBAbstractKey& table) : DBRowSet(file, table) {}

    void CatchUp() const override;
    /// The records that may stay in the set: those of the table that no pending deletion has taken away.
    DBRidList GetLiveRecords() const;
    /// Replaces the records, sorting them when the set's order is maintained.
    Error Replace(const DBRidList& records, bool wholeTable);
    /// Makes `records` the set's, in the order of `spec`.
    Error SortRecords(const DBRidList& records, const DBSortSpec& spec);
    /// Has the next access look at the table again.
    void Invalidate() { mSeenVersion = 0; }

    bool mWholeTable = false;

private:
    friend class DBRecordCursor;
    friend class DBResultSet;

    void AddCreated(DBRecordId id);
    /// Notes the records that leave the set while their deletion is pending, and takes back those whose deletion was
    /// aborted. The set is locked.
    void KeepWhilePending(const DBRidList& live) const;

    mutable uint64_t mSeenVersion = 0;
    /// Records that left the set while their deletion was pending, to come back if it is aborted. A set that stands for
    /// the whole table needs none.
    mutable DBRidList mLeftWhilePending;
};

}  // namespace Zelto
