/*
 * Keeps a menu's items in a vector and reads and writes them as a count followed by the items.
 * Formulas and other extended data are stored apart, under each item's data key, so editing has to
 * keep items and data in step.
 */
#include "engine/script/menus/CustomMenuItemList.h"

#include "datacore/store/HBCharIStream.h"
#include "datacore/store/HBCharOStream.h"
#include "engine/script/menus/TFCustomMenu.h"

namespace Zelto {

CustomMenuItemList::CustomMenuItemList(TFCustomMenu& menu) : MemberItemList(menu) {}

// The cast holds because the constructor accepts no other kind of owner.
TFCustomMenu& CustomMenuItemList::GetMenu() const { return static_cast<TFCustomMenu&>(GetOwner()); }

bool CustomMenuItemList::IsMember(const CustomMenuItem& item) const {
    return std::ranges::any_of(mItems, [&](const CustomMenuItem& member) { return &member == &item; });
}

int16_t CustomMenuItemList::Add() {
    if (GetCount() >= kMaxItems) return -1;
    // Growing the vector can move the items, so pointers and references to them do not outlive
    // this call.
    mItems.emplace_back();
    return static_cast<int16_t>(GetCount() - 1);
}

int16_t CustomMenuItemList::Duplicate(int index) {
    const int16_t added = IsValidIndex(index) ? Add() : int16_t{-1};
    if (added < 0) return added;
    CustomMenuItem& copy = mItems[added] = mItems[index];
    // Without this the copy would share the original's key, and editing or deleting one would
    // affect the other's data.
    copy.SetDataKey(KNull);
    CopyItemData(mItems[index].GetDataKey(), copy.GetStep().MakeDataKey(*this));
    return added;
}

void CustomMenuItemList::Delete(int index) {
    if (!IsValidIndex(index)) return;
    // The data goes first, because its key is lost with the item.
    if (mItems[index].GetStep().HasDataKey()) DeleteExtendedData(mItems[index].GetDataKey());
    mItems.erase(mItems.begin() + index);
}

void CustomMenuItemList::Reorder(int first, int count, int destination) { MoveRun(mItems, first, count, destination); }

bool CustomMenuItemList::Reserve(int count) {
    if (count < 0 || count > kMaxItems) return false;
    // Shortening drops items from the end but leaves their data in storage.
    mItems.resize(count);
    return true;
}

void CustomMenuItemList::Load(const HBPosition& position, const HBAbstractKey& key) {
    Unload();
    MarkLoaded();
    HBCharIStream in(position, key);
    for (auto count = in.Read<int16_t>(); count > 0; --count) {
        if (!mItems.emplace_back().Read(in, *this)) break;
    }
}

Error CustomMenuItemList::Save(const HBPosition& position, const HBAbstractKey& key) {
    HBCharOStream out(position, key);
    out << GetCount();
    for (CustomMenuItem& item : mItems) {
        // Makes sure the item has a data key before it is written.
        GenerateUUID(item.GetStep().MakeDataKey(*this), false);
        if (!item.Write(out, *this)) break;
    }
    return out.Close();
}

void CustomMenuItemList::Unload() {
    mItems.clear();
    MarkUnloaded();
}

bool CustomMenuItemList::DoRecover(Task& task, RecoverInfo& info) {
    bool changed = false;
    for (CustomMenuItem& item : mItems) changed |= item.DoRecover(task, info, *this);
    return changed;
}

}  // namespace Zelto
