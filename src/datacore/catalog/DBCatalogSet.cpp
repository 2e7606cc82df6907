/*
 * Each method locks the mutex for its own access to the map, so the lookup and the insertion in
 * Get are separate steps. Insert settles what happens between them.
 */
#include "datacore/catalog/DBCatalogSet.h"

namespace Zelto {

DBCatalog* DBCatalogSet::Find(const HBAbstractKey& path) const {
    const std::scoped_lock guard(mMutex);
    const auto entry = mCatalogs.find(path);
    return entry == mCatalogs.end() ? nullptr : entry->second.get();
}

DBCatalog* DBCatalogSet::Insert(const HBAbstractKey& path, std::shared_ptr<DBCatalog> catalog) {
    const std::scoped_lock guard(mMutex);
    // When two threads both miss a path, try_emplace keeps the first catalog and both callers get
    // that one.
    return mCatalogs.try_emplace(path, std::move(catalog)).first->second.get();
}

std::vector<DBCatalog*> DBCatalogSet::GetAll() const {
    const std::scoped_lock guard(mMutex);
    std::vector<DBCatalog*> catalogs;
    for (const auto& [path, catalog] : mCatalogs) catalogs.push_back(catalog.get());
    return catalogs;
}

void DBCatalogSet::Clear() {
    // Declared before the guard, so the catalogs are released after the mutex is unlocked.
    decltype(mCatalogs) catalogs;
    const std::scoped_lock guard(mMutex);
    catalogs.swap(mCatalogs);
}

}  // namespace Zelto
