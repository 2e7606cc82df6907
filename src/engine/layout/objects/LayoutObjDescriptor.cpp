/*
 * Load copies an object out of its store, brings the bounds into layout coordinates and reads the
 * attributes; SetObject keeps mObject from ever being null, which GetObject relies on.
 */
#include "engine/layout/objects/LayoutObjDescriptor.h"

#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"

namespace Zelto {

LayoutObjDescriptor::LayoutObjDescriptor() : mObject(std::make_unique<LayoutObject>()) {}

bool LayoutObjDescriptor::Load(const LayoutObjectStore& store, const HBAbstractKey& key) {
    const LayoutObject* original = store.Get(key);
    mAttrs = TLayoutObjectAttrs();
    if (!original) {
        mKey = LayoutObject::kNoObjectKey;
        SetObject(nullptr);
        return false;
    }

    mKey = key;
    mObject.reset(original->CloneExcludingChildren(nullptr));
    // The copy has no container to convert through, so the original converts: left 10 in a
    // top-level group at 100 with no descendant offset gives 110.
    mObject->GetStoredBounds() = original->ConvertBounds(original->GetStoredBounds(), nullptr, true);
    if (original->IsInDisplayMode()) mObject->GetDisplayBounds() = original->GetGlobalDisplayBounds();

    mAttrs.style.UpdateFromObject(*original);
    // Asked of the original, because the copy is in no store and so has no records.
    if (const auto* attributes = original->As<IExtendedAttrs>()) attributes->GetExtendedAttrs(mAttrs);
    return true;
}

void LayoutObjDescriptor::SetObject(std::unique_ptr<LayoutObject> object) {
    mObject = object ? std::move(object) : std::make_unique<LayoutObject>();
}

void LayoutObjDescriptor::Update(NotificationSubject* /*subject*/, void* /*data*/) {
    mObject->GetStyle().ClearCache();
    mAttrs.style.ClearCache();
}

}  // namespace Zelto
