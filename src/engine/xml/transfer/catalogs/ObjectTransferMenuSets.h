#pragma once

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenus.h"

namespace Zelto {

class TFCustomMenuSet;
class TFCustomMenuSetCatalog;

/// The transfer of custom menu sets: the sets of the key list under "CustomMenuSetCatalog", with the catalog's order,
/// identity and default set. The second catalog is the file's custom menus, in which a paste finds the sets' menus. A
/// paste makes new sets (under the document's ids, except in a copy and paste and for add-ons) with names made unique.
class ObjectTransferMenuSets : public ObjectTransferMemberBase {
public:
    ObjectTransferMenuSets();
    ~ObjectTransferMenuSets() override;

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_CustomMenuSetCatalog_Tag); }
    /// Rewrites the set of the catalog member key from a "CustomMenuSet" element; its tags, owner and source stay.
    /// kUnknown without a tree, an element or a catalog; else the error of Open, kXMLInsufficient when the set cannot
    /// read the element, or the error of Commit, the set aborted in the last two cases.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    Error Replace_MenuSet(TF_XML_Results& xml, TF_XML_Result* element);
    /// Writes the sets of the key list. False without a menu-set catalog or with an empty key list.
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    /// Reads each child of the element's "ObjectList" into a new set, then the default set. False without an open
    /// menu-set catalog or a second catalog.
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;

    /// The menus that the same document brought, by their ids in it, which a set's reference to such an id names
    /// whatever key the menu took; not owned, may be null.
    void SetDocumentMenus(const ObjectTransferMenus::DocumentMenus* menus) { mDocumentMenus = menus; }
    const ObjectTransferMenus::DocumentMenus* GetDocumentMenus() const { return mDocumentMenus; }

private:
    TFCustomMenuSetCatalog* GetMenuSetCatalog() const;
    void ReadSet(TF_XML_Results& xml, TF_XML_Result* element, TFCustomMenuSetCatalog& catalog);

    const ObjectTransferMenus::DocumentMenus* mDocumentMenus = nullptr;
};

}  // namespace Zelto
