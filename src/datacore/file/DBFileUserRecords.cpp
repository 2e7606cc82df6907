// Where the life of a file user meets its records.

#include "datacore/file/DBFileUser.h"

#include <algorithm>

#include "datacore/records/storage/RecordStore.h"
#include "datacore/records/table/DBTableMgr.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/records/table/TableView.h"

namespace Zelto {

// Nothing is cached on the file user itself: the table manager that belongs to it finds the proxy,
// and the caller gets a reference to it.
DBTableProxy& DBFileUser::GetTableProxy(const HBAbstractKey& table) const {
    return DBTableMgr::Of(*this).GetTableProxy(table);
}

// Builds a separate proxy that the caller owns. It does not go through DBTableMgr, so
// GetTableProxy is not redirected to it here.
std::unique_ptr<DBTableProxy> DBFileUser::ResetTableProxy(const HBAbstractKey& table) {
    return std::make_unique<DBTableProxy>(*this, table);
}

Error DBFileUser::KeepValuesOfCalculations(const ChangeSet& rows, std::span<const DBCatalogChange> changes) {
    return RecordStore::Of(*this).KeepValuesOfCalculations(*this, rows, changes);
}

Error DBFileUser::ApplyChangesToRecords(std::span<const DBCatalogChange> changes) {
    return RecordStore::Of(*this).ApplyChanges(*this, changes);
}

// One proxy with pending records is enough for true, and a file without proxies gives false.
// DBSession::OutsideWork keeps the work to its thread on this answer.
bool DBFileUser::HasPendingRecords() const {
    const auto proxies = DBTableMgr::Of(*this).GetTableProxies();
    return std::ranges::any_of(proxies, [](const auto& proxy) { return proxy->GetView().HasPending(); });
}

void DBFileUser::RecoverRecords(Task& task, RecoverInfo& info) { RecordStore::Of(*this).Recover(*this, task, info); }

}  // namespace Zelto
