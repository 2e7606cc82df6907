/*
 * Implements four drawn shapes as one class, in which the stored kind picks the display name and
 * turns on the handling that lines need. The kind comes from the constructor, SetType, a stored
 * message or a copied object, and the setter and the reader both refuse a kind that is no shape.
 * Lines differ from the rest in resizing, where a flat one must not be stretched thick, and in hit
 * testing, which measures the distance to the stroke.
 */
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"

#include <cmath>

#include "datacore/resource/DBResource.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/style/store/ObjectStyle.h"
#include "strings/style.h"

namespace Zelto {
namespace {

// How far from a line's stroke a point still hits it.
constexpr int kLineTolerance = 2;
// Used instead of the smaller tolerance when the caller asks for an expanded hit area.
constexpr int kExpandedLineTolerance = 6;

}  // namespace

unistring ShapeLayoutObject::GetTypeName() const {
    switch (mShapeType) {
        case LayoutObjectType::kLine: return Localized(StringId::kSubObjectLine);
        case LayoutObjectType::kRect: return Localized(StringId::kSubObjectRectangle);
        case LayoutObjectType::kRoundedRect: return Localized(StringId::kSubObjectRoundedRectangle);
        case LayoutObjectType::kOval: return Localized(StringId::kSubObjectOval);
        default: return LayoutObject::GetTypeName();
    }
}

// A kind that is no shape is ignored, and kind and style stay as they were. The kind is set before
// the refresh, so that the style type is worked out from the new one.
void ShapeLayoutObject::SetType(LayoutObjectType type) {
    if (!IsShapeType(type)) return;
    mShapeType = type;
    RefreshStyleType();
}

std::unique_ptr<ShapeLayoutObject> ShapeLayoutObject::Create(LayoutObjectType type) {
    return std::make_unique<ShapeLayoutObject>(type);
}

std::unique_ptr<LayoutObject> ShapeLayoutObject::Create() const { return Create(mShapeType); }

bool ShapeLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!LayoutObject::Serialize(message)) return false;
    TFLayoutPB::ShapeLayoutObject& stored = *message.mutable_shapeobj();
    stored.set_type(static_cast<uint8_t>(mShapeType));
    stored.set_rendertype(mRenderFormat);
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool ShapeLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!LayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::ShapeLayoutObject& stored = message.shapeobj();
    // Callers go by the kind to tell an object's class, so a shape never claims to be a portal or a field.
    if (const auto type = static_cast<LayoutObjectType>(stored.type()); IsShapeType(type)) mShapeType = type;
    // A message without a render type leaves the current value alone.
    if (stored.has_rendertype()) mRenderFormat = static_cast<uint8_t>(stored.rendertype());
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void ShapeLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    LayoutObject::CopyImpl(source, context);
    const auto* original = source.As<ShapeLayoutObject>();
    if (!original) return;
    mShapeType = original->mShapeType;
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

// The base class stretches an object that is anchored on opposite sides. For a line whose height
// rounds to zero and that has both vertical anchors, the bottom anchor is cleared during the base
// call, so the line moves but keeps its height; a zero width is treated likewise with the right
// anchor.
uint32_t ShapeLayoutObject::SetDisplayBounds(Coord dx, Coord dyTop, Coord dyBottom, uint32_t allowedAnchors,
                                             Coord dyView) {
    using namespace ObjectFlag;
    const uint32_t flags = GetFlags();
    if (mShapeType == LayoutObjectType::kLine) {
        const CoordRect& bounds = GetStoredBounds();
        if (bounds.width.Rounded().IsZero() && HasAllFlags(kHorizontalAnchors)) SetFlag(kAnchorRight, false);
        if (bounds.height.Rounded().IsZero() && HasAllFlags(kVerticalAnchors)) SetFlag(kAnchorBottom, false);
    }
    const uint32_t used = LayoutObject::SetDisplayBounds(dx, dyTop, dyBottom, allowedAnchors, dyView);
    // The anchors were cleared for the calculation alone, so the flags go back to what they were
    // on entry.
    SetFlags(flags);
    return used;
}

bool ShapeLayoutObject::PtInLine(CoordPoint point, CoordRect rect, bool expand) const {
    // Turns the diagonal round by starting at the right edge with a negative width. A rectangle at
    // left 10, top 20, 30 wide and 40 high then gives a line from (40, 20) to (10, 60) instead of
    // (10, 20) to (40, 60).
    if (IsLineSlopePositive(GetFlags())) rect = {rect.Right(), rect.top, -rect.width, rect.height};
    const int stroke = static_cast<int>(std::abs(GetStyle().GetLineWidth(TFStyle::kSelf, TFStyle::kNormal)));
    XRect ends;
    ends.Set(rect);
    // A stroke of 3 gives a distance of 5, or 9 when expanded.
    return point.NearLine({ends.left, ends.top}, {ends.right, ends.bottom},
                          stroke + (expand ? kExpandedLineTolerance : kLineTolerance));
}

}  // namespace Zelto
