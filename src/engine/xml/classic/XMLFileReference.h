#pragma once

#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class DBFileReference;

/// A data source (another database file, a hosted source or an ODBC source) in the classic XML grammar.
class XMLFileReference : public TF_XML_CatalogMember<DBFileReference> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// The data source's element: "FileReference" in a classic tree, "DataSourceReference" (with the UUID when
    /// `withId`) in another; "OdbcDataSource" for an ODBC source. The paths go along unless `noPath`. Null for the
    /// key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool noPath, bool withId, bool briefOdbc) const;

    /// A "UniversalPathList" child with the paths, one to a line; nothing for no paths unless `always`.
    static TF_XML_Result* AddUniversalPath(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           const unistring& paths, bool always);
    TF_XML_Result* AddBriefOdbcReference(TF_XML_Result* parent, const unistring& id) const;
    TF_XML_Result* AddOdbcReference(TF_XML_Result* parent, const unistring& id) const;

    /// Paths go into a "pathList" attribute (or "team" for a hosted source) instead of a child.
    void SetPathsAsAttribute(bool asAttribute) { mPathsAsAttribute = asAttribute; }

private:
    bool mPathsAsAttribute = false;
};

}  // namespace Zelto
