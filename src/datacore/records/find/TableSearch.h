#pragma once

#include "datacore/records/cursor/RecordReader.h"
#include "datacore/records/find/FindTerm.h"

namespace Zelto {

/// Picks the records of one occurrence that meet terms, through an index or by reading them, whichever is cheaper. The
/// answer is the same either way.
class TableSearch {
public:
    TableSearch(const DBFileUser& file, const HBAbstractKey& table, RecordReader::Sight sight,
                bool withoutIndexes = false);

    DBTableProxy& GetTable() const { return mCursor.GetTableProxy(); }
    /// It stays valid as long as the search does.
    const TablePlan& GetPlan() const { return RecordReader::Of(mCursor).Plan(); }
    DBRidList GetRecords() const { return GetTable().GetView().GetLiveIds(); }
    /// Why the account cannot search a field: kFieldMissing, kWrongFieldType, kFieldAccessDenied or the table's status.
    Error GetField(const HBAbstractKey& key, const FieldPlan*& field) const;

    /// Each leaves in `records` only some of them.
    Error Narrow(const FieldPlan& field, const FindTerm& term, DBRidList& records);
    Error KeepViewable(DBRidList& records);

private:
    bool PrefersIndex(const FieldPlan& field, const FindTerm& term, const DBRidList& records) const;
    bool Meets(const FieldPlan& field, const FindTerm& term);
    Error KeepIf(DBRidList& records, const std::function<bool()>& wanted);

    DBRecordCursor mCursor;
    bool mWithoutIndexes;
};

}  // namespace Zelto
