// Buttons with their icons and label alignment, button bars with their dividers, and the icons and placeholders of
// fields.

#include "basekit/crypto/ConversionUtils.h"
#include "datacore/library/DBBinaryData.h"
#include "engine/layout/conditions/RuntimeCFCondition.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/buttons/ButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/style/css/XWPSelectors.h"
#include "engine/style/metrics/StyleMetrics.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/web/css/XWPHelperSupport.h"
#include "engine/web/css/XWPObjectStyleHelper.h"
#include "engine/web/css/XWPWidgetSelectors.h"

namespace TFStyle {

using namespace XWP;
using Zelto::ButtonLayoutObject;
using Zelto::FieldLayoutObject;
using DisplayType = ButtonLayoutObject::DisplayType;

namespace {

/// The side of the icon that its padding keeps free of the label, by the icon's place.
constexpr std::pair<DisplayType, std::string_view> kIconMarginSides[] = {
    {DisplayType::kIconAbove, "bottom"},
    {DisplayType::kIconBelow, "top"},
    {DisplayType::kIconLeft, "right"},
    {DisplayType::kIconRight, "left"},
};

/// A button's states other than the normal one, with the classes that the client gives them.
constexpr std::pair<const State*, const char*> kButtonStates[] = {
    {&kHover, KHOVER_SELECTOR},
    {&kPressed, KPRESSED_SELECTOR},
    {&kChecked, KSELECTED_SELECTOR},
};

constexpr std::string_view kDividerClass = ".button_bar_divider";
// Looked for as a piece of a finished selector, so it has to match the selector text character for
// character, spaces included.
constexpr std::string_view kButtonInnerBorder = ".xwp-layout-container .xwps_button > .inner_border";

std::string_view Trimmed(std::string_view text) { return TrimCSS(text); }

}  // namespace

// Adds the rules that a button needs beyond its own declarations: label alignment, zero paddings,
// the icon and the focus outline. They go straight to `rules`, and only for a real button object;
// a shared style has no icon or display type to read, so it returns at once.
void XWPObjectStyleHelper::PostProcessButtonObjectCSS(const std::string& selector, std::string& rules) const {
    const auto* button = mObject ? mObject->As<ButtonLayoutObject>() : nullptr;
    if (!IsButton() || !button) return;
    const Zelto::ObjectStyle& style = button->GetStyle();
    const TextAlignValue horizontal = style.GetValue(kSelf, kNormal, kTextAlign);
    const TextVerticalAlignValue vertical = style.GetValue(kSelf, kNormal, kTextVerticalAlign);
    const auto display = static_cast<std::uint8_t>(button->GetDisplayType());

    AppendRule(rules, selector + ' ' + TF_BUTTON_CONTAINER_SELECTOR,
               GenerateButtonTextAlignmentCSS(horizontal, vertical, display));
    // A state gets an alignment rule only where its vertical alignment differs from the normal
    // one; the horizontal one is taken from the normal state throughout. A button that is centred
    // normally and top aligned when pressed gets one extra rule, for pressed.
    for (const auto& [state, mark] : kButtonStates) {
        const TextVerticalAlignValue own = style.GetValue(kSelf, *state, kTextVerticalAlign);
        if (own == vertical) continue;
        AppendRule(rules, selector + mark + ' ' + TF_BUTTON_CONTAINER_SELECTOR,
                   GenerateButtonTextAlignmentCSS(horizontal, own, display));
    }

    if (mParams.clientType == XWPClientType::kMicrosoft) {
        std::string zeros;
        // Only paddings of exactly zero are spelled out, for the button element inside. Others are
        // left to the rules that already carry them.
        for (const LengthProperty* padding : {&kPaddingTop, &kPaddingRight, &kPaddingBottom, &kPaddingLeft}) {
            if (style.GetValue(kInnerBorder, kNormal, *padding).value == 0) zeros += padding->GetName() + ":0;";
        }
        if (!zeros.empty()) rules += selector + " button {" + zeros + '}';
    }

    Zelto::DBBinaryData icon(mFile, Zelto::KUnknown, button->GetLibraryKey());
    const std::string glyph = std::string(" ") + TF_BUTTON_GLYPH_SELECTOR;
    // The SVG stream goes first because it can be coloured. The PNG is tried only when there is no
    // SVG stream at all, not when that stream is empty.
    if (const int svgStream = icon.GetIndex(Zelto::QuadChar::kType_SVG); svgStream != Zelto::DBBinaryData::kNoStream) {
        const Zelto::BlobProxy data = icon.GetData(svgStream);
        const std::string svg(data.AsStringView());
        // With a selector suffix the plain icon rules are left out and only the conditional
        // formats that set an icon colour are written.
        if (!svg.empty() && mParams.useSelectorSuffix) {
            Zelto::LayoutObject::RuntimeConditions conditions;
            if (button->HasConditionalFormatting() && button->GetRuntimeCFConditions(conditions)) {
                constexpr std::uint16_t kSetsIconColor = 0x80;
                for (std::size_t index = 0; index < conditions.size(); ++index) {
                    if (!(conditions[index]->flags & kSetsIconColor)) continue;
                    // The class number is the condition's place among all conditions, counted from
                    // one, skipped ones included. If only the third condition sets a colour, the
                    // single rule is for `.tf-cf-3`. Counting just the written ones would pair
                    // colours with the wrong conditions.
                    rules += CreateButtonSVGCSS(kNormal, conditions[index]->style,
                                                selector + ".tf-cf-" + std::to_string(index + 1) + glyph, svg);
                }
            }
        } else if (!svg.empty()) {
            // The picture is embedded as a data URI, where the page's CSS can't reach its fill. So
            // each state needs a whole copy of the icon, coloured for that state.
            rules += CreateButtonSVGCSS(kNormal, style, selector + glyph, svg);
            for (const auto& [state, mark] : kButtonStates) {
                rules += CreateButtonSVGCSS(*state, style, selector + mark + glyph, svg);
            }
        }
    } else if (const Zelto::BlobProxy png = icon.GetData(Zelto::QuadChar::kType_PNG); !png.empty()) {
        rules +=
            CreateButtonImageCSS(selector + glyph, Zelto::ConversionUtils::ConvertToBase64(png.AsStringView()), "png");
    }

    if (mParams.clientSubtype == 0) rules += ' ' + selector + " :focus {" + " outline:none !important; }";
    icon.RemoveAll();
}

// Writes a field's icon rule in one of two ways. Without a suffix the colour comes from the
// field's own style; with one it comes from the style being written, and the suffix is worked into
// the selector.
void XWPObjectStyleHelper::ProcessIconPadding(const FieldLayoutObject& field, const State& state, IconType iconType,
                                              const std::string& selector, std::string& rules) const {
    if (!mParams.useSelectorSuffix) {
        const Zelto::ObjectStyle& own = field.GetStyle();
        // Only the icon colour is passed on, yet a top margin, a top inner padding or a custom
        // style name is also reason enough to write the rule. It is skipped when none of the four
        // is there.
        if (!own.IsSet(kText, state, kMarginTop) && !own.IsSet(kInnerBorder, state, kPaddingTop) &&
            !own.IsSet(kIcon, state, kIconColor) && !own.HasCustomStyleNames()) {
            return;
        }
        AddIconImageCSS(state, iconType, own.GetValue(kIcon, state, kIconColor).GetXWPCSS(), selector, rules);
        return;
    }
    if (!mStyle.IsSet(kIcon, state, kIconColor)) return;
    std::string suffixed = selector;
    const std::string id = GetObjectIDSelector();
    // The suffix has to sit right behind the object id, so that it narrows the same element: `#a
    // .icon` with the suffix `.x` becomes `#a.x .icon`. An empty id is excluded because `find`
    // would report it at position 0 and the suffix would land in front of the selector.
    if (const std::size_t at = suffixed.find(id); !id.empty() && at != std::string::npos) {
        suffixed.insert(at + id.size(), mParams.selectorSuffix.ToUTF8());
    }
    AddIconImageCSS(state, iconType, mStyle.GetValue(kIcon, state, kIconColor).GetXWPCSS(), suffixed, rules);
}

// Adjusts the placeholder state alone, in two ways. A container's placeholder becomes a table
// cell, which is what lets `vertical-align` place its text; an edit field's declarations are
// rewritten so that the text lies over the field without taking up room.
void XWPObjectStyleHelper::PostProcessPlaceholderTextCSS(int, int stateId, std::string& selector,
                                                         std::string& declarations) const {
    if (stateId != kPlaceholder.GetId() || !(IsFieldWithEditText() || IsContainer())) return;

    if (IsContainer()) {
        std::string added;
        const FieldLayoutObject* field = Field();
        if (field && field->HasPlaceholderText()) {
            const Zelto::StyleMetrics metrics(field->GetStyle(), 1, 0, kNormal);
            // A table cell would size itself to its text, so it is given the content area of the
            // field's normal state, measured without rotation.
            const Zelto::CoordRect content = metrics.GetContentRectForObjectBounds(field->GetUnrotatedBounds());
            const std::uint16_t format = field->GetPictFormat();
            added += "width:" + std::to_string(content.width.AsInt()) +
                     "px !important;height:" + std::to_string(content.height.AsInt()) + "px !important;";
            // The tests run in order, so an earlier bit wins. 0x18 gives top and left, 0x90 gives
            // top although the bit for bottom is set as well, and 0 gives middle and center.
            added += kVerticalAlign.GetXWPName() + ':' +
                     (format & 0x10   ? "top;"
                      : format & 0x80 ? "bottom;"
                                      : "middle;");
            added += kTextAlign.GetXWPName() + ':' + (format & 0x08 ? "left;" : format & 0x20 ? "right;" : "center;");
            added += kLineHeight.GetXWPName() + ':' +
                     field->GetStyle().GetValue(kSelf, kPlaceholder, kLineHeight).GetXWPCSS() + ';';
        } else {
            added += "vertical-align:middle;text-align:center;";
        }
        added += "display:table-cell;";
        added += mParams.clientType == XWPClientType::kWebKit      ? "-webkit-user-select:none;"
                 : mParams.clientType == XWPClientType::kMicrosoft ? "-ms-user-select:none;"
                                                                   : "user-select:none;";
        declarations += added;
        // Added once only; a selector that already names the placeholder text would otherwise look
        // for a second one nested in it.
        if (selector.find(TF_PLACEHOLDER_TEXT_SELECTOR) == std::string::npos) {
            selector += std::string(" ") + TF_PLACEHOLDER_TEXT_SELECTOR;
        }
        return;
    }

    // The two declarations must stand side by side in this order, or nothing is changed.
    // `position:relative;vertical-align:middle;` ends as `position:absolute;`. A top alignment
    // stays in the text.
    if (declarations.find("position:relative;vertical-align:") == std::string::npos) return;
    declarations = ReplaceAll(declarations, "position:relative;", "position:absolute;");
    if (declarations.find("vertical-align:middle;") != std::string::npos) {
        declarations = ReplaceAll(declarations, "vertical-align:middle;", "");
    } else if (declarations.find("vertical-align:bottom;") != std::string::npos) {
        declarations = ReplaceAll(declarations, "vertical-align:bottom;", "");
    }
}

// Writes the rule that shows an icon as the background of the glyph box. The data must already be
// in base64, and `imageType` is the end of its MIME type, such as `svg+xml`. Alignment and padding
// are those of the normal state, also when the selector is for another state. Without a button
// object the result is empty.
std::string XWPObjectStyleHelper::CreateButtonImageCSS(const std::string& selector, const std::string& base64,
                                                       const std::string& imageType) const {
    const auto* button = mObject ? mObject->As<ButtonLayoutObject>() : nullptr;
    if (!button) return {};
    const Zelto::ObjectStyle& style = button->GetStyle();
    const TextAlignValue horizontal = style.GetValue(kSelf, kNormal, kTextAlign);
    const TextVerticalAlignValue vertical = style.GetValue(kSelf, kNormal, kTextVerticalAlign);
    const DisplayType display = button->GetDisplayType();
    const std::string size = std::to_string(button->GetIconSize()) + "px";

    // Justified text counts as left here, as it does for the label; what is neither left nor right
    // is centred.
    std::string across = "center";
    if (horizontal == TextAlignValue::kLeft || horizontal == TextAlignValue::kJustify) across = "left";
    if (horizontal == TextAlignValue::kRight) across = "right";
    std::string down = "center";
    if (vertical == TextVerticalAlignValue::kTop) down = "top";
    if (vertical == TextVerticalAlignValue::kBottom) down = "bottom";

    std::string css = selector + " { background:transparent url('data:image/" + imageType + ";base64," + base64 +
                      "');background-size:contain;background-position:" + across + ' ' + down +
                      ";background-repeat:no-repeat;width:" + size + ";height:" + size + ";min-width:" + size +
                      ";min-height:" + size + ';';
    // The margin goes on the side that faces the label: an icon on the left with a padding of 4px
    // gets a right margin of 4px. A display type that is not in the table gets no margin.
    for (const auto& [place, side] : kIconMarginSides) {
        if (place == display) {
            css += "margin-" + std::string(side) + ':' + style.GetValue(kIcon, kNormal, kIconPadding).GetXWPCSS() + ';';
        }
    }
    // Together with the minimum sizes this keeps a long label from squeezing the icon in the flex
    // container.
    css += "flex-shrink:0;";
    // An automatic margin takes up the free space, so label and icon move to opposite edges. It
    // has to follow the loop: both write the same side, and the later declaration in a rule wins.
    if (across == "left" && display == DisplayType::kIconRight) css += "margin-left:auto;";
    if (across == "right" && display == DisplayType::kIconLeft) css += "margin-right:auto;";
    return css + "} ";
}

std::string XWPObjectStyleHelper::CreateButtonSVGCSS(const State& state, const Zelto::BaseStyle& style,
                                                     const std::string& selector, const std::string& svg) const {
    // The colour has to go into the SVG text before the encoding, as base64 can't be edited
    // afterwards.
    const std::string colored = InjectFillColorIntoSVG(svg, style.GetValue(kIcon, state, kIconColor).GetXWPCSS());
    return CreateButtonImageCSS(selector, Zelto::ConversionUtils::ConvertToBase64(colored), "svg+xml");
}

// Turns text alignment into flex alignment for the box that holds icon and label. For right and
// top with the icon on the left, WebKit gets
// `-webkit-justify-content:flex-end;-webkit-align-items:flex-start;`.
std::string XWPObjectStyleHelper::GenerateButtonTextAlignmentCSS(TextAlignValue horizontal,
                                                                 TextVerticalAlignValue vertical,
                                                                 std::uint8_t displayType) const {
    if (!IsButton() || !mObject) return {};
    if (horizontal == TextAlignValue::kJustify) horizontal = TextAlignValue::kLeft;
    const auto display = static_cast<DisplayType>(displayType);

    std::string across = horizontal == TextAlignValue::kLeft    ? "start"
                         : horizontal == TextAlignValue::kRight ? "end"
                                                                : "center";
    std::string down = vertical == TextVerticalAlignValue::kTop      ? "start"
                       : vertical == TextVerticalAlignValue::kBottom ? "end"
                                                                     : "center";
    std::string justify = "justify-content";
    std::string align = "align-items";
    // `center` is a flex value as it stands; only `start` and `end` take the prefix.
    bool prefixAcross = across != "center";
    bool prefixDown = down != "center";
    if (mParams.clientType == XWPClientType::kWebKit) {
        justify = "-webkit-justify-content";
        align = "-webkit-align-items";
    } else if (mParams.clientType == XWPClientType::kMicrosoft) {
        justify = "-ms-flex-pack";
        align = "-ms-flex-align";
        // Here the vertical word stays bare, and the horizontal one is prefixed only if the icon
        // sits on the side away from the text: icon left with text right gives `flex-end`, icon
        // above with text right gives `end`.
        prefixDown = false;
        prefixAcross = (display == DisplayType::kIconLeft && horizontal == TextAlignValue::kRight) ||
                       (display == DisplayType::kIconRight && horizontal == TextAlignValue::kLeft);
    }
    if (prefixAcross) across = "flex-" + across;
    if (prefixDown) down = "flex-" + down;
    // With the icon above or below the label the main axis runs down, so the two properties change
    // places while their values stay: right and top now give `align-items` the end and
    // `justify-content` the start.
    if (display == DisplayType::kIconAbove || display == DisplayType::kIconBelow) std::swap(justify, align);
    return justify + ':' + across + ';' + align + ':' + down + ';';
}

// Fits the rules of button bars to the client's markup. `selector` and `declarations` are changed
// in place, and rules that need another selector go to `rules`. The dividers are the main case, as
// one style holds the lines for both directions of a bar.
void XWPObjectStyleHelper::PostProcessSegmentedBarObjectCSS(int componentId, std::string& rules, std::string& selector,
                                                            std::string& declarations) const {
    if (declarations.empty()) return;
    if (IsType(kButtonBar) && !mParams.customStyleName.empty()) {
        const std::string name = CustomStyleClass();
        // This runs before the divider selectors are derived below, so both of them carry the
        // postfix too.
        if (const std::size_t at = selector.find(name); at != std::string::npos) {
            selector.insert(at + name.size(), KBUTTON_BAR_SELECTOR_POSTFIX);
        }
    }
    // Goes out once with the shared inner border rule of plain buttons, never for a single object,
    // so that the same box in a bar segment has no padding.
    if (IsButton() && !IsType(kButtonBarSegment) && !mObject && componentId == kInnerBorder.GetId() &&
        selector.find(kButtonInnerBorder) != std::string::npos) {
        rules += " .xwp-layout-container .xwps_button_bar_segment > .inner_border { padding:0px; }";
    }
    const auto* bar = mObject ? mObject->As<Zelto::SegmentedBarLayoutObject>() : nullptr;
    if (componentId != kButtonBarDividers.GetId() || !(IsType(kButtonBar) || bar)) return;

    const bool vertical = bar && bar->HasSegmentedBarFlag(Zelto::SegmentedBarLayoutObject::kSegmentedBarFlagVertical);
    std::string across;
    std::string down;
    for (const std::string_view piece : SplitCSS(declarations, ";")) {
        const std::string_view declaration = Trimmed(piece);
        if (declaration.empty()) continue;
        const bool left = declaration.find("border-left-") != std::string_view::npos;
        const bool top = declaration.find("border-top-") != std::string_view::npos;
        // A real bar has one direction, so it keeps only the lines it can show: the top border if
        // vertical, the left border if horizontal. A shared style serves both, so its left borders
        // go to `across` and its top borders to `down`. Declarations for neither border are
        // dropped.
        if (bar) {
            if (vertical ? top : left) (across += declaration) += ';';
        } else if (left) {
            (across += declaration) += ';';
        } else if (top) {
            (down += declaration) += ';';
        }
    }
    const std::string horizontalSelector = ReplaceAll(selector, kDividerClass, ".button_bar_divider_h");
    const std::string verticalSelector = ReplaceAll(selector, kDividerClass, ".button_bar_divider_v");
    // One direction fits the selector and declarations handed back to the caller. The shared style
    // needs two rules, so those are written here and the declarations emptied, which leaves
    // nothing for the undivided selector.
    if (bar) {
        declarations = across;
        selector = vertical ? verticalSelector : horizontalSelector;
        return;
    }
    AppendRule(rules, horizontalSelector, across);
    AppendRule(rules, verticalSelector, down);
    declarations.clear();
}

}  // namespace TFStyle
