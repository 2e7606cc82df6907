/*
 * Keeps objects in two structures at once: mObjects owns them by key, while the tree below mRoot
 * only links them and gives their order and nesting. Selection, name checks and purging walk the
 * tree, so they miss an object that is in the map but has no place. Single objects leave through
 * RemoveFromStoreOnly, the whole population through DestroyObjects. Visible panels and the open
 * popover are remembered as keys, not pointers, so they outlive Unload and can be applied to the
 * objects that the next load creates.
 */
#include "engine/layout/objects/LayoutObjectStore.h"

#include <algorithm>
#include <ranges>

#include "basekit/thread/BackgroundRelease.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/library/DBLibraryMember.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/LayoutObjectUniqueName.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"
#include "engine/layout/objects/panels/PanelContainerLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"

namespace Zelto {
namespace {

ILayoutObjectList::Objects GetSelectedObjects(const ContainerLayoutObject& root) {
    return root.GetPreorderFilteredList(FlagLayoutObjectVisitor(ObjectFlag::kSelected, true));
}

/// Selecting a tab control or a button bar marks its panels or segments too, but they move with it.
bool IsPartOfSelectedControl(const LayoutObject& object) {
    // Needs an object that has a parent. Those found by walking the tree do, as even top-level
    // objects have the root.
    return (object.IsPanel() || object.IsSegment()) && object.GetParent()->IsSelected();
}

}  // namespace

// The cast gives null for an owner of another class; mLayout then stays null and the steps that
// need a layout are skipped.
LayoutObjectStore::LayoutObjectStore(DBCatalogCommon& owner)
    : LayoutObjectStore(owner, dynamic_cast<TFLayout*>(&owner)) {}

LayoutObjectStore::LayoutObjectStore(DBCatalogCommon& owner, TFLayout* layout)
    : DBCatalogItemList(owner), mLayout(layout), mRoot(std::make_unique<ContainerLayoutObject>(this)) {
    SetEmbedded();
}

LayoutObjectStore::~LayoutObjectStore() {
    // Unload returns at once when the store was never loaded, yet objects may have been added by
    // then. The second call frees those, while the root still exists: mRoot is declared after
    // mObjects and would otherwise be destroyed before them.
    Unload();
    DestroyObjects();
}

bool LayoutObjectStore::GrabOwnerPos(HBPosition& position) const {
    return mLayout ? mLayout->GrabLayoutPos(position, mTableLayoutMode) : DBCatalogItemList::GrabOwnerPos(position);
}

void LayoutObjectStore::Unload(ObjectFreeing freeing) {
    if (!mIsLoaded) return;
    // Must come before the objects go, since HasSelection walks the tree. In table view the value
    // from the other view is kept.
    if (!mTableLayoutMode) mNoSelectionAtUnload = !HasSelection();
    DestroyObjects(freeing);
    Notify();
    mIsLoaded = false;
}

// Membership

LayoutObject* LayoutObjectStore::Get(const HBAbstractKey& key) const {
    // The root is not in the map, so its key is not found here. The pointer is only lent and is
    // valid until the object is removed or the store unloaded.
    const auto found = mObjects.find(key);
    return found == mObjects.end() ? nullptr : found->second.get();
}

void LayoutObjectStore::AddToStoreOnly(LayoutObject& object, bool loading) {
    // An object already held under its key is not inserted again, so it never gets a second owner.
    // If another object holds the key, this one's key is cleared first, which makes MakeDataKey
    // assign a fresh one.
    if (const LayoutObject* holder = Get(object.GetKey()); holder != &object) {
        if (holder) object.SetDataKey(LayoutObject::kNoObjectKey, true);
        const HBAbstractKey& key = object.MakeDataKey(*this);
        mObjects.emplace(key, &object);
    }
    // While loading, the tree is not linked yet; Load updates the styles itself once it is.
    if (loading) return;
    object.GetStyle().UpdateFromObject(object, false);
    object.GetStyle().SetLayout(mLayout);
}

// The key is taken by value because callers pass the key of the very object that is destroyed
// here. An unknown key does nothing and sends no notice.
void LayoutObjectStore::RemoveFromStoreOnly(HBAbstractKey key) {
    LayoutObject* object = Get(key);
    if (!object) return;
    object->PrepareForDelete();
    // Observers hear of each member while the container is still whole.
    if (auto* container = object->As<ContainerLayoutObject>()) container->Clear();
    DeleteExtendedData(key);
    // The entry leaves the map before the object is destroyed, so a lookup made during its
    // destruction no longer finds it.
    mObjects.extract(key);
    mChangeSubject.Notify(ObjectChangeSubject::kObjectRemoved, KNull);
}

void LayoutObjectStore::Remove(const HBAbstractKey& key, bool updateParts) {
    RemoveFromStoreOnly(key);
    UpdateLayoutPartObjectList(updateParts);
}

void LayoutObjectStore::RemoveAll(bool deleteData) {
    if (deleteData) {
        // Needs the keys in mObjects, so it has to precede DestroyObjects.
        for (const auto& entry : mObjects) DeleteExtendedData(entry.first);
    }
    DestroyObjects();
    if (deleteData) UpdateLayoutPartObjectList(true);
    Notify();
}

// With its links cut first, no object reaches for another as it goes. Only what is an object's own alone may go to
// another thread, and what may not is freed here in the same pass.
void LayoutObjectStore::DestroyObjects(ObjectFreeing freeing) {
    mRoot->mMembers.Clear();
    const bool inBackground =
        freeing == ObjectFreeing::kInBackground && mObjects.size() >= BackgroundRelease::kManyElements;
    // The predicate does the unlinking as a side effect for every object. It asks for erasure only
    // in the background case, and there only for objects that refuse to be let go; otherwise it
    // erases nothing and clear() below frees them all.
    std::erase_if(mObjects, [inBackground](const auto& entry) {
        LayoutObject& object = *entry.second;
        object.SetParent(nullptr);
        if (auto* container = object.As<ContainerLayoutObject>()) container->mMembers.Clear();
        return inBackground && !object.LetGoForRelease();
    });
    if (inBackground) {
        BackgroundRelease::Clear(mObjects);
    } else {
        mObjects.clear();
    }
}

void LayoutObjectStore::PurgeDeleted(bool updateParts) {
    FlagLayoutObjectVisitor deleted(ObjectFlag::kDeleted, true);
    deleted.mIncludeDeleted = true;
    // Keys are collected first because removing during the walk would change the tree under it.
    // Reverse preorder takes members before their container: container 5 with member 6 is listed
    // as 5, 6 and removed as 6, 5.
    std::vector<HBAbstractKey> keys;
    mRoot->TraversePreorderFiltered(deleted, [&](LayoutObject& object) { keys.push_back(object.GetKey()); });
    for (const HBAbstractKey& key : keys | std::views::reverse) RemoveFromStoreOnly(key);
    UpdateLayoutPartObjectList(updateParts);
    Notify();
}

void LayoutObjectStore::UpdateLayoutPartObjectList(bool updateParts) {
    if (mLayout) LayoutReferenceList(*mLayout).ProcessObjectList(updateParts);
}

LayoutObject* LayoutObjectStore::FindObjectByName(const unistring& name) const {
    HBPosition owner;
    HBAbstractKey key;
    // The index can name an object that this store does not hold; Get then makes the result null.
    const bool found = !name.empty() && GrabOwnerPos(owner) && owner.Get(KLookup + HBAbstractKey::FromText(name), key);
    return found ? Get(key) : nullptr;
}

bool LayoutObjectStore::IsObjectNameUnique(const unistring& name, const LayoutObject* except) const {
    return std::ranges::none_of(mRoot->GetPreorderList(), [&](const LayoutObject* object) {
        return object != except && ObjNameLessThan::Compare(object->GetObjectName(), name) == 0;
    });
}

// Order and geometry

void LayoutObjectStore::Reorder(LayoutObject& object, LayoutObject& anchor, bool before) {
    ContainerLayoutObject* container = anchor.GetParent();
    if (&object == &anchor || !container) return;
    // The index is counted while the object is still in its old place: in A, B, C, moving A after
    // C asks for index 3.
    if (container->Insert(&object, container->IndexOf(&anchor) + (before ? 0 : 1))) {
        mChangeSubject.Notify(ObjectChangeSubject::kObjectsReordered, object.GetKey());
    }
}

// Only the first object moved is placed relative to the anchor; the others follow one another.
// With anchor C, before set and A and D selected, A goes before C and D after A, giving A, D, C.
void LayoutObjectStore::ReorderSelected(LayoutObject& anchor, bool before) {
    LayoutObject* previous = &anchor;
    for (LayoutObject* object : GetSelectedObjects(*mRoot)) {
        // Parts of a selected control are moved on their own only when the anchor lies in the same
        // control.
        if (IsPartOfSelectedControl(*object) && object->GetParent() != anchor.GetParent()) continue;
        if (object != previous) {
            Reorder(*object, *previous, before);
            before = false;
        }
        previous = object;
    }
    mChangeSubject.Notify(ObjectChangeSubject::kObjectsReordered, anchor.GetKey());
}

void LayoutObjectStore::Offset(Coord from, Coord to, Coord delta, bool vertical) {
    for (LayoutObject* object : *mRoot) {
        Coord& edge = vertical ? object->GetBounds().top : object->GetBounds().left;
        // With from 100, to 200 and delta 20, an edge at 100 becomes 120 and one at 200 stays.
        if (from <= edge && edge < to) edge += delta;
    }
}

void LayoutObjectStore::SetVolatileFlagAllObjects(uint32_t flag, bool on) {
    mRoot->TraversePreorder([=](LayoutObject& object) { object.SetVolatileFlag(flag, on); });
}

// Selection, panels and popovers

bool LayoutObjectStore::ClearSelection() {
    const auto selected = GetSelectedObjects(*mRoot);
    for (LayoutObject* object : selected) object->SetFlag(ObjectFlag::kSelected, false);
    // Load clears stored selection flags when this is set, so clearing uses it up until the next
    // Unload.
    if (!mTableLayoutMode) mNoSelectionAtUnload = false;
    return !selected.empty();
}

uint32_t LayoutObjectStore::GetSelectedCount() const {
    return static_cast<uint32_t>(GetSelectedObjects(*mRoot).size());
}

void LayoutObjectStore::UpdateVisiblePanel(const PanelContainerLayoutObject& container, bool forget) {
    if (mTableLayoutMode) return;
    if (forget) {
        mVisiblePanels.erase(container.GetKey());
    } else {
        mVisiblePanels[container.GetKey()] = container.GetVisiblePanelKey();
    }
}

void LayoutObjectStore::RestoreVisiblePanels() {
    if (mTableLayoutMode) return;
    for (auto& [containerKey, panelKey] : mVisiblePanels) {
        auto* container = Get<PanelContainerLayoutObject>(containerKey);
        if (!container) continue;
        // A remembered panel that is gone, or whose key now belongs to something else, is reset in
        // the map too, as panelKey is a reference.
        if (const LayoutObject* panel = Get(panelKey); !panel || !panel->IsPanel()) {
            panelKey = LayoutObject::kNoObjectKey;
        }
        container->mVisiblePanelKey = panelKey;
    }
}

PopoverLayoutObject* LayoutObjectStore::GetActivePopover() const { return Get<PopoverLayoutObject>(mActivePopoverKey); }

void LayoutObjectStore::UpdateActivePopover(const PopoverLayoutObject* popover, int64_t row) {
    // No object is stored under kNoObjectKey, so GetActivePopover then returns null.
    mActivePopoverKey = popover ? popover->GetKey() : LayoutObject::kNoObjectKey;
    mActivePopoverRow = row;
}

void LayoutObjectStore::RestoreActivePopover() {
    if (PopoverLayoutObject* popover = GetActivePopover()) popover->SetVisible(true, mActivePopoverRow);
}

void LayoutObjectStore::ClearVisiblePanelsAndPopovers() {
    mVisiblePanels.clear();
    UpdateActivePopover(nullptr, 0);
}

// After copying

void LayoutObjectStore::UpdateLibraryRefs(int delta) {
    if (!mLayout) return;
    // Counts per object: two objects that show the same picture change its count by twice the
    // delta.
    mRoot->TraversePreorder([&](LayoutObject& object) {
        const auto* picture = object.As<IIconEmbededLayoutObject>();
        if (!picture || picture->GetLibraryKey() == KNull) return;
        DBLibraryMember(GetFileUser().GetLibraryCatalog(), picture->GetLibraryKey()).AdjustReferenceCount(delta);
    });
}

// With copies 3 to 10 and 4 to 11, where 3 had label 4, copy 10 gets label 11; a label that was
// not copied is dropped. Run it once per copy: a second pass would look up 11 as an old key.
void LayoutObjectStore::AdjustObjectLabelKey(const std::map<HBAbstractKey, HBAbstractKey>& copies) {
    for (const auto& entry : copies) {
        LayoutObject* copy = Get(entry.second);
        if (!copy || copy->GetLabelKey() == LayoutObject::kNoObjectKey) continue;
        const auto label = copies.find(copy->GetLabelKey());
        copy->SetLabelKey(label == copies.end() ? LayoutObject::kNoObjectKey : label->second);
    }
}

}  // namespace Zelto
