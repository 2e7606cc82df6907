#pragma once

#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class CatalogMemberXMLConditionFunctor;
class DBTable;
class DBTableCatalog;

/// A base table in the classic XML grammar; there is no reader, as the item exchange makes tables itself.
class XMLTable : public TF_XML_CatalogMember<DBTable> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// The table's element with its records and id, and its "FieldCatalog".
    class Functor : public CatalogMemberXMLFunctor<DBTable> {
    public:
        bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                        const DBTable& table) const override;
    };

    /// "BaseTableCatalog" with every table, in the catalog's own order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBTableCatalog& catalog);
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBTableCatalog& catalog, const Functor& functor);
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBTableCatalog& catalog, const Functor& functor,
                                           const CatalogMemberXMLConditionFunctor& condition);

    /// "BaseTable" with its name and comment, the data source of a shadow table and, as asked, its record count and
    /// id. Null for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withRecords, bool withId) const;
    /// "DataSourceRef" of a shadow table: its data source and, for an ODBC table, where it lies there.
    static TF_XML_Result* AddDataSourceRef(const DBTable& table, RefCountedObjPtr<TF_XML_Results>& results,
                                           TF_XML_Result* parent);
    /// "TableAliases" with the occurrences of this table in its own file.
    TF_XML_Result* GetTableAliasListNode(TF_XML_Result* parent) const;
};

using XMLTableFunctor = XMLTable::Functor;

}  // namespace Zelto
