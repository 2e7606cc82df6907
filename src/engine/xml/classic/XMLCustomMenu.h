#pragma once

#include "engine/xml/classic/TF_XML_CatalogMember.h"

namespace Zelto {

class CatalogMemberXMLConditionFunctor;
class CustomMenuItem;
class CustomMenuItemListIter;
class TFCustomMenu;
class TFCustomMenuCatalog;
class TFCustomMenuSet;
class TFCustomMenuSetCatalog;

/// A custom menu in the classic XML grammar: its options, title and install calculations, base menu, comment and
/// items. There is no reader.
class XMLCustomMenu : public TF_XML_CatalogMember<TFCustomMenu> {
public:
    XMLCustomMenu(const RefCountedObjPtr<TF_XML_Results>& results, TFCustomMenuCatalog& menus,
                  const TFCustomMenu& menu);

    /// "CustomMenuCatalog" with every menu in full, in the catalog's own order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         TFCustomMenuCatalog& catalog);
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           TFCustomMenuCatalog& catalog,
                                           const CatalogMemberXMLConditionFunctor& condition);

    /// "CustomMenu" with its name. Null for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withId) const;
    TF_XML_Result* GetMenuOptionsNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetTitleCalcNode(TF_XML_Result* parent) const;
    /// "Conditions", also without an install calculation.
    TF_XML_Result* GetInstallCalcNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetBaseMenuNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetCommentNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetMenuItemList(TF_XML_Result* parent) const;

private:
    TFCustomMenuCatalog& mMenus;
};

/// One item of a custom menu.
class XMLMenuItem {
public:
    XMLMenuItem(RefCountedObjPtr<TF_XML_Results>& results, TFCustomMenuCatalog& menus, CustomMenuItemListIter& items,
                const CustomMenuItem& item)
        : mResults(results), mMenus(menus), mItems(items), mItem(item) {}
    virtual ~XMLMenuItem() = default;

    /// "MenuItem" with its flags, command, name, install condition, sub-menu, shortcut and step.
    TF_XML_Result* GetNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetCommandId(TF_XML_Result* parent) const;
    TF_XML_Result* GetNameCalcNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetInstallCalcNode(TF_XML_Result* parent) const;
    TF_XML_Result* GetSubMenu(TF_XML_Result* parent) const;
    TF_XML_Result* GetShortcutNode(TF_XML_Result* parent) const;
    /// The step that runs in place of the command, with its display calculations.
    TF_XML_Result* GetScriptStepNode(TF_XML_Result* parent) const;

private:
    RefCountedObjPtr<TF_XML_Results>& mResults;
    TFCustomMenuCatalog& mMenus;
    CustomMenuItemListIter& mItems;
    const CustomMenuItem& mItem;
};

/// A custom menu set and the menus it holds.
class XMLCustomMenuSet : public TF_XML_CatalogMember<TFCustomMenuSet> {
public:
    using TF_XML_CatalogMember::TF_XML_CatalogMember;

    /// "CustomMenuSetCatalog" with every set, in the catalog's own order.
    static TF_XML_Result* GetCatalogNode(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                         TFCustomMenuSetCatalog& catalog, TFCustomMenuCatalog& menus);
    static TF_XML_Result* GetCatalogNodeIf(TF_XML_Result* parent, RefCountedObjPtr<TF_XML_Results>& results,
                                           TFCustomMenuSetCatalog& catalog, TFCustomMenuCatalog& menus,
                                           const CatalogMemberXMLConditionFunctor& condition);

    /// "CustomMenuSet" with its name. Null for the key KNull.
    TF_XML_Result* GetNode(TF_XML_Result* parent, bool withId) const;
    TF_XML_Result* GetCommentNode(TF_XML_Result* parent) const;
    /// "CustomMenuList" naming the set's menus in order.
    TF_XML_Result* GetMenuListNode(TF_XML_Result* parent, TFCustomMenuCatalog& menus) const;
};

}  // namespace Zelto
