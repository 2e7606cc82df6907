/*
 * Works out what a menu line is called, which shortcut it has and whether it is shown, and stores
 * the formulas behind those answers. Plain values sit in the item, while the formulas sit in the
 * item list's storage at the data node of the item's step: the name under KName, the install
 * condition under KFilter. The flags decide which of the stored parts count, so the formula
 * setters change them only after the formula has been stored.
 */
#include "engine/script/menus/CustomMenuItem.h"

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "engine/script/menus/MenuCalculations.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "strings/logs.h"

namespace Zelto {
namespace {

MenuCalculations::Platforms GetPlatforms(uint32_t flags) {
    return {(flags & CustomMenuItem::kMacPlatform) != 0, (flags & CustomMenuItem::kWinPlatform) != 0};
}

}  // namespace

CustomMenuItem::CustomMenuItem() {
    mStep.SetId(StepId::kPerformScript);
    mStep.SetScriptKey(KUnknown);
}

// The submenu's key shares the step's reference key, so whatever replaces the step or its
// reference afterwards also changes which menu opens.
void CustomMenuItem::SetSubMenuKey(const HBAbstractKey& menu) {
    SetFlag(kSubMenu, true);
    mStep.SetReferenceKey(menu);
}

void CustomMenuItem::GetShortcut(char16_t& key, uint16_t& modifiers) const {
    key = 0;
    modifiers = 0;
    // An override with key 0 still wins, so an item can take its command's shortcut away.
    if (Has(kOverrideShortcut)) {
        key = mShortcutKey;
        modifiers = mShortcutModifiers;
    } else if (const auto* defaults = mCommandId != 0 ? TFCustomMenu::GetCommandDefaults(mCommandId) : nullptr) {
        key = defaults->shortcutKey;
        modifiers = defaults->shortcutModifiers;
    }
}

void CustomMenuItem::SetShortcut(char16_t key, uint16_t modifiers) {
    mShortcutKey = key;
    mShortcutModifiers = modifiers;
    SetFlag(kOverrideShortcut, true);
}

Error CustomMenuItem::GetName(const CustomMenuItemListIter& items, const DBCursor* cursor, DBData& result) const {
    result.Clear();
    if (Has(kOverrideName)) {
        return MenuCalculations::Solve(items->GetFileUser(), mStep.GetDataNode(*items), KName, cursor, result);
    }
    // An item with a command never gets as far as the submenu title: if the command has no
    // defaults, the name stays empty and no error is returned.
    if (mCommandId != 0) {
        const auto* defaults = TFCustomMenu::GetCommandDefaults(mCommandId);
        return defaults ? result.SetAsText(defaults->title, items->GetLocale()) : Error();
    }
    if (!IsSubMenu()) return {};
    return TFCustomMenu(items->GetMenu().GetMenuCatalog(), GetSubMenuKey()).GetTitle(cursor, result);
}

Error CustomMenuItem::GetNameCalculation(const CustomMenuItemListIter& items, Text& formula) const {
    return MenuCalculations::GetText(items->GetFileUser(), mStep.GetDataNode(*items), KName, items->GetLocale(),
                                     formula);
}

Error CustomMenuItem::SetNameCalculation(const CustomMenuItemListIter& items, const Text& formula) {
    const HBPosition node = mStep.MakeDataNode(*items);
    if (Error error = MenuCalculations::SetText(items->GetFileUser(), node, KName, items->GetLocale(), formula)) {
        return error;
    }
    // Raised last, so that a formula that could not be stored leaves the item with the name it
    // had.
    SetFlag(kOverrideName, true);
    return {};
}

Error CustomMenuItem::GetInstallResult(const CustomMenuItemListIter& items, const DBCursor* cursor,
                                       DBData& result) const {
    return MenuCalculations::SolveInstall(items->GetFileUser(), mStep.GetDataNode(*items), cursor, Has(kMacPlatform),
                                          result);
}

Error CustomMenuItem::GetInstallCalculation(const CustomMenuItemListIter& items, Text& formula, bool noDefault) const {
    // With `noDefault` the flags are passed as 0, so neither platform is set and none is reported
    // as a default.
    return MenuCalculations::GetInstallText(items->GetFileUser(), mStep.GetDataNode(*items), items->GetLocale(),
                                            GetPlatforms(noDefault ? 0 : mFlags), formula);
}

Error CustomMenuItem::SetInstallCalculation(const CustomMenuItemListIter& items, const Text& formula) {
    const HBPosition node = mStep.MakeDataNode(*items);
    if (Error error = MenuCalculations::SetText(items->GetFileUser(), node, KFilter, items->GetLocale(), formula)) {
        return error;
    }
    // From here on the formula alone decides. If storing it fails, the early return keeps the
    // platform flags in force.
    SetFlag(kMacPlatform | kWinPlatform, false);
    return {};
}

Error CustomMenuItem::SetInstallCalculation_Default(const CustomMenuItemListIter& items) {
    return SetInstallCalculation_Platforms(items, kMacPlatform | kWinPlatform);
}

// The choice of platforms ends up as a formula, not as flags: passing kMacPlatform stores the
// formula for that platform and leaves both flags clear.
Error CustomMenuItem::SetInstallCalculation_Platforms(const CustomMenuItemListIter& items, uint32_t platforms) {
    return SetInstallCalculation(items, MenuCalculations::GetPlatformFormula(GetPlatforms(platforms)));
}

const HBAbstractKey& CustomMenuItem::MakeDataKey(const CustomMenuItemListIter& items) {
    return mStep.MakeDataKey(*items);
}

Error CustomMenuItem::CopyExtendedData(const CustomMenuItemListIter& from, const CustomMenuItemListIter& to,
                                       const HBAbstractKey& newKey) const {
    // An item without a data key has nothing to copy, which counts as success. The item keeps its
    // own key, so the caller has to give `newKey` to the copy.
    return mStep.HasDataKey() ? to->GetDataPos().CopyFrom(newKey, from->GetDataPos(), GetDataKey()) : Error();
}

bool CustomMenuItem::Read(SwapIStream& in, const DBCatalogItemList& list) {
    // The order and widths must match Write, or all that follows in the stream is misread.
    if (in) in >> mFlags >> mCommandId >> mShortcutKey >> mShortcutModifiers;
    return mStep.ReadForCustomMenu(in, list);
}

bool CustomMenuItem::Write(SwapOStream& out, DBCatalogItemList& list) {
    out << mFlags << mCommandId << mShortcutKey << mShortcutModifiers;
    return mStep.WriteForCustomMenu(out, list);
}

bool CustomMenuItem::DoRecover(Task& task, RecoverInfo& info, DBCatalogItemList& list) {
    bool changed = mStep.DoRecover(task, info, list);
    HBPosition node = mStep.GetDataNode(list);
    // `|=` runs each repair even when an earlier one has already changed something; `||` would
    // skip them.
    changed |= DBCalcFormula::Recover(node, KName);
    changed |= DBCalcFormula::Recover(node, KFilter);

    if (IsSubMenu() && !GetSubMenuKey().IsValidSerialKey()) {
        info.logger.Log(StringId::kRecoverySubmenuReset, Error::kRecoveryResetSubmenu);
        // The submenu flag stays, so the line remains a submenu item that has no menu chosen.
        mStep.SetReferenceKey(KUnknown);
        changed = true;
    }
    return changed;
}

bool CustomMenuItem::FindFieldReference(const CustomMenuItemListIter& items, std::span<const HBAbstractKey> tables,
                                        const HBAbstractKey& field) const {
    // A step or name that is not in force is passed over even if it still holds the field. The
    // install formula has no flag of its own and is searched regardless.
    if (Has(kOverrideAction) && mStep.FindFieldReference(*items, tables, field)) return true;
    const HBPosition node = mStep.GetDataNode(*items);
    return (Has(kOverrideName) && DBCalcFormula::UsesField(node, KName, tables, field)) ||
           DBCalcFormula::UsesField(node, KFilter, tables, field);
}

// Unlike the search above, this ignores the flags, so the text of a formula that is not in force
// goes too.
void CustomMenuItem::StripAllCalculationText(DBCatalogItemList& list) {
    mStep.StripAllCalculationText(list);
    HBPosition node = mStep.GetDataNode(list);
    DBCalcFormula::DeleteTextualPortion(node, KName);
    DBCalcFormula::DeleteTextualPortion(node, KFilter);
}

}  // namespace Zelto
