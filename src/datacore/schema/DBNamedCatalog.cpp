/*
 * Builds a catalog that hands its own name list and custom list to DBCatalog as member orderings;
 * each constructor repeats this step, the copying one included.
 */
#include "datacore/schema/DBNamedCatalog.h"

namespace Zelto {

DBNamedCatalog::DBNamedCatalog(DBFileUser& file, const HBAbstractKey& keyPath, uint32_t options)
    : DBCatalog(file, keyPath, options) {
    AddOrderings();
}

DBNamedCatalog::DBNamedCatalog(DBSchema& schema, const HBAbstractKey& keyPath, uint32_t options)
    : DBCatalog(schema, keyPath, options) {
    AddOrderings();
}

DBNamedCatalog::DBNamedCatalog(const DBNamedCatalog& other)
    : DBCatalog(other), M_DBNameList(other), M_DBCustomList(other) {
    AddOrderings();
}

// Needs both list bases constructed, so it runs in constructor bodies.
void DBNamedCatalog::AddOrderings() {
    AddMemberOrdering(static_cast<M_DBNameList&>(*this));
    AddMemberOrdering(static_cast<M_DBCustomList&>(*this));
}

}  // namespace Zelto
