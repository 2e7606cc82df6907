#include "engine/xml/classic/XMLTableAlias.h"

#include "basekit/text/CharacterStyle.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableCatalog.h"

namespace Zelto {

TF_XML_Result* XMLTableAlias::GetNode(TF_XML_Result* parent, bool withBaseTable, bool withColor, bool withId) const {
    TF_XML_Result* node = AppendNamedNode(sTableAliasElem, parent);
    if (!node) return nullptr;
    if (withBaseTable) {
        const HBAbstractKey table = mMember.GetBaseTableKey();
        const DBFileUser* file = mMember.GetBaseTableFile();
        mResults.SetAttribute(sBaseTableAttr, file ? file->GetTableCatalog().GetMemberName(table) : unistring(), node);
        mResults.SetAttribute(sBaseTableIdAttr, unistring::NumToString(table.GetSerialKeyValue()), node);
    }
    if (withColor) {
        const BaseCharacterStyle::Color color{mMember.GetViewAttributes().color};
        mResults.SetAttribute(sColorAttr, color.GetAsWebColor(), node);
    }
    if (withId) SetIdAttribute(node);
    return node;
}

}  // namespace Zelto
