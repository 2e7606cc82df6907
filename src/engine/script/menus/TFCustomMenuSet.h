#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "datacore/catalog/DBCatalogMember.h"
#include "engine/script/menus/CustomMenuItemListIter.h"

namespace Zelto {

class IObjectTransfer;
class TFCustomMenuCatalog;
class TF_XML_Results;
struct TF_XML_Result;
class TFCustomMenuSetCatalog;

/// A menu bar: an ordered list of the file's custom menus. Not thread-safe.
class TFCustomMenuSet : public DBCatalogMember {
public:
    using MenuList = std::vector<std::shared_ptr<TFCustomMenu>>;

    /// What becomes of a command under this menu set.
    struct CommandMenuInfo {
        bool installed = true;
        bool hasScriptStep = false;
        /// What the command's item shows in place of the defaults; empty and 0 when it overrides nothing.
        unistring name;
        char16_t shortcutKey = 0;
        uint16_t shortcutModifiers = 0;

        // With hasScriptStep: the step, and the item in the list that holds its data. The menu is kept so that the
        // list outlives the set's own unloading.
        ScriptStep scriptStep;
        std::shared_ptr<TFCustomMenu> menu;
        CustomMenuItemListIter item;
    };

    /// Items at this depth and below are not searched for submenus; those of the menu bar are at depth 1.
    static int16_t sSubmenuLevelLimit;

    explicit TFCustomMenuSet(TFCustomMenuSetCatalog& catalog, const HBAbstractKey& key = KUnknown);
    /// A copy has loaded and looked up nothing.
    TFCustomMenuSet(const TFCustomMenuSet& other);
    TFCustomMenuSet& operator=(const TFCustomMenuSet&) = delete;
    ~TFCustomMenuSet() override;

    /// The list that Commit saves, loaded on first use. `menus` must outlive it.
    MenuList& GetMenuList(TFCustomMenuCatalog& menus);
    /// kDataMissing for a set that does not exist, and for a damaged list, which keeps the menus before the damage.
    Error LoadMenuList(TFCustomMenuCatalog& menus);
    /// Writes the loaded list into the open edit.
    Error SaveMenuList();
    void UnloadMenuList();
    /// Every menu that the items of the set's menus lead to, once.
    const MenuList& GetSubMenuList(TFCustomMenuCatalog& menus);
    /// -1 when the menu is not in the list.
    static int GetMenuIndex(const MenuList& list, const HBAbstractKey& key);
    /// Whether an iterator holds the items of any of the menus.
    static bool IsMenuListShared(const MenuList& list);
    bool AreMenuListsShared() const { return IsMenuListShared(mMenus) || IsMenuListShared(mSubMenus); }

    /// Looks the command up in the menus that are shown in `modes` (TFCustomMenu::MenuFlags) for the record of
    /// `cursor`, which may be null. The first answer for a command is kept, and stays valid, until ClearCommandCache.
    const CommandMenuInfo& ScriptStepForCommand(int32_t commandID, uint32_t modes, const DBCursor* cursor);
    void ClearCommandCache() { mCommands.clear(); }

    unistring GetName() const override;
    void SetKey(const HBAbstractKey& key) override;
    Error Create(const HBAbstractKey& key = KNull) override;
    Error Open(bool ignorePrivileges = false) override;
    Error Commit(bool isLast = true, InteractiveErrorHandler* handler = nullptr) override;
    void Abort() override;
    /// kCommandInvalid for the standard menu set.
    Error Duplicate(const DBCatalogMember& source) override;
    void ClearCachedData() override;
    bool DoRecover(Task& task, RecoverInfo& info) override;
    /// Cuts a damaged list short, and tells whether it was damaged.
    bool RecoverMenuList(Task& task, RecoverInfo& info);

    // Object-transfer XML. The menus are those of `transfer`'s second catalog when that is a menu catalog, else the
    // file's.

    /// Adds the "CustomMenuSet" element, with its comment, its menus by id and name, and its identity, to `parent` and
    /// returns it. Null without a parent or a transfer.
    TF_XML_Result* SerializeToXML(TF_XML_Results& xml, TF_XML_Result* parent, IObjectTransfer* transfer);
    /// Reads the name (made unique among the sets), the comment and the menus of a "CustomMenuSet" element into the
    /// open set, appending the menus to its list; a reference that matches no menu adds the unknown key. Returns the
    /// element; null for another element, without a transfer, or when the name is refused.
    TF_XML_Result* DeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer* transfer);

protected:
    Error DoDeleteProcessing(InteractiveErrorHandler* handler) override;

private:
    void GetSubMenuList_recursive(TFCustomMenuCatalog& menus, const CustomMenuItemListIter& items, int level);

    bool mMenusLoaded = false;
    bool mSubMenusLoaded = false;
    MenuList mMenus;
    MenuList mSubMenus;
    std::map<int32_t, CommandMenuInfo> mCommands;
};

}  // namespace Zelto
