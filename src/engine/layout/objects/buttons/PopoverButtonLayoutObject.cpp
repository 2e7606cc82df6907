/*
 * Ties a button to its popover through keys that name each other, and carries that tie through
 * storing and copying. The button holds no pointer: GetPopoverObject looks the key up in the store
 * at each call, so a button outside a store has no popover. LinkPopover copies both keys as they
 * are at that moment, so both objects must have received theirs before.
 */
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"

#include "basekit/core/ScopedSetter.h"
#include "datacore/resource/DBResource.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "strings/style.h"

namespace Zelto {

unistring PopoverButtonLayoutObject::GetTypeName() const { return Localized(StringId::kSubObjectPopoverButton); }

std::unique_ptr<LayoutObject> PopoverButtonLayoutObject::Create() const {
    return std::make_unique<PopoverButtonLayoutObject>();
}

bool PopoverButtonLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!ButtonLayoutObject::Serialize(message)) return false;
    TFLayoutPB::PopoverButtonLayoutObject& stored = *message.mutable_popoverbuttonobj();
    WriteButtonFields(stored);
    if (mPopoverKey != kNoObjectKey) stored.set_popoverkey(mPopoverKey.GetSerialKeyValue());
    return true;
}

bool PopoverButtonLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!ButtonLayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::PopoverButtonLayoutObject& stored = message.popoverbuttonobj();
    ReadButtonFields(stored);
    if (stored.has_popoverkey()) mPopoverKey.SetSerialKeyValue(stored.popoverkey());
    return true;
}

void PopoverButtonLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    ButtonLayoutObject::CopyImpl(source, context);
    const auto* original = source.As<PopoverButtonLayoutObject>();
    // The original's popover key is not taken over, since it names the popover that belongs to the
    // original. The copy keeps its own key unless a cloned popover is linked below.
    if (!original || !context.withChildren || original->mCopyingPopover) return;

    // Only a store can hold the copy of the popover, and give it a key.
    const PopoverLayoutObject* popover = original->GetPopoverObject();
    LayoutObjectStore* store = GetLayoutObjectStore();
    if (!popover || !store) return;
    // The mark is set on the original because that is the object met again. If popover P holds its
    // own button B, cloning P copies B once more, and that inner copy returns at the check above
    // instead of cloning P without end.
    const ScopedSetter copying(original->mCopyingPopover, true);
    LinkPopover(*popover->Clone(store)->As<PopoverLayoutObject>());
}

bool PopoverButtonLayoutObject::Validate() const {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    const LayoutObject* target = store ? store->Get(mPopoverKey) : nullptr;
    // A placeholder may be a popover of a newer version.
    return target && (target->GetType() == LayoutObjectType::kPopover || target->IsUnknownType());
}

PopoverLayoutObject* PopoverButtonLayoutObject::GetPopoverObject() const {
    const LayoutObjectStore* store = GetLayoutObjectStore();
    return store ? store->Get<PopoverLayoutObject>(mPopoverKey) : nullptr;
}

void PopoverButtonLayoutObject::LinkPopover(PopoverLayoutObject& popover) {
    mPopoverKey = popover.GetKey();
    popover.SetButtonKey(GetKey());
}

}  // namespace Zelto
