#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

#include "basekit/core/NotificationSubject.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/ObjectChangeSubject.h"

namespace Zelto {

class PanelContainerLayoutObject;
struct RecoverInfo;

/// Where a store frees the objects that it drops.
enum class ObjectFreeing : uint8_t {
    kHere,
    /// For a stop that waits on it: of very many objects, those whose kinds allow it let go of what they share and are
    /// freed on the thread that frees in the background; the rest are freed here.
    kInBackground,
};

/// Owns the objects of one layout, or the notes of a catalog: by key, and as a tree below an invisible root. They are
/// saved together as one record; what each keeps besides is the data of this item list. The store's own observers are
/// told after RemoveAll and PurgeDeleted, those of the change subject of every change. Not thread-safe.
class LayoutObjectStore : public DBCatalogItemList, public NotificationSubject {
public:
    /// An owner that is a layout still under construction passes itself as `layout`.
    explicit LayoutObjectStore(DBCatalogCommon& owner);
    LayoutObjectStore(DBCatalogCommon& owner, TFLayout* layout);
    ~LayoutObjectStore() override;

    /// Null when the owner is not a layout.
    TFLayout* GetLayout() const { return mLayout; }
    /// The members of the root are the top-level objects.
    ContainerLayoutObject& GetRoot() const { return *mRoot; }
    ObjectChangeSubject& GetChangeSubject() { return mChangeSubject; }
    bool GrabOwnerPos(HBPosition& position) const override;

    // The stored record

    /// Adds what is sound of the record; one that is missing or does not parse adds nothing. The store then counts as
    /// loaded either way. False when the record is there but does not parse: its objects are then not in the store.
    bool Load(const HBPosition& position, const HBAbstractKey& key, bool validateStyleNames = false);
    /// A failure leaves the stored record as it was.
    Error Save(const HBPosition& position, const HBAbstractKey& key, bool normalizeStyles = false);
    /// Destroys the objects and leaves their records. The visible panels and the open popover are remembered.
    void Unload(ObjectFreeing freeing = ObjectFreeing::kHere);
    /// Repairs a loaded store and saves it when that changed anything, which it tells.
    bool Recover(const HBPosition& position, const HBAbstractKey& key, RecoverInfo& info);
    bool IsLoaded() const { return mIsLoaded; }
    /// Whether the layout was showing its table view when the store was loaded.
    bool IsTableLayoutMode() const { return mTableLayoutMode; }

    // Membership. Objects are added through the root or another container.

    /// Null when there is none, or none of that class: `store.Get<PortalLayoutObject>(key)`.
    LayoutObject* Get(const HBAbstractKey& key) const;
    template <class T>
    T* Get(const HBAbstractKey& key) const {
        return dynamic_cast<T*>(Get(key));
    }
    bool IsMember(const HBAbstractKey& key) const { return mObjects.contains(key); }
    bool IsMember(const LayoutObject& object) const { return &object == mRoot.get() || IsMember(object.GetKey()); }
    size_t GetObjectCount() const { return mObjects.size(); }
    /// Takes an object over without giving it a place. It gets a new key when it has none, or that of another object.
    void AddToStoreOnly(LayoutObject& object, bool loading = false);
    /// Destroys an object with its members and records; Remove also updates the layout's lists.
    void RemoveFromStoreOnly(HBAbstractKey key);
    void Remove(const HBAbstractKey& key, bool updateParts);
    void RemoveAll(bool deleteData);
    void PurgeDeleted(bool updateParts);
    /// Rebuilds the layout's lists of each part's objects, and its indexes of fields and names.
    void UpdateLayoutPartObjectList(bool updateParts);

    /// Goes by the layout's index of names.
    LayoutObject* FindObjectByName(const unistring& name) const;
    bool IsObjectNameUnique(const unistring& name, const LayoutObject* except = nullptr) const;

    // Order and geometry

    /// Moves an object next to `anchor`, unless the anchor's container refuses it.
    void Reorder(LayoutObject& object, LayoutObject& anchor, bool before);
    void ReorderSelected(LayoutObject& anchor, bool before);
    /// Moves the top-level objects whose top (or left) edge lies in [from, to).
    void Offset(Coord from, Coord to, Coord delta, bool vertical);
    void SetVolatileFlagAllObjects(uint32_t flag, bool on);

    // Selection, panels and popovers

    /// Tells whether anything was selected.
    bool ClearSelection();
    bool HasSelection() const { return GetSelectedCount() > 0; }
    uint32_t GetSelectedCount() const;

    void UpdateVisiblePanel(const PanelContainerLayoutObject& container, bool forget);
    void RestoreVisiblePanels();
    PopoverLayoutObject* GetActivePopover() const;
    /// The portal row for which it is open, or 0.
    int64_t GetActivePopoverRow() const { return mActivePopoverRow; }
    void UpdateActivePopover(const PopoverLayoutObject* popover, int64_t row);
    void RestoreActivePopover();
    void ClearVisiblePanelsAndPopovers();

    // After copying

    /// Adds `delta` to the library's count of each picture and icon that the layout shows.
    void UpdateLibraryRefs(int delta);
    /// Points the labels of copies at the copies of their labels; `copies` maps old keys to new ones.
    void AdjustObjectLabelKey(const std::map<HBAbstractKey, HBAbstractKey>& copies);

private:
    void ReadObjects(const TFLayoutPB::LayoutObjectStore& message, bool validateStyleNames);
    void CutExcessiveNesting();
    void DestroyObjects(ObjectFreeing freeing = ObjectFreeing::kHere);
    bool RecoverKeys(RecoverInfo& info);
    bool RecoverObjects(RecoverInfo& info);

    TFLayout* mLayout;
    std::unordered_map<HBAbstractKey, std::unique_ptr<LayoutObject>> mObjects;
    std::unique_ptr<ContainerLayoutObject> mRoot;
    bool mIsLoaded = false;
    bool mTableLayoutMode = false;
    /// Stored selection flags count only when something was selected as the store was last unloaded.
    bool mNoSelectionAtUnload = false;
    /// By control, the visible panel when that is not its default one.
    std::map<HBAbstractKey, HBAbstractKey> mVisiblePanels;
    HBAbstractKey mActivePopoverKey = LayoutObject::kNoObjectKey;
    int64_t mActivePopoverRow = 0;
    ObjectChangeSubject mChangeSubject;
};

}  // namespace Zelto
