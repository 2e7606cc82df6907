#pragma once

#include "datacore/records/sets/DBRecordSet.h"

namespace Zelto {

class DBFind;
class DBQuickFind;
class DBRecordCursor;
class DBRequestSet;
class DBSemanticFind;

/// A found set: records that can be chosen freely. Every operation works in place, with cursors attached. When records
/// join a sorted set, it is sorted again if its order is maintained.
class DBResultSet : public DBRecordSet {
public:
    /// The set of the list `listKey`, which is the very same object while one is open on it. With KNull, or when no
    /// such list is stored, the set starts with `records` if they are given, else whole or empty as `includeAll` says.
    /// Never null: `error` receives the set's status.
    static std::shared_ptr<DBResultSet> Create(const DBFileUser& file, const HBAbstractKey& table,
                                               const HBAbstractKey& listKey = KNull, const DBRidList* records = nullptr,
                                               bool includeAll = true, Error* error = nullptr);
    ~DBResultSet() override;

    /// Takes the records and the order of a set of the same base table, cheaply; kTableMissing for any other.
    Error Copy(const std::shared_ptr<DBRecordSet>& source);
    Error Union(const std::shared_ptr<DBRecordSet>& other);
    /// With `keepOrder` false the set is unsorted afterwards.
    Error IncludeAll(bool keepOrder = true);
    void ExcludeAll();
    /// Leaves out up to `count` records, from the cursor's on.
    void Exclude(const DBRecordCursor& from, int64_t count = 1);
    Error Inverse();
    /// Ids that the table lacks are left out.
    Error SetRecords(const DBRidList& records);

    /// The ids themselves, for one thread to fill; the set is no longer the whole table, nor sorted. Call
    /// ResetCursorOffsets afterwards, which also drops the ids that the table lacks.
    DBRidList& GetWritableRidList();
    void ResetCursorOffsets(bool forgetSpec = false);

    // Finds; docs/finding.md gives the criteria. kNoRecordsMatch leaves the set empty. Any other error, among them
    // kFindCriteriaEmpty, kFindValueInvalid and kUserCanceled, leaves it as it was.

    Error Find(const std::shared_ptr<DBRequestSet>& requests);
    Error Constrain(const std::shared_ptr<DBRequestSet>& requests, bool withoutIndexes = false);
    Error Extend(const std::shared_ptr<DBRequestSet>& requests);
    Error Find(const DBFind& find);
    Error Constrain(const DBFind& find, bool withoutIndexes = false);
    Error Find(const DBQuickFind& find);
    /// Leaves the most similar record first.
    Error SemanticFind(DBSemanticFind& find);

protected:
    void WriteList(HBPosition& list) const override;
    void ReadList(const HBPosition& list) override;

private:
    DBResultSet(DBFileUser& file, const HBAbstractKey& table) : DBRecordSet(file, table) {}

    Error TakeFound(const Error& error, const DBRidList& found);
    void KeepOnly(const DBRidList& records);
};

}  // namespace Zelto
