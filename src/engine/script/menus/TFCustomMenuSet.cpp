/*
 * Keeps a menu set's list in step with its stored form, and answers what becomes of a command
 * under the set. The list is loaded on first use, edited in place and written back by Commit; the
 * submenus that its items lead to are gathered in a second list. ScriptStepForCommand has both
 * lists scanned and keeps its answers in a map, which unloading the lists does not clear. Changes
 * in the set's state, such as opening, committing or aborting, drop the lists so that the next use
 * reads them afresh.
 */
#include "engine/script/menus/TFCustomMenuSet.h"

#include <algorithm>

#include "datacore/file/DBFileUser.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/script/StoredKeys.h"
#include "engine/script/menus/CommandLookupRules.h"
#include "engine/script/menus/RecursiveScanMenu.h"
#include "engine/script/menus/TFCustomMenu.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "strings/logs.h"
#include "strings/scripts.h"

namespace Zelto {
namespace {

TFCustomMenuCatalog& GetMenusOf(const DBFileUser& file) { return file.GetCatalog<TFCustomMenuCatalog>(KCustomMenus); }

}  // namespace

int16_t TFCustomMenuSet::sSubmenuLevelLimit = 10;

TFCustomMenuSet::TFCustomMenuSet(TFCustomMenuSetCatalog& catalog, const HBAbstractKey& key)
    : DBCatalogMember(catalog, key) {}

TFCustomMenuSet::TFCustomMenuSet(const TFCustomMenuSet& other) : DBCatalogMember(other) {}

TFCustomMenuSet::~TFCustomMenuSet() = default;

// The lists

TFCustomMenuSet::MenuList& TFCustomMenuSet::GetMenuList(TFCustomMenuCatalog& menus) {
    // The error is dropped: after damage the caller gets the menus before it, and for a set that
    // does not exist an empty list.
    LoadMenuList(menus);
    return mMenus;
}

Error TFCustomMenuSet::LoadMenuList(TFCustomMenuCatalog& menus) {
    if (mMenusLoaded) return {};
    mMenus.clear();
    HBPosition node;
    if (!SetupNodePos(node)) return Error::kDataMissing;

    // Set before reading, so a damaged list counts as loaded: the menus read so far stay, and a
    // second call reports no error. A set that does not exist stays unloaded and is looked up
    // again next time.
    mMenusLoaded = true;
    HBCharIStream in(node, KList);
    for (auto count = in.Read<uint16_t>(); count > 0; --count) {
        const BlobProxy key = in.ReadBytes(kKeySlotSize);
        // The stored form is a 16-bit count and then one fixed-size slot per key. With a count of
        // 3 and a bad second key, one menu is kept and the third is never read.
        if (!in || !IsStoredSerialKey(key)) return Error::kDataMissing;
        mMenus.push_back(std::make_shared<TFCustomMenu>(menus, HBAbstractKey::FromStored(key)));
    }
    return {};
}

Error TFCustomMenuSet::SaveMenuList() {
    // An unloaded list must not be written: mMenus is empty then and would replace the stored
    // menus.
    if (!mMenusLoaded || !IsOpen()) return {};
    // The count is stored in 16 bits, so 65535 menus are the most; a longer list is refused before
    // the stream is opened.
    if (mMenus.size() > UINT16_MAX) return Error::kOutOfRange;

    HBCharOStream out(GetDataPos(), KList);
    out.Write<uint16_t>(mMenus.size());
    for (const auto& menu : mMenus) {
        // A menu with an empty key still takes a slot, as the unknown key, so that the count stays
        // true and the others keep their places.
        std::array<uint8_t, kKeySlotSize> key{};
        (menu->GetKey().empty() ? KUnknown : menu->GetKey()).ToStored(key);
        out.WriteBytes(key.data(), key.size());
    }
    return out.Close();
}

void TFCustomMenuSet::UnloadMenuList() {
    mMenus.clear();
    mSubMenus.clear();
    mMenusLoaded = mSubMenusLoaded = false;
}

const TFCustomMenuSet::MenuList& TFCustomMenuSet::GetSubMenuList(TFCustomMenuCatalog& menus) {
    // The exchange lets only the first call walk the menus; UnloadMenuList resets the flag.
    if (!std::exchange(mSubMenusLoaded, true)) {
        for (const auto& menu : GetMenuList(menus)) GetSubMenuList_recursive(menus, menu->GetMenuItemList(), 1);
    }
    return mSubMenus;
}

void TFCustomMenuSet::GetSubMenuList_recursive(TFCustomMenuCatalog& menus, const CustomMenuItemListIter& items,
                                               int level) {
    // With the limit at 10, items at levels 1 to 9 are searched. A submenu found at level 9 is
    // still listed, but its own items are not looked at.
    if (level >= sSubmenuLevelLimit) return;
    for (const CustomMenuItem& item : *items) {
        // The index test also ends cycles: two menus that lead to each other are listed once each.
        // It looks at mSubMenus alone, so a menu of the bar that is also a submenu appears in both
        // lists.
        if (!item.IsSubMenu() || GetMenuIndex(mSubMenus, item.GetSubMenuKey()) >= 0) continue;
        mSubMenus.push_back(std::make_shared<TFCustomMenu>(menus, item.GetSubMenuKey()));
        // Deeper calls may grow mSubMenus and move its pointers, but the menus they point to stay
        // where they are.
        GetSubMenuList_recursive(menus, mSubMenus.back()->GetMenuItemList(), level + 1);
    }
}

int TFCustomMenuSet::GetMenuIndex(const MenuList& list, const HBAbstractKey& key) {
    const auto found = std::ranges::find(list, key, &TFCustomMenu::GetKey);
    return found != list.end() ? static_cast<int>(found - list.begin()) : -1;
}

bool TFCustomMenuSet::IsMenuListShared(const MenuList& list) {
    return std::ranges::any_of(list, &TFCustomMenu::IsItemListShared);
}

const TFCustomMenuSet::CommandMenuInfo& TFCustomMenuSet::ScriptStepForCommand(int32_t commandID, uint32_t modes,
                                                                              const DBCursor* cursor) {
    // The entry goes in with its defaults before the lookup. A command seen before gets its entry
    // back as it is, and one without a rule stays installed and has no script step.
    const auto [entry, isNew] = mCommands.try_emplace(commandID);
    CommandMenuInfo& info = entry->second;
    const CommandLookupRule* rule = isNew ? FindCommandLookupRule(commandID) : nullptr;
    if (!rule) return info;

    if (rule->follows != ID_NONE) {
        // The inner call may add to mCommands, but `info` stays valid because a std::map does not
        // move its entries. Rules that followed each other in a ring would end as well, since the
        // second visit finds the entry already there.
        info.installed = ScriptStepForCommand(rule->follows, modes, cursor).installed;
        return info;
    }
    TFCustomMenuCatalog& menus = GetMenusOf(GetFileUser());
    info.installed = rule->alwaysInstalled;
    RecursiveScanMenu(commandID, modes, cursor, info, GetSubMenuList(menus), rule->standardMenu)
        .LoopOverMenus(GetMenuList(menus));
    return info;
}

// The member's life

unistring TFCustomMenuSet::GetName() const {
    return GetKey() == KStandardMenuSet ? Localized(StringId::kStandardMenuSetName) : GetMemberText(KName);
}

void TFCustomMenuSet::SetKey(const HBAbstractKey& key) {
    // Both caches belong to the old key. Setting the same key again keeps them, along with unsaved
    // edits to the list.
    if (key == GetKey()) return;
    DBCatalogMember::SetKey(key);
    ClearCommandCache();
    UnloadMenuList();
}

Error TFCustomMenuSet::Create(const HBAbstractKey& key) {
    if (Error error = DBCatalogMember::Create(key)) return error;
    ClearCommandCache();
    UnloadMenuList();
    return {};
}

Error TFCustomMenuSet::Open(bool ignorePrivileges) {
    // Leaving early protects the unsaved list of a set that is already open. Otherwise a list
    // loaded before opening is dropped, so that the edit starts from what is stored.
    if (IsOpen()) return {};
    if (Error error = DBCatalogMember::Open(ignorePrivileges)) return error;
    UnloadMenuList();
    return {};
}

Error TFCustomMenuSet::Commit(bool isLast, InteractiveErrorHandler* handler) {
    if (!IsOpen()) return {};
    // SaveMenuList writes only while the set is open, so it comes before the base commit. After
    // either error the list stays loaded with its edits.
    if (Error error = SaveMenuList()) return error;
    if (Error error = DBCatalogMember::Commit(isLast, handler)) return error;
    UnloadMenuList();
    return {};
}

void TFCustomMenuSet::Abort() {
    UnloadMenuList();
    DBCatalogMember::Abort();
}

Error TFCustomMenuSet::Duplicate(const DBCatalogMember& source) {
    return source.GetKey() == KStandardMenuSet ? Error::kCommandInvalid : DBCatalogMember::Duplicate(source);
}

void TFCustomMenuSet::ClearCachedData() {
    // While the set is open, the list is an edit that has not been saved yet.
    if (!IsOpen() && !AreMenuListsShared()) UnloadMenuList();
    DBCatalogMember::ClearCachedData();
}

bool TFCustomMenuSet::DoRecover(Task& task, RecoverInfo& info) {
    const bool counted = DBCatalogMember::DoRecover(task, info);
    const bool nameless = GetName().empty();
    if (nameless) RecoverName(info);

    // RecoverMenuList comes first in the condition so that it runs for a nameless set too; with
    // the operands swapped, a missing name would skip the check of the list.
    if (!RecoverMenuList(task, info) && !nameless) return counted;
    SetChanged();
    // A set that the base has already counted is not counted twice, even if both its name and its
    // list were repaired.
    if (!counted) ++info.repairedCount;
    return true;
}

bool TFCustomMenuSet::RecoverMenuList(Task& /*task*/, RecoverInfo& info) {
    // A list that is still loaded would answer without an error and hide the damage, so it is
    // dropped to force a read from the store.
    UnloadMenuList();
    const bool damaged = !LoadMenuList(GetMenusOf(GetFileUser())).IsOK();
    if (damaged) {
        info.logger.Log(StringId::kRecoveryMenuListRepaired, Error::kRecoveryRebuiltMenuList, GetName());
        // The menus before the damage are still loaded, and saving them is the repair: in an open
        // set, a list of five with a bad third key is stored again with two.
        SaveMenuList();
    }
    UnloadMenuList();
    return damaged;
}

Error TFCustomMenuSet::DoDeleteProcessing(InteractiveErrorHandler* /*handler*/) {
    UnloadMenuList();
    return {};
}

}  // namespace Zelto
