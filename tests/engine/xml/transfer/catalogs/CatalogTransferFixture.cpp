/*
 * Copies the source's tables without their fields and returns the keys used, so that a caller can
 * go on to transfer what belongs to each table.
 */
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"

#include "datacore/schema/DBTableCatalog.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/ObjectTransferTables.h"

namespace Zelto::Test {

std::vector<HBAbstractKey> CatalogTransferFixture::CopyTables() {
    std::vector<HBAbstractKey> keys = File().GetTableCatalog().GetMemberKeys();
    // Dropping the first key needs a catalog that is not empty.
    keys.erase(keys.begin());
    CopyMembers(
        kObjectTransferType_Tables, File().GetTableCatalog(), destination->GetTableCatalog(), keys, u"BaseTableCatalog",
        [](ObjectTransferBase& transfer) { static_cast<ObjectTransferTables&>(transfer).SetIncludeFields(false); });
    // Emptied so that the keys a test pastes itself are the first ones in the list.
    pasted.clear();
    return keys;
}

}  // namespace Zelto::Test
