/*
 * Writes custom menus and custom menu sets as classic XML elements. The catalog entry points
 * append a catalog element, walk the members in their custom order and give them to a functor,
 * which makes a writer for the member, calls GetNode first and then hangs the detail elements
 * under the node it got. A menu passes its items to XMLMenuItem, while a set or a sub-menu item
 * refers to menus by name and id alone. All nodes are appended to one shared result tree, so the
 * order of the calls is the order of the child elements.
 */
#include "engine/xml/classic/XMLCustomMenu.h"

#include "basekit/locale/Locale.h"
#include "basekit/text/Text.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "engine/script/menus/CustomMenuItem.h"
#include "engine/script/menus/CustomMenuItemList.h"
#include "engine/script/menus/CustomMenuItemListIter.h"
#include "engine/script/menus/MenuCommands.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLCalc.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto {
namespace {

/// The calculation and its chunks under a new element; nothing for an empty text.
TF_XML_Result* WriteCalculation(RefCountedObjPtr<TF_XML_Results>& results, const DBFileUser& file,
                                TF_XML_Result* parent, XMLWord name, const Text& text) {
    // Tested before the element is appended, because GetChunkNodes writes its element for an empty
    // text too. Without the test an empty calculation would leave a named element around an empty
    // "DisplayCalculation".
    if (text.size() == 0) return nullptr;
    TF_XML_Result* node = results->AppendChild(name, {}, parent);
    const XMLCalc calc(file, results);
    calc.GetNode(text, node, false);
    // No table occurrence is known here, hence KUnknown. The chunks are written whatever
    // mShowDisplayCalc says in the field and step writers, as nothing on this path reads it.
    calc.GetChunkNodes(text, KUnknown, node);
    return node;
}

// Writes one menu in full during a catalog walk. The catalog is kept because the item writers open
// sub-menus in it.
class XMLCustomMenuFunctor : public CatalogMemberXMLFunctor<TFCustomMenu> {
public:
    explicit XMLCustomMenuFunctor(TFCustomMenuCatalog& menus) : mMenus(menus) {}
    bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                    const TFCustomMenu& menu) const override {
        const XMLCustomMenu writer(results, mMenus, menu);
        // mLastNode is set before the test, so after a failed write it is null and not the node of
        // the previous menu. The detail methods append under this node and therefore must not run
        // without it.
        mLastNode = writer.GetNode(parent, true);
        if (!mLastNode) return false;
        writer.GetMenuOptionsNode(mLastNode);
        writer.GetTitleCalcNode(mLastNode);
        writer.GetInstallCalcNode(mLastNode);
        writer.GetBaseMenuNode(mLastNode);
        writer.GetCommentNode(mLastNode);
        writer.GetMenuItemList(mLastNode);
        return true;
    }

private:
    TFCustomMenuCatalog& mMenus;
};

// Writes one set during a catalog walk: name and id, then for an existing set the comment and the
// list of menus. The menus live in a catalog other than the one being walked, so that catalog has
// to be handed in.
class XMLCustomMenuSetFunctor : public CatalogMemberXMLFunctor<TFCustomMenuSet> {
public:
    explicit XMLCustomMenuSetFunctor(TFCustomMenuCatalog& menus) : mMenus(menus) {}
    bool operator()(RefCountedObjPtr<TF_XML_Results>& results, TF_XML_Result* parent,
                    const TFCustomMenuSet& set) const override {
        const XMLCustomMenuSet writer(results, set);
        mLastNode = writer.GetNode(parent, true);
        if (!mLastNode) return false;
        if (set.Exists()) {
            writer.GetCommentNode(mLastNode);
            writer.GetMenuListNode(mLastNode, mMenus);
        }
        return true;
    }

private:
    TFCustomMenuCatalog& mMenus;
};

/// The title of a standard command, or empty.
unistring CommandName(int32_t command) {
    // The title from the command defaults wins, and the label from MenuCmdIDtoString is the
    // fallback. A null or empty label counts as no name, and so does one that starts with '<':
    // "<x>" gives an empty string, while "Copy" is returned as it is.
    if (const TFCustomMenu::CommandDefaults* defaults = TFCustomMenu::GetCommandDefaults(command)) {
        return defaults->title;
    }
    const char* label = MenuCmdIDtoString(command);
    return label && label[0] != '\0' && label[0] != '<' ? unistring::FromUTF8(label) : unistring();
}

}  // namespace

XMLCustomMenu::XMLCustomMenu(const RefCountedObjPtr<TF_XML_Results>& results, TFCustomMenuCatalog& menus,
                             const TFCustomMenu& menu)
    : TF_XML_CatalogMember(results, menu), mMenus(menus) {}

TF_XML_Result* XMLCustomMenu::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                             TFCustomMenuCatalog& catalog) {
    // Appended before the walk, so a catalog without menus still gives an empty catalog element.
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sCustomMenuCatalogElem, {});
    DBCustomOrderIterator<TFCustomMenuCatalog, TFCustomMenu> menus(catalog);
    ForEachCatalogElement(element, results, menus, XMLCustomMenuFunctor(catalog));
    return element;
}

TF_XML_Result* XMLCustomMenu::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                               TFCustomMenuCatalog& catalog,
                                               const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sCustomMenuCatalogElem, {});
    DBCustomOrderIterator<TFCustomMenuCatalog, TFCustomMenu> menus(catalog);
    ForEachCatalogElementIf(element, results, menus, XMLCustomMenuFunctor(catalog), condition);
    return element;
}

TF_XML_Result* XMLCustomMenu::GetNode(TF_XML_Result* parent, bool withId) const {
    TF_XML_Result* node = AppendNamedNode(sCustomMenuElem, parent);
    if (node && withId) SetIdAttribute(node);
    return node;
}

TF_XML_Result* XMLCustomMenu::GetMenuOptionsNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sOptionsElem, {}, parent);
    // States a cleared flag as well as a set one, so that a reader need not guess what a missing
    // attribute means. The platform pair below is the exception: its two attributes are written
    // together or not at all.
    const auto flag = [&](XMLWord name, uint32_t bit) {
        mResults.SetAttribute(name, GetStateValue(mMember.Has(bit)), node);
    };
    flag(sOverrideNameAttr, TFCustomMenu::kOverrideTitle);
    if (mMember.Has(TFCustomMenu::kAllPlatforms)) {
        flag(sMacPlatformAttr, TFCustomMenu::kMacPlatform);
        flag(sWinPlatformAttr, TFCustomMenu::kWinPlatform);
    }
    flag(sBrowseModeAttr, TFCustomMenu::kBrowseMode);
    flag(sFindModeAttr, TFCustomMenu::kFindMode);
    flag(sPreviewModeAttr, TFCustomMenu::kPreviewMode);
    return node;
}

TF_XML_Result* XMLCustomMenu::GetTitleCalcNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    Text text;
    // A result that tests true is an error, and the title is then left out. An empty title has the
    // same outcome through WriteCalculation.
    if (mMember.GetTitleCalculation(text, mMember.GetFileUser().GetLocale())) return nullptr;
    // The calculation helper takes a counted pointer by reference, but this class holds the
    // results object itself, so a local pointer to it is made for the call.
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    return WriteCalculation(results, mMember.GetFileUser(), parent, sTitleElem, text);
}

TF_XML_Result* XMLCustomMenu::GetInstallCalcNode(TF_XML_Result* parent) const {
    // Appended ahead of the tests, so the element is there for a menu that does not exist, for a
    // calculation that cannot be read and for an empty one. Those cases lack just the child that
    // holds the text.
    TF_XML_Result* node = mResults.AppendChild(kTFXML_Conditions, {}, parent);
    Text text;
    if (!mExists || mMember.GetInstallCalculation(text, mMember.GetFileUser().GetLocale(), false)) return node;
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    WriteCalculation(results, mMember.GetFileUser(), node, kTFXML_Install, text);
    return node;
}

TF_XML_Result* XMLCustomMenu::GetBaseMenuNode(TF_XML_Result* parent) const {
    const int32_t base = mMember.GetMenuDef().baseMenuID;
    // Zero stands for no base menu. Any other id is written as a number, and the name is added
    // when the command defaults know the id.
    if (base == 0) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sBaseMenuElem, {}, parent);
    mResults.SetAttribute(sValueAttr, unistring::NumToString(base), node);
    if (const TFCustomMenu::CommandDefaults* defaults = TFCustomMenu::GetCommandDefaults(base)) {
        mResults.SetAttribute(sNameAttr, defaults->title, node);
    }
    return node;
}

TF_XML_Result* XMLCustomMenu::GetCommentNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    const unistring comment = mMember.GetMemberText(KDescription);
    return comment.empty() ? nullptr : mResults.AppendChild(sCommentElem, comment, parent);
}

TF_XML_Result* XMLCustomMenu::GetMenuItemList(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sMenuItemListElem, {}, parent);
    // The items are taken from a second menu object opened on the same key, not from mMember. The
    // menu, the iterator and the pointer below are locals that outlive the loop, which matters
    // because XMLMenuItem keeps references to what it is given.
    TFCustomMenu menu(mMenus, mMember.GetKey());
    CustomMenuItemListIter items = menu.GetMenuItemList();
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    for (int16_t index = 0; index < items.GetCount(); ++index) {
        // An index without an item is passed over, so the list can have fewer children than
        // GetCount reports.
        if (const CustomMenuItem* item = items->GetItemPtr(index)) {
            XMLMenuItem(results, mMenus, items, *item).GetNode(node);
        }
    }
    return node;
}

TF_XML_Result* XMLMenuItem::GetNode(TF_XML_Result* parent) const {
    TF_XML_Result* node = TF_XML_Translation::AppendChild(mResults, parent, sMenuItemElem, {});
    const uint32_t flags = mItem.GetFlags();
    const auto flag = [&](XMLWord name, uint32_t bit) {
        TF_XML_Translation::SetAttribute(mResults, node, name, GetStateValue((flags & bit) != 0));
    };
    flag(sSpecifyScriptAttr, CustomMenuItem::kSpecifyScript);
    flag(sOverrideNameAttr, CustomMenuItem::kOverrideName);
    // With neither platform bit set both attributes are left out; with at least one set both are
    // written. An item with kMacPlatform alone gets the Mac attribute on and the Windows attribute
    // off.
    if (flags & (CustomMenuItem::kMacPlatform | CustomMenuItem::kWinPlatform)) {
        flag(sMacPlatformAttr, CustomMenuItem::kMacPlatform);
        flag(sWinPlatformAttr, CustomMenuItem::kWinPlatform);
    }
    flag(sOverrideShortcutAttr, CustomMenuItem::kOverrideShortcut);
    flag(sOverrideActionAttr, CustomMenuItem::kOverrideAction);
    flag(sIsSubMenuItemAttr, CustomMenuItem::kSubMenu);
    flag(sIsSeparatorItemAttr, CustomMenuItem::kSeparator);
    GetCommandId(node);
    GetNameCalcNode(node);
    GetInstallCalcNode(node);
    GetSubMenu(node);
    GetShortcutNode(node);
    GetScriptStepNode(node);
    return node;
}

TF_XML_Result* XMLMenuItem::GetCommandId(TF_XML_Result* parent) const {
    // Sub-menus and separators run no command, so they get no command element. Other items get one
    // even for command 0, which is written as id "0" with an empty name.
    if (mItem.GetFlags() & (CustomMenuItem::kSubMenu | CustomMenuItem::kSeparator)) return nullptr;
    TF_XML_Result* node = TF_XML_Translation::AppendChild(mResults, parent, sCommandIdElem, {});
    const int32_t command = mItem.GetCommandID();
    TF_XML_Translation::SetAttribute(mResults, node, sIdAttr, unistring::NumToString(command));
    TF_XML_Translation::SetAttribute(mResults, node, sNameAttr, command != 0 ? CommandName(command) : unistring());
    return node;
}

TF_XML_Result* XMLMenuItem::GetNameCalcNode(TF_XML_Result* parent) const {
    // The list is tested as well as the flag, because the file in which the calculation's names
    // are resolved is reached through the list.
    if (!(mItem.GetFlags() & CustomMenuItem::kOverrideName) || !mItems.GetList()) return nullptr;
    Text text;
    if (mItem.GetNameCalculation(mItems, text)) return nullptr;
    return WriteCalculation(mResults, mItems->GetFileUser(), parent, sNameElem, text);
}

TF_XML_Result* XMLMenuItem::GetInstallCalcNode(TF_XML_Result* parent) const {
    // As for a menu, "Conditions" is appended first and stays empty when there is no list or no
    // readable calculation.
    TF_XML_Result* node = mResults->AppendChild(kTFXML_Conditions, {}, parent);
    Text text;
    if (!mItems.GetList() || mItem.GetInstallCalculation(mItems, text, false)) return node;
    WriteCalculation(mResults, mItems->GetFileUser(), node, kTFXML_Install, text);
    return node;
}

TF_XML_Result* XMLMenuItem::GetSubMenu(TF_XML_Result* parent) const {
    if (!(mItem.GetFlags() & CustomMenuItem::kSubMenu)) return nullptr;
    const TFCustomMenu subMenu(mMenus, mItem.GetSubMenuKey());
    // Writes the name and id of the sub-menu and not its items. The output therefore stays finite
    // even if menus contain one another.
    return XMLCustomMenu(mResults, mMenus, subMenu).GetNode(parent, true);
}

TF_XML_Result* XMLMenuItem::GetShortcutNode(TF_XML_Result* parent) const {
    char16_t key = 0;
    uint16_t modifiers = 0;
    mItem.GetShortcut(key, modifiers);
    // A key of 0 means that the item has no shortcut, whatever the modifiers hold.
    if (key == 0) return nullptr;
    TF_XML_Result* node = TF_XML_Translation::AppendChild(mResults, parent, sShortcutElem, {});
    TF_XML_Translation::SetAttribute(mResults, node, sModifierAttr, unistring::NumToString(modifiers));
    // Written as the decimal code of the UTF-16 unit and not as the character: 'N', which is
    // U+004E, becomes "78". The cast makes it a plain number for NumToString.
    TF_XML_Translation::SetAttribute(mResults, node, sKeyAttr, unistring::NumToString(static_cast<uint32_t>(key)));
    return node;
}

TF_XML_Result* XMLMenuItem::GetScriptStepNode(TF_XML_Result* parent) const {
    if (!(mItem.GetFlags() & CustomMenuItem::kOverrideAction) || !mItems.GetList()) return nullptr;
    // The switch is static and shared with other users of the step writer. It is turned on for
    // this one step and then set back to the value found here, which may already have been true.
    const bool showDisplay = XMLScriptStep::mShowDisplayCalc;
    XMLScriptStep::mShowDisplayCalc = true;
    const XMLScriptStep::Items items(mItems.GetList());
    TF_XML_Result* node = XMLScriptStep::GenerateScriptStep(mResults, parent, items, mItem.GetStep(), true, true, true);
    XMLScriptStep::mShowDisplayCalc = showDisplay;
    return node;
}

TF_XML_Result* XMLCustomMenuSet::GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                TFCustomMenuSetCatalog& catalog, TFCustomMenuCatalog& menus) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sCustomMenuSetCatalogElem, {});
    DBCustomOrderIterator<TFCustomMenuSetCatalog, TFCustomMenuSet> sets(catalog);
    ForEachCatalogElement(element, results, sets, XMLCustomMenuSetFunctor(menus));
    return element;
}

TF_XML_Result* XMLCustomMenuSet::GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                                  TFCustomMenuSetCatalog& catalog, TFCustomMenuCatalog& menus,
                                                  const CatalogMemberXMLConditionFunctor& condition) {
    TF_XML_Result* element = TF_XML_Translation::AppendChild(results, parent, sCustomMenuSetCatalogElem, {});
    DBCustomOrderIterator<TFCustomMenuSetCatalog, TFCustomMenuSet> sets(catalog);
    ForEachCatalogElementIf(element, results, sets, XMLCustomMenuSetFunctor(menus), condition);
    return element;
}

TF_XML_Result* XMLCustomMenuSet::GetNode(TF_XML_Result* parent, bool withId) const {
    TF_XML_Result* node = AppendNamedNode(sCustomMenuSetElem, parent);
    if (node && withId) SetIdAttribute(node);
    return node;
}

TF_XML_Result* XMLCustomMenuSet::GetCommentNode(TF_XML_Result* parent) const {
    if (!mExists) return nullptr;
    const unistring comment = mMember.GetMemberText(KDescription);
    return comment.empty() ? nullptr : mResults.AppendChild(sCommentElem, comment, parent);
}

TF_XML_Result* XMLCustomMenuSet::GetMenuListNode(TF_XML_Result* parent, TFCustomMenuCatalog& menus) const {
    if (!mExists) return nullptr;
    TF_XML_Result* node = mResults.AppendChild(sCustomMenuListElem, {}, parent);
    // The set is opened anew by its key to ask for its menus. The constructor needs the concrete
    // catalog type, and the cast holds because a set is a member of a set catalog.
    TFCustomMenuSet set(static_cast<TFCustomMenuSetCatalog&>(mMember.GetCatalog()), mMember.GetKey());
    RefCountedObjPtr<TF_XML_Results> results(&mResults);
    for (const std::shared_ptr<TFCustomMenu>& menu : set.GetMenuList(menus)) {
        // Null entries are skipped and the rest keep their order. Name and id are enough here,
        // since the menu catalog writes the menus in full.
        if (menu) XMLCustomMenu(results, menus, *menu).GetNode(node, true);
    }
    return node;
}

}  // namespace Zelto
