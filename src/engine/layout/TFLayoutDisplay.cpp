// The size of a layout, and how it grows into a larger view.

#include <algorithm>

#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"

namespace Zelto {
namespace {

// Never negative, so a view smaller than the layout does not shrink it: 800 available for 1000
// gives 0.
Coord Excess(Coord available, Coord needed) { return std::max(Coord::kZero, available - needed); }

/// The extra width of a part on paper.
Coord GetPrintedExcess(const TFLayout& layout, const LayoutPart& part, Coord onScreen) {
    const LayoutDef& settings = layout.GetLayoutDef();
    // A body printed in columns grows to the column width, and the view's width has no say in it.
    if (layout.HasLayoutFlag(LayoutFlag::kPrintInColumns) && part.GetType() == PartType::kBody) {
        return Excess(settings.printColumnWidth, layout.GetLayoutWidth());
    }
    if (!layout.HasLayoutFlag(LayoutFlag::kFixedMargins)) return onScreen;
    // Margins use up extra width first: 100 extra with margin values of 30 and 20 leaves 50.
    return Excess(onScreen, settings.customMargins.left + settings.customMargins.Right());
}

/// How much taller each row has become, in a portal that keeps its number of rows.
Coord GetRowGrowth(PortalLayoutObject& portal) {
    const auto measureRow = [&portal] {
        Coord height;
        CoordRect frame;
        portal.CalcPortalFrame(false, 1, height, frame);
        return height;
    };
    // The stored bounds take the place of the display bounds for one measurement, so that both run
    // the same way. The real ones must be back before the second: a row of 20 as designed and 26
    // as shown gives 6.
    const CoordRect shown = std::exchange(portal.GetDisplayBounds(), portal.GetStoredBounds());
    const Coord designed = measureRow();
    portal.GetDisplayBounds() = shown;
    return measureRow() - designed;
}

/// Whether a part lists the object although its container lies in another.
bool IsListedApartFromParent(const LayoutObject& object, const ILayoutObjectList& list, LayoutPartListIter parts) {
    return !object.IsTopLevelObject() && &list != object.GetParent() &&
           object.FindPart(parts) != object.FindPartIgnoringParent(parts);
}

}  // namespace

// The recursion reaches the outermost container first, and each container's result is what the
// next one inward starts from.
uint32_t GetConstrainedFlagsForObject(const LayoutObject& object, uint32_t anchors) {
    if (!object.IsTopLevelObject() && object.GetParent()) {
        anchors = GetConstrainedFlagsForObject(*object.GetParent(), anchors);
    }
    return object.GetConstrainedAutoresizingFlags(anchors, true);
}

const LayoutPartList::Measurements& TFLayout::Measure() const { return GetPartList()->GetMeasurements(); }

bool TFLayout::HasBodyPart() const { return GetBodyIndex() != LayoutPartList::kNoPart; }

Coord TFLayout::GetLayoutWidth() const {
    return mLoadTableLayout ? Measure().objectsRightEdge : GetLayoutDef().baseWidth;
}

Coord TFLayout::CalcMinLayoutWidth() const {
    Coord right;
    mStore->GetRoot().TraversePreorder([&right](const LayoutObject& object) {
        // Objects inside containers are visited too, but a hidden column does not hold the width
        // open.
        if (!object.IsHiddenColumn()) right = std::max(right, object.GetBounds().Right());
    });
    return right;
}

TFLayout::AutoresizeResult TFLayout::SetAutoresizeViewSize(CoordSize size, Coord scale) {
    const bool fitted = !size.width.IsZero();
    AutoresizeResult result = AutoresizeResult::kUnchanged;
    // True when fitting is switched on or off, since a zero width means off. Old shifts must go in
    // both directions.
    if (fitted == mViewSize.width.IsZero()) {
        mStore->SetVolatileFlagAllObjects(VolatileFlag::kDisplayMode, fitted);
        for (LayoutPart& part : mParts.GetParts()) part.SetDisplayShift(0, 0);
        result = AutoresizeResult::kChanged;
    }
    if (size == mViewSize) return result;

    mViewSize = size;
    mDisplayScale = scale;
    if (!fitted) return result;
    RecalcDisplayBounds(scale);
    // Fitting to a height of zero or less still sets the width, and the caller is told so by a
    // separate result.
    return size.height > 0 ? AutoresizeResult::kChanged : AutoresizeResult::kChangedWithoutHeight;
}

void TFLayout::RecalcDisplayBounds(Coord scale) const {
    // If the layout can't be loaded, the previous display bounds stay.
    if (LoadLayout()) return;
    const Coord width = GetLayoutWidth();
    const Coord height = GetLayoutHeight() - GetTopNavPartHeight() - GetBottomNavPartHeight();
    const Coord dx = Excess(mViewSize.width, width);
    Coord dy = mViewSize.height > 0 ? Excess(mViewSize.height, height) : Coord::kZero;
    // The total has to be known before the loop below can give any part its share.
    Coord stretchable;
    for (const LayoutPart& part : mParts.GetParts()) {
        if (part.HasFlag(LayoutPart::kStretches)) stretchable += part.GetSize();
    }

    Coord topShift;
    for (LayoutPart& part : mParts.GetParts()) {
        const bool navigation = IsNavigationPart(part.GetType());
        // Navigation parts measure their extra space against the view size multiplied by the
        // scale, the other parts against the plain size.
        Coord partDx = navigation ? Excess(mViewSize.width * scale, width) : dx;
        const Coord partDy = navigation ? Excess(mViewSize.height * scale, height) : dy;
        // A negative height marks a view on paper.
        if (mViewSize.height < 0) partDx = GetPrintedExcess(*this, part, partDx);

        Coord bottomShift = topShift;
        // Parts share the extra height by size: of 90, parts of 100 and 200 get 30 and 60, and the
        // second also moves down by 30. The test for zero avoids a division by an empty total.
        if (part.HasFlag(LayoutPart::kStretches) && stretchable > 0) bottomShift += part.GetSize() / stretchable * dy;
        // The bottom bar is not shifted, nor is any part after it. Its own `partDy` was worked out
        // above and is not affected.
        if (part.GetType() == PartType::kBottomNavigation) topShift = bottomShift = dy = 0;

        SetDisplayBounds(part.GetObjects(), partDx, topShift, bottomShift, ObjectFlag::kAllAnchors, partDy);
        // Edges are rounded rather than the growth, so that neighbours meet. Shifts of 10.4 and
        // 20.6 give 10 and a growth of 11, and the next part starts at 21; rounding the growth of
        // 10.2 would leave a gap of 1.
        if (!navigation) part.SetDisplayShift(topShift.Rounded(), bottomShift.Rounded() - topShift.Rounded());
        topShift = bottomShift;
    }
}

void TFLayout::SetDisplayBounds(const ILayoutObjectList& objects, Coord dx, Coord topShift, Coord bottomShift,
                                uint32_t anchors, Coord navigationShift) const {
    for (LayoutObject* object : objects) {
        // `anchors` comes from the container being walked, which is not this object's own, so its
        // limits are gathered from its real parents.
        const uint32_t allowed = IsListedApartFromParent(*object, objects, LayoutPartListIter(mParts))
                                     ? GetConstrainedFlagsForObject(*object, anchors)
                                     : anchors;
        const uint32_t used = object->SetDisplayBounds(dx, topShift, bottomShift, allowed, navigationShift);
        const auto* members = object->As<ILayoutObjectList>();
        if (!members) continue;

        // Members get a top shift of 0 and only the growth of their container: shifts of 30 and 50
        // reach them as 0 and 20.
        Coord growth = object->GetType() == LayoutObjectType::kPopover ? navigationShift : bottomShift - topShift;
        auto* portal = object->As<PortalLayoutObject>();
        if (portal && (used & ObjectFlag::kVerticalAnchors) == ObjectFlag::kVerticalAnchors &&
            portal->HasPortalFlag(PortalLayoutObject::kPortalFlagFixedRowCount)) {
            // Each row takes only its share, so a portal of 5 rows that grew by 50 passes on about
            // 10. The portal's own display bounds must already be set, as this measures them.
            growth = GetRowGrowth(*portal);
        }
        SetDisplayBounds(*members, dx, 0, growth, used, navigationShift);
    }
}

// Without `all`, portals flagged to keep their position are spared. The result tells whether at
// least one portal was reset.
bool TFLayout::ResetScrollSettings(bool all) const {
    bool anyReset = false;
    GetObjectStore().GetRoot().TraversePreorder([&](LayoutObject& object) {
        auto* portal = object.As<PortalLayoutObject>();
        if (!portal || !portal->HasScrollSettings()) return;
        if (!all && portal->HasPortalFlag(PortalLayoutObject::kPortalFlagKeepScrollPosition)) return;
        portal->ResetScrollSettings();
        portal->SetFlag(ObjectFlag::kScrollReset | (all ? ObjectFlag::kScrollResetForced : 0), true);
        anyReset = true;
    });
    return anyReset;
}

}  // namespace Zelto
