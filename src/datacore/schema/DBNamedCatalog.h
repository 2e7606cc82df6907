#pragma once

#include "datacore/catalog/DBCatalog.h"
#include "datacore/catalog/M_DBCustomList.h"
#include "datacore/catalog/M_DBNameList.h"

namespace Zelto {

/// A catalog whose members are found by name and kept in the user's order.
class DBNamedCatalog : public DBCatalog, public M_DBNameList, public M_DBCustomList {
protected:
    DBNamedCatalog(DBFileUser& file, const HBAbstractKey& keyPath, uint32_t options = kPlain);
    DBNamedCatalog(DBSchema& schema, const HBAbstractKey& keyPath, uint32_t options = kPlain);
    DBNamedCatalog(const DBNamedCatalog& other);

private:
    void AddOrderings();
};

}  // namespace Zelto
