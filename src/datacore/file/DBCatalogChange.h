#pragma once

#include "datacore/store/Keys.h"

namespace Zelto {

/// What one commit did to one member, or to a catalog's own data.
struct DBCatalogChange {
    enum class Kind : uint8_t { kCreated, kChanged, kDeleted };

    HBAbstractKey catalog;  ///< The catalog's key path.
    HBAbstractKey member;   ///< KNull for the catalog itself.
    Kind kind = Kind::kChanged;
};

}  // namespace Zelto
