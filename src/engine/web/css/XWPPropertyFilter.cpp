// Which properties the main pass writes as they stand, and the declarations of groups of properties.

#include <regex>

#include "engine/layout/objects/LayoutObject.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/web/css/XWPHelperSupport.h"
#include "engine/web/css/XWPObjectStyleHelper.h"
#include "engine/web/css/XWPWidgetSelectors.h"

namespace TFStyle {

using namespace XWP;
using Zelto::LayoutObjectType;
using Zelto::PropertyValue;

namespace {

// Compares the properties themselves, not their addresses. The list holds pointers so that
// properties of different classes can stand side by side.
bool Is(const Property& property, std::initializer_list<const Property*> properties) {
    return std::ranges::any_of(properties, [&property](const Property* other) { return *other == property; });
}

const Property* const kBorderImageProperties[] = {&kBorderImageSource, &kBorderImageWidth, &kBorderImageSlice,
                                                  &kBorderImageRepeat, &kBorderImageOutset};

/// The number at the front of the first run of digits, the dot unescaped as the client's own scan has it.
std::optional<double> FirstNumber(const std::string& text) {
    // For "line-height:14.5pt;" the match is "14.5". Text without a digit gives no value, while a
    // match that cannot be read as a number counts as 0, so callers can tell the two apart.
    static const std::regex kNumber("([0-9]+.?[0-9]*)");
    std::smatch match;
    if (!std::regex_search(text, match, kNumber)) return std::nullopt;
    return ReadCSSNumber(match[1].str()).value_or(0);
}

}  // namespace

// Goes through the exceptions one after another and accepts whatever none of them refuses. Several
// refused properties are written elsewhere, by the PostProcess methods, often for an inner
// element; accepting one here would write it a second time for the outer selector.
bool XWPObjectStyleHelper::IsXWPCompatibleProperty(const Property& property, const PropertyValue& value,
                                                   int componentId, int stateId) const {
    if (property.GetXWPName().starts_with("-tf")) return false;
    if (Is(property, {&kHeight, &kPosition, &kBoxSizing, &kTategaki})) return false;
    if (std::ranges::any_of(kBorderImageProperties, [&](const Property* other) { return *other == property; })) {
        return false;
    }

    // The kind can come from the object type or from the object itself, so either one is enough.
    const bool popover = IsType(kPopover) || (mObject && mObject->GetType() == LayoutObjectType::kPopover);
    const bool tabPanel = IsType(kTabPanel) || (mObject && mObject->GetType() == LayoutObjectType::kTabPanel);
    const bool portal = IsType(kPortal) || (mObject && mObject->GetType() == LayoutObjectType::kPortal);
    const bool self = componentId == kSelf.GetId();
    const bool innerBorder = componentId == kInnerBorder.GetId();

    if (property == kDisplay && (mParams.perObject || portal)) return false;
    // For edit boxes and popovers these font properties come back through
    // SerializeFontStylesToCSS, which PostProcessTFSpecificCharacterStyleProperties calls for the
    // object's own component.
    if (IsSpecificFontProperty(property.GetId()) && (innerBorder || IsEditBox() || (self && popover) || tabPanel)) {
        return false;
    }
    // The same method writes the alignment, indent and case of fields, check boxes, texts and
    // popovers through SerializeTextStylesToCSS, and puts the alignment and indent of buttons on
    // their label.
    if (IsSpecificTextProperty(property.GetId())) {
        if (self && (IsFieldWithEditText() || IsCheckBoxOrRadioButtonSet() || IsText() || popover)) return false;
        if (innerBorder || tabPanel || IsButton()) return false;
    }
    // Buttons carry this on the label and texts on the inner text element, both written with the
    // character styles.
    if (property == kVerticalAlign && (IsButton() || IsText())) return false;
    if (IsTFSpecificCharacterStyleProperty(property.GetId()) || IsTFSpecificParagraphStyleProperty(property.GetId())) {
        return false;
    }

    // PostProcessIconBorderProperties writes the two right corners, since the icon at that edge
    // has to be rounded along with the field.
    if (self && IsFieldWithIcon() && Is(property, {&kBorderTopRightRadius, &kBorderBottomRightRadius})) return false;
    if (componentId == kText.GetId()) {
        if (!(IsText() || IsButton() || popover)) return false;
        if (Is(property, {&kMarginBottom, &kMarginLeft, &kMarginTop, &kMarginRight})) return false;
    }
    // PostProcessPopoverObjectCSS works out this position from the title flag, so the stored value
    // must not compete with it.
    if (componentId == kContents.GetId() && popover && property == kTop) return false;

    if (mParams.perObject && mObject) {
        // For a single tab panel the normal and hover states of a tab let just the two upper
        // corner radii through; other states are not held back here.
        if (mObject->GetType() == LayoutObjectType::kTabPanel && componentId == kTab.GetId() &&
            (stateId == kNormal.GetId() || stateId == kHover.GetId()) &&
            !Is(property, {&kBorderTopRightRadius, &kBorderTopLeftRadius})) {
            return false;
        }
        if (mObject->GetType() == LayoutObjectType::kLine &&
            Is(property, {&kBorderRightStyle, &kBorderRightWidth, &kBorderRightColor, &kBorderBottomStyle,
                          &kBorderBottomWidth, &kBorderBottomColor})) {
            return false;
        }
        if (stateId == kPlaceholder.GetId() && Is(property, {&kTextVerticalAlign, &kTextAlign})) return false;
    } else if (IsType(kTabPanel) && componentId == kTab.GetId()) {
        // In styles that are not for one object, a tab's background counts only if it shows. An
        // alpha of 0 is refused and 0.1 passes; a value that is not a colour is refused too.
        if (property == kBackgroundColor) {
            const Color* color = value.GetIf<Color>();
            if (!color || !(color->alpha > 0)) return false;
        }
        // The first image decides alone: a list that starts with an image of type none is refused
        // even if a gradient follows.
        if (property == kBackgroundImage) {
            const auto* images = value.GetIf<PropertyValueList<Image>>();
            if (!images || images->empty() || images->front().type == ImageType::kNone) return false;
        }
    }

    if (!IsClassicTheme() && mParams.themeName.CaseInsensitiveEqual(u"retro") && !mParams.perObject && tabPanel &&
        innerBorder && property == kBoxShadow) {
        return false;
    }
    // In the classic theme a border style on these controls is judged by the object's own normal
    // style and not by the value passed in. A side set to none is left out, and properties other
    // than the four border styles fall through to the end.
    if (IsClassicTheme() && mObject && (IsEditBox() || IsTextArea() || IsCalendar() || IsDropdown()) && self &&
        stateId == kNormal.GetId()) {
        for (const BorderStyleProperty* side :
             {&kBorderTopStyle, &kBorderRightStyle, &kBorderBottomStyle, &kBorderLeftStyle}) {
            if (property == *side)
                return mObject->GetStyle().GetValue(kSelf, kNormal, *side) != BorderStyleValue::kNone;
        }
    }
    return true;
}

// An absent property gives an empty string, so callers can join several results and test the sum
// once for emptiness.
std::string XWPObjectStyleHelper::GetSerializedPropertyCSS(const Properties& properties,
                                                           const Property& property) const {
    const PropertyValue* value = Held(properties, property);
    if (!value) return {};
    return property.SerializeToXWPCSS(*value, &mFile, mObjectType, mParams.clientType, mParams.relativeLineHeight);
}

std::string XWPObjectStyleHelper::SerializeFontStylesToCSS(const Properties& properties) const {
    std::string css;
    // The casts give the list one element type, without which the loop would not compile. Font
    // size is missing on purpose of this list: SerializeFontSizeRelatedToCSS handles it, because
    // line height may depend on it.
    for (const Property* property :
         {static_cast<const Property*>(&kFontFamily), static_cast<const Property*>(&kFontWeight),
          static_cast<const Property*>(&kFontStyle), static_cast<const Property*>(&kFontVariant),
          static_cast<const Property*>(&kFontStretch), static_cast<const Property*>(&kColor)}) {
        css += GetSerializedPropertyCSS(properties, *property);
    }
    return css;
}

std::string XWPObjectStyleHelper::SerializeTextStylesToCSS(const Properties& properties) const {
    std::string css;
    for (const Property* property :
         {static_cast<const Property*>(&kTextTransform), static_cast<const Property*>(&kTextAlign),
          static_cast<const Property*>(&kTextIndent), static_cast<const Property*>(&kTextVerticalAlign)}) {
        css += GetSerializedPropertyCSS(properties, *property);
    }
    return css;
}

// Line height goes out only together with a font size, and only for texts. Depending on its form
// it is kept as it stands, turned into a ratio or scaled.
std::string XWPObjectStyleHelper::SerializeFontSizeRelatedToCSS(const Properties& properties) const {
    const std::string fontSize = GetSerializedPropertyCSS(properties, kFontSize);
    if (fontSize.empty() || !IsText()) return fontSize;

    const std::string lineHeight = GetSerializedPropertyCSS(properties, kLineHeight);
    if (!mParams.relativeLineHeight || lineHeight.size() < 12 || !lineHeight.starts_with("line-height:")) {
        return fontSize + lineHeight;
    }
    const auto endsIn = [&lineHeight](std::string_view unit) { return lineHeight.ends_with(unit); };
    // A fixed height becomes a ratio to the font size, so it follows later changes of size. A
    // height of 18pt over a size of 12pt gives 18 / 12 = 1.5. Inches and centimetres are first
    // brought to points: at 72 points to the inch, 0.25in is 18 and gives 1.5 as well.
    if (endsIn("in;") || endsIn("cm;") || endsIn("pt;") || endsIn("px;")) {
        const std::optional<double> height = FirstNumber(lineHeight);
        const std::optional<double> size = FirstNumber(fontSize);
        if (!height || !size) return fontSize;
        double points = *height;
        if (endsIn("in;")) points *= Zelto::Coord::kPointsPerInch.AsLong();
        if (endsIn("cm;")) points *= Zelto::Coord::kPointsPerCM.AsLong();
        return fontSize + "line-height:" + Number(points / *size) + ';';
    }
    // A digit right before the semicolon means there is no unit, so the number is already a ratio.
    // It is scaled by 1.22: a height of 2 becomes 2.44. Other forms, such as a percentage, pass
    // unchanged at the end.
    static const std::regex kUnitless("[0-9];$");
    if (std::regex_search(lineHeight, kUnitless)) {
        const std::optional<double> height = FirstNumber(lineHeight);
        return height ? fontSize + "line-height:" + Number(*height * 1.22) + ';' : fontSize;
    }
    return fontSize + lineHeight;
}

// Both lines share one CSS property, so they must be written together; a second declaration would
// replace the first. If neither is set in these properties, nothing is written and an inherited
// decoration stays.
std::string XWPObjectStyleHelper::SerializeTextDecorationToCSS(const Properties& properties) const {
    const bool* strikethrough = Own(properties, kCharStyleStrikethrough);
    const CharUnderlineValue* underline = Own(properties, kCharStyleUnderline);
    if (!strikethrough && !underline) return {};

    std::string words;
    if (strikethrough && *strikethrough) (words += kStrikethrough) += ' ';
    if (underline && *underline != CharUnderlineValue::kNone) words += kUnderline;
    if (!words.empty()) return std::string(kTextDecoration) + ':' + words + ';';
    // Reached when a setting is present but switched off. The explicit none then cancels a
    // decoration from a weaker rule, except where selector suffixes are in use.
    return mParams.useSelectorSuffix ? std::string() : std::string(kTextDecoration) + ":none;";
}

std::string XWPObjectStyleHelper::SerializeHighlightToCSS(const Properties& properties) const {
    const Color* highlight = Own(properties, kHighlightColor);
    if (!highlight) return {};
    if (highlight->HasColorFill()) return "background-color:" + highlight->GetXWPCSS() + ';';
    // Highlight and background share one CSS property. A highlight without colour clears it only
    // if these properties hold no background colour, which would otherwise be overwritten.
    return Own(properties, kBackgroundColor) ? std::string() : "background-color:transparent;";
}

// Applies to tab panels with the default appearance and a coloured background; others get an empty
// string.
std::string XWPObjectStyleHelper::SerializeTabUseDefaultStyleBackgroundToCSS(const Properties& properties) const {
    if (!mObject || mObject->GetType() != LayoutObjectType::kTabPanel ||
        !mObject->GetStyle().GetValue(kSelf, kNormal, kUseDefaultAppearance)) {
        return {};
    }
    const Color* background = Own(properties, kBackgroundColor);
    if (!background || !background->HasColorFill()) return {};
    // Each channel is darkened to 92 percent of its value and written as a percentage: 0.5 becomes
    // about 46%, and 1 becomes 92%. The result is opaque, whatever alpha the background had.
    const auto channel = [](float value) { return Number(value * 0.92f * 100) + "%,"; };
    return "background-color:rgba(" + channel(background->red) + channel(background->green) +
           channel(background->blue) + "1);";
}

}  // namespace TFStyle
