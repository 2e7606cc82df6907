#pragma once

#include "engine/layout/objects/buttons/ButtonLayoutObject.h"

namespace Zelto {

/// A button that opens a popover. A copy with children gets a copy of the popover.
class PopoverButtonLayoutObject : public ButtonLayoutObject {
public:
    LayoutObjectType GetType() const override { return LayoutObjectType::kPopoverButton; }
    unistring GetTypeName() const override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;
    bool Validate() const override;

    const HBAbstractKey& GetPopoverKey() const { return mPopoverKey; }
    void SetPopoverKey(const HBAbstractKey& key) { mPopoverKey = key; }
    /// Null when the key names no popover.
    PopoverLayoutObject* GetPopoverObject() const;
    /// Makes this button and a popover of the same store name each other.
    void LinkPopover(PopoverLayoutObject& popover);

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    HBAbstractKey mPopoverKey = kNoObjectKey;
    /// Stops the copy of a popover that, in a damaged layout, holds its own button.
    mutable bool mCopyingPopover = false;
};

}  // namespace Zelto
