#pragma once

#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class CatalogMemberXMLConditionFunctor;
class DBBaseDirectoryCatalog;
class DBBaseDirectoryEntry;

/// A folder for container data stored outside the file, in the classic XML grammar; there is no reader.
class XMLBaseDirectory : public TF_XML_CatalogMember<DBBaseDirectoryEntry> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// Each folder with its id.
    class Functor : public CatalogMemberXMLFunctor<DBBaseDirectoryEntry> {
    public:
        bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                        const DBBaseDirectoryEntry& entry) const override;
    };

    /// "BaseDirectory" holding the folder's path. Null for the key KNull.
    TF_XML_Result* AddNode(TF_XML_Result* parent, bool withId) const;
    /// "BaseDirectoryCatalog" with the catalog's options and, under "BaseDirectoryList", the folders in key order
    /// while the condition answers true. Null without a parent.
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           DBBaseDirectoryCatalog& catalog, const Functor& functor,
                                           const CatalogMemberXMLConditionFunctor& condition);
    /// "Options" with how thumbnails of the folders' pictures are kept.
    static TF_XML_Result* AddCatalogOptions(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                            DBBaseDirectoryCatalog& catalog);
};

using XMLBaseDirectoryFunctor = XMLBaseDirectory::Functor;

}  // namespace Zelto
