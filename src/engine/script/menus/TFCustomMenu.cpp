/*
 * Keeps a custom menu's definition, title and install formulas, and items in the record of a
 * catalog member. The definition and the items are cached on first use. Definition changes are
 * written through at once while the menu is open, but item changes reach the record only when
 * Commit saves them. Open, Create, Commit, Abort and a change of key therefore drop both caches,
 * so that the next access reads the record as it then stands.
 */
#include "engine/script/menus/TFCustomMenu.h"

#include <algorithm>

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/script/menus/MenuCalculations.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"

namespace Zelto {
namespace {

// The title formula is stored under this key, so another key here would no longer find the titles
// in existing files.
constexpr const HBAbstractKey& KTitle = KIndex;

MenuCalculations::Platforms GetPlatforms(uint32_t flags) {
    return {(flags & TFCustomMenu::kMacPlatform) != 0, (flags & TFCustomMenu::kWinPlatform) != 0};
}

}  // namespace

bool TFCustomMenu::MenuDef::Read(const HBPosition& position, const HBAbstractKey& key) {
    HBCharIStream in(position, key);
    MenuDef stored;
    // Reading into a local keeps the caller's values whole when the second number is missing. The
    // order must match that in Write.
    if (in >> stored.baseMenuID >> stored.flags) *this = stored;
    return in.IsGood();
}

Error TFCustomMenu::MenuDef::Write(const HBPosition& position, const HBAbstractKey& key) const {
    HBCharOStream out(position, key);
    out << baseMenuID << flags;
    return out.Close();
}

TFCustomMenu::TFCustomMenu(TFCustomMenuCatalog& catalog, const HBAbstractKey& key)
    : DBCatalogMember(catalog, key), mItems(*this) {}

// The item list is tied to the menu that owns it, so a copy gets a list of its own instead of the
// other menu's.
TFCustomMenu::TFCustomMenu(const TFCustomMenu& other) : DBCatalogMember(other), mDef(other.mDef), mItems(*this) {}

TFCustomMenuCatalog& TFCustomMenu::GetMenuCatalog() const { return static_cast<TFCustomMenuCatalog&>(GetCatalog()); }

// Command defaults

std::map<int32_t, TFCustomMenu::CommandDefaults>& TFCustomMenu::sCommandDefaults() {
    // Built on the first call, so defaults can be added even while other static objects are still
    // being initialized.
    static std::map<int32_t, CommandDefaults> defaults;
    return defaults;
}

const TFCustomMenu::CommandDefaults* TFCustomMenu::GetCommandDefaults(int32_t commandID) {
    const auto found = sCommandDefaults().find(commandID);
    // Map nodes do not move, so the pointer survives the adding of other commands, but not the
    // removal of this one.
    return found != sCommandDefaults().end() ? &found->second : nullptr;
}

void TFCustomMenu::AddCommandDefaults(int32_t commandID, const unistring& title, char16_t shortcutKey,
                                      uint16_t shortcutModifiers, uint32_t hostValue) {
    // A second call for the same command replaces the earlier defaults.
    sCommandDefaults()[commandID] = {title, shortcutKey, shortcutModifiers, hostValue};
}

void TFCustomMenu::RemoveCommandDefaults(int32_t commandID) { sCommandDefaults().erase(commandID); }

void TFCustomMenu::ClearAllCommandDefaults() { sCommandDefaults().clear(); }

// The definition

TFCustomMenu::MenuDef& TFCustomMenu::GetMenuDef() {
    // When the read fails, the initial values stay cached: no base menu and flags 0x3E, which is
    // both platforms (0x6) and all three modes (0x38).
    if (!mDef) mDef.emplace(MenuDef()).Read(GetDataPos(), KType);
    return *mDef;
}

void TFCustomMenu::PutMenuDef(bool noMark) {
    // The caller has already changed the cached definition, so on a menu that is not open the
    // change lasts only until the cache is dropped.
    if (!noMark && !IsOpen()) return;
    GetMenuDef().Write(GetDataPos(), KType);
    if (!noMark) SetChanged();
}

void TFCustomMenu::SetFlags(uint32_t flags, bool noMark) {
    GetMenuDef().flags = flags;
    PutMenuDef(noMark);
}

void TFCustomMenu::SetFlag(uint32_t bits, bool on) {
    const uint32_t flags = GetMenuDef().flags;
    // Clearing kAllPlatforms from 0x3E, for example, gives 0x3E & ~0x6 = 0x38, which leaves the
    // modes alone.
    SetFlags(on ? flags | bits : flags & ~bits);
}

void TFCustomMenu::SetBaseMenuID(int32_t id) {
    GetMenuDef().baseMenuID = id;
    PutMenuDef();
}

// Calculations

Error TFCustomMenu::GetTitle(const DBCursor* cursor, DBData& result) const {
    if (Has(kOverrideTitle)) return MenuCalculations::Solve(GetFileUser(), GetDataPos(), KTitle, cursor, result);
    // Cleared first, so that a menu without a title or defaults yields an empty result and no
    // error.
    result.Clear();
    const CommandDefaults* defaults = GetCommandDefaults(GetMenuDef().baseMenuID);
    return defaults ? result.SetAsText(defaults->title, GetLocale()) : Error();
}

Error TFCustomMenu::GetTitleCalculation(Text& formula, const Locale& locale) const {
    return MenuCalculations::GetText(GetFileUser(), GetDataPos(), KTitle, locale, formula);
}

Error TFCustomMenu::SetTitleCalculation(const Text& formula, const Locale& locale) {
    if (!IsOpen()) return {};
    if (Error error = MenuCalculations::SetText(GetFileUser(), GetDataPos(), KTitle, locale, formula)) return error;
    // Set only once the formula is stored; without the flag, GetTitle would go on using the base
    // menu's title.
    SetFlag(kOverrideTitle, true);
    return {};
}

Error TFCustomMenu::GetInstallResult(const DBCursor* cursor, DBData& result) const {
    return MenuCalculations::SolveInstall(GetFileUser(), GetDataPos(), cursor, Has(kMacPlatform), result);
}

Error TFCustomMenu::GetInstallCalculation(Text& formula, const Locale& locale, bool noDefault) const {
    return MenuCalculations::GetInstallText(GetFileUser(), GetDataPos(), locale,
                                            GetPlatforms(noDefault ? 0 : GetMenuDef().flags), formula);
}

Error TFCustomMenu::SetInstallCalculation(const Text& formula, const Locale& locale) {
    if (!IsOpen()) return {};
    if (Error error = MenuCalculations::SetText(GetFileUser(), GetDataPos(), KFilter, locale, formula)) return error;
    // From here on the stored formula decides, not the flags. They are left alone when storing
    // fails.
    SetFlag(kAllPlatforms, false);
    return {};
}

Error TFCustomMenu::SetInstallCalculation_Default(const Locale& locale) {
    return SetInstallCalculation_Platforms(locale, kAllPlatforms);
}

Error TFCustomMenu::SetInstallCalculation_Platforms(const Locale& locale, uint32_t platforms) {
    // The platforms are stored as a formula, so the platform flags end up cleared even when both
    // are asked for.
    return SetInstallCalculation(MenuCalculations::GetPlatformFormula(GetPlatforms(platforms)), locale);
}

// Items

CustomMenuItemListIter TFCustomMenu::GetMenuItemList() {
    if (!mItems.IsLoaded()) LoadMenuItems(mItems);
    return CustomMenuItemListIter(mItems);
}

Error TFCustomMenu::LoadMenuItems(CustomMenuItemList& list) const {
    HBPosition node;
    if (!SetupNodePos(node)) return Error::kDataMissing;
    list.Load(node, KList);
    return {};
}

Error TFCustomMenu::SaveMenuItems() {
    // A list that was never loaded holds no edits, so skipping it counts as success.
    return IsOpen() && mItems.IsLoaded() ? mItems.Save(GetDataPos(), KList) : Error();
}

void TFCustomMenu::UnloadMenuItems() {
    mItems.Unload();
    mDef.reset();
}

void TFCustomMenu::DeleteMenuItems() {
    // Loaded first, since only a loaded list is saved.
    if (IsOpen()) GetMenuItemList()->DeleteAll();
}

bool TFCustomMenu::DoesCommandExist(int32_t commandID, bool& overridden) {
    for (const CustomMenuItem& item : *GetMenuItemList()) {
        if (item.GetCommandID() != commandID || !item.Has(CustomMenuItem::kMacPlatform)) continue;
        overridden = item.Has(CustomMenuItem::kOverrideAction);
        // One item that keeps the command's own action settles the answer, even after overriding
        // items: overridden, then plain, gives true with `overridden` false.
        if (!overridden) return true;
    }
    return overridden;
}

bool TFCustomMenu::FindFieldReference(std::span<const HBAbstractKey> tables, const HBAbstractKey& field) {
    // The title is checked first, which can spare loading the items.
    if (DBCalcFormula::UsesField(GetDataPos(), KTitle, tables, field)) return true;
    const CustomMenuItemListIter items = GetMenuItemList();
    return std::ranges::any_of(
        *items, [&](const CustomMenuItem& item) { return item.FindFieldReference(items, tables, field); });
}

void TFCustomMenu::StripAllCalculationText() {
    if (!IsOpen()) return;
    HBPosition node = GetDataPos();
    DBCalcFormula::DeleteTextualPortion(node, KTitle);
    for (CustomMenuItem& item : *GetMenuItemList()) item.StripAllCalculationText(mItems);
}

// The member's life

void TFCustomMenu::SetKey(const HBAbstractKey& key) {
    if (key == GetKey()) return;
    DBCatalogMember::SetKey(key);
    // Both caches belong to the record of the old key.
    UnloadMenuItems();
}

Error TFCustomMenu::Create(const HBAbstractKey& key) {
    if (Error error = DBCatalogMember::Create(key)) return error;
    UnloadMenuItems();
    return {};
}

Error TFCustomMenu::Open(bool ignorePrivileges) {
    // Opening again must not reach the unload below, which would throw away unsaved item edits.
    if (IsOpen()) return {};
    if (Error error = DBCatalogMember::Open(ignorePrivileges)) return error;
    UnloadMenuItems();
    return {};
}

Error TFCustomMenu::Commit(bool isLast, InteractiveErrorHandler* handler) {
    if (!IsOpen()) return {};
    // Has to come before the base commit, because items are saved only while the menu is open. If
    // it fails, the edit stays open with its items still loaded.
    if (Error error = SaveMenuItems()) return error;
    if (Error error = DBCatalogMember::Commit(isLast, handler)) return error;
    UnloadMenuItems();
    return {};
}

void TFCustomMenu::Abort() {
    UnloadMenuItems();
    DBCatalogMember::Abort();
}

void TFCustomMenu::ClearCachedData() {
    // Items stay while they may hold unsaved edits or an iterator still uses them. The definition
    // can go even during an edit, since PutMenuDef has already written it.
    if (!IsOpen() && !IsItemListShared()) mItems.Unload();
    mDef.reset();
    DBCatalogMember::ClearCachedData();
}

bool TFCustomMenu::GenerateUUID(bool regenerate) {
    bool changed = DBCatalogMember::GenerateUUID(regenerate);
    if (!IsOpen()) return changed;
    const CustomMenuItemListIter items = GetMenuItemList();
    // The compound assignment does not short-circuit, so every item is handled even after one has
    // changed.
    for (CustomMenuItem& item : *items) changed |= items->GenerateUUID(item.MakeDataKey(items), regenerate);
    return changed;
}

bool TFCustomMenu::DoRecover(Task& task, RecoverInfo& info) {
    const bool counted = DBCatalogMember::DoRecover(task, info);
    const bool nameless = GetName().empty();
    if (nameless) RecoverName(info);

    HBPosition node = GetDataPos();
    bool repaired = DBCalcFormula::Recover(node, KTitle);
    // Also runs when the title was repaired, so one repair does not hide another.
    repaired |= GetMenuItemList()->DoRecover(task, info);
    if (!nameless && !repaired) return counted;
    SetChanged();
    // Counted only if the base class has not done so, so that a menu with several repairs adds
    // one.
    if (!counted) ++info.repairedCount;
    return true;
}

Error TFCustomMenu::DoDeleteProcessing(InteractiveErrorHandler* /*handler*/) {
    UnloadMenuItems();
    return {};
}

}  // namespace Zelto
