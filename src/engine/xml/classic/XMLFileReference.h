#pragma once

#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class CatalogMemberXMLConditionFunctor;
class DBFileRefCatalog;
class DBFileReference;

/// A data source (another database file, a hosted source or an ODBC source) in the classic XML grammar; there is no
/// reader.
class XMLFileReference : public TF_XML_CatalogMember<DBFileReference> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// Each data source with its paths as an attribute and its id.
    class Functor : public CatalogMemberXMLFunctor<DBFileReference> {
    public:
        bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                        const DBFileReference& reference) const override;
    };

    /// "ExternalDataSourcesCatalog" with every data source, in the catalog's own order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBFileRefCatalog& catalog);
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         DBFileRefCatalog& catalog, const Functor& functor);
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBFileRefCatalog& catalog, const Functor& functor,
                                           const CatalogMemberXMLConditionFunctor& condition);

    /// The data source's element: "FileReference" in a classic tree, "DataSourceReference" (with the UUID when
    /// `withId`) in another; "OdbcDataSource" for an ODBC source. The paths go along unless `noPath`. Null for the
    /// key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool noPath, bool withId, bool briefOdbc) const;

    /// A "UniversalPathList" child with the paths, one to a line; nothing for no paths unless `always`.
    static TF_XML_Result* AddUniversalPath(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           const unistring& paths, bool always);
    /// "OdbcDataSource" with the name, id and data source name.
    TF_XML_Result* AddBriefOdbcReference(TF_XML_Result* parent, const unistring& id) const;
    /// The same with how it signs in and which tables it offers. The user name calculation goes along for a user
    /// with full access when the source neither prompts nor signs in by itself; the password stays in the file.
    TF_XML_Result* AddOdbcReference(TF_XML_Result* parent, const unistring& id) const;

    /// Paths go into a "pathList" attribute (or "team" for a hosted source) instead of a child.
    void SetPathsAsAttribute(bool asAttribute) { mPathsAsAttribute = asAttribute; }

private:
    bool mPathsAsAttribute = false;
};

using XMLFileReferenceFunctor = XMLFileReference::Functor;

}  // namespace Zelto
