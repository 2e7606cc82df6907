#pragma once

#include "datacore/store/HBAbstractKey.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Zelto {

class DBCatalog;

/// The catalog objects that a file user or a schema keeps, one to a key path. Thread-safe.
class DBCatalogSet {
public:
    /// Makes the catalog from `arguments` on first use. A path is always asked for with the same class.
    template <class Catalog, class... Arguments>
    Catalog& Get(const HBAbstractKey& path, Arguments&... arguments) {
        DBCatalog* catalog = Find(path);
        if (!catalog) catalog = Insert(path, std::make_shared<Catalog>(arguments...));
        return static_cast<Catalog&>(*catalog);
    }
    DBCatalog* Find(const HBAbstractKey& path) const;
    std::vector<DBCatalog*> GetAll() const;
    void Clear();

private:
    DBCatalog* Insert(const HBAbstractKey& path, std::shared_ptr<DBCatalog> catalog);

    mutable std::mutex mMutex;
    std::map<HBAbstractKey, std::shared_ptr<DBCatalog>> mCatalogs;
};

}  // namespace Zelto
