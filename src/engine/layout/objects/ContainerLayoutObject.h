#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectList.h"

namespace Zelto {

/// An object with members, from the back to the front. It takes over what it accepts, from the caller or from another
/// container, and enters it into its store; what is removed or cleared is destroyed.
class ContainerLayoutObject : public LayoutObject, public ILayoutObjectList {
public:
    /// Walks are recursive, so a container that lies this deep takes no members.
    static constexpr size_t kMaxNestingDepth = 256;

    /// Only a store's root is made with a store.
    explicit ContainerLayoutObject(LayoutObjectStore* store = nullptr) : mStore(store) {}
    ~ContainerLayoutObject() override;

    /// Whether this kind of container holds that kind of object.
    virtual bool CanAdd(const LayoutObject* object) const { return object != nullptr; }
    /// Whether the user may drop it here: portals do not nest.
    virtual bool CanAcceptAsChild(LayoutObjectType type) const;
    virtual bool CanAcceptAsChild(const LayoutObject& object) const;

    /// Refuses what CanAdd does, an object of another store, the container itself and whatever encloses it.
    bool Insert(LayoutObject* object, size_t index) override;
    using ILayoutObjectList::Add;
    /// The new member; null, with the object destroyed, when it is refused.
    template <class T>
    T* Add(std::unique_ptr<T> object) {
        return Add(object.get()) ? object.release() : nullptr;
    }
    /// `root.AddNew<ShapeLayoutObject>(LayoutObjectType::kOval)`
    template <class T, class... Args>
    T* AddNew(Args&&... args) {
        return Add(std::make_unique<T>(std::forward<Args>(args)...));
    }
    void Remove(LayoutObject* object) override;
    void Clear() override;
    /// Unlinks a member, which stays in the store. Outside a store the caller then owns it.
    void Detach(LayoutObject* object);
    using LayoutObject::Replace;
    /// Destroys `member` and puts `replacement` in its place; with `reparent` that takes over its members.
    void Replace(LayoutObject* member, LayoutObject* replacement, bool reparent);
    /// Moves the members to the end of `destination`, without asking it or entering them into its store.
    void ReparentChildren(ContainerLayoutObject& destination);
    void Resize(size_t count) override { mMembers.Resize(count); }
    Container& GetContainer() override { return mMembers.GetContainer(); }
    const Container& GetContainer() const override { return mMembers.GetContainer(); }

    LayoutObjectStore* GetLayoutObjectStore() const override { return mStore; }
    /// Enters the container and all below it into a store.
    void SetLayoutObjectStore(LayoutObjectStore& store);
    /// Enters a newly linked member into the container's store, and tells the store's observers.
    void AddToLayoutObjectStore(LayoutObject& member);

    void PrepareForDelete() override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    std::string DebugStr() const override;
    std::string DebugStrDetailed() const override;
    std::string DebugStrChildren(const std::string& indent = {}) const;

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;
    /// Scales the members that are selected and not locked as one size is to another. An empty extent scales nothing.
    void ScaleSelectedMembers(CoordSize from, CoordSize to, bool snap);
    static CoordRect Scaled(const CoordRect& rect, CoordSize from, CoordSize to);
    /// Whether `object` is the placeholder for a newer object that may well belong among members of those kinds.
    static bool IsPlaceholderFor(const LayoutObject& object, std::initializer_list<LayoutObjectType> types);
    /// The key of the member at the place that `key` has among the members of `source`; kNoObjectKey for none.
    HBAbstractKey GetCorrespondingKey(const ContainerLayoutObject& source, const HBAbstractKey& key) const;

private:
    friend class LayoutObjectStore;

    bool CanLink(const LayoutObject& object) const;

    LayoutObjectList mMembers;
    LayoutObjectStore* mStore;
};

}  // namespace Zelto
