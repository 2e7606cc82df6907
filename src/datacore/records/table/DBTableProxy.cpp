/*
 * Gives callers one table as a file user sees it, mostly by passing questions on to its TableView,
 * which holds the plan, the ids and the waiting notices. The proxy itself adds the list of windows
 * that show the table, guarded by a mutex of its own, and the route by which changes reach the
 * user's OnDataChange. Notices from elsewhere wait in the view until ProcessNotifications takes
 * them, while NotifyDataChange reports at once.
 */
#include "datacore/records/table/DBTableProxy.h"

#include <algorithm>

#include "datacore/file/DBFileUser.h"
#include "datacore/records/find/RecordJoin.h"
#include "datacore/records/sets/DBRowSet.h"
#include "datacore/records/table/TableView.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/sources/DBFileReference.h"

namespace Zelto {

void DBTableProxy::TableReferenceList::Add(void* window, const HBAbstractKey& occurrence) {
    const std::scoped_lock guard(mMutex);
    const std::pair reference(window, occurrence);
    // The pair is compared as a whole, so one window that shows the table through two occurrences
    // has two entries.
    if (std::ranges::find(mReferences, reference) == mReferences.end()) mReferences.push_back(reference);
}

void DBTableProxy::TableReferenceList::Remove(const void* window) {
    const std::scoped_lock guard(mMutex);
    std::erase_if(mReferences, [&](const auto& reference) { return reference.first == window; });
}

bool DBTableProxy::TableReferenceList::IsEmpty() const {
    const std::scoped_lock guard(mMutex);
    return mReferences.empty();
}

// Walks a copy and looks each pair up in the live list before visiting it. The mutex is free
// during `visit`, which could not call Add or Remove otherwise. Pairs added meanwhile are not
// visited in this round.
void DBTableProxy::TableReferenceList::ForEach(const std::function<void(void*, const HBAbstractKey&)>& visit) const {
    std::unique_lock guard(mMutex);
    for (const auto& reference : std::vector(mReferences)) {
        if (std::ranges::find(mReferences, reference) == mReferences.end()) continue;
        guard.unlock();
        visit(reference.first, reference.second);
        guard.lock();
    }
}

DBTableProxy::DBTableProxy(DBFileUser& file, const HBAbstractKey& table)
    : mFile(file), mTableKey(table), mView(std::make_unique<TableView>(*this)) {}

// Defined here because the header only declares TableView, and the unique_ptr needs the whole type
// to delete it.
DBTableProxy::~DBTableProxy() = default;

DBFieldCatalog& DBTableProxy::GetFieldCatalog() const { return mFile.GetFieldCatalog(mTableKey); }

Error DBTableProxy::GetStatus() const {
    // Holds the view's lock so that the plan and the store are judged together. An error of the
    // plan goes before one of the store.
    const auto guard = mView->Lock();
    const Error status = mView->GetPlan()->GetStatus();
    return status ? status : mView->GetStore().GetStatus();
}

int64_t DBTableProxy::GetRowCount() const { return GetMasterRecList().GetCount(); }

DBRidList DBTableProxy::GetMasterRecList() const { return mView->GetAllIds(); }

bool DBTableProxy::IsReadOnly() const { return mView->IsClosed() || mFile.IsReadOnly(); }

DBAccess DBTableProxy::GetTableAccess() const { return mView->GetRights(*mView->GetPlan())->GetAccess(); }

void DBTableProxy::ClearCachedAccess() { mView->ForgetPlan(); }

bool DBTableProxy::DoesNotHaveCascadeDeleteInAnyAlias() const { return RecordJoin::GetCascades(*this).empty(); }

bool DBTableProxy::IsOrvandelTable() const {
    // A closed view is answered before the schema is read.
    if (mView->IsClosed()) return false;
    const DBTable table(mFile, mTableKey);
    // The file reference is looked up only for a shadow table.
    return table.IsShadowTable() && DBFileReference(mFile, table.GetFileRefKey()).IsOrvandelReference();
}

void DBTableProxy::SetNextVisitedRow(const HBAbstractKey& row) { mView->Visit(row); }

HBAbstractKey DBTableProxy::GetLastVisitedRow() const { return mView->GetLastVisited(); }

Error DBTableProxy::UploadGlobalRecord() { return mView->StoreGlobals(); }

void DBTableProxy::FlushRecordSetsToDisk() {
    for (const std::shared_ptr<DBRowSet>& set : mView->GetLists()) set->Flush();
}

void DBTableProxy::NotifyDataChange(uint32_t change, const HBAbstractKey* record, const DBField* field) {
    // Once the view is closed, the user hears of no more changes through this proxy.
    if (!mView->IsClosed()) mFile.OnDataChange(change, *this, record, field);
}

// The notices are taken out of the view first and then delivered, marked as settled.
void DBTableProxy::ProcessNotifications() { mView->TakePosted().Deliver(*this, kDBAttnSettled); }

}  // namespace Zelto
