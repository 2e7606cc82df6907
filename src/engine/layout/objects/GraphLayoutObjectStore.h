#pragma once

#include "datacore/catalog/DBCatalogMember.h"
#include "engine/layout/objects/LayoutObjectStore.h"

namespace Zelto {

/// The notes of a relationship graph: text objects in one store that belongs to the table-occurrence catalog and lies
/// in the catalog's own data. Not thread-safe.
class GraphLayoutObjectStore : public LayoutObjectStore {
public:
    explicit GraphLayoutObjectStore(DBCatalogMember& owner) : LayoutObjectStore(owner) {}
    explicit GraphLayoutObjectStore(DBCatalog& owner) : LayoutObjectStore(owner) {}

    /// Adds the stored notes; the store counts as loaded even when there are none.
    void Load();
    /// Writes the notes. kDataMissing when the catalog does not exist.
    Error Save();
};

}  // namespace Zelto
