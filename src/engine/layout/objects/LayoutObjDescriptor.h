#pragma once

#include <memory>

#include "basekit/core/NotificationSubject.h"
#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/LayoutObject.h"

namespace Zelto {

/// A snapshot of one object that stays valid whatever happens to the store: a copy without members, whose bounds are in
/// layout coordinates, and the object's attributes.
class LayoutObjDescriptor : public NotificationObserver {
public:
    LayoutObjDescriptor();

    /// False, leaving the descriptor empty, when the store has no such object.
    bool Load(const LayoutObjectStore& store, const HBAbstractKey& key);
    /// Takes over an object that is in no store; the key and the attributes stay.
    void SetObject(std::unique_ptr<LayoutObject> object);
    /// Drops the cached style values.
    void Update(NotificationSubject* subject, void* data) override;

    /// The key of the original; kNoObjectKey when empty.
    const HBAbstractKey& GetKey() const { return mKey; }
    void SetKey(const HBAbstractKey& key) { mKey = key; }
    /// A plain LayoutObject when empty.
    LayoutObject& GetObject() const { return *mObject; }
    TLayoutObjectAttrs& GetAttrs() { return mAttrs; }
    const TLayoutObjectAttrs& GetAttrs() const { return mAttrs; }

private:
    HBAbstractKey mKey = LayoutObject::kNoObjectKey;
    std::unique_ptr<LayoutObject> mObject;
    TLayoutObjectAttrs mAttrs;
};

}  // namespace Zelto
