/*
 * Works out where the tabs of a control go and writes the result back to the control and its
 * panels. Labels are measured first, then the tabs are lined up from the left edge, and the room
 * left over is used according to the paragraph alignment. The entries of `panels` run parallel to
 * the control's members, so the member list must not change in between. Heights are computed
 * separately, from the label height passed in and the styles of the panels.
 */
#include "engine/layout/objects/panels/tcLayoutInfo.h"

#include <algorithm>

#include "engine/layout/objects/interfaces/BorderWidths.h"
#include "engine/style/store/ObjectStyle.h"

namespace Zelto {
namespace {

using namespace TFStyle;
using Justification = ParagraphStyle::Justification;
using Tabs = std::vector<tcPanelLayoutInfo>;

/// What an italic label leans beyond its measured width.
constexpr Coord kItalicOverhang = 3;
/// What a tab has around its label, besides the borders and the inset.
constexpr Coord kTabAllowance = 3;
/// Tips an overlap of exactly a half upward.
constexpr Coord kOverlapBias = 0.01f;
constexpr Coord kDefaultAppearanceTrim = 2;

/// The properties of one side of a box.
struct Side {
    // Holds references, so the properties named must outlive the object.
    const LengthProperty& margin;
    const LengthProperty& border;
    const LengthProperty& padding;
};

/// The style of one panel, in which percentages are those of the control.
class PanelStyle {
public:
    // The bounds start at zero and have the control's size, so that percentages resolve against
    // the control. The style is kept by reference, so the panel must outlive this object.
    PanelStyle(const LayoutObject& panel, const LayoutObject& control)
        : mStyle(panel.GetStyle()), mBounds(CoordPoint(), control.GetBounds().Size()) {}

    Coord GetSideBorders() const {
        const BorderWidths outer(Of(kSelf));
        const BorderWidths inner(Of(kInnerBorder));
        return outer.left + outer.right + inner.left + inner.right;
    }
    Coord GetTopBorder() const { return BorderWidths(Of(kSelf)).top + BorderWidths(Of(kInnerBorder)).top; }
    Coord GetLabelInsetsAcross() const {
        return GetLabelInset({kMarginLeft, kBorderLeftWidth, kPaddingLeft}) +
               GetLabelInset({kMarginRight, kBorderRightWidth, kPaddingRight});
    }
    Coord GetLabelInsetsDown() const {
        return GetLabelInset({kMarginTop, kBorderTopWidth, kPaddingTop}) +
               GetLabelInset({kMarginBottom, kBorderBottomWidth, kPaddingBottom});
    }

private:
    BaseStyleConverter Of(const Component& component) const { return {mBounds, mStyle, component, kNormal}; }

    // Adds up what lies between the tab's edge and its label on one side. The tab itself
    // contributes only its padding, the inner border all three properties, and the text its margin
    // and border but not its padding.
    Coord GetLabelInset(const Side& side) const {
        const BaseStyleConverter inner = Of(kTabInnerBorder);
        const BaseStyleConverter text = Of(kText);
        return Of(kTab).GetValue(side.padding) + inner.GetValue(side.margin) + inner.GetValue(side.border) +
               inner.GetValue(side.padding) + text.GetValue(side.margin) + text.GetValue(side.border);
    }

    const ObjectStyle& mStyle;
    CoordRect mBounds;
};

Tabs MeasureTabs(const TabLayoutObject& control, TabLayoutObject::IPanelTextMetric& metric) {
    // Read from the control, so the overhang applies to all tabs or to none.
    const bool italic = control.GetStyle().GetValue(kSelf, kNormal, kFontStyle) == FontStyleValue::kItalic;
    Tabs tabs;
    for (const LayoutObject* member : control) {
        const auto* panel = member->As<TabLayoutObject::Panel>();
        // A member that is no tab panel has no label to measure but still gets an entry, which
        // keeps the indexes aligned.
        const Coord label = (panel ? metric.GetTextWidth(*panel) : 0) + (italic ? kItalicOverhang : 0);
        // Rounded up so that the label is not cut: 40.2 with 5 of insets gives 46.
        tabs.emplace_back((label + PanelStyle(*member, control).GetLabelInsetsAcross()).Ceiling());
    }
    return tabs;
}

/// Lines the tabs up from the left edge, and returns where the row ends.
Coord LineUp(Tabs& tabs, const TabLayoutObject& control, Coord borders, Coord inset) {
    // A quarter of the borders less the spacing. Borders of 2 without spacing give 0.51, which
    // rounds to 1. Spacing beyond that quarter makes the overlap negative and so leaves a gap:
    // borders of 4 with a spacing of 6 give -5.
    const Coord overlap =
        (borders / 4 - control.GetStyle().GetValue(kSelf, kNormal, kTabSpacing) + kOverlapBias).Rounded();
    const Coord extra = borders + inset * 2 + kTabAllowance;
    const Coord modifier = control.GetTabWidthModifier();
    Coord widest;
    // Needs a pass of its own, because under kWidestLabel even the first tab depends on the last.
    for (const tcPanelLayoutInfo& tab : tabs) widest = std::max(widest, tab.naturalWidth);

    const auto widthFor = [&](Coord natural) -> Coord {
        using enum TabLayoutObject::TabWidthRule;
        switch (control.GetTabWidthRule()) {
            case kLabelWithMargins: return borders + modifier * 2 + natural;
            case kWidestLabel: return extra + widest;
            case kLabelAtLeast: return std::max(extra + natural, modifier);
            case kFixed: return borders + modifier;
            // Takes kLabel as well as stored numbers that have no name. With borders of 4 and an
            // inset of 2, a label of 30 gives 4 + 4 + 3 + 30 = 41.
            default: return extra + natural;
        }
    };

    Coord end;
    for (tcPanelLayoutInfo& tab : tabs) {
        // The first tab has no neighbour to overlap and starts at zero. With widths of 41 and 61
        // and an overlap of 1, the second starts at 40 and the row ends at 101.
        tab.left = &tab == &tabs.front() ? end : end - overlap;
        tab.width = widthFor(tab.naturalWidth).Ceiling();
        end = tab.left + tab.width;
    }
    return end;
}

/// Uses the room that is left beside the row.
void Align(Tabs& tabs, Justification alignment, Coord controlWidth, Coord spare) {
    Coord shift;
    Coord share;
    if (alignment == Justification::kCenter) shift = spare / 2;
    if (alignment == Justification::kRight) shift = spare;
    const bool stretch = alignment == Justification::kJustify && spare > 0;
    // Rounded down to whole points; the last tab takes the remainder. A spare of 10 over three
    // tabs gives a share of 3, so they grow by 3, 3 and 4.
    if (stretch) share = (spare / static_cast<double>(tabs.size())).Floor();

    for (tcPanelLayoutInfo& tab : tabs) {
        tab.left += shift;
        // The last tab runs exactly to the control's right edge when stretching. Otherwise the
        // share is zero and the width stays.
        tab.width = stretch && &tab == &tabs.back() ? controlWidth - tab.left : tab.width + share;
        tab.labelLeft = tab.left + (tab.width - tab.centeredWidth) / 2;
        // Each tab must also move by what the tabs before it have gained.
        shift += share;
    }
}

}  // namespace

tcLayoutInfo::tcLayoutInfo(TabLayoutObject& control, TabLayoutObject::IPanelTextMetric& metric, Coord height,
                           Coord inset)
    : panels(MeasureTabs(control, metric)) {
    Coord sideBorders;
    Coord topBorder;
    for (const LayoutObject* panel : control) {
        const PanelStyle style(*panel, control);
        // The widest borders of any panel count for all tabs, so that the row is uniform even
        // where the panels' styles differ.
        sideBorders = std::max(sideBorders, style.GetSideBorders());
        topBorder = std::max(topBorder, style.GetTopBorder());
    }

    const ObjectStyle& style = control.GetStyle();
    const Coord width = control.GetBounds().width;
    // Negative when the row is wider than the control.
    const Coord spare = width - LineUp(panels, control, sideBorders, inset);
    const Justification alignment = style.GetParagraphStyle(kSelf, kNormal).justification;
    Align(panels, alignment, width, spare);

    tabHeight = height + inset * 2 + topBorder;
    // Only the first member's insets enter the height. With a label of 14, an inset of 2, a top
    // border of 1 and insets of 4 the tabs are 14 + 4 + 1 + 4 = 23 high, or 21 with the default
    // appearance.
    if (!control.IsEmpty()) tabHeight += PanelStyle(*control.At(0), control).GetLabelInsetsDown();
    if (style.GetValue(kSelf, kNormal, kUseDefaultAppearance)) tabHeight -= kDefaultAppearanceTrim;
    control.SetTabHeight(tabHeight.AsShort());

    // A row with no room to spare counts as reaching both edges whatever the alignment, and a
    // justified one has been stretched to them.
    const bool fills = spare <= 0 || alignment == Justification::kJustify;
    for (size_t index = 0; index < panels.size(); ++index) {
        auto* panel = control.At(index)->As<TabLayoutObject::Panel>();
        // Other members have taken up room in the row but have no tab to place.
        if (!panel) continue;
        panel->SetTabLeftEdge(panels[index].left.AsShort());
        panel->SetTabWidth(panels[index].width.AsShort());
        panel->SetReachedEdges(fills || alignment == Justification::kLeft, fills || alignment == Justification::kRight);
    }
}

}  // namespace Zelto
