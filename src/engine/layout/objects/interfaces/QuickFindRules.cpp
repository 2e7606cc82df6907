/*
 * Decides from a field's definition and table whether quick find may search it and whether that is
 * fast. The two answers are independent: the second does not check the first.
 */
#include "engine/layout/objects/interfaces/QuickFindRules.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/layout/TFLayout.h"

namespace Zelto {

bool IsFieldAllowedForQuickFind(const TFLayout& layout, const DBFieldSpec& field) {
    const DBFileUser& file = layout.GetFileUser();
    const DBFieldDefinition definition = DBField(file, field).GetFieldDefinition();
    if (definition.IsContainer() || definition.IsSummary() || definition.IsGlobal()) return false;
    const HBAbstractKey table = layout.GetTableAliasKey();
    return field.GetTableKey() == table || file.GetTableAliasCatalog().GetNextRelation(table, field.GetTableKey());
}

bool IsFieldFastForQuickFind(const TFLayout& layout, const DBFieldSpec& field) {
    const DBFileUser& file = layout.GetFileUser();
    const DBFieldDefinition definition = DBField(file, field).GetFieldDefinition();
    if (definition.Has(DBField::kUnstored)) return false;
    // Either kind of text index will do for text; other types need the value index.
    const bool indexed = definition.dataType == DBDataType::kText
                             ? definition.Has(DBField::kMinimalTextIndex) || definition.Has(DBField::kWordIndex)
                             : definition.Has(DBField::kValueIndex);
    // A missing index rules the field out only if it may not be created automatically. A number
    // field without kValueIndex passes, but fails once kNoAutoIndex is set as well.
    if (definition.Has(DBField::kNoAutoIndex) && !indexed) return false;
    return field.GetTableKey() == layout.GetTableAliasKey() &&
           !file.GetTableProxy(field.GetTableKey()).IsOrvandelTable();
}

}  // namespace Zelto
