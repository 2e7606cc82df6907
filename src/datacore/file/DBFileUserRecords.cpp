// Where the life of a file user meets its records.

#include "datacore/file/DBFileUser.h"
#include "datacore/records/table/DBTableProxy.h"

namespace Zelto {

// TODO(records): bodies of all that datacore/records declares
std::unique_ptr<DBTableProxy> DBFileUser::ResetTableProxy(const HBAbstractKey& table) {
    return std::make_unique<DBTableProxy>(*this, table);
}

Error DBFileUser::ApplyChangesToRecords(std::span<const DBCatalogChange>) {
    // TODO(records): drop the rows and indexes of deleted tables (KTableDefs) and fields (KFieldDefs + table)
    return {};
}

void DBFileUser::RecoverRecords(Task&, RecoverInfo&) {
    // TODO(records): every readable row of every SQL table has been copied; check the rows and rebuild the indexes
}

}  // namespace Zelto
