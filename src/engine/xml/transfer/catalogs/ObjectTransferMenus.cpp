/*
 * Moves custom menus between a file's menu catalog and an XML tree, handing the item lists to one
 * ObjectTransferMenuItems that is lent to menu after menu. Reading runs in passes: menus that
 * submenu items may name are made and committed empty first, then the elements are read into
 * reserved or new menus, and menus with step items are noted so that Replay_ProcessList can
 * replace their items later. The passes share the reference mapper, the reservations not yet
 * filled and the list to read again. That list points into the XML tree, so the tree must outlive
 * the replay.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferMenus.h"

#include <utility>

#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/menus/CustomMenuItemListIter.h"
#include "engine/script/menus/MenuTransferXML.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransfer_ReferenceMapper.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMenuItems.h"

namespace Zelto {

namespace {

/// The ids of the menus that stand for the application's own; add-on installs and documents for tools leave them.
constexpr uint64_t kFirstStandardMenuID = 1;
constexpr uint64_t kLastStandardMenuID = 24;

// PassesOver asks this first, so in other modes an element with id 5 is treated like any other
// menu, without a look at the file's standard menus.
bool SkipsStandardMenus(uint32_t mode) {
    return mode == ObjectTransferProcessingMode::kAddonInstall ||
           mode == ObjectTransferProcessingMode::kSaveAsXMLForTools;
}

/// Whether the element stands for a standard menu that the file has already: one of the ids that the standard menus
/// take, where the file keeps a standard menu of the same base. A file that has no standard menus, such as one made
/// outside the application, gives those ids to its own menus, which are read as any other.
bool IsFilesStandardMenu(const TF_XML_Results& xml, const TF_XML_Result* element, TFCustomMenuCatalog& catalog) {
    const uint64_t id = xml.GetAttribute(kXMLEngine_id_Attribute, element).StringToNum();
    // Ids 1 to 24 go on to the checks against the file; an id of 25 is the document's own menu and
    // is answered here.
    if (id < kFirstStandardMenuID || id > kLastStandardMenuID) return false;
    const TFCustomMenu standard(catalog, HBAbstractKey::FromSerial(id));
    // Existing is not enough: where the file's menu 5 is one of its own, it lacks the flag, and
    // the document's menu 5 is not passed over.
    if (!standard.Exists() || !standard.Has(TFCustomMenu::kStandardMenu)) return false;
    const TF_XML_Result* base = xml.GetNextChildByName(kXMLEngine_Base_Tag, element);
    // An element without a base cannot be matched, so it counts as the document's own and is read
    // rather than dropped.
    return base && xml.GetAttribute(kXMLEngine_value_Attribute, base).StringToNum() ==
                       static_cast<int64_t>(standard.GetMenuDef().baseMenuID);
}

}  // namespace

ObjectTransferMenus::ObjectTransferMenus()
    : ObjectTransferMemberBase(kObjectTransferType_Menus, TransferClashKind::kMenus) {}

ObjectTransferMenus::~ObjectTransferMenus() = default;

// Null both without a catalog and with one of another kind, so callers test the result before they
// use it.
TFCustomMenuCatalog* ObjectTransferMenus::GetMenuCatalog() const {
    return dynamic_cast<TFCustomMenuCatalog*>(GetCatalog());
}

void ObjectTransferMenus::LendItems(ObjectTransferMenuItems& items, TFCustomMenu& menu, Reading reading) {
    // The two flags divide the naming between the passes: kFirst names missing submenus but not
    // what steps lack, kAgain does the reverse, and kOnly names both. A menu read twice thus has
    // each kind of gap named in one pass, and a step is not faulted for a script that the document
    // brings later.
    items.SetNamesWhatStepsLack(reading != Reading::kFirst);
    items.SetNamesMissingSubmenus(reading != Reading::kAgain);
    items.SetXMLVersion(GetXMLVersion());
    items.SetTask(GetTask());
    items.SetOwnerID(GetOwnerID());
    items.SetProcessingInfo(GetProcessingInfo());
    // The settings from here on that depend on the menu must be renewed for each one, as the same
    // item transfer still holds those of the menu before.
    items.SetCatalogMemberKey(&menu.GetKey());
    items.SetCatalogItemList(menu.GetMenuItemList().GetList());
    items.ReportCalculationsTo(this);
    items.SetInsertionIndex(-1);
}

bool ObjectTransferMenus::SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) {
    TFCustomMenuCatalog* catalog = GetMenuCatalog();
    // An empty key list is accepted and gives a catalog element with a count of 0; a null one is
    // refused.
    if (!catalog || !GetKeys()) return false;
    TF_XML_Result* catalogElement = catalog->SerializeToXML(xml, element, this);
    if (!catalogElement) return false;

    ObjectTransferMenuItems items{unistring(kXMLEngine_CustomMenuItemList_Tag)};
    TFCustomMenu menu(*catalog);
    Results tree(&xml);
    uint32_t written = 0;
    for (const HBAbstractKey& key : *GetKeys()) {
        menu.SetKey(key);
        TF_XML_Result* menuElement = menu.SerializeToXML(xml, catalogElement, this);
        if (!menuElement) continue;
        // Last item first, so that the prepending adds list them in the menu's order.
        IndexList indexes;
        // Three items give the indexes 2, 1, 0. The signed index lets an empty menu start at -1
        // and add none.
        for (int16_t index = menu.GetMenuItemList().GetCount() - 1; index >= 0; --index) indexes.push_back(index);
        LendItems(items, menu);
        items.TransferFromSource(&indexes, tree, menuElement, mClipboard);
        EmbedMemberIdentity(xml, menuElement, menu, false);
        ++written;
        // Cancelling ends the loop but not the method: the count, identity and order still follow
        // for the menus written so far, and the result is true.
        if (TaskIsAborted() || !IncrementTaskStep()) break;
    }

    // Set after the loop because the number is known only then: five keys of which one writes no
    // element give 4.
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(written), catalogElement);
    EmbedMemberIdentity(xml, catalogElement, *catalog, false);
    ObjectTransferUtility::EmbedCustomList(this, xml, catalogElement, *catalog);
    ObjectTransferUtility::EmbedSortOrder(this, xml, catalogElement, *catalog);
    return true;
}

Error ObjectTransferMenus::ObtainMenu(TF_XML_Results& xml, TF_XML_Result* element, TFCustomMenu& menu, bool& reserved) {
    // A clipboard paste reserved a menu for each indexed id, and the pasted submenu items already name it.
    const unistring id = xml.GetAttribute(kXMLEngine_id_Attribute, element);
    // The insertion stands last in the condition, so a key is marked as filled only when the id
    // really has a reserved menu. With id 7 reserved as menu 41, the first element of id 7 takes
    // 41; a second one finds 41 already in the set and goes on to CreateMember.
    const ObjectTransfer_ReferenceMapper::References& references = GetReferenceMapper().GetReferences();
    // Each reserved menu takes one element: another of the same id is a menu of its own, not a rewrite of the first.
    if (const auto entry = references.find(id);
        entry != references.end() && entry->second != 0 && mFilledReservations.insert(entry->second).second) {
        menu.SetKey(HBAbstractKey::FromSerial(entry->second));
        // Open returns an error, so its negation means success. A reserved menu that is gone or
        // does not open falls through to the creation of a new one.
        if (menu.Exists() && !menu.Open(false)) {
            reserved = true;
            return Error::kNone;
        }
    }
    // This must stay the same test as in ReserveMenus, or menus would be reserved under one kind
    // of key and created under the other.
    const bool newKey = GetProcessingMode() == ObjectTransferProcessingMode::kCopyPaste || CreatesNewKeys();
    return CreateMember(xml, element, menu, GetDocumentSerialKey(xml, element), newKey);
}

bool ObjectTransferMenus::ReadItems(TF_XML_Results& xml, TF_XML_Result* element, TFCustomMenu& menu,
                                    ObjectTransferMenuItems& items, bool replacing, Reading reading) {
    TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_CustomMenuItemList_Tag, element);
    // A missing list is no failure and deletes nothing, so a replacement that brings only
    // properties leaves the menu's items in place.
    if (!list) return true;
    LendItems(items, menu, reading);
    ObjectTransfer_ReferenceMapper& mapper = items.GetReferenceMapper();
    // Hands the reserved ids on to the item transfer, whose submenu items look them up; the
    // comparison of addresses avoids assigning the mapper to itself.
    if (&mapper != &GetReferenceMapper()) mapper = GetReferenceMapper();
    // Outside a clipboard paste a submenu is found by its id and name among the destination's menus.
    if (!mapper.GetCatalog()) mapper.SetCatalog(GetCatalog());
    // Has to come before the transfer, which adds at the end: the old items would otherwise stay
    // in front of the new ones.
    if (replacing) menu.DeleteMenuItems();
    IndexList indexes;
    Results tree(&xml);
    items.TransferToDestination(&indexes, tree, list);
    // Cancellation is seen only after the transfer, when the menu may hold part of its items, so
    // the caller must abort the menu on false.
    return !TaskIsAborted() && IncrementTaskStep();
}

bool ObjectTransferMenus::HasStepItems(const TF_XML_Results& xml, const TF_XML_Result* element) {
    const TF_XML_Result* items = xml.GetNextChildByName(kXMLEngine_CustomMenuItemList_Tag, element);
    for (const TF_XML_Result* item = xml.GetFirstChild(items); item; item = item->next) {
        // One such item is enough, since the second reading replaces the whole list.
        if (xml.GetNextChildByName(kXMLEngine_action_Attribute, item)) return true;
    }
    return false;
}

bool ObjectTransferMenus::PassesOver(const TF_XML_Results& xml, const TF_XML_Result* element,
                                     TFCustomMenuCatalog& catalog) const {
    return SkipsStandardMenus(GetProcessingMode()) && IsFilesStandardMenu(xml, element, catalog);
}

// Ids are gathered in a set, so several items that name menu 7 ask for it once. An item counts
// only with its submenu flag exactly true and a menu reference.
std::set<unistring> ObjectTransferMenus::FindSubmenuIds(TF_XML_Results& xml, TF_XML_Result* element) {
    std::set<unistring> ids;
    for (TF_XML_Result* menu = xml.GetFirstChild(element); menu; menu = menu->next) {
        if (!IsNamed(menu, kXMLEngine_CustomMenu_Tag)) continue;
        const TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_CustomMenuItemList_Tag, menu);
        for (const TF_XML_Result* item = xml.GetFirstChild(list); item; item = item->next) {
            if (!IsNamed(item, kXMLEngine_CustomMenuItem_Tag) ||
                !MenuTransferXML::IsExactlyTrue(xml, kXMLEngine_isSubMenuItem_Attribute, item)) {
                continue;
            }
            const TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_CustomMenuReference_Tag, item);
            if (reference) ids.insert(xml.GetAttribute(kXMLEngine_id_Attribute, reference));
        }
    }
    return ids;
}

// Take menus 3, 4 and 5, of which an item names only 4. With new keys all three are reserved in
// that order; with the document's ids only 4 is, and only while the file has no menu 4.
void ObjectTransferMenus::ReserveMenus(TF_XML_Results& xml, TF_XML_Result* element, TFCustomMenuCatalog& catalog) {
    ObjectTransfer_ReferenceMapper& mapper = GetReferenceMapper();
    if (!mapper.GetReferences().empty() || TaskIsAborted()) return;
    const std::set<unistring> submenus = FindSubmenuIds(xml, element);
    if (submenus.empty()) return;
    mapper.SetCatalog(&catalog);
    const bool newKey = GetProcessingMode() == ObjectTransferProcessingMode::kCopyPaste || CreatesNewKeys();
    for (TF_XML_Result* child = xml.GetFirstChild(element); child; child = child->next) {
        // Menus that the reading will pass over must be left out here too, or an empty menu would
        // remain for each.
        if (!IsNamed(child, kXMLEngine_CustomMenu_Tag) || PassesOver(xml, child, catalog)) continue;
        const unistring id = xml.GetAttribute(kXMLEngine_id_Attribute, child);
        // New keys are given to every menu in the document's order, so that the menus keep it.
        if (id.empty() || (!newKey && !submenus.contains(id))) continue;
        const HBAbstractKey documentKey = GetDocumentSerialKey(xml, child);
        if (!newKey && (documentKey.GetSerialKeyValue() == 0 || TFCustomMenu(catalog, documentKey).Exists())) continue;
        TFCustomMenu menu(catalog);
        if (CreateMember(xml, child, menu, documentKey, newKey)) continue;
        // The empty menu is committed at once so that it stands in the catalog when a submenu item
        // looks for it; ObtainMenu opens it again for its element.
        if (menu.Commit(true, nullptr)) {
            menu.Abort();
            continue;
        }
        mapper.SetReference(id, menu.GetKey());
        ListMemberKey(menu.GetKey());
        mReservedUnread.insert(menu.GetKey());
    }
}

void ObjectTransferMenus::DropUnreadReservations(TFCustomMenuCatalog& catalog) {
    for (const HBAbstractKey& key : mReservedUnread) {
        (void)TFCustomMenu(catalog, key).Delete();
        // ReserveMenus listed the key before the menu was read, so it has to leave the list along
        // with the menu.
        if (GetKeys()) std::erase(*GetKeys(), key);
    }
    mReservedUnread.clear();
}

bool ObjectTransferMenus::DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) {
    TFCustomMenuCatalog* catalog = GetMenuCatalog();
    if (!element || !catalog || !catalog->IsOpen()) return false;
    ObjectTransferMenuItems items{unistring(kXMLEngine_CustomMenuItemList_Tag)};
    ReserveMenus(xml, element, *catalog);
    // Entries left by an earlier reading point at that reading's elements and must not be replayed
    // with these.
    mReadAgain.clear();
    for (TF_XML_Result* child = xml.GetFirstChild(element); child; child = child->next) {
        if (!IsNamed(child, kXMLEngine_CustomMenu_Tag)) continue;
        BeginMemberRead();
        if (PassesOver(xml, child, *catalog)) {
            xml.MarkReadWhole(child);
            continue;
        }
        TFCustomMenu menu(*catalog);
        bool reserved = false;
        // An error costs this element alone; the loop goes on with the next.
        if (ObtainMenu(xml, child, menu, reserved)) continue;
        menu.DeserializeFromXML(xml, child, this);
        if (!ReadItems(xml, child, menu, items, false, Reading::kFirst)) {
            menu.Abort();
            // A reserved menu leaves mReservedUnread only after its commit, so the one in hand,
            // just aborted, is deleted here as well.
            DropUnreadReservations(*catalog);
            return false;
        }
        // A menu without items is committed as well, keeping the properties just read.
        DoPreCommitProcessing(&xml, child, menu);
        if (menu.Commit(true, nullptr)) {
            AbandonMember(menu);
            continue;
        }
        // A reserved menu's key is in the list already.
        if (!reserved) ListMemberKey(menu.GetKey());
        mReservedUnread.erase(menu.GetKey());
        // Noted only after the commit, so that the replay is given menus that are in the file
        // under their final key.
        if (HasStepItems(xml, child)) mReadAgain.push_back({&xml, child, menu.GetKey()});
        if (mDocumentMenus)
            mDocumentMenus->insert_or_assign(xml.GetAttribute(kXMLEngine_id_Attribute, child), menu.GetKey());
    }
    return true;
}

Error ObjectTransferMenus::Replace(TF_XML_Results& xml, TF_XML_Result* element) {
    if (!element || !GetMenuCatalog()) return Error::kUnknown;
    return Replace_Menu(xml, element);
}

Error ObjectTransferMenus::Replace_Menu(TF_XML_Results& xml, TF_XML_Result* element) {
    TFCustomMenu menu(*GetMenuCatalog(), GetCatalogMemberKey());
    ObjectTransferMenuItems items{unistring(kXMLEngine_CustomMenuItemList_Tag)};
    if (const Error error = menu.Open(false)) return error;
    if (!IsNamed(element, kXMLEngine_CustomMenu_Tag)) return AbandonMember(menu);
    menu.DeserializeFromXML(xml, element, this);
    // Takes the reading and resets it in one step, so a later replacement is kOnly unless its
    // caller sets the reading again.
    const Reading reading = std::exchange(mReplaceReading, Reading::kOnly);
    if (!ReadItems(xml, element, menu, items, true, reading)) return AbandonMember(menu, Error::kUserCanceled);
    DoPreCommitProcessing(&xml, element, menu);
    if (const Error error = menu.Commit(true, nullptr)) return AbandonMember(menu, error);
    return Error::kNone;
}

void ObjectTransferMenus::Replay_ProcessList() {
    TFCustomMenuCatalog* catalog = GetMenuCatalog();
    // The list is emptied before anything else, so a second call finds nothing to replay.
    const std::vector<ReadAgain> waiting = std::exchange(mReadAgain, {});
    if (!catalog) return;
    ObjectTransferMenuItems items{unistring(kXMLEngine_CustomMenuItemList_Tag)};
    for (const ReadAgain& each : waiting) {
        if (TaskIsAborted()) return;
        TFCustomMenu menu(*catalog, each.menu);
        if (!menu.Exists() || menu.Open(false)) continue;
        // Replaces the items of the first reading; adding instead would turn a menu of three items
        // into one of six.
        if (!ReadItems(*each.xml, each.element, menu, items, true, Reading::kAgain)) {
            menu.Abort();
            return;
        }
        if (menu.Commit(true, nullptr)) menu.Abort();
    }
}

Error ObjectTransferMenus::PrecreateCatalogMember(HBAbstractKey& key) {
    // Set first, so that the caller holds KUnknown after a failure and a real key only after the
    // commit.
    key = KUnknown;
    TFCustomMenuCatalog* catalog = GetMenuCatalog();
    if (!catalog) return Error::kCommandInvalid;
    TFCustomMenu menu(*catalog);
    if (const Error error = menu.Create()) return error;
    if (const Error error = menu.Commit(true, nullptr)) return error;
    key = menu.GetKey();
    return Error::kNone;
}

}  // namespace Zelto
