/*
 * Writes a menu set as an XML element and reads such an element back into a set. The set's menus
 * travel as references by id and name, which ResolveMenu turns back into keys one at a time.
 * MenusOfTransfer picks the menu catalog for both directions, and without one neither does
 * anything. The set catalog's own methods deal only with the enclosing element.
 */
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferMatching.h"
#include "engine/xml/transfer/ObjectTransferSupport.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenuSets.h"

namespace Zelto {
namespace {

using Node = TF_XML_Result;

/// The menus that a set's transfer names: its second catalog, else the file's.
TFCustomMenuCatalog* MenusOfTransfer(IObjectTransfer* transfer, const DBFileUser& file) {
    const auto* base = dynamic_cast<ObjectTransferBase*>(transfer);
    // A second catalog of another kind counts as none. The fallback needs a TFFileUser; for
    // another file user the result is null, which both callers check.
    if (auto* menus = base ? dynamic_cast<TFCustomMenuCatalog*>(base->GetSecondCatalog()) : nullptr) return menus;
    const auto* engineFile = dynamic_cast<const TFFileUser*>(&file);
    return engineFile ? &engineFile->GetMenuCatalog() : nullptr;
}

/// The menu that a "CustomMenuReference" names: one that the same document brought under its id, a standard menu
/// under its id, else the menu that matches the id and name or the UUID; KUnknown when none does.
HBAbstractKey ResolveMenu(const TF_XML_Results& xml, const Node* reference, TFCustomMenuCatalog& menus,
                          IObjectTransfer* transfer) {
    const unistring id = xml.GetAttribute(kXMLEngine_id_Attribute, reference);
    const auto* sets = dynamic_cast<const ObjectTransferMenuSets*>(transfer);
    // The document's own menus come first because its ids need not be the keys used here: if its
    // menu "7" came in under key 12, the reference must lead to 12, not to whatever has key 7 in
    // the file.
    if (const ObjectTransferMenus::DocumentMenus* brought = sets ? sets->GetDocumentMenus() : nullptr) {
        if (const auto menu = brought->find(id); menu != brought->end()) return menu->second;
    }
    const unistring ownerID = transfer->GetOwnerID();
    const TFCustomMenu standard(menus, HBAbstractKey::FromSerial(static_cast<uint64_t>(id.StringToNum())));
    // The number alone is enough only for a standard menu that exists. An id that converts to 0,
    // or that belongs to an ordinary menu, goes on to the matching by name and UUID.
    if (standard.GetKey().GetSerialKeyValue() != 0 && standard.Exists() && standard.Has(TFCustomMenu::kStandardMenu)) {
        return standard.GetKey();
    }
    return ObjectTransfer_FindMatchingCatalogMemberUUID(
        &menus, id, xml.GetAttribute(kXMLEngine_name_Attribute, reference),
        xml.GetAttribute(kXMLEngine_UUID_Tag, reference), ownerID, nullptr);
}

}  // namespace

TF_XML_Result* TFCustomMenuSet::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* parent, IObjectTransfer* transfer) {
    TFCustomMenuCatalog* menus = parent && transfer ? MenusOfTransfer(transfer, GetFileUser()) : nullptr;
    if (!menus) return nullptr;
    Node* set = xml.AddChild(kXMLEngine_CustomMenuSet_Tag, {}, parent);
    xml.SetAttribute(kXMLEngine_name_Attribute, GetName(), set);
    xml.SetAttribute(kXMLEngine_id_Attribute, SerialToTransferText(GetKey().GetSerialKeyValue()), set);
    xml.SetAttribute(kXMLEngine_comment_Attribute, GetMemberText(KDescription), set);

    const MenuList& list = GetMenuList(*menus);
    Node* references = xml.AddChild(kXMLEngine_CustomMenuList_Tag, {}, set);
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(list.size()), references);
    // The references are added from the last menu to the first, while DeserializeFromXML appends
    // menus in the order in which it meets the child elements. A change to one order has to take
    // the other into account.
    for (auto menu = list.rbegin(); menu != list.rend(); ++menu) {
        Node* reference = xml.AddChild(kXMLEngine_CustomMenuReference_Tag, {}, references);
        xml.SetAttribute(kXMLEngine_name_Attribute, (*menu)->GetName(), reference);
        xml.SetAttribute(kXMLEngine_id_Attribute, SerialToTransferText((*menu)->GetKey().GetSerialKeyValue()),
                         reference);
    }

    ObjectTransferUtility::EmbedTagList(transfer, xml, set, GetTagListString(), true);
    ObjectTransferUtility::EmbedUUID(transfer, xml, set, *this, false, false);
    ObjectTransferUtility::EmbedUUID(transfer, xml, set, *this, true, true);
    return set;
}

TF_XML_Result* TFCustomMenuSet::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element,
                                                   IObjectTransfer* transfer) {
    TFCustomMenuCatalog* menus = element && transfer ? MenusOfTransfer(transfer, GetFileUser()) : nullptr;
    if (!menus || !element->name.CaseInsensitiveEqual(kXMLEngine_CustomMenuSet_Tag)) return nullptr;

    const auto* names = dynamic_cast<const M_DBNameList*>(&GetCatalog());
    unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, element);
    if (names) name = ObjectTransfer_MakeNameUnique(name, GetKey(), *names);
    // Comes before the comment and the menus are touched, so a refused name leaves both as they
    // were.
    if (SetName(name)) return nullptr;
    static_cast<void>(SetMemberData(KDescription, xml.GetAttribute(kXMLEngine_comment_Attribute, element)));

    const Node* references = xml.GetNextChildByName(kXMLEngine_CustomMenuList_Tag, element);
    // A set element without a list still counts as read, and the set keeps the menus it has.
    if (!references) return element;
    // Loads the stored menus first, so the new ones go behind them and Commit saves both.
    MenuList& list = GetMenuList(*menus);
    // The list's count of its menus is not what decides: a menu that it leaves out would be lost from the set.
    (void)xml.GetAttribute(kXMLEngine_membercount_Attribute, references);
    for (const Node* child = xml.GetFirstChild(references); child; child = child->next) {
        // Other elements in the list are passed over and take no place in it.
        if (!child->name.CaseInsensitiveEqual(kXMLEngine_CustomMenuReference_Tag)) continue;
        const HBAbstractKey menu = ResolveMenu(xml, child, *menus, transfer);
        // A menu that neither the document nor the file has is named as what the file lacks.
        ObjectTransferUtility::NameUnresolvedReference(xml, child, menu != KUnknown && menu != KNull);
        // An unresolved reference is added too, so that the others keep their places: three
        // references with an unknown second one give three entries.
        list.push_back(std::make_shared<TFCustomMenu>(*menus, menu));
    }
    return element;
}

TF_XML_Result* TFCustomMenuSetCatalog::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* parent, IObjectTransfer*) {
    return parent ? xml.AddChild(kXMLEngine_CustomMenuSetCatalog_Tag, {}, parent) : nullptr;
}

TF_XML_Result* TFCustomMenuSetCatalog::DeserializeFromXML(TF_XML_Results&, TF_XML_Result* element, IObjectTransfer*) {
    return element;
}

}  // namespace Zelto
