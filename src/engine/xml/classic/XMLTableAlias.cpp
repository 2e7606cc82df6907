#include "engine/xml/classic/XMLTableAlias.h"

#include "basekit/text/CharacterStyle.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLFileReference.h"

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

bool XMLTableAlias::Functor::operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                                        const DBTableAlias& occurrence) const {
    mLastNode = XMLTableAlias(results, occurrence).GetNode(parent, true, true, true);
    const HBAbstractKey source = occurrence.GetDefinition().dataSource;
    if (!mLastNode || source == KUnknown) return false;
    const DBFileReference reference(occurrence.GetFileUser().GetFileRefCatalog(), source);
    return XMLFileReference(results, reference).GetNode(mLastNode, true, true, mBriefOdbc) != nullptr;
}

XMLTableAlias::TablesFunctor::TablesFunctor(const DBTable& table) : mTable(table.GetKey()) {}

bool XMLTableAlias::TablesFunctor::operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                                              const DBTableAlias& occurrence) const {
    const DBTableAlias::Definition definition = occurrence.GetDefinition();
    if (definition.baseTable != mTable || definition.dataSource != KLocalToFile) return false;
    mLastNode = XMLTableAlias(results, occurrence).GetNode(parent, false, false, true);
    return mLastNode != nullptr;
}

TF_XML_Result* XMLTableAlias::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                             DBTableAliasCatalog& catalog) {
    return GetCatalogNode(parent, results, catalog, Functor());
}

TF_XML_Result* XMLTableAlias::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                             DBTableAliasCatalog& catalog,
                                             const CatalogMemberXMLFunctor<DBTableAlias>& functor) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sTableAliasCatalogElem, {});
    DBCustomOrderIterator<DBTableAliasCatalog, DBTableAlias> occurrences(catalog);
    ForEachCatalogElement(element, results, occurrences, functor);
    return element;
}

TF_XML_Result* XMLTableAlias::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                               DBTableAliasCatalog& catalog,
                                               const CatalogMemberXMLFunctor<DBTableAlias>& functor,
                                               const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sTableAliasCatalogElem, {});
    DBCustomOrderIterator<DBTableAliasCatalog, DBTableAlias> occurrences(catalog);
    ForEachCatalogElementIf(element, results, occurrences, functor, condition);
    return element;
}

}  // namespace Zelto
