/*
 * Searches menus and their submenus depth first for one command and fills in the caller's result.
 * LoopOverMenus starts the search, ScanMenu calls itself for submenus, and a hit in TakeItem sets
 * a flag that ends the loops at every depth. Solved calculations share one scratch value, so each
 * result has to be read before the next one is solved.
 */
#include "engine/script/menus/RecursiveScanMenu.h"

#include "engine/script/menus/MenuCommandId.h"
#include "engine/script/menus/TFCustomMenu.h"

namespace Zelto {

void RecursiveScanMenu::LoopOverMenus(const MenuList& menus) {
    for (auto menu = menus.begin(); menu != menus.end() && !mDone; ++menu) ScanMenu(*menu);
}

void RecursiveScanMenu::ScanMenu(const std::shared_ptr<TFCustomMenu>& menu) {
    // Marking comes before the install check, so submenus that contain each other cannot recurse
    // forever. It also means that a menu that is not installed still shuts out later ones with the
    // same base.
    if (!MarkVisited(*menu) || !IsMenuInstalled(*menu)) return;
    if (menu->Has(TFCustomMenu::kStandardMenu)) {
        // This does not end the search: a custom item met later can still supply a name, shortcut
        // or script step.
        if (mStandardMenu != ID_NONE && menu->GetMenuDef().baseMenuID == mStandardMenu) mResult.installed = true;
        return;
    }

    CustomMenuItemListIter items = menu->GetMenuItemList();
    items->SetAllowNotifications(true);
    while (!mDone && items.Next()) {
        const CustomMenuItem& item = *items.GetCurrentItem();
        // An install calculation is solved only for an item that could matter.
        const bool matters = !item.IsSeparator() && (item.IsSubMenu() || item.GetCommandID() == mCommandId);
        if (!matters || !IsMenuItemInstalled(item, items)) continue;
        if (!item.IsSubMenu()) {
            TakeItem(menu, items);
        } else if (const auto subMenu = GetSubMenu(item.GetSubMenuKey())) {
            ScanMenu(subMenu);
        }
    }
}

bool RecursiveScanMenu::MarkVisited(const TFCustomMenu& menu) {
    // Menus that are based on none all have the id 0, and are still different menus.
    const int32_t base = menu.GetMenuDef().baseMenuID;
    return base != ID_NONE ? mVisitedBaseMenus.insert(base).second : mVisitedOwnMenus.insert(menu.GetKey()).second;
}

void RecursiveScanMenu::TakeItem(const std::shared_ptr<TFCustomMenu>& menu, const CustomMenuItemListIter& items) {
    const CustomMenuItem& item = *items.GetCurrentItem();
    mResult.installed = true;
    if (item.Has(CustomMenuItem::kOverrideAction)) {
        mResult.hasScriptStep = true;
        mResult.scriptStep = item.GetStep();
        mResult.menu = menu;
        mResult.item = items;
    }
    // When the name cannot be solved, the result keeps the name it had and the item still counts
    // as found.
    if (item.Has(CustomMenuItem::kOverrideName) && item.GetName(items, mCursor, *mValue).IsOK()) {
        mResult.name = mValue->GetAsUnistring();
    }
    if (item.Has(CustomMenuItem::kOverrideShortcut)) item.GetShortcut(mResult.shortcutKey, mResult.shortcutModifiers);
    mDone = true;
}

std::shared_ptr<TFCustomMenu> RecursiveScanMenu::GetSubMenu(const HBAbstractKey& key) const {
    const int index = TFCustomMenuSet::GetMenuIndex(mSubMenus, key);
    return index >= 0 ? mSubMenus[index] : nullptr;
}

bool RecursiveScanMenu::IsMenuInstalled(const TFCustomMenu& menu) {
    // Has() is true for any shared bit, so bits that are not modes must be masked out first: 0x11
    // becomes 0x10, which keeps kOverrideTitle (0x1) from passing as a mode. With no mode bit
    // left, no menu counts as installed.
    return menu.Has(mModes & TFCustomMenu::kAllModes) && menu.GetInstallResult(mCursor, *mValue).IsOK() &&
           mValue->GetAsBoolean();
}

bool RecursiveScanMenu::IsMenuItemInstalled(const CustomMenuItem& item, const CustomMenuItemListIter& items) {
    return item.GetInstallResult(items, mCursor, *mValue).IsOK() && mValue->GetAsBoolean();
}

}  // namespace Zelto
