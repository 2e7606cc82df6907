#include "engine/xml/classic/XMLTable.h"

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/records/sets/DBRecordSet.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/DBTableIdentity.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/XMLTableAlias.h"

namespace Zelto {

bool XMLTable::Functor::operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                                   const DBTable& table) const {
    mLastNode = XMLTable(results, table).GetNode(parent, true, true);
    if (!mLastNode) return false;
    XMLField::GetCatalogNode(mLastNode, results, table.GetFieldCatalog());
    return true;
}

TF_XML_Result* XMLTable::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                        DBTableCatalog& catalog) {
    return GetCatalogNode(parent, results, catalog, Functor());
}

TF_XML_Result* XMLTable::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                        DBTableCatalog& catalog, const Functor& functor) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sTableCatalogElem, {});
    DBCustomOrderIterator<DBTableCatalog, DBTable> tables(catalog);
    ForEachCatalogElement(element, results, tables, functor);
    return element;
}

TF_XML_Result* XMLTable::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                          DBTableCatalog& catalog, const Functor& functor,
                                          const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sTableCatalogElem, {});
    DBCustomOrderIterator<DBTableCatalog, DBTable> tables(catalog);
    ForEachCatalogElementIf(element, results, tables, functor, condition);
    return element;
}

TF_XML_Result* XMLTable::GetNode(TF_XML_Result* parent, bool withRecords, bool withId) const {
    TF_XML_Result* node = AppendNamedNode(sTableElem, parent);
    if (!node) return nullptr;
    mResults.SetAttribute(sDescriptionAttr, mMember.GetDescription(), node);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    if (mMember.IsShadowTable()) {
        mResults.SetAttribute(sTableShadowAttr, sOnVal, node);
        AddDataSourceRef(mMember, results, node);
    }
    if (withRecords) {
        const std::shared_ptr<DBRecordSet> records = DBRecordSet::Create(mMember.GetFileUser(), mMember.GetKey());
        mResults.SetAttribute(sRecordNumberAttr, unistring::NumToString(records->GetRowCount()), node);
    }
    if (withId) SetIdAttribute(node);
    return node;
}

TF_XML_Result* XMLTable::AddDataSourceRef(const DBTable& table, RefCountedObjPtr<TF_XML_Results>& results,
                                          TF_XML_Result* parent) {
    TF_XML_Result* node = TF_XML_Translation::AppendChild(results, parent, sTableDataSourceRef, {});
    if (!node) return nullptr;
    const DBFileReference reference(table.GetFileUser().GetFileRefCatalog(), table.GetFileRefKey());
    TF_XML_Translation::SetAttribute(results, node, sNameAttr, reference.GetName());
    const RefCountedObjPtr<const DBTableIdentity> identity = table.GetTableIdentity();
    const auto* odbc = dynamic_cast<const ODBCTableIdentity*>(identity.get());
    if (!reference.IsForeignReference() || !odbc || reference.GetDsn().empty()) return node;
    if (!odbc->GetCatalogName().empty()) {
        TF_XML_Translation::SetAttribute(results, node, sOdbcCatalogNameAttr, odbc->GetCatalogName());
    }
    if (!odbc->GetSchemaName().empty()) {
        TF_XML_Translation::SetAttribute(results, node, sOdbcSchemaNameAttr, odbc->GetSchemaName());
    }
    TF_XML_Translation::SetAttribute(results, node, sOdbcTableNameAttr, odbc->GetTableName());
    return node;
}

TF_XML_Result* XMLTable::GetTableAliasListNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sTableAliasListElem, {}, parent);
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    DBKeyIterator<DBTableAliasCatalog, DBTableAlias> occurrences(mMember.GetFileUser().GetTableAliasCatalog());
    while (occurrences.Next()) {
        const DBTableAlias& occurrence = occurrences.Current();
        const DBTableAlias::Definition definition = occurrence.GetDefinition();
        if (definition.baseTable == mMember.GetKey() && definition.dataSource == KLocalToFile) {
            XMLTableAlias(results, occurrence).GetNode(node, false, false, true);
        }
    }
    return node;
}

}  // namespace Zelto
