#pragma once

#include <map>
#include <set>
#include <vector>

#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"

namespace Zelto {

class ObjectTransferMenuItems;
class TFCustomMenu;
class TFCustomMenuCatalog;

/// The transfer of custom menus: the menus of the key list as "CustomMenu" elements, each with its items in a
/// "MenuItemList", under "CustomMenuCatalog" with the catalog's order and identity. A paste makes new menus (under the
/// document's ids, except in a copy and paste and for add-ons) with names made unique; the menus that a clipboard
/// paste reserved for its indexed ids are filled in place, so that submenu items reach them.
class ObjectTransferMenus : public ObjectTransferMemberBase {
public:
    ObjectTransferMenus();
    ~ObjectTransferMenus() override;

    /// The menus that a reading made, by the ids that the document gives them.
    using DocumentMenus = std::map<unistring, HBAbstractKey>;
    /// Where a reading notes each menu that it made, so that the menu sets of the same document find them; not owned,
    /// may be null.
    void SetDocumentMenus(DocumentMenus* menus) { mDocumentMenus = menus; }

    /// How a reading stands to the others of the same document. The menus of a document come before its scripts and
    /// layouts, which the steps of their items name: the first reading of a document's menus takes the steps as far
    /// as the file has what they name, and the menus with such steps are read again once the rest is in, by the
    /// reading's own Replay_ProcessList or a replace of each. A replace that a patch asks for is the only one.
    enum class Reading { kOnly, kFirst, kAgain };
    /// The reading that Replace does; kOnly at first, and after each.
    void SetReplaceReading(Reading reading) { mReplaceReading = reading; }

    /// Whether each written menu also puts the document, as written so far, on the clipboard. Set at first.
    void SetClipboardFlag(bool on) { mClipboard = on; }
    bool GetClipboardFlag() const { return mClipboard; }

    unistring GetXMLParentTag() const override { return unistring(kXMLEngine_CustomMenuCatalog_Tag); }
    /// Rewrites the menu of the catalog member key, its items replaced by those of the element when it has a
    /// "MenuItemList". kUnknown without a tree, an element or a catalog; else the error of Open, kXMLInsufficient for
    /// an element that is no menu, kUserCancelled, or the error of Commit, the menu aborted in the last three cases.
    Error Replace(TF_XML_Results& xml, TF_XML_Result* element) override;
    Error Replace_Menu(TF_XML_Results& xml, TF_XML_Result* element);
    /// Writes the menus of the key list. False without a catalog, a key list or a catalog element.
    bool SerializeToXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    /// Reads every "CustomMenu" child of the catalog element. False without an element or an open catalog, and when
    /// the task is cancelled; the menu in hand is then dropped, and those read before stay.
    bool DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element) override;
    /// Creates and commits an empty menu, and gives its key.
    Error PrecreateCatalogMember(HBAbstractKey& key) override;
    /// Reads again the items of each menu of the last DeserializeFromXML whose items carry a step, now that the rest
    /// of the document is in, so that the steps find what it brings after the menus and name what it does not.
    void Replay_ProcessList() override;

private:
    TFCustomMenuCatalog* GetMenuCatalog() const;
    /// Gives the item transfer the menu's items, the task and the reference map, to read or write at the end, and
    /// what the reading names.
    void LendItems(ObjectTransferMenuItems& items, TFCustomMenu& menu, Reading reading = Reading::kOnly);
    /// Points the menu at the one to read the element into, open: a menu that the paste reserved for its id, a new one
    /// under a new key, or a new one under the id. kIDExists, logged and counted, when the id is taken.
    Error ObtainMenu(TF_XML_Results& xml, TF_XML_Result* element, TFCustomMenu& menu, bool& reserved);
    /// The ids that the submenu items of the catalog element's menus name.
    static std::set<unistring> FindSubmenuIds(TF_XML_Results& xml, TF_XML_Result* element);
    /// When a submenu item of the catalog element names a menu, makes menus before any is read, unless a paste
    /// reserved menus already, so that the item finds its menu whether that stands before it or after it: every menu
    /// under a new key, in the document's order, or each menu that an item names under the document's id where no
    /// menu has it (a taken id is left to the reading, which names it).
    void ReserveMenus(TF_XML_Results& xml, TF_XML_Result* element, TFCustomMenuCatalog& catalog);
    /// Deletes the menus reserved for elements that a cancelled reading did not reach, and unlists them.
    void DropUnreadReservations(TFCustomMenuCatalog& catalog);
    /// Whether the reading passes over the element as a standard menu that the file has already.
    bool PassesOver(const TF_XML_Results& xml, const TF_XML_Result* element, TFCustomMenuCatalog& catalog) const;
    /// Reads the items of the element's "MenuItemList", when it has one, after the menu's own. False when the task
    /// was cancelled.
    bool ReadItems(TF_XML_Results& xml, TF_XML_Result* element, TFCustomMenu& menu, ObjectTransferMenuItems& items,
                   bool replacing, Reading reading);
    /// Whether an item of the menu element carries a step.
    static bool HasStepItems(const TF_XML_Results& xml, const TF_XML_Result* element);

    bool mClipboard = true;
    /// The menus that ReserveMenus made and that the reading has not filled yet.
    std::set<HBAbstractKey> mReservedUnread;
    DocumentMenus* mDocumentMenus = nullptr;
    /// The serial numbers of the reserved menus that an element has been read into.
    std::set<uint64_t> mFilledReservations;
    Reading mReplaceReading = Reading::kOnly;
    /// The menus of the last DeserializeFromXML whose items carry a step, each with its element, to read again.
    struct ReadAgain {
        TF_XML_Results* xml;
        TF_XML_Result* element;
        HBAbstractKey menu;
    };
    std::vector<ReadAgain> mReadAgain;
};

}  // namespace Zelto
