// Where the active object is on the screen.

#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/session/TFWindowModel.h"
#include "engine/style/vocabulary/Component.h"
#include "engine/style/vocabulary/State.h"

namespace Zelto {

namespace {

/// In layout coordinates.
CoordRect GetRepetitionFrame(const FieldLayoutObject& field, int16_t repetition, bool outer) {
    // Repetition 0 stands for the field as a whole, so its full bounds come back and `outer` makes
    // no difference.
    if (repetition == 0) return field.GetGlobalBounds();
    Coord stepH;
    Coord stepV;
    CoordRect frame;
    // Repetitions are counted within the data, but the frame is asked for by place on the layout,
    // starting at 1. If the field spec starts at repetition 3, repetition 5 gives 5 - 3 + 1 = 3,
    // the third one shown.
    const auto shown = static_cast<int16_t>(repetition - field.GetFieldSpec().GetRepetition() + 1);
    field.CalcFieldFrame(shown, stepH, stepV, frame, {.outer = outer});
    return field.ConvertBounds(frame, nullptr, true);
}

/// Turns both about the origin of `outer`, which it keeps.
void TurnUpright(Coord degrees, CoordRect& inner, CoordRect& outer) {
    // The origin is copied first because `outer` is overwritten below. Both rectangles have to
    // turn about the same point, or `inner` would shift inside `outer`.
    const CoordPoint origin = outer.Origin();
    inner = inner.GetRotatedBounds(-degrees, origin);
    outer = outer.GetRotatedBounds(-degrees, origin);
    // The turn can move the top left corner, and this is the way back to it. With the origin at
    // (10, 20) and a turned `outer` at (-30, 20), both move by (40, 0), which keeps the distance
    // between them.
    const CoordPoint back{origin.x - outer.left, origin.y - outer.top};
    inner.Offset(back);
    outer.Offset(back);
}

bool IsBorderedPopUpMenu(const FieldLayoutObject& field) {
    const ObjectStyle& style = field.GetStyle();
    return field.GetDisplayType() == FieldDisplayType::kPopUpMenu &&
           style.GetLineWidth(TFStyle::kSelf, TFStyle::kNormal) != 0 &&
           !style.IsBorderTransparent(TFStyle::kSelf, TFStyle::kNormal);
}

}  // namespace

// Passes no place for unrotated bounds, so a rotated field keeps the frames it has on the layout.
// The offset is vertical only and depends on the row.
bool ActiveObjectBase::CalcFrames(const DBCursor& cursor, const LayoutObject& object, int64_t row, int16_t repetition,
                                  CoordRect& inner, CoordRect& outer, frameRelativeT) {
    AdjustBounds(object, repetition, {0, mWindow.GetObjectOffset(object, cursor, row)}, inner, outer, nullptr);
    return true;
}

// A field gets separate outer and inner frames; for other objects the two are equal. `unrotated`
// is written only when it is given and the field is rotated, so a caller must set it beforehand or
// check the rotation itself.
void ActiveObjectBase::AdjustBounds(const LayoutObject& object, int16_t repetition, const CoordPoint& offset,
                                    CoordRect& inner, CoordRect& outer, CoordRect* unrotated) const {
    const auto* field = object.As<FieldLayoutObject>();
    if (!field) {
        outer = object.GetGlobalBounds().Offset(offset);
        if (const auto* tabs = object.As<TabLayoutObject>()) {
            // Only the strip of tabs counts, not the panel under it: an effect width of 2 and a
            // tab height of 20 give a height of 22.
            outer.height = tabs->GetTabEffectWidth() + tabs->GetTabHeight();
        }
        inner = outer;
        return;
    }

    outer = GetRepetitionFrame(*field, repetition, true).Offset(offset);
    inner = GetRepetitionFrame(*field, repetition, false).Offset(offset);
    if (const float degrees = LayoutObject::GetRotationDegrees(field->GetRotation()); unrotated && degrees != 0) {
        *unrotated = outer;
        TurnUpright(degrees, inner, outer);
    }
    // Its shadow takes a point on the right and below.
    if (IsBorderedPopUpMenu(*field)) inner.Inset(1, 1, 2, 2);
}

// Uses the row of the active portal. Without an original layout object the offset is zero.
Coord ActiveObjectBase::GetObjectOffset() const {
    const LayoutObject* object = GetOriginalLayoutObj();
    return object ? mWindow.GetObjectOffset(*object, mWindow.GetCursor(), GetPortalRow()) : Coord();
}

bool ActiveObjectBase::ResizeToWindow() {
    const LayoutObject* original = IsInDataEntry() ? GetOriginalLayoutObj() : nullptr;
    if (!original) return false;

    // The copy has no container, so it is in layout coordinates.
    LayoutObject& copy = mDescriptor.GetObject();
    const CoordRect bounds = original->GetGlobalDisplayBounds();
    // Copied before the bounds are compared, so the display mode is brought up to date even when
    // the size has not changed.
    copy.SetVolatileFlag(VolatileFlag::kDisplayMode, original->IsInDisplayMode());
    // True is returned only when the bounds differed and SetupBounds has run.
    if (copy.GetDisplayBounds() == bounds) return false;
    copy.GetDisplayBounds() = bounds;
    SetupBounds();
    return true;
}

}  // namespace Zelto
