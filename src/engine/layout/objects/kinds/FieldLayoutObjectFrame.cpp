// Where the repetitions of a field lie within its bounds.

#include <cstdlib>
#include <utility>

#include "engine/layout/objects/interfaces/BorderWidths.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {
namespace {

using TFStyle::kNormal;
using TFStyle::kSelf;

/// A border or a separator that is not drawn still takes this much room.
constexpr Coord kAbsentBorderWidth = 1;
// This and the icon width are taken from the width of the value's frame. A single drop-down list
// with scroll bar and icon loses 12 + 16 = 28.
constexpr Coord kScrollBarWidth = 12;
constexpr Coord kIconWidth = 16;

/// The direction in which repetitions run.
struct Axis {
    // Pointers to members let the same arithmetic serve stacked repetitions, with top and height,
    // and those side by side, with left and width.
    Coord CoordRect::*origin;
    Coord CoordRect::*extent;

    Coord End(const CoordRect& rect) const { return rect.*origin + rect.*extent; }
};

// A count of 0 is treated like a negative one, as horizontal.
constexpr Axis GetAxis(int16_t count) {
    return count > 0 ? Axis{&CoordRect::top, &CoordRect::height} : Axis{&CoordRect::left, &CoordRect::width};
}

/// The room of all repetitions together.
struct Area {
    // The outer frame still contains the borders, while the content lies within them and is what
    // the repetitions and their separators divide up.
    CoordRect outer;
    CoordRect content;
    Coord separator = kAbsentBorderWidth;
};

Area GetBorderedArea(const ObjectStyle& style, CoordRect bounds, bool isTemplate,
                     const FieldLayoutObject::FrameOptions& options) {
    const BorderWidths border({style, kSelf, kNormal}, kAbsentBorderWidth);
    // The bottom width of the repeat border serves as the separator in both directions.
    const Coord separator = BorderWidths({style, TFStyle::kRepeatBorder, kNormal}, kAbsentBorderWidth).bottom;
    if (options.adjust && isTemplate) {
        // With a border of 3 and a separator of 1, a height of 50 becomes 52. After the inset by 3
        // the content ends at 49, as if only the separator stood at that end.
        bounds.*GetAxis(options.newCount).extent += (options.newCount > 0 ? border.bottom : border.right) - separator;
    }
    Area area{bounds, bounds, separator};
    area.content.Inset(border.left, border.top, border.right, border.bottom);
    const TFStyle::FillEffectValue effect = style.GetValue(kSelf, kNormal, TFStyle::kFillEffect);
    LayoutObject::InsetByEffects(area.content, border.top, effect);
    // The content gives up the room for effects in any case, the outer frame only if the caller
    // doesn't want them included.
    if (!options.includeEffects) LayoutObject::InsetByEffects(area.outer, border.top, effect);
    return area;
}

/// The outer frame that the field would have with one repetition of the present size.
CoordRect GetTemplateFrame(const Area& area, int16_t count, Coord& stepH, Coord& stepV) {
    CoordRect cell = area.content;
    // Both steps are worked out, since the caller may be about to change direction. Across the
    // present direction there is one repetition, hence the 1.
    LayoutObject::ComputeDeltaH(cell, stepH, area.separator, count < 0 ? count : 1);
    LayoutObject::ComputeDeltaV(cell, stepV, area.separator, count > 0 ? count : 1);
    const Axis axis = GetAxis(count);
    CoordRect frame = area.outer;
    // Takes off what the other repetitions occupy and keeps the borders. With an outer height of
    // 66, a content of 62 and a cell of 20, 66 - 42 = 24 is left.
    frame.*axis.extent -= area.content.*axis.extent - cell.*axis.extent;
    return frame;
}

CoordRect GetCellFrame(const Area& area, int16_t count, int16_t repetition, bool outer, Coord& stepH, Coord& stepV) {
    CoordRect cell = area.content;
    // The step across the direction of the repetitions stays 0.
    stepH = stepV = 0;
    if (count > 0) {
        LayoutObject::ComputeDeltaV(cell, stepV, area.separator, count);
    } else {
        LayoutObject::ComputeDeltaH(cell, stepH, area.separator, count);
    }
    const Axis axis = GetAxis(count);
    cell.*axis.origin += (count > 0 ? stepV : stepH) * (repetition - 1);
    if (!outer) return cell;

    // An outer frame takes in the separators on both sides, or else the border at that end.
    CoordRect frame = area.outer;
    // Neighbouring outer frames overlap by the separator. With three stacked cells of 20, a step
    // of 21, content from 2 and an outer height of 66, they run from 0 to 23, 22 to 44 and 43 to
    // 66.
    if (repetition != 1) frame.*axis.origin = cell.*axis.origin - area.separator;
    const Coord end = repetition == std::abs(count) ? axis.End(area.outer) : axis.End(cell) + area.separator;
    frame.*axis.extent = end - frame.*axis.origin;
    return frame;
}

}  // namespace

CoordRect FieldLayoutObject::CalcUnrotatedFrame(int16_t repetition, Coord& stepH, Coord& stepV,
                                                const FrameOptions& options) const {
    const CoordRect bounds = GetUnrotatedBounds();
    const bool single = GetRepetitionCount() == 1;
    // This return and the next leave the steps unwritten, which is why callers start them at 0.
    // Repetition 0 is kept out because it may have to adjust the border.
    if (repetition != 0 && single && options.outer && options.includeEffects) return bounds;
    if (repetition != 0 && single && options.outer && !options.steps) return CalcOuterFrameOfOne(bounds);

    // A pop-up menu takes its full bounds, without borders or effects, and has the default
    // separator of 1.
    const Area area = mDisplayType == FieldDisplayType::kPopUpMenu
                          ? Area{bounds, bounds}
                          : GetBorderedArea(GetStyle(), bounds, repetition == 0, options);
    if (repetition == 0) return GetTemplateFrame(area, mNumOfReps, stepH, stepV);

    CoordRect frame = mNumOfReps == 0 || (single && !options.outer)
                          ? area.content
                          : GetCellFrame(area, mNumOfReps, repetition, options.outer, stepH, stepV);
    // Scroll bar and icon narrow only the place of the value; an outer frame includes them.
    if (options.outer) return frame;
    if (single && HasFieldFlag(kFieldFlagScrollBar) && !HasFieldFlag(kFieldFlagNoScrollBarSpace)) {
        frame.width -= kScrollBarWidth;
    }
    if (HasIcon()) frame.width -= kIconWidth;
    return frame;
}

// The cell of one repetition takes the whole of the bordered area, whose outer frame is the bounds less the effects.
CoordRect FieldLayoutObject::CalcOuterFrameOfOne(CoordRect bounds) const {
    if (mDisplayType == FieldDisplayType::kPopUpMenu) return bounds;
    const TFStyle::FillEffectValue effect = GetStyle().GetValue(kSelf, kNormal, TFStyle::kFillEffect);
    // Without an effect the border widths are not read at all.
    if (effect == TFStyle::FillEffectValue::kNone) return bounds;
    // Uses the top border, as GetBorderedArea does, so that the frame is the same as on the longer
    // way.
    LayoutObject::InsetByEffects(bounds, BorderWidths({GetStyle(), kSelf, kNormal}, kAbsentBorderWidth).top, effect);
    return bounds;
}

void FieldLayoutObject::CalcFieldFrame(int16_t repetition, Coord& stepH, Coord& stepV, CoordRect& frame,
                                       const FrameOptions& options) const {
    frame = CalcUnrotatedFrame(repetition, stepH, stepV, options);
    const float degrees = GetRotationDegrees(GetRotation());
    if (!options.rotate || degrees == 0) return;
    // The frame was laid out unturned, so it is turned about the centre of the object's bounds,
    // not about its own.
    frame = frame.GetRotatedBounds(degrees, GetBounds().Center());
    // Each quarter turn moves the vertical step to the horizontal and the negated horizontal one
    // to the vertical: (0, 21) becomes (21, 0), then (0, -21).
    for (int turned = 0; turned < GetRotation(); turned += kQuarterTurn) stepH = std::exchange(stepV, -stepH);
}

void FieldLayoutObject::ApplyRepetitions(int16_t count, bool adjust) {
    Coord stepH;
    Coord stepV;
    CoordRect frame;
    // Has to come before mNumOfReps changes, since the size of a repetition follows from the old
    // count and the present bounds.
    CalcFieldFrame(0, stepH, stepV, frame,
                   {.outer = true, .includeEffects = true, .adjust = adjust, .newCount = count});
    mNumOfReps = count;
    if (const int further = GetRepetitionCount() - 1; further > 0) {
        Coord& extent = frame.*GetAxis(count).extent;
        // Rounding comes before multiplying, so the object grows by a multiple of the rounded
        // step: 24 with a step of 21 and three repetitions gives 24 + 42 = 66.
        extent = extent.Rounded() + (count > 0 ? stepV : stepH).Rounded() * further;
    }
    // The frame was asked for without rotation so that it could grow along its own axis; it is
    // turned now, about the centre of the old bounds.
    GetBounds() = frame.GetRotatedBounds(GetRotationDegrees(GetRotation()), GetBounds().Center());
    // The cast gives null when there is no parent or it is not a group, and then there is nothing
    // to update.
    auto* group = dynamic_cast<GroupLayoutObject*>(GetParent());
    if (group && !adjust) group->UpdateBoundsBasedOnChildren();
}

}  // namespace Zelto
