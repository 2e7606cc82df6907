/*
 * Tells file users what has happened to a table's records. Changes gathered in a RecordNotices go
 * out as additions, modifications, deletions and then globals; each step calls the hook of the
 * table's own user first and then the relation hooks of the open users in the session. To find
 * those, it walks each user's relation graph for occurrences that lead to the table.
 */
#include "datacore/records/table/RecordNotices.h"

#include <algorithm>

#include "datacore/file/DBFileUser.h"
#include "datacore/file/DBSession.h"
#include "datacore/records/table/DBTableMgr.h"
#include "datacore/records/table/RelationGraph.h"
#include "datacore/records/table/TableView.h"

namespace Zelto {
namespace {

/// `records` is a key, null, or a list.
template <class Records>
void DeliverRelationChanges(DBTableProxy& table, const Records& records, const FieldPlan* field) {
    // Checked again here, because the data hook that ran just before may have closed the table.
    if (table.GetView().IsClosed()) return;
    // Relationships of other files count only while a window shows the table.
    const bool isRelated = field ? field->isMatchField : table.GetView().GetPlan()->HasRelationships();
    DBSession* session = table.GetFileUser().GetSession();
    // With no session, or with neither a relationship that matters nor a window that shows the
    // table, the walk through all open files is spared.
    if (!session || (!isRelated && table.GetTableReferenceList().IsEmpty())) return;
    // Uses `field` unchecked, so it may run only where a field is given, as the test in the hop
    // loop ensures.
    const auto usesField = [&](const DBJoinPred& predicate) { return predicate.leftField == field->GetKey(); };
    for (const std::shared_ptr<DBFileUser>& user : session->GetOpenFileUsers()) {
        DBTableMgr& tables = DBTableMgr::Of(*user);
        // The shared pointer keeps the entries alive while hooks run, even if one of them makes
        // the manager drop its graph.
        const auto graph = tables.GetGraph();
        for (const RelationGraph::Entry* entry : graph->GetOccurrencesOf(table.GetTableKey())) {
            const auto& [key, occurrence] = *entry;
            // A local occurrence counts only for the user that owns the table. One that leads to
            // another file must already have been resolved to this very proxy.
            if (occurrence.isLocal ? user.get() != &table.GetFileUser() : !tables.IsKnownAs(key, table)) continue;
            for (const RelationHop& hop : occurrence.hops) {
                if (field && std::ranges::none_of(hop.predicates, usesField)) continue;
                user->OnRelationChange(hop.from, hop.to, records, nullptr);
                // The changed records are named only for the first direction; the way back carries
                // none.
                user->OnRelationChange(hop.to, hop.from, nullptr, nullptr);
            }
        }
    }
}

void DeliverList(DBTableProxy& table, uint32_t change, const DBRidList& records) {
    if (records.IsClear() || table.GetView().IsClosed()) return;
    // A single record goes out as a key, so hooks get a list only for two or more.
    if (records.GetCount() == 1) return RecordNotices::Deliver(table, change, records.GetFirst(), nullptr);
    table.GetFileUser().OnDataChange(change, table, records, nullptr);
    DeliverRelationChanges(table, records, nullptr);
}

}  // namespace

// An id may end up in several lists: if 5 was added earlier and deleted later, Deliver reports it
// as added and then as deleted.
void RecordNotices::Merge(const RecordNotices& later) {
    added |= later.added;
    modified |= later.modified;
    deleted |= later.deleted;
    globals |= later.globals;
}

void RecordNotices::Deliver(DBTableProxy& table, uint32_t settled) const {
    DeliverList(table, kDBAttnAdd | settled, added);
    DeliverList(table, kDBAttnModify | settled, modified);
    DeliverList(table, kDBAttnDelete | settled, deleted);
    // Record 0 makes this a reload without a row, and `settled` is not passed on.
    if (globals) Deliver(table, kDBAttnReload, 0, nullptr);
}

void RecordNotices::Deliver(DBTableProxy& table, uint32_t change, DBRecordId record, const FieldPlan* field) {
    const HBAbstractKey key = HBAbstractKey::FromSerial(record);
    // Points to a local key, so it is valid only until this call returns.
    const HBAbstractKey* row = record != 0 ? &key : nullptr;
    table.NotifyDataChange(change, row, field ? &field->member : nullptr);
    DeliverRelationChanges(table, row, field);
}

}  // namespace Zelto
