// Bounds, anchoring, rotation and hit testing.

#include <algorithm>
#include <cmath>

#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {
namespace {

using namespace ObjectFlag;
using TFStyle::FillEffectValue;
using TFStyle::kNormal;
using TFStyle::kSelf;

// Added on each side when a caller asks for an expanded hit, so a 10 wide object answers over 14.
constexpr Coord kHitExpansion = 2;

/// Moves or stretches one axis of a rectangle within a space that has grown by `growth`.
void FollowAnchors(Coord& origin, Coord& extent, Coord growth, bool nearAnchor, bool farAnchor) {
    // With both anchors the far edge follows the growth and the near one stays; with the far
    // anchor alone the whole extent moves. With neither, the object drifts by half: growth 20
    // moves it by 10. With the near anchor alone nothing changes.
    if (nearAnchor && farAnchor) {
        extent += growth.Rounded();
    } else if (farAnchor) {
        origin += growth.Rounded();
    } else if (!nearAnchor) {
        origin += (growth / 2).Rounded();
    }
}

/// The extent is taken from where the first cell ends, so that the cell's far edge is the one repetitions line up on.
void DivideIntoCells(Coord origin, Coord& extent, Coord& step, Coord gap, int count) {
    // A count of 3 has only 2 gaps. An extent of 98 with gap 4 gives cells of (98 - 8) / 3 = 30
    // and a step of 34, so cells start at 0, 34 and 68 and the last ends at 98. The count must not
    // be zero.
    const Coord cell = (extent - gap * (count - 1)) / count;
    extent = (cell + origin) - origin;
    step = cell + gap;
}

/// The area in which the object may be hit: a thin one is widened, so that its stroke can be.
CoordRect GetHitRect(const LayoutObject& object, bool expand) {
    // The stroke counts as at least 1, so an object with no line width, or a negative one, can
    // still be hit when it has no extent.
    int stroke = 1;
    if (IsShapeType(object.GetType())) {
        stroke = std::max(stroke, static_cast<int>(object.GetStyle().GetLineWidth(kSelf, kNormal)));
    }
    CoordRect rect = object.GetBounds();
    // Half the stroke in whole units plus one: a stroke of 5 widens by 3 on each side. Each axis
    // is tested by itself, so a thin horizontal object grows only in height.
    const Coord widening = stroke / 2 + 1;
    if (static_cast<float>(stroke) > rect.width.AsFloat()) rect.Inset(-widening, 0);
    if (static_cast<float>(stroke) > rect.height.AsFloat()) rect.Inset(0, -widening);
    if (object.GetType() == LayoutObjectType::kLine) {
        // A line may run diagonally, so its stroke reaches beyond the bounds on both axes,
        // whatever their size.
        const Coord diagonal = stroke / Coord::kSquareRootOfTwo;
        rect.Inset(-diagonal, -diagonal);
    }
    if (expand) rect.Inset(-kHitExpansion, -kHitExpansion);
    return rect;
}

}  // namespace

void LayoutObject::SetBounds(const CoordRect& bounds, bool snap) {
    if (!snap) {
        GetBounds() = bounds;
        return;
    }
    // Snapping is done in the space shifted by the parent's offset for its contents, and the
    // offset is taken off again afterwards. Rounding the local numbers directly would leave the
    // edges between whole units whenever that offset has a fraction.
    const CoordPoint offset = mParent ? mParent->GetDescendentOffset() : CoordPoint();
    const CoordRect placed = CoordRect(bounds).Offset(offset);
    // Edges only ever move outwards: with no offset, a left of 10.3 and a right of 15.8 become 10
    // and 16.
    GetBounds() = CoordRect::FromEdges(placed.left.Floor(), placed.top.Floor(), placed.Right().Ceiling(),
                                       placed.Bottom().Ceiling())
                      .Offset(-offset);
}

uint32_t LayoutObject::SetDisplayBounds(Coord dx, Coord dyTop, Coord dyBottom, uint32_t allowedAnchors,
                                        Coord /*dyView*/) {
    const uint32_t anchors = GetConstrainedAutoresizingFlags(allowedAnchors, true);
    // Starts again from the stored bounds at each call, so repeated resizing does not pile up
    // rounding.
    CoordRect& rect = mDisplayBounds = mStoredBounds;
    FollowAnchors(rect.left, rect.width, dx, anchors & kAnchorLeft, anchors & kAnchorRight);
    // The top and bottom of the space may move by different amounts. With dyTop 10 and dyBottom
    // 30, a bottom anchor moves the object by 30 and a top anchor by 10. Both anchors move it by
    // 10 and add 20 to its height; neither moves it by 10 + 10 = 20.
    if ((anchors & kVerticalAnchors) == kAnchorBottom) {
        rect.top += dyBottom.Rounded();
    } else {
        rect.top += dyTop.Rounded();
        FollowAnchors(rect.top, rect.height, dyBottom - dyTop, anchors & kAnchorTop, anchors & kAnchorBottom);
    }
    return anchors;
}

uint32_t LayoutObject::GetConstrainedAutoresizingFlags(uint32_t allowedAnchors, bool constrain) const {
    uint32_t anchors = mFlags & kAllAnchors;
    const TFLayout* layout = constrain ? GetLayout() : nullptr;
    // An object stored to the right of the layout's base width follows the right edge instead of
    // its own horizontal anchors. This holds for top-level objects and for those nested in nothing
    // but groups. The stored origin is used, so the choice does not depend on the current display
    // bounds.
    if (layout && !layout->GetLoadTableLayout() && GetGlobalStoredOrigin().x > layout->GetLayoutDef().baseWidth) {
        const bool onlyInGroups = GetOwningGroup() && !GetOwningContainer();
        if (onlyInGroups || IsTopLevelObject()) anchors = (anchors & kVerticalAnchors) | kAnchorRight;
        // Without this, the restriction below would turn the right anchor just given to a grouped
        // object back into a left one.
        if (onlyInGroups) allowedAnchors |= kHorizontalAnchors;
    }
    // Stretching or following the far edge needs both anchors of the axis to be allowed. If either
    // is missing, the object is pinned to the near edge, even one that had no anchor and would
    // have drifted.
    if ((allowedAnchors & kHorizontalAnchors) != kHorizontalAnchors) anchors = (anchors & ~kAnchorRight) | kAnchorLeft;
    if ((allowedAnchors & kVerticalAnchors) != kVerticalAnchors) anchors = (anchors & ~kAnchorBottom) | kAnchorTop;
    return anchors;
}

CoordPoint LayoutObject::ConvertPt(CoordPoint point, const LayoutObject* other, bool upward, bool useStoredBounds,
                                   bool noDescendentOffset) const {
    // The walk always climbs from the inner object to the outer one; the direction only decides
    // whether origins are added or subtracted. The point is in the space of the inner object's
    // siblings, so the climb starts at its parent.
    const LayoutObject* inner = upward ? this : other;
    const LayoutObject* outer = upward ? other : this;
    // It stops before the outer container, and before the root, whose origin is not counted. An
    // object at (3, 4) in a top-level group at (10, 20) is thus at (13, 24) globally, if the group
    // has no descendent offset. A null inner object leaves the point as it is.
    for (const LayoutObject* container = inner ? inner->mParent : nullptr;
         container && container != outer && container->mParent; container = container->mParent) {
        CoordPoint origin = (useStoredBounds ? container->mStoredBounds : container->GetBounds()).Origin();
        if (!noDescendentOffset) origin += container->GetDescendentOffset();
        point += upward ? origin : -origin;
    }
    return point;
}

CoordRect LayoutObject::ConvertBounds(const CoordRect& bounds, const LayoutObject* other, bool upward,
                                      bool useStoredBounds, bool noDescendentOffset) const {
    // Containers only shift their contents, so the size passes through unchanged.
    return {ConvertPt(bounds.Origin(), other, upward, useStoredBounds, noDescendentOffset), bounds.Size()};
}

CoordRect LayoutObject::GetGlobalBounds() const { return ConvertBounds(GetBounds(), nullptr, true); }

CoordRect LayoutObject::GetGlobalDisplayBounds() const { return ConvertBounds(mDisplayBounds, nullptr, true); }

CoordPoint LayoutObject::GetGlobalStoredOrigin() const {
    return ConvertPt(mStoredBounds.Origin(), nullptr, true, true);
}

bool LayoutObject::CompareByPosition(const LayoutObject* a, const LayoutObject* b) {
    const auto position = [](const LayoutObject* object) {
        const CoordRect bounds = object->GetGlobalBounds();
        // Top goes in the high half of the key and left in the low half, giving reading order: top
        // 2, left 5 is 131077 and comes before top 3, left 0, which is 196608.
        return (static_cast<uint32_t>(bounds.top.AsShort()) << 16) + static_cast<uint32_t>(bounds.left.AsShort());
    };
    return position(a) < position(b);
}

float LayoutObject::GetRotationDegrees(int16_t rotation) {
    // Rotation is held in tenths of a degree, and only right angles are honoured; any other value
    // counts as unrotated.
    const bool rightAngle = rotation == kQuarterTurn || rotation == kHalfTurn || rotation == kThreeQuarterTurn;
    return rightAngle ? static_cast<float>(rotation) / 10 : 0;
}

void LayoutObject::UnrotateRect(CoordRect& rect) const {
    // A half turn leaves a rectangle's bounds as they were, so only quarter turns matter. A 40 by
    // 10 rectangle at (0, 0) turns about its center (20, 5) into a 10 by 40 one at (15, -15).
    if (mRotation == kQuarterTurn || mRotation == kThreeQuarterTurn) {
        rect = rect.GetRotatedBounds(GetRotationDegrees(mRotation), rect.Center());
    }
}

CoordRect LayoutObject::GetUnrotatedBounds() const {
    CoordRect bounds = GetBounds();
    UnrotateRect(bounds);
    return bounds;
}

// The point must be in the same space as the object's bounds. The cheap rectangle test comes
// first, and only then is the kind asked for its exact outline.
bool LayoutObject::PtInObject(CoordPoint point, bool expand) const {
    if (IsDeleted() || IsHiddenColumn()) return false;
    const CoordRect rect = GetHitRect(*this, expand);
    if (!rect.Contains(point)) return false;

    using enum LayoutObjectType;
    // A tab control is not hit as a whole; its panels answer instead, through the control.
    if (GetType() == kNone || GetType() == kTab) return false;
    if (const auto* shape = As<ShapeLayoutObject>()) {
        // A line gets its real bounds, since its end points are derived from them; the other
        // shapes get the widened rectangle.
        if (GetType() == kLine) return shape->PtInLine(point, GetBounds(), expand);
        return GetType() == kOval ? shape->PtInOval(point, rect, expand) : shape->PtInRect(point, rect, expand);
    }
    if (const auto* portal = As<PortalLayoutObject>()) return portal->PtInPortal(point, rect, expand);
    if (const auto* panel = As<TabLayoutObject::Panel>()) {
        const TabLayoutObject* control = panel->GetTabControl();
        // The control is tested in its own space, so its rectangle starts at zero. A panel without
        // a control cannot be hit.
        return control && control->PtInTabControl(point, {CoordPoint(), control->GetBounds().Size()}, *panel);
    }
    return true;
}

Coord LayoutObject::GetEffectiveLineWidth() const {
    const double width = mStyle->GetLineWidth(kSelf, kNormal);
    // A negative width stands for a hairline; zero stays zero.
    return width < 0 ? kHairlineWidth : width;
}

void LayoutObject::InsetBoundsByBorder(const LayoutObject& object, CoordRect& rect) {
    const ObjectStyle& style = object.GetStyle();
    const Coord line = object.GetEffectiveLineWidth();
    if (!style.IsBorderTransparent(kSelf, kNormal)) rect.Inset(line, line);
    // Fill effects take room only when there is a background.
    if (style.IsBackgroundTransparent(kSelf, kNormal)) return;
    // An effect is at least one unit wide, even without a line. An embossed object with a visible
    // line of 3 loses 3 for the line and 3 more for the effect on each side.
    InsetByEffects(rect, std::max(Coord::kOne, line), style.GetValue(kSelf, kNormal, TFStyle::kFillEffect));
}

void LayoutObject::InsetByEffects(CoordRect& rect, Coord width, FillEffectValue effect) {
    // Embossing and engraving take room on all four sides, a drop shadow on two only.
    if (effect == FillEffectValue::kEmbossed || effect == FillEffectValue::kEngraved) rect.Inset(width, width);
    if (effect == FillEffectValue::kDropShadow) rect.Inset(0, 0, width, width);
}

void LayoutObject::ComputeDeltaH(CoordRect& rect, Coord& delta, Coord gap, int16_t count) {
    // The sign of the count is dropped: -3 divides the width just as 3 does.
    DivideIntoCells(rect.left, rect.width, delta, gap, std::abs(count));
}

void LayoutObject::ComputeDeltaV(CoordRect& rect, Coord& delta, Coord gap, int16_t count) {
    DivideIntoCells(rect.top, rect.height, delta, gap, count);
}

void LayoutObject::CalcLineGeometryPoints(const CoordRect& rect, uint32_t flags, Coord /*width*/, CoordPoint& first,
                                          CoordPoint& second) {
    // Without flags the line runs from the bottom right corner to the top left one. Each flag
    // swaps one axis, so kLineRunsRight alone gives bottom left to top right.
    first = {rect.Right(), rect.Bottom()};
    second = rect.Origin();
    if (flags & kLineRunsRight) std::swap(first.x, second.x);
    if (flags & kLineRunsDown) std::swap(first.y, second.y);
}

void LayoutObject::CalcLineStrokePoints(const CoordRect& rect, uint32_t flags, Coord width, CoordPoint& first,
                                        CoordPoint& second) {
    CalcLineGeometryPoints(rect, flags, width, first, second);
    const float half = width.AsFloat() / 2;
    const float dx = (second.x - first.x).AsFloat();
    const float dy = (second.y - first.y).AsFloat();
    float across = 0;
    float down = half;
    if (dx != 0) {
        const float slope = std::abs(dy / dx);
        // Half the width is shared between the axes by slope, so that across and down add up to
        // it. For width 4 and a line from (0, 0) to (10, 30), the slope is 3, across is 0.5 and
        // down is 1.5. The ends become (-0.5, -1.5) and (10.5, 31.5). A vertical line skips this
        // division by zero and is lengthened by the full half.
        across = half / (slope + 1);
        down = slope * across;
    }
    const CoordPoint extension{dx > 0 ? across : -across, dy > 0 ? down : -down};
    first -= extension;
    second += extension;
}

bool LayoutObject::IsLineSlopePositive(uint32_t flags) {
    // Exactly one flag set means the line rises to the right; with both or neither it falls.
    return ((flags & kLineRunsRight) != 0) != ((flags & kLineRunsDown) != 0);
}

}  // namespace Zelto
