#pragma once

#include <cstdint>
#include <vector>

#include "engine/script/MemberItemList.h"
#include "engine/script/menus/CustomMenuItem.h"

namespace Zelto {

class IObjectTransfer;
class TFCustomMenu;
class TF_XML_Results;
struct TF_XML_Result;

/// The items of one custom menu, in order, and the storage of their data. Edits reach the file when the menu is
/// committed.
class CustomMenuItemList : public MemberItemList {
public:
    static constexpr int kMaxItems = 1000;

    explicit CustomMenuItemList(TFCustomMenu& menu);

    TFCustomMenu& GetMenu() const;

    int16_t GetCount() const { return static_cast<int16_t>(mItems.size()); }
    bool IsValidIndex(int index) const { return index >= 0 && index < GetCount(); }
    /// Null for an index outside the list.
    CustomMenuItem* GetItemPtr(int index) { return IsValidIndex(index) ? &mItems[index] : nullptr; }
    CustomMenuItem& operator[](int index) { return mItems[index]; }
    auto begin() { return mItems.begin(); }
    auto end() { return mItems.end(); }
    /// Whether this very object is one of the list's.
    bool IsMember(const CustomMenuItem& item) const;

    // Editing. An index outside the list does nothing.

    /// Appends a new item and returns its index, or -1 when the list is full.
    int16_t Add();
    /// Appends a copy with data of its own and returns its index, or -1.
    int16_t Duplicate(int index);
    /// Removes the item with its data.
    void Delete(int index);
    /// Forgets the items, leaving their data.
    void DeleteAll() { mItems.clear(); }
    /// Moves `count` items up so that they start at `destination`, or down so that they end there.
    void Reorder(int first, int count, int destination);
    /// Makes the list exactly that long, with new items. False for a length that no list can have.
    bool Reserve(int count);

    /// A missing value is an empty list; a damaged one keeps the items up to the first that cannot be read.
    void Load(const HBPosition& position, const HBAbstractKey& key);
    Error Save(const HBPosition& position, const HBAbstractKey& key);
    void Unload();
    /// The list keeps nothing back, so there is nothing to write.
    void FlushCache() {}

    /// Tells whether any item was changed.
    bool DoRecover(Task& task, RecoverInfo& info);

    // Object-transfer XML. The grammar version of the document chooses the form of an item's action.

    /// Adds the "CustomMenuItem" element of the item at `index` to `parent` and returns it; null for an index outside
    /// the list, or without a tree or parent.
    TF_XML_Result* SerializeToXML(int index, const RefCountedObjPtr<TF_XML_Results>& xml, TF_XML_Result* parent);
    /// Adds the item's "action", holding its step, to the item's element and returns it.
    TF_XML_Result* GetScriptStepNode(int index, const RefCountedObjPtr<TF_XML_Results>& xml, TF_XML_Result* element);
    /// Appends the item that a "CustomMenuItem" element describes. `transfer` must be the transfer of menu items that
    /// reads the element; without it, or with a full list, the item stays as a new one would be (or none is added).
    /// `index` takes no part: the transfer moves the pasted items afterwards.
    void DeserializeFromXML(int index, const RefCountedObjPtr<TF_XML_Results>& xml, TF_XML_Result* element,
                            IObjectTransfer* transfer);

private:
    std::vector<CustomMenuItem> mItems;
};

}  // namespace Zelto
