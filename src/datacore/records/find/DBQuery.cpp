#include "datacore/records/find/DBQuery.h"

#include "datacore/records/find/RecordJoin.h"
#include "datacore/records/find/TableSearch.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBTableMgr.h"

namespace Zelto {

Error DBQuery::FullJoin(const DBCursor& records, DBResultSet& related) {
    if (!records.GetRowSet() || records.IsRequestCursor()) return Error::kRecordMissing;
    const DBFileUser& file = records.GetFileUser();
    const auto graph = DBTableMgr::Of(file).GetGraph();
    const RelationPath& path = graph->FindPath(records.GetTableKey(), related.GetTableKey());
    if (path.empty()) return Error::kRelationshipMissing;
    DBRidList reached = records.GetRowSet()->GetRidList();
    // A found set may hold records that the account may not view, which show nothing through them: not even which
    // records they relate.
    if (Error error = TableSearch(file, records.GetTableKey(), RecordReader::Sight::kAccount).KeepViewable(reached)) {
        return error;
    }
    for (const RelationHop* hop : path) {
        const DBRidList parents = std::exchange(reached, {});
        if (Error error = RecordJoin::FollowAll(file, *hop, parents, reached)) return error;
        if (Error error = TableSearch(file, hop->to, RecordReader::Sight::kAccount).KeepViewable(reached)) return error;
    }
    related.ClearOrder();
    if (Error error = related.SetRecords(reached)) return error;
    // An order that names a missing field leaves the records unsorted, but found.
    const Error error = related.Sort(path.back()->sort);
    return error == Error::kUserCanceled ? error : Error();
}

}  // namespace Zelto
