#pragma once

#include "datacore/store/HBAbstractKey.h"
#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class CatalogMemberXMLConditionFunctor;
class DBTable;
class DBTableAlias;
class DBTableAliasCatalog;

/// A table occurrence in the classic XML grammar; there is no reader.
class XMLTableAlias : public TF_XML_CatalogMember<DBTableAlias> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// The occurrence with its base table, colour and id, and the data source it draws from, without paths. Only an
    /// occurrence with a data source counts as written.
    class Functor : public CatalogMemberXMLFunctor<DBTableAlias> {
    public:
        /// With `briefOdbc`, ODBC sources name themselves only.
        explicit Functor(bool briefOdbc = false) : mBriefOdbc(briefOdbc) {}
        bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                        const DBTableAlias& occurrence) const override;

    private:
        bool mBriefOdbc;
    };

    /// The occurrences of one table in its own file, with their names and ids.
    class TablesFunctor : public CatalogMemberXMLFunctor<DBTableAlias> {
    public:
        explicit TablesFunctor(const DBTable& table);
        bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                        const DBTableAlias& occurrence) const override;

    private:
        HBAbstractKey mTable;
    };

    /// "TableList" with every occurrence, in the catalog's own order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBTableAliasCatalog& catalog);
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBTableAliasCatalog& catalog,
                                         const CatalogMemberXMLFunctor<DBTableAlias>& functor);
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBTableAliasCatalog& catalog,
                                           const CatalogMemberXMLFunctor<DBTableAlias>& functor,
                                           const CatalogMemberXMLConditionFunctor& condition);

    /// Appends a "Table" element that names the occurrence and, as asked, its base table with the table's id, its
    /// colour and its own id. Null for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withBaseTable, bool withColor, bool withId) const;
};

using XMLTableAliasFunctor = XMLTableAlias::Functor;
using XMLTableAliasesFunctor = XMLTableAlias::TablesFunctor;

}  // namespace Zelto
