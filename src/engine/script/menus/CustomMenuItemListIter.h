#pragma once

#include <cstdint>

#include "engine/script/menus/CustomMenuItemList.h"

namespace Zelto {

/// A menu's item list, which may be absent, and a place in it. It starts before the first item. While it exists, the
/// menu keeps its items when it clears its cached data.
class CustomMenuItemListIter {
public:
    CustomMenuItemListIter() = default;
    explicit CustomMenuItemListIter(CustomMenuItemList& list) : mList(&list) {}
    /// Loads the menu's items when they are not loaded.
    explicit CustomMenuItemListIter(TFCustomMenu& menu);

    CustomMenuItemList* GetList() const { return mList.get(); }
    CustomMenuItemList* operator->() const { return mList.get(); }
    CustomMenuItemList& operator*() const { return *mList; }
    int16_t GetCount() const { return mList ? mList->GetCount() : int16_t{0}; }

    int16_t GetCurrentIndex() const { return mIndex; }
    /// Null when not on an item.
    CustomMenuItem* GetCurrentItem() const { return mList ? mList->GetItemPtr(mIndex) : nullptr; }
    /// Moves on, and tells whether there is an item.
    bool Next() { return mIndex < GetCount() && ++mIndex < GetCount(); }

private:
    RefCountedObjPtr<CustomMenuItemList> mList;
    int16_t mIndex = -1;
};

}  // namespace Zelto
