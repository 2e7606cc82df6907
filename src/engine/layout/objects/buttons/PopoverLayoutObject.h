#pragma once

#include <cstdint>

#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/interfaces/LayoutObjectExtendedAttrs.h"

namespace Zelto {

/// Objects that are hidden until a button opens them. Wherever it lies in the tree, a popover belongs to the part and
/// the portal of its button.
class PopoverLayoutObject : public ContainerLayoutObject, public LayoutObjectExtendedAttrs {
public:
    enum PopoverObjFlagValues : uint32_t {
        kPopoverFlagDynamicTitle = 0x1,  ///< The title formula is more than a text constant.
    };

    /// The side of its button on which a popover opens. The numbers are stored.
    enum class Edge : uint32_t { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

    static constexpr CoordRect kInitialPopoverSize{0, 0, 290, 400};

    PopoverLayoutObject();

    LayoutObjectType GetType() const override { return LayoutObjectType::kPopover; }
    unistring GetTypeName() const override;
    unistring GetObjectDisplayName() const override;
    bool CanHaveScriptTrigger() const override { return true; }
    std::unique_ptr<PasteStyleStrategy> GetPasteStyleStrategy(const CopiedObjectStyle& copied) const override;
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;

    const HBAbstractKey& GetButtonKey() const { return mButtonKey; }
    void SetButtonKey(const HBAbstractKey& key) { mButtonKey = key; }
    /// Null when the key names nothing, or an object whose own place depends on this popover.
    LayoutObject* GetButtonObject() const;
    PortalLayoutObject* GetOwningPortal() const override;
    using LayoutObject::FindPart;
    using LayoutObject::FindPartIgnoringParent;
    int16_t FindPart(LayoutPartListIter& parts, LayoutPart*& part) const override;
    int16_t FindPartIgnoringParent(LayoutPartListIter& parts, LayoutPart*& part) const override;

    bool IsVisible() const { return mVisible; }
    /// Becomes the store's active popover for that portal row, or leaves the store without one.
    void SetVisible(bool visible, int64_t row = 0);

    uint32_t GetPopoverFlags() const { return mPopoverFlags; }
    void SetPopoverFlags(uint32_t flags) { mPopoverFlags = flags; }
    bool HasPopoverFlag(uint32_t bits) const { return (mPopoverFlags & bits) != 0; }
    void SetPopoverFlag(uint32_t bits, bool on) { mPopoverFlags = WithBits(mPopoverFlags, bits, on); }
    Edge GetPosition() const { return mPosition; }
    void SetPosition(Edge position) { mPosition = position; }

    Formula GetTitleCalc() const;
    Error GetTitleCalcText(Text& text) const;
    Error SetTitleCalcText(const Text& text);

    void SetBounds(const CoordRect& bounds, bool snap = false) override;
    /// Follows the whole view, not a part.
    uint32_t SetDisplayBounds(Coord dx, Coord dyTop, Coord dyBottom, uint32_t allowedAnchors, Coord dyView) override;
    /// Leaves that many points above and below the title.
    void SetPaddingTop(double top, const TFStyle::State& state);

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    HBAbstractKey mButtonKey = kNoObjectKey;
    uint32_t mPopoverFlags = 0;
    Edge mPosition = Edge::kRight;
    bool mVisible = false;
    Unknowns mUnknownFields;
};

}  // namespace Zelto
