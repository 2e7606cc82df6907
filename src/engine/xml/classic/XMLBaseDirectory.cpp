/*
 * Builds the XML nodes for a catalog of base directories inside a shared result tree. The catalog
 * element gets an options branch first and then a list branch, which is filled by running the
 * entries through a functor under a condition. For each entry it is given, the functor wraps the
 * entry in a short-lived object and asks that for a node carrying an id.
 */
#include "engine/xml/classic/XMLBaseDirectory.h"

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "engine/xml/classic/TF_XML_Translation.h"

namespace Zelto {

bool XMLBaseDirectory::Functor::operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                                           const DBBaseDirectoryEntry& entry) const {
    // The answer is false when no node was made, as for an entry whose key is empty.
    mLastNode = XMLBaseDirectory(results, entry).AddNode(parent, true);
    return mLastNode != nullptr;
}

TF_XML_Result* XMLBaseDirectory::AddNode(TF_XML_Result* parent, bool withId) const {
    // Tested before anything is appended, so a refused entry leaves the tree unchanged.
    if (mMember.GetKey().empty()) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(kTFXML_BaseDirectory, mMember.GetName(), parent, nullptr, true);
    if (withId) SetIdAttribute(node);
    return node;
}

TF_XML_Result* XMLBaseDirectory::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                  DBBaseDirectoryCatalog& catalog, const Functor& functor,
                                                  const CatalogMemberXMLConditionFunctor& condition) {
    if (!results || !parent) return nullptr;
    TF_XML_Result* element = results->AppendChild(kTFXML_BaseDirectoryCatalog, {}, parent);
    AddCatalogOptions(element, results, catalog);
    TF_XML_Result* list = results->AppendChild(kTFXML_BaseDirectoryList, {}, element);
    DBKeyIterator<DBBaseDirectoryCatalog, DBBaseDirectoryEntry> entries(catalog);
    ForEachCatalogElementIf(list, results, entries, functor, condition);
    return element;
}

TF_XML_Result* XMLBaseDirectory::AddCatalogOptions(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                   DBBaseDirectoryCatalog& catalog) {
    TF_XML_Result* options = TF_XML_Translation::AppendChild(results, parent, kTFXML_Options, {});
    TF_XML_Result* thumbnails = TF_XML_Translation::AppendChild(results, options, kTFXML_Thumbnails, {});
    TF_XML_Translation::SetAttribute(results, thumbnails, kTFXML_State, GetStateValue(catalog.GetGenerateThumbnails()));
    // Written whether or not thumbnails are generated: with generation off and the temporary flag
    // set, the node still says temporary.
    TF_XML_Translation::SetAttribute(results, thumbnails, sTypeAttr,
                                     catalog.GetThumbnailsAreTemporary() ? kTFXML_Temporary : kTFXML_Permanent);
    return options;
}

}  // namespace Zelto
