// Portals, button bars, tab controls, tab panels and slide controls, whose parts the browser client builds from its own
// table and tab-sheet widgets and sizes from the object's geometry.

#include "engine/layout/attributes/TLayoutObjectAttrs.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/layout/objects/traversal/LayoutObjectVisitors.h"
#include "engine/style/metrics/BaseStyleConverter.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/web/css/XWPHelperSupport.h"
#include "engine/web/css/XWPObjectStyleHelper.h"
#include "engine/web/css/XWPWidgetSelectors.h"

namespace TFStyle {

using namespace XWP;
using Zelto::LayoutObjectType;

namespace {

// Appends CSS rules to the caller's `rules` string, sizing the parts of container objects from
// layout bounds and style values. The tab control and the slide control share a fixed width among
// their tabs or dots, then give the content area the height that is left. A tab panel adds the
// corners of its own tab under a selector keyed by its serial number, as the tab control does when
// it sizes that tab. The portal and the button bar add one WebKit rule each, only if this check
// finds a corner with a nonzero radius on either axis.
bool HasRoundedCorner(const Zelto::IStyle& style) {
    for (const BorderRadiusProperty* corner :
         {&kBorderTopRightRadius, &kBorderTopLeftRadius, &kBorderBottomRightRadius, &kBorderBottomLeftRadius}) {
        const Coordinate& radius = style.GetValue(kSelf, kNormal, *corner);
        if (radius.x.value != 0 || radius.y.value != 0) return true;
    }
    return false;
}

/// The lengths of the slide control and the tab control, in whole points.
class Points {
public:
    // Keeps a reference to the style, so the style must outlive this object. The converter is
    // bound to the object itself in its normal state, even when a length of another component is
    // asked for.
    explicit Points(const Zelto::IStyle& style) : mStyle(style), mConverter(style, kSelf, kNormal) {}

    int operator()(const Component& component, const LengthProperty& property) const {
        // Each length becomes an int here, before callers add or subtract, so their sums are made
        // of whole numbers.
        return mConverter.Convert(mStyle.GetValue(component, kNormal, property), property).AsInt();
    }
    /// The width of a side's border; 0 when it has none.
    int Border(const BorderStyleProperty& style, const LengthProperty& width) const {
        // A style can hold a width for a side whose border style is none; counting it would take
        // space for a line that is not drawn.
        return mStyle.GetValue(kSelf, kNormal, style) == BorderStyleValue::kNone ? 0 : (*this)(kSelf, width);
    }

private:
    const Zelto::IStyle& mStyle;
    Zelto::BaseStyleConverter mConverter;
};

}  // namespace

void XWPObjectStyleHelper::PostProcessPortalObjectCSS(const Zelto::PortalLayoutObject* portal,
                                                      const std::string& selector, std::string& rules) const {
    if (!portal) return;
    // With the flag, the vertical bar shows even when the rows fit, and sideways overflow is cut
    // off. Without it, both directions are cut off and no bar appears.
    rules += selector + " .v-table-body{" +
             (portal->HasPortalFlag(Zelto::PortalLayoutObject::kPortalFlagVerticalScroll)
                  ? "overflow-y: scroll !important; overflow-x: hidden !important;"
                  : "overflow: hidden !important;") +
             "box-sizing:border-box;}";
    if (mParams.clientSubtype == 0 && mParams.perObject && HasRoundedCorner(mObject->GetStyle())) {
        // A scale of 1 changes no size, but any transform gives the element a stacking context of
        // its own.
        rules += ' ' + selector + " {" + " -webkit-transform: scale(1); }";
    }
}

void XWPObjectStyleHelper::PostProcessButtonBarObjectCSS(const Zelto::SegmentedBarLayoutObject*,
                                                         const std::string& selector, std::string& rules) const {
    // The object is tested for null before its style is read, so the order of these conditions
    // matters.
    if (mParams.clientSubtype != 0 || !mParams.perObject || !mObject || !HasRoundedCorner(mObject->GetStyle())) return;
    // Both colours are opaque and a mask works by alpha, so the gradient hides nothing inside the
    // box; the element is merely drawn through a mask.
    rules += ' ' + selector + " {" + " -webkit-mask-image: -webkit-radial-gradient(circle, white, black); }";
}

// Lays the tabs out from left to right, taking each one's width from the room left in the control.
// For example, a control 200 wide whose first tab has left edge 10, width 120 and borders of 1
// starts with padding 10 and room 190. That tab gets width 118 and leaves 70. A second such tab
// would use 119, so it is cut to 70 - 1 = 69, and the loop ends.
void XWPObjectStyleHelper::PostProcessTabControlObjectCSS(const std::string& selector, std::string& rules) const {
    const auto* control = mObject ? mObject->As<Zelto::TabLayoutObject>() : nullptr;
    if (mParams.useSelectorSuffix || !control) return;
    const int height = control->GetTabHeight();
    const std::string container = selector + " > " + TAB_CONTAINER_CSS_SELECTOR;
    const std::string cell = container + ' ' + TAB_ITEMCELL_CSS_SELECTOR;
    const Zelto::ObjectStyle& style = control->GetStyle();

    rules += container + "{height:" + std::to_string(height) + "px!important;} ";
    // Short tabs leave no room for the caption's own insets.
    constexpr int kMinimumCaptionHeight = 20;
    // A height of 19 drops the insets; 20 keeps them.
    if (height < kMinimumCaptionHeight) {
        rules +=
            cell + ' ' + TAB_ITEM_CSS_SELECTOR + ' ' + CAPTION_CSS_SELECTOR + "{padding-top:0px;padding-bottom:0px;} ";
    }
    // This must come before the keyed rules below. The first tab's keyed selector is equally
    // specific, so its own padding-left replaces the spacing by coming later.
    if (const int spacing = style.GetValue(kSelf, kNormal, kTabSpacing); spacing > 0) {
        rules += cell + "{padding-left:" + std::to_string(spacing) + "px;} ";
    }

    const Zelto::TypeLayoutObjectVisitor panels({LayoutObjectType::kTabPanel});
    double room = control->GetUnrotatedBounds().width.AsDouble();
    bool first = true;
    for (const Zelto::LayoutObject* panel : control->GetCanonicalFilteredList(panels)) {
        // The cast holds because the visitor lets through only objects of type kTabPanel.
        const auto& tab = static_cast<const Zelto::TabLayoutObject::Panel&>(*panel);
        // The serial number goes straight onto the end of the cell's selector, naming one tab's
        // cell.
        const std::string keyed = cell + '-' + std::to_string(tab.GetKey().GetSerialKeyValue());
        const double left = tab.GetStyle().GetValue(kSelf, kNormal, kBorderLeftWidth).value;
        const double right = tab.GetStyle().GetValue(kSelf, kNormal, kBorderRightWidth).value;
        const double tabWidth = tab.GetTabWidth();
        double used = tabWidth;
        double basis = tabWidth;
        // Only the first tab carries the row's offset. A left edge of 10 becomes padding and is
        // taken from the room. A left edge of -5 gives no padding but shortens the tab: a width of
        // 80 counts as 75.
        if (first) {
            const int edge = tab.GetTabLeftEdge();
            const int padding = edge > 0 ? edge : 0;
            rules += keyed + "{padding-left:" + std::to_string(padding) + "px;} ";
            if (edge < 0) used = tabWidth + edge;
            basis = used;
            room -= padding;
            first = false;
        } else {
            // A later tab drops its left border, so two neighbours show one line between them. The
            // width it uses shrinks by that border, while `basis` stays at the full tab width.
            rules += keyed + ' ' + TAB_ITEM_CSS_SELECTOR + "{border-left-width: 0px !important;} ";
            used = tabWidth - left;
        }
        // Borders lie outside the CSS width, so they are subtracted. A tab that exactly fills the
        // room takes the second branch as well, because the comparison is strict.
        const double width = used < room ? basis - (left + right) : room - left;
        rules += keyed + ' ' + TAB_ITEM_CSS_SELECTOR + "{width:" + Number(width) +
                 "px; height:" + std::to_string(height) + "px;} ";
        // In the classic theme the selected tab is 2 pixels taller than its neighbours: 32 when
        // the row is 30.
        const int selectedHeight = IsClassicTheme() ? height + 2 : height;
        rules += keyed + ' ' + TAB_ITEM_SELECTED_CSS_SELECTOR + "{height:" + std::to_string(selectedHeight) + "px;} ";
        room -= used;
        // The tabs now reach the right edge, so the panel's top corners are squared to meet them.
        // Panels after this one get no rules from the loop.
        if (room <= 0) {
            rules += selector + " > " + TAB_CONTENT_CSS_SELECTOR + ' ' + TAB_PANEL_CSS_SELECTOR +
                     "{border-top-left-radius: 0px 0px !important; border-top-right-radius: 0px 0px !important;}";
            break;
        }
    }

    const Points points(style);
    // The sheet gets what the top border, the tab row and the bottom border leave. A control 200
    // high with a row of 30 and borders of 1 gives 200 - (1 + 30 + 1) = 168.
    const int content = control->GetUnrotatedBounds().height.AsInt() -
                        (points(kSelf, kBorderTopWidth) + height + points(kSelf, kBorderBottomWidth));
    rules += selector + " > " + TAB_CONTENT_CSS_SELECTOR + " > " + TAB_TABSHEETPANEL_CSS_SELECTOR + " > " +
             SCROLLABLE_CSS_SELECTOR + "{height:" + std::to_string(content) + "px !important;} ";
}

void XWPObjectStyleHelper::PostProcessTabPanelObjectCSS(const std::string& selector, std::string& rules) const {
    if (mParams.useSelectorSuffix || !mObject || mObject->GetType() != LayoutObjectType::kTabPanel) return;
    // The two cell selectors are joined without a blank, so one element must match both; a blank
    // would look for a descendant instead. The leading blank separates each rule from the one
    // before, since AppendRule adds none when `closed` is true.
    const std::string prefix = ' ' + GetTabControlPrefix() + ' ' + TAB_ITEMCELL_CSS_SELECTOR +
                               TAB_ITEMCELL_CSS_SELECTOR + '-' + std::to_string(ObjectKey()) + ' ';
    const Zelto::ObjectStyle& style = mObject->GetStyle();
    // Both radii are written for each state, even when they are zero, so a state does not keep the
    // corners of another.
    const auto corners = [&style](const State& state) {
        return "border-top-left-radius:" + style.GetValue(kSelf, state, kTabTopLeftRadius).GetCSS() +
               ";border-top-right-radius:" + style.GetValue(kSelf, state, kTabTopRightRadius).GetCSS() + ';';
    };
    AppendRule(rules, prefix + TAB_ITEM_CSS_SELECTOR, corners(kNormal), true);
    AppendRule(rules, prefix + TAB_ITEM_CSS_SELECTOR + ":hover", corners(kHover), true);
    // The hovered form is listed too, so that a selected tab keeps its checked corners under the
    // pointer. The prefix is repeated because a comma starts a whole new selector.
    AppendRule(rules,
               prefix + TAB_ITEM_SELECTED_CSS_SELECTOR + ',' + prefix + TAB_ITEM_SELECTED_CSS_SELECTOR + ":hover",
               corners(kChecked), true);

    const auto* control = mObject->GetParent() ? mObject->GetParent()->As<Zelto::TabLayoutObject>() : nullptr;
    if (!control) return;
    Zelto::TLayoutObjectAttrs attributes;
    // The alignment of the tabs is read from the parent control's paragraph attributes, not from
    // the panel's.
    control->GetExtendedAttrs(attributes);
    using Justification = Zelto::ParagraphStyle::Justification;
    const Justification alignment = attributes.GetParaStyle(kNormal).justification;
    // The panel loses the top corner that the tab row touches: the left one for left-aligned tabs,
    // the right one for right-aligned tabs, both for justified tabs. With any other alignment the
    // method ends without a rule.
    const bool squareLeft = alignment == Justification::kLeft || alignment == Justification::kJustify;
    const bool squareRight = alignment == Justification::kRight || alignment == Justification::kJustify;
    if (!squareLeft && !squareRight) return;
    rules += ' ' + selector + '{' + (squareLeft ? "border-top-left-radius: 0px 0px !important;" : "") +
             (squareRight ? "border-top-right-radius: 0px 0px !important;" : "") + "} ";
}

void XWPObjectStyleHelper::PostProcessDotControlObjectCSS(const std::string& selector, std::string& rules) const {
    const auto* control = mObject ? mObject->As<Zelto::DotLayoutObject>() : nullptr;
    const std::string container = selector + " > " + TAB_CONTAINER_CSS_SELECTOR;
    const std::string cell = container + ' ' + TAB_ITEMCELL_CSS_SELECTOR;
    const std::string content = selector + " > " + TAB_CONTENT_CSS_SELECTOR;

    // An empty control has no first dot to carry the padding, so everything but the last rule is
    // skipped.
    const Zelto::LayoutObject* first = control && !control->IsEmpty() ? control->At(0) : nullptr;
    if (first) {
        const int dot = control->GetDotSize().AsInt();
        constexpr std::uint16_t kNoDotRow = 0x1;
        // The bit works in the negative: when it is set, the dots and their row get no size, and
        // the content takes over their height.
        const bool dotRow = !(control->GetDotFlags() & kNoDotRow);
        if (dotRow) {
            rules += cell + ' ' + TAB_ITEM_CSS_SELECTOR + ',' + cell + ' ' + TAB_ITEM_CSS_SELECTOR + ' ' +
                     CAPTION_CSS_SELECTOR + "{width:" + std::to_string(dot) +
                     "px !important; height:" + std::to_string(dot) + "px; box-sizing:border-box !important;} ";
        }
        const Points points(control->GetStyle());
        const Zelto::CoordRect bounds = control->GetUnrotatedBounds();
        const int borders =
            points.Border(kBorderLeftStyle, kBorderLeftWidth) + points.Border(kBorderRightStyle, kBorderRightWidth);
        const int count = static_cast<int>(control->Size());
        // Each dot counts with its left margin, so four dots of 12 with margins of 8 take (8 + 12)
        // * 4 = 80.
        const int dots = (points(kDot, kMarginLeft) + dot) * count;
        // Half of the free width goes before the first dot, which centres the row. With a width of
        // 300, borders of 2 in total, no insets and 80 for the dots, this is (300 - 82) / 2 = 109;
        // an odd remainder loses its half.
        const int padding =
            (bounds.width.AsInt() - (points(kDotContainer, kLeft) + borders + points(kDotContainer, kRight) + dots)) /
            2;
        // Only the first dot is padded; the others follow it in the row.
        rules += cell + '-' + std::to_string(first->GetKey().GetSerialKeyValue()) +
                 "{padding-left:" + std::to_string(padding) + "px;} ";

        int height = bounds.height.AsInt() - points.Border(kBorderTopStyle, kBorderTopWidth) -
                     points.Border(kBorderBottomStyle, kBorderBottomWidth) - points(kContents, kBottom) -
                     points(kContents, kTop);
        // Without dots, the space of their row and the gap below it go to the content: 168 becomes
        // 198 for a row of 20 with a gap of 10.
        if (!dotRow) height += points(kDotContainer, kHeight) + points(kDotContainer, kBottom);
        const int width = bounds.width.AsInt() - points(kContents, kLeft) - borders - points(kContents, kRight);
        const std::string panel = content + " > " + TAB_TABSHEETPANEL_CSS_SELECTOR;
        // The three nested elements get the same size, so that no inner one is larger or smaller
        // than the one around it.
        rules += content + ", " + panel + ", " + panel + " > " + SCROLLABLE_CSS_SELECTOR +
                 "{height:" + std::to_string(height) + "px !important; width:" + std::to_string(width) +
                 "px !important;} ";
        if (dotRow) {
            const int row = points(kDotContainer, kHeight) + points.Border(kBorderBottomStyle, kBorderBottomWidth);
            rules += container + "{height:" + std::to_string(row) + "px !important; width:" + std::to_string(width) +
                     "px !important;} ";
        }
    }
    // This is written even for an empty control. It makes the content area the reference for
    // absolutely positioned elements inside it.
    rules += content + "{position:relative !important;}";
}

}  // namespace TFStyle
