#pragma once

#include <cstdint>
#include <set>

#include "datacore/calc/DBData.h"
#include "engine/script/menus/TFCustomMenuSet.h"

namespace Zelto {

/// One search for a command through the installed menus of a set, depth first. The first item with the command wins.
class RecursiveScanMenu {
public:
    using MenuList = TFCustomMenuSet::MenuList;

    /// `standardMenu` is the locked menu that holds the command, or 0. The cursor may be null.
    RecursiveScanMenu(int32_t commandID, uint32_t modes, const DBCursor* cursor,
                      TFCustomMenuSet::CommandMenuInfo& result, const MenuList& subMenus, int32_t standardMenu)
        : mCommandId(commandID),
          mModes(modes),
          mCursor(cursor),
          mResult(result),
          mSubMenus(subMenus),
          mStandardMenu(standardMenu) {}

    void LoopOverMenus(const MenuList& menus);

private:
    void ScanMenu(const std::shared_ptr<TFCustomMenu>& menu);
    /// False for a menu that was met before, or whose base menu was.
    bool MarkVisited(const TFCustomMenu& menu);
    void TakeItem(const std::shared_ptr<TFCustomMenu>& menu, const CustomMenuItemListIter& items);
    /// Null for one that lies too deep to have been collected.
    std::shared_ptr<TFCustomMenu> GetSubMenu(const HBAbstractKey& key) const;
    bool IsMenuInstalled(const TFCustomMenu& menu);
    bool IsMenuItemInstalled(const CustomMenuItem& item, const CustomMenuItemListIter& items);

    int32_t mCommandId;
    uint32_t mModes;
    const DBCursor* mCursor;
    TFCustomMenuSet::CommandMenuInfo& mResult;
    const MenuList& mSubMenus;
    int32_t mStandardMenu;
    DBData::Temp mValue = DBData::GetTempDBData();
    std::set<int32_t> mVisitedBaseMenus;
    std::set<HBAbstractKey> mVisitedOwnMenus;
    bool mDone = false;
};

}  // namespace Zelto
