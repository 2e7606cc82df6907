#include "datacore/catalog/DBMemberOrdering.h"

#include "datacore/catalog/DBCatalog.h"

namespace Zelto {

HBPosition DBMemberOrdering::GetOrderedListPos() const {
    return mOrderedCatalog ? mOrderedCatalog->GetDataPos().At(GetOrderedListKey()) : HBPosition();
}

}  // namespace Zelto
