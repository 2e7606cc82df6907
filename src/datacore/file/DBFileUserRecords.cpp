// Where the life of a file user meets its records.

#include "datacore/file/DBFileUser.h"

namespace Zelto {

Error DBFileUser::ApplyChangesToRecords(std::span<const DBCatalogChange>) {
    // TODO(records): drop the rows and indexes of deleted tables (KTableDefs) and fields (KFieldDefs + table)
    return {};
}

void DBFileUser::RecoverRecords(Task&, RecoverInfo&) {
    // TODO(records): every readable row of every SQL table has been copied; check the rows and rebuild the indexes
}

}  // namespace Zelto
