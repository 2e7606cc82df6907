#pragma once

#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/interfaces/ObjectInterfaces.h"

namespace Zelto {

/// A rectangle in whole points.
struct XRect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;

    void Set(const CoordRect& rect) {
        *this = {rect.top.AsShort(), rect.left.AsShort(), rect.Bottom().AsShort(), rect.Right().AsShort()};
    }
};

/// A line, a rectangle, a rounded rectangle or an oval.
class ShapeLayoutObject : public LayoutObject, public IRenderFormat {
public:
    explicit ShapeLayoutObject(LayoutObjectType type) : mShapeType(type) {}

    LayoutObjectType GetType() const override { return mShapeType; }
    unistring GetTypeName() const override;
    /// The style follows the new kind.
    void SetType(LayoutObjectType type);
    std::unique_ptr<PasteStyleStrategy> GetPasteStyleStrategy(const CopiedObjectStyle& copied) const override;
    static std::unique_ptr<ShapeLayoutObject> Create(LayoutObjectType type);
    std::unique_ptr<LayoutObject> Create() const override;
    bool Serialize(TFLayoutPB::LayoutObject& message) const override;
    bool Deserialize(const TFLayoutPB::LayoutObject& message) override;

    uint8_t GetRenderFormat() const override { return mRenderFormat; }
    void SetRenderFormat(uint8_t format) override { mRenderFormat = format; }

    /// A horizontal or vertical line stays so, however it is anchored.
    uint32_t SetDisplayBounds(Coord dx, Coord dyTop, Coord dyBottom, uint32_t allowedAnchors, Coord dyView) override;
    // For a point that is known to lie in `rect`.
    bool PtInLine(CoordPoint point, CoordRect rect, bool expand) const;
    bool PtInRect(CoordPoint /*point*/, const CoordRect& /*rect*/, bool /*expand*/) const { return true; }
    bool PtInOval(CoordPoint point, const CoordRect& rect, bool /*expand*/) const { return rect.OvalContains(point); }

protected:
    void CopyImpl(const LayoutObject& source, const CopyContext& context) override;

private:
    LayoutObjectType mShapeType;
    uint8_t mRenderFormat = 0;
    Unknowns mUnknownFields;
};

}  // namespace Zelto
