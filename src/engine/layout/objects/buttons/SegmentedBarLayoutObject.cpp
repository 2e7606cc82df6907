/*
 * Lays out a button bar, tracks its active segment, and stores and copies its state. For the
 * geometry, borders and padding come off the bounds, the rest is cut into equal parts, and
 * dividers go on the edges between them. The number of parts comes from the caller and the
 * children are not consulted, so hidden segments drop out only if the caller counts the visible
 * ones. The active segment is a stored key or the result of a formula. A bit in the bar's flags
 * tells which: setting the formula's text updates it, and copying reads it.
 */
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"

#include <algorithm>

#include "basekit/geometry/Coord3x3Matrix.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/resource/DBResource.h"
#include "engine/Zelto/TFLayout/ProtoBuf/LayoutObject.pb.h"
#include "engine/layout/objects/interfaces/BorderWidths.h"
#include "engine/style/store/ObjectStyle.h"
#include "strings/style.h"

namespace Zelto {
namespace {

using namespace TFStyle;

/// The bounds less the borders and the padding.
CoordRect GetInside(const LayoutObject& bar) {
    const BaseStyleConverter self(bar.GetStyle(), kSelf, kNormal);
    const BorderWidths border(self);
    CoordRect inside = bar.GetBounds();
    inside.Inset(border.left, border.top, border.right, border.bottom);
    // Borders thicker than the bar still leave a size of one each way, so the padding is taken
    // from a positive size. The padding can use that up in turn, which is why the caller tests for
    // an empty result.
    inside.width = std::max(inside.width, Coord::kOne);
    inside.height = std::max(inside.height, Coord::kOne);
    return inside.Inset(self.GetValue(kPaddingLeft), self.GetValue(kPaddingTop), self.GetValue(kPaddingRight),
                        self.GetValue(kPaddingBottom));
}

// Rounds the near edges up and the far edges down, so 10.4 to 50.7 becomes 11 to 50. A span
// without a whole pixel, such as 10.3 to 10.8, would run from 11 back to 10; the maximum makes it
// empty at 11 instead of negative.
CoordRect SnapInward(const CoordRect& rect) {
    const CoordPoint origin{rect.left.Ceiling(), rect.top.Ceiling()};
    return CoordRect::FromEdges(origin.x, origin.y, std::max(rect.Right().Floor(), origin.x),
                                std::max(rect.Bottom().Floor(), origin.y));
}

/// With `whole`, the parts have whole lengths, and the first ones take what is left over.
std::vector<CoordRect> Divide(CoordRect rect, unsigned count, bool vertical, bool whole) {
    // Both references point into the local copy of the rectangle. The loop moves and resizes that
    // copy along one axis, while the other axis stays as given.
    Coord& position = vertical ? rect.top : rect.left;
    Coord& extent = vertical ? rect.height : rect.width;
    // Computed before the loop, which overwrites the extent. In whole lengths, an extent of 10 for
    // 3 parts gives a length of 3 and one longer part: 4, 3 and 3, at 0, 4 and 7. The count must
    // not be zero.
    const Coord length = whole ? Coord(static_cast<double>(extent.AsLongLong() / count)) : extent / count;
    const int64_t longer = whole ? extent.AsLongLong() % count : 0;
    std::vector<CoordRect> parts;
    for (unsigned index = 0; index < count; ++index) {
        extent = index < longer ? length + 1 : length;
        parts.push_back(rect);
        position += extent;
    }
    return parts;
}

}  // namespace

unistring SegmentedBarLayoutObject::GetTypeName() const { return Localized(StringId::kSubObjectButtonBar); }

bool SegmentedBarLayoutObject::CanAdd(const LayoutObject* object) const {
    return object && (IsButtonType(object->GetType()) ||
                      IsPlaceholderFor(*object, {LayoutObjectType::kButton, LayoutObjectType::kPopoverButton}));
}

void SegmentedBarLayoutObject::Lock(bool locked) {
    SetFlag(ObjectFlag::kLocked, locked);
    // The segments take the bar's state, so unlocking the bar also unlocks a segment that had been
    // locked on its own.
    for (LayoutObject* segment : *this) segment->SetFlag(ObjectFlag::kLocked, locked);
}

std::unique_ptr<LayoutObject> SegmentedBarLayoutObject::Create() const {
    return std::make_unique<SegmentedBarLayoutObject>();
}

bool SegmentedBarLayoutObject::Serialize(TFLayoutPB::LayoutObject& message) const {
    if (!ContainerLayoutObject::Serialize(message)) return false;
    TFLayoutPB::SegmentedBarLayoutObject& stored = *message.mutable_segmentedbarobj();
    stored.set_flags(mBarFlags);
    // Without an active segment the field is left out, and reading then leaves the member as it
    // was, which is kNoObjectKey in a new object.
    if (mActiveSegmentKey != kNoObjectKey) stored.set_activesegmentkey(mActiveSegmentKey.GetSerialKeyValue());
    RestoreUnknowns(stored, mUnknownFields);
    return true;
}

bool SegmentedBarLayoutObject::Deserialize(const TFLayoutPB::LayoutObject& message) {
    if (!ContainerLayoutObject::Deserialize(message)) return false;
    const TFLayoutPB::SegmentedBarLayoutObject& stored = message.segmentedbarobj();
    if (stored.has_flags()) mBarFlags = stored.flags();
    if (stored.has_activesegmentkey()) mActiveSegmentKey.SetSerialKeyValue(stored.activesegmentkey());
    SaveUnknowns(stored, mUnknownFields);
    return true;
}

void SegmentedBarLayoutObject::CopyImpl(const LayoutObject& source, const CopyContext& context) {
    ContainerLayoutObject::CopyImpl(source, context);
    const auto* original = source.As<SegmentedBarLayoutObject>();
    if (!original) return;
    // The flags must be copied before the key, because the test below reads this object's own
    // flags. If the children are copied too and no formula decides, the key has to name the
    // matching child of the copy; otherwise it is taken over unchanged.
    mBarFlags = original->mBarFlags;
    mActiveSegmentKey = context.withChildren && !HasSegmentedBarFlag(kSegmentedBarFlagActiveSegmentCalc)
                            ? GetCorrespondingKey(*original, original->mActiveSegmentKey)
                            : original->mActiveSegmentKey;
    CloneUnknowns(original->mUnknownFields, mUnknownFields);
}

bool SegmentedBarLayoutObject::HasSelectedSegments() const {
    return std::ranges::any_of(GetPreorderList(), &LayoutObject::IsSelected);
}

void SegmentedBarLayoutObject::SelectAllSegments(bool selected) {
    TraversePreorder([selected](LayoutObject& segment) { segment.SetFlag(ObjectFlag::kSelected, selected); });
}

LayoutObject::Formula SegmentedBarLayoutObject::GetActiveSegmentCalc() const { return GetFormula(KActiveObjectCalc); }

RefCountedObjPtr<const DBCalc> SegmentedBarLayoutObject::GetActiveSegmentCalcTree() const {
    return GetFormulaTree(KActiveObjectCalc);
}

Error SegmentedBarLayoutObject::GetActiveSegmentCalcText(Text& text) const {
    return GetFormulaText(KActiveObjectCalc, text);
}

Error SegmentedBarLayoutObject::SetActiveSegmentCalcText(const Text& text) {
    const Error error = SetFormulaText(KActiveObjectCalc, text);
    // The bit follows the record that is there now, not the outcome of the call, so it still
    // agrees with the store after an error.
    SetSegmentedBarFlag(kSegmentedBarFlagActiveSegmentCalc, HasRecord(KActiveObjectCalc));
    return error;
}

HBAbstractKey SegmentedBarLayoutObject::FindSegmentByName(const unistring& name) const {
    // Without this, an empty name would match the first button that has no object name.
    if (name.empty()) return kNoObjectKey;
    for (const LayoutObject* segment : GetPreorderList()) {
        if (IsButtonType(segment->GetType()) && segment->GetObjectName().CaseInsensitiveEqual(name)) {
            return segment->GetKey();
        }
    }
    return kNoObjectKey;
}

void SegmentedBarLayoutObject::GetVisibleSegments(std::vector<HBAbstractKey>& segments, TFWindowModel& window,
                                                  const DBCursor* record, const DBCursor* portalRow) const {
    segments.clear();
    for (const LayoutObject* segment : *this) {
        if (segment->IsObjectVisibleBasedOnHideCondition(window, record, portalRow, false)) {
            segments.push_back(segment->GetKey());
        }
    }
}

void SegmentedBarLayoutObject::GetSegmentAndDividerPositions(std::vector<CoordRect>& segments,
                                                             std::vector<Divider>& dividers, unsigned count,
                                                             bool devicePixels, CoordPoint scale,
                                                             CoordPoint offset) const {
    segments.clear();
    dividers.clear();
    const CoordRect inside = GetInside(*this);
    // Both lists are already empty here, so a caller sees no stale positions. A count of zero
    // would otherwise divide by zero and make `count - 1` below wrap around.
    if (count == 0 || inside.IsEmpty()) return;

    const bool vertical = HasSegmentedBarFlag(kSegmentedBarFlagVertical);
    if (devicePixels) {
        const Coord3x3Matrix toDevice =
            Coord3x3Matrix::CreateAffineScale(scale.x, scale.y) * Coord3x3Matrix::CreateAffineTranslation(offset);
        const Coord3x3Matrix fromDevice = toDevice.Inverse();
        // Snapping and dividing happen in device space, and only the results are mapped back. At
        // scale 2 without offset, 0.3 to 10.7 becomes 0.6 to 21.4 and snaps to 1 to 21; three
        // segments get 7, 7 and 6 pixels, so their edges return as 0.5, 4, 7.5 and 10.5.
        segments = Divide(SnapInward(inside.BoundingRectUnderTransformation(toDevice)), count, vertical, true);
        for (CoordRect& segment : segments) segment = segment.BoundingRectUnderTransformation(fromDevice);
    } else {
        segments = Divide(inside, count, vertical, false);
    }

    // In either direction, the left and the right padding shorten a divider at its two ends.
    const BaseStyleConverter divider(GetStyle(), kButtonBarDividers, kNormal);
    const Coord before = divider.GetValue(kPaddingLeft);
    const Coord after = divider.GetValue(kPaddingRight);
    // The last segment has no divider after it, so one segment yields none.
    for (const CoordRect& segment : std::span(segments).first(count - 1)) {
        // A divider that its paddings would use up is skipped: with 4 and 6, a height of 20 leaves
        // a line of 10, and a height of 10 leaves none. The list can therefore be shorter than
        // `count - 1`, and its indexes need not match those of the segments.
        if ((vertical ? segment.width : segment.height) <= before + after) continue;
        const Coord right = segment.Right();
        const Coord bottom = segment.Bottom();
        dividers.push_back(vertical ? Divider{{segment.left + before, bottom}, {right - after, bottom}}
                                    : Divider{{right, segment.top + before}, {right, bottom - after}});
    }
}

}  // namespace Zelto
