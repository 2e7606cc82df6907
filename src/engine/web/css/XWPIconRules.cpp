// The icons of fields, the insets of a field's text, and the rules that the classic theme lacks.

#include <cmath>

#include "basekit/crypto/ConversionUtils.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/style/metrics/BaseStyleConverter.h"
#include "engine/style/metrics/StyleMetrics.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/web/css/XWPHelperSupport.h"
#include "engine/web/css/XWPObjectStyleHelper.h"
#include "engine/web/css/XWPWidgetSelectors.h"

namespace TFStyle {

using namespace XWP;
using Zelto::Coord;
using Zelto::FieldLayoutObject;

namespace {

/// The size of an icon's picture, in pixels, and what of the icon component's width it takes.
struct IconSize {
    IconType type;
    // This width and the height below apply when the icon component's width is in neither pixels
    // nor points.
    Coord width;
    Coord height;
    double widthRatio;
    // Taken of the icon component's width, like `widthRatio`, and not of its height. A calendar in
    // a component 16 wide is 11 by 10; at 32 it is 22 by 20.
    double heightRatio;
};

// AddIconImageCSS looks rows up by type; a type without a row would get no background-size.
constexpr IconSize kIconSizes[] = {
    {IconType::kCalendar, 11, 10, 0.6875, 0.625},
    {IconType::kDownArrow, 7, 6, 0.4115, 0.3529},
};

/// Moves the first declaration of `name` from the declarations into a rule of its own for the inner border.
void MoveToInnerBorder(std::string_view name, const std::string& selector, std::string& declarations,
                       std::string& rules) {
    // `name` must include its colon, as the declarations write it. If the name or the semicolon
    // that ends its value is missing, both strings stay as they are.
    const std::size_t start = declarations.find(name);
    if (start == std::string::npos) return;
    const std::size_t end = declarations.find(';', start);
    if (end == std::string::npos) return;
    rules += selector + " > " + INNER_BORDER_SELECTOR + " {" + declarations.substr(start, end - start + 1) + "} ";
    // The text has been copied into the rule by now. Erasing it keeps the same padding from being
    // applied to the text component as well.
    declarations.erase(start, end - start + 1);
}

}  // namespace

void XWPObjectStyleHelper::GetIconTypeAndColor(const Properties& properties, IconType& type, std::string& color) const {
    // Both outputs are set before anything can return, so a caller gets no icon and black when the
    // map holds no icon type.
    type = IconType::kNone;
    color = kBlackColor.GetXWPCSS();
    const Zelto::PropertyValue* icon = Held(properties, kIconType);
    if (!icon) return;
    // The type counts even when it is inherited, but the colour only when it is the map's own and
    // has a fill; otherwise black stays.
    if (const IconType* held = icon->GetIf<IconType>()) type = *held;
    if (const Color* fill = Own(properties, kIconColor); fill && fill->HasColorFill()) color = fill->GetXWPCSS();
}

// Any other type gives an empty string, which AddIconImageCSS takes as a sign to write no rule.
std::string XWPObjectStyleHelper::GetSVGIcon(IconType type, const std::string& color) {
    if (type == IconType::kCalendar) return InjectFillColorIntoSVG(FieldLayoutObject::kCalendarSVG, color);
    if (type == IconType::kDownArrow) return InjectFillColorIntoSVG(FieldLayoutObject::kDropDownArrowSVG, color);
    return {};
}

std::string XWPObjectStyleHelper::InjectFillColorIntoSVG(std::string_view svg, const std::string& color) {
    std::string document(svg);
    const std::size_t end = document.find("</svg>");
    // Without a colour or a closing tag, the picture is returned unchanged.
    if (color.empty() || end == std::string::npos) return document;
    // The style goes in just before the closing tag, so it is still inside the root element. It
    // colours the elements of class `tf_fill`, and the CDATA section keeps the XML parser from
    // reading the CSS as markup.
    return document.insert(end, R"(<style type="text/css"><![CDATA[ .tf_fill {fill:)" + color + ";} ]]></style>");
}

void XWPObjectStyleHelper::AddIconImageCSS(const State& state, IconType type, const std::string& color,
                                           const std::string& selector, std::string& rules) const {
    const std::string svg = GetSVGIcon(type, color);
    if (svg.empty()) return;
    // Base64 keeps the quotes and number signs of the SVG from ending or cutting the URL. The
    // brace opened here is closed only by the last append, so the calls between must write bare
    // declarations.
    rules += selector + ' ' + GetIconSelector() + " {background:transparent url('data:image/svg+xml;base64," +
             Zelto::ConversionUtils::ConvertToBase64(svg) + "') no-repeat center ";

    const Zelto::StyleMetrics metrics(ObjectOrWrittenStyle(), 0, 0, state);
    int offset = metrics.GetContentOffsetTop().AsInt();
    // The picture sits 2 pixels lower in the classic theme, in drop-downs and in pop-ups: a
    // content offset of 4 becomes 6.
    if (IsClassicTheme() || IsDropdown() || IsPopup()) offset += 2;
    rules += std::to_string(offset) + "px !important;";
    // The size must follow the `background` shorthand, which resets background-size.
    for (const IconSize& size : kIconSizes) {
        if (size.type == type) AddIconSize(rules, size.width, size.height, size.widthRatio, size.heightRatio);
    }
    rules += "display:inline-block !important;visibility:visible !important; width:100%; height:100%;} ";
}

void XWPObjectStyleHelper::AddIconSize(std::string& rules, Coord width, Coord height, double widthRatio,
                                       double heightRatio) const {
    const Length& iconWidth = mStyle.GetValue(kIcon, kNormal, kWidth);
    // In pixels or points, the component's width replaces both default sizes, whatever state the
    // rule is for. With any other unit the sizes passed in stand.
    if (iconWidth.unit == UnitValue::kPixels || iconWidth.unit == UnitValue::kPoints) {
        width = widthRatio * iconWidth.value;
        height = heightRatio * iconWidth.value;
    }
    // Sizes are rounded to whole pixels. A down arrow in a component 16 wide computes to about
    // 6.58 by 5.65 and is written as 7 by 6.
    rules += "background-size:" + std::to_string(width.RoundToInt().AsInt()) + "px " +
             std::to_string(height.RoundToInt().AsInt()) + "px !important;";
}

// When this is empty, the callers' selectors end in a blank and the rule applies to the element
// before it.
std::string XWPObjectStyleHelper::GetIconSelector() const { return IsFieldWithIcon() ? ICON_SELECTOR : ""; }

// Writes the text component's margins as paddings, copies them to the placeholder, moves the
// vertical ones to the inner border and, for a field that shows an icon, shifts the icon to match.
// `declarations` is changed in place, and finished rules go to `rules`.
void XWPObjectStyleHelper::PostProcessTextComponentStateProperties(const Properties& properties,
                                                                   std::string& declarations, int stateId,
                                                                   std::string& rules, std::string& selector) const {
    GetTextComponentPaddingsProperties(properties, declarations);
    if (declarations.find("padding-") != std::string::npos) {
        std::string paddings;
        // Collected a second time into an empty string, because `declarations` may already hold
        // other properties that the placeholder must not get.
        GetTextComponentPaddingsProperties(properties, paddings);
        // The text component ends the selector; a named style's class before it may hold ".text" or ".inner_border"
        // too.
        if (const std::size_t text = selector.rfind(FIELD_INPUT_SELECTOR); text != std::string::npos) {
            std::string placeholder = selector;
            // When the selector already passes through the inner border, only the last class is
            // swapped. Otherwise the path is added: `.a .text` becomes `.a > .inner_border >
            // .placeholder`.
            const bool inner =
                std::string_view(selector).substr(0, text).ends_with(std::string(INNER_BORDER_SELECTOR) + " > ");
            // Only the text component's own characters are replaced, so whatever follows them in
            // the selector is kept.
            placeholder.replace(text, std::string_view(FIELD_INPUT_SELECTOR).size(),
                                inner ? ".placeholder" : "> .inner_border > .placeholder");
            rules += placeholder + " {" + paddings + "} ";
        }
        // Only the top and bottom paddings move; the left and right ones stay with the text.
        MoveToInnerBorder("padding-top:", mSelector, declarations, rules);
        MoveToInnerBorder("padding-bottom:", mSelector, declarations, rules);
    }

    const FieldLayoutObject* field = Field();
    // Held also accepts inherited values, so an inherited top margin or padding is enough to place
    // the icon again.
    if (!IsFieldWithIcon() || !field || !mParams.perObject ||
        !field->HasFieldFlag(FieldLayoutObject::kFieldFlagShowIcon) ||
        !(Held(properties, kMarginTop) || Held(properties, kPaddingTop))) {
        return;
    }
    // The offset is measured in the state whose rule is being written, so the icon follows a top
    // inset that differs between states.
    const Zelto::StyleMetrics metrics(mStyle, 0, 0, *State::LookupInstance(stateId));
    int offset = metrics.GetContentOffsetTop().AsInt();
    if (IsClassicTheme()) offset += 2;
    rules += mSelector + ' ' + ICON_WRAPPER_SELECTOR + ' ' + GetIconSelector() +
             " {background-position-y:" + std::to_string(offset) + "px !important;}";
}

void XWPObjectStyleHelper::GetTextComponentPaddingsProperties(const Properties& properties, std::string& out) const {
    // Each margin is paired with the padding it is written as. A margin that is missing or
    // inherited adds nothing, so `out` may stay unchanged.
    GetTextComponentLengthProperty(properties, kMarginTop, kPaddingTop, out);
    GetTextComponentLengthProperty(properties, kMarginBottom, kPaddingBottom, out);
    GetTextComponentLengthProperty(properties, kMarginLeft, kPaddingLeft, out);
    GetTextComponentLengthProperty(properties, kMarginRight, kPaddingRight, out);
}

void XWPObjectStyleHelper::GetTextComponentLengthProperty(const Properties& properties, const Property& margin,
                                                          const Property& padding, std::string& out) const {
    // The cast needs `margin` to be a length property, as the four margins passed by
    // GetTextComponentPaddingsProperties are.
    const Length* length = Own(properties, static_cast<const LengthProperty&>(margin));
    if (!length) return;
    std::string value;
    // The icon takes up space on the right, so its width is added to keep text from running under
    // it: an icon 16 wide and a margin of 4 give 20px. The other sides keep the margin's own CSS
    // value.
    if (padding == kPaddingRight && IsFieldWithIcon()) {
        const Zelto::BaseStyleConverter converter(mStyle, kSelf, kNormal);
        const Coord room = converter.Convert(mStyle.GetValue(kIcon, kNormal, kWidth), kWidth) +
                           converter.Convert(*length, kPaddingRight);
        value = std::to_string(room.AsInt()) + "px";
    } else {
        value = length->GetXWPCSS();
    }
    // MoveToInnerBorder relies on this form, with the colon right after the name and a semicolon
    // after the value.
    out += padding.GetXWPName() + ": " + value + ";\n";
}

void XWPObjectStyleHelper::AddMissingThemeCSS(std::string& rules) const {
    if (mParams.perObject || !mObjectType || !IsClassicTheme()) return;
    if (IsType(kPart)) {
        const std::string container = GetLayoutContainerSelector() + " .";
        std::string list;
        for (const ObjectType* part : {&kTitleHeaderPart, &kHeaderPart, &kLeadingGrandSummaryPart, &kBodyPart}) {
            list += container + part->GetXWPName() + ", ";
        }
        // The two body classes are joined without a blank, so this entry matches an element that
        // has both. It has no comma of its own: the loop above writes one after each name and the
        // loop below one before, so none is left dangling to make the browser drop the whole rule.
        list += container + kBodyPart.GetXWPName() + '.' + kBodyPartAlt.GetXWPName();
        for (const ObjectType* part : {&kTrailingGrandSummaryPart, &kFooterPart, &kTitleFooterPart,
                                       &kLeadingSubSummaryPart, &kTrailingSubSummaryPart}) {
            list += ", " + container + part->GetXWPName();
        }
        AppendRule(rules, list, "background-color:#FFFFFF;");
    } else if (IsType(kTabPanel)) {
        // The selector has no serial number, so these font defaults reach every tab under the
        // prefix, not just one panel's.
        rules += ' ' + GetTabControlPrefix() + ' ' + TAB_ITEMCELL_CSS_SELECTOR + ' ' + TAB_ITEM_CSS_SELECTOR +
                 "{font-family:Arial;font-weight:normal;font-size:12px;color:black;font-stretch:normal;font-style:"
                 "normal;font-variant:normal;} ";
    }
}

}  // namespace TFStyle
