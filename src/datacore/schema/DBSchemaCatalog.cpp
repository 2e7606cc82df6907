/*
 * Finds a catalog's siblings in the schema if it belongs to one, else in the file user, so that
 * code working on a staged catalog also reaches the staged siblings. One privilege governs changes
 * to all members.
 */
#include "datacore/schema/DBSchemaCatalog.h"

#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"
#include "datacore/security/Privilege.h"

namespace Zelto {

DBTableCatalog& DBSchemaCatalog::GetTableCatalog() const {
    return GetSchema() ? GetSchema()->GetTableCatalog() : GetFileUser().GetTableCatalog();
}

DBTableAliasCatalog& DBSchemaCatalog::GetTableAliasCatalog() const {
    return GetSchema() ? GetSchema()->GetTableAliasCatalog() : GetFileUser().GetTableAliasCatalog();
}

DBRelationCatalog& DBSchemaCatalog::GetRelationCatalog() const {
    return GetSchema() ? GetSchema()->GetRelationCatalog() : GetFileUser().GetRelationCatalog();
}

DBFieldCatalog& DBSchemaCatalog::GetFieldCatalog(const HBAbstractKey& table) const {
    return GetSchema() ? GetSchema()->GetFieldCatalog(table) : GetFileUser().GetFieldCatalog(table);
}

// The key is ignored, and the file user is asked even when the catalog belongs to a schema.
Error DBSchemaCatalog::CheckChangeAccess(const HBAbstractKey&) const {
    return MemberData::Require(GetFileUser().HasAccess(Privilege::kManageDatabase));
}

}  // namespace Zelto
