// The program's own text properties, written as rules for the elements that hold text, and the borders between the
// repetitions of a field.

#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/style/css/XWPSelectors.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/web/css/XWPHelperSupport.h"
#include "engine/web/css/XWPObjectStyleHelper.h"
#include "engine/web/css/XWPWidgetSelectors.h"

namespace TFStyle {

using namespace XWP;
using Zelto::FieldLayoutObject;
using Zelto::LayoutObjectType;

// Takes up the text properties that IsXWPCompatibleProperty refuses and hands them to the element
// that holds the text. Buttons and objects without such an element leave early; for the rest,
// declarations gather in one string that is written and emptied along the way, so the order of the
// steps decides which selector gets what.
void XWPObjectStyleHelper::PostProcessTFSpecificCharacterStyleProperties(const Properties& properties, int componentId,
                                                                         int stateId, const std::string& selector,
                                                                         std::string& rules) const {
    if (componentId == kInnerBorder.GetId()) return;
    std::string declarations = GetSerializedPropertyCSS(properties, kCharacterDirection);
    const bool popover = IsType(kPopover) || (mObject && mObject->GetType() == LayoutObjectType::kPopover);

    if (mObjectType && IsButton()) {
        // Decoration and highlight belong to the characters, so they go to the text inside the
        // button and not to its whole surface.
        declarations += SerializeTextDecorationToCSS(properties) + SerializeHighlightToCSS(properties);
        if (!declarations.empty()) {
            AppendRule(rules, selector + " ." + KTEXT_CHARACTER_STYLE, declarations, true);
        }
        // The string is filled anew for a second rule, as alignment works on the label around the
        // text.
        declarations = GetSerializedPropertyCSS(properties, kTextAlign) +
                       GetSerializedPropertyCSS(properties, kTextIndent) +
                       GetSerializedPropertyCSS(properties, kTextVerticalAlign) +
                       GetSerializedPropertyCSS(properties, kVerticalAlign);
        if (declarations.empty()) return;

        const bool segment = IsType(kButtonBarSegment);
        const std::string labelClass = segment ? KBUTTON_BAR_SEGMENT_LABEL_STYLE : KBUTTON_LABEL_STYLE;
        std::string label = GetLayoutContainerSelector() + " .";
        label += segment ? kButtonBarSegment.GetXWPName() + " ." + labelClass : labelClass;
        // The extra class narrows the rule. For an object with key 7 the label class is followed
        // by the same class with "-7", so other buttons keep their alignment. A custom style adds
        // its own class, and with neither the rule covers all labels of that kind in the
        // container.
        if (mParams.perObject && mObject) {
            label += '.' + labelClass + '-' + std::to_string(ObjectKey());
        } else if (!mParams.customStyleName.empty()) {
            label += ".cs" + CustomStyleClass() + '-' + labelClass;
        }
        AppendRule(rules, label, declarations);
        return;
    }

    // These objects have no separate text element in the rules, so the declarations go to the
    // selector itself. Highlight is added for tab controls alone.
    if (!(IsFieldWithEditText() || IsCheckBoxOrRadioButtonSet() || IsText() || popover)) {
        declarations += SerializeTextDecorationToCSS(properties);
        if (IsTabControl()) declarations += SerializeHighlightToCSS(properties);
        if (!declarations.empty()) AppendRule(rules, selector, declarations, true);
        return;
    }

    if (componentId == kSelf.GetId()) {
        declarations += SerializeTextStylesToCSS(properties);
        const std::string fontSize = SerializeFontSizeRelatedToCSS(properties);
        // An edit box gets its font size twice: here on the selector itself, and again with the
        // other declarations on the input inside it.
        if (IsEditBox() && !fontSize.empty()) AppendRule(rules, ' ' + selector, fontSize);
        declarations += fontSize;
        if (IsEditBox() || popover) declarations += SerializeFontStylesToCSS(properties);
    }
    // What has gathered so far goes to the inner text element of a text. Clearing the string
    // afterwards leaves just the decoration for the rule further down, so size and alignment are
    // not repeated there.
    if (IsText()) {
        declarations += GetSerializedPropertyCSS(properties, kVerticalAlign);
        if (!declarations.empty()) AppendRule(rules, selector + " ." + kText.GetDefaultTFWCName(), declarations);
        declarations.clear();
    }
    declarations += SerializeTextDecorationToCSS(properties);
    if (IsType(kTextBox) || IsCheckBoxOrRadioButtonSet()) declarations += SerializeHighlightToCSS(properties);
    if (declarations.empty()) return;

    std::string suffix;
    // The first match wins. Of the kinds that get this far, a popover is neither a field nor a
    // text, so it takes the branch with the direct child. In the placeholder state a field or text
    // keeps an empty suffix, as its selector is used as it stands.
    if (IsCheckBoxOrRadioButtonSet()) {
        suffix = " label";
    } else if (IsType(kTextBox)) {
        suffix = std::string(" .") + KTEXT_CHARACTER_STYLE;
    } else if (!IsFieldWithEditText() && !IsText()) {
        suffix = std::string(" > ") + FIELD_INPUT_SELECTOR;
    } else if (stateId != kPlaceholder.GetId()) {
        suffix = std::string(" ") + FIELD_INPUT_SELECTOR;
        if (IsText() && mParams.clientType == XWPClientType::kMicrosoft) suffix += " > div";
    }
    AppendRule(rules, selector + suffix, declarations);
    // The normal look is repeated for the placeholder class, so that an empty edit box shows its
    // hint in the same style.
    if (IsEditBox() && stateId == kNormal.GetId() && !mParams.useSelectorSuffix) {
        AppendRule(rules, selector + " ." + kPlaceholder.GetXWPName(), declarations);
    }
}

void XWPObjectStyleHelper::PostProcessTFSpecificParagraphStyleProperties(const Properties& properties,
                                                                         const std::string& selector,
                                                                         std::string& rules) const {
    const std::string declarations = GetSerializedPropertyCSS(properties, kParagraphMarginLeft) +
                                     GetSerializedPropertyCSS(properties, kParagraphMarginRight);
    if (!declarations.empty()) AppendRule(rules, selector + " ." + KTEXT_PARAGRAPH_STYLE, declarations);
}

void XWPObjectStyleHelper::PostProcessIconBorderProperties(const Properties& properties, int componentId, int stateId,
                                                           const std::string& selector, std::string& rules) const {
    // Mirrors the test in IsXWPCompatibleProperty that holds back the right-hand radii; if one
    // changes, the other must follow, or the corners are written twice or not at all.
    if (!IsFieldWithIcon() || componentId != kSelf.GetId() || stateId == kPlaceholder.GetId()) return;
    const std::string declarations = GetSerializedPropertyCSS(properties, kBorderTopRightRadius) +
                                     GetSerializedPropertyCSS(properties, kBorderBottomRightRadius);
    if (declarations.empty()) return;
    AppendRule(rules, selector, declarations);
    // The icon wrapper sits in the right-hand corners, so it takes the same rounding as the field.
    AppendRule(rules, selector + ' ' + INNER_BORDER_SELECTOR + " > " + ICON_WRAPPER_SELECTOR, declarations);
}

// Uses up the declarations passed in: they are moved to the first and middle repetitions and then
// cleared, so nothing is left for the caller to write. The last repetition gets none, since the
// border stands between neighbours.
void XWPObjectStyleHelper::PostProcessRepeatBorderProperties(const Properties&, int componentId, int stateId,
                                                             std::string& rules, std::string& declarations) const {
    if (componentId != kRepeatBorder.GetId()) return;
    std::string base = mSelector;
    // The normal state adds a class to the element itself. Other states end with a space, so the
    // repetition class is then sought inside the element in that state. A state without a name
    // leaves the selector bare.
    if (stateId == kNormal.GetId()) {
        base += KINACTIVE_STYLE;
    } else if (const std::string name = State::LookupXWPName(stateId); !name.empty()) {
        base += ':' + name + ' ';
    }

    // Without a field whose type derives directly from kField the direction is not known, so rules
    // for both are written. With one, just the matching direction is.
    bool horizontal = true;
    bool vertical = true;
    const FieldLayoutObject* field = Field();
    if (field && mObjectType && mObjectType->GetParent() && *mObjectType->GetParent() == kField) {
        vertical = field->GetNumOfReps() > 0;
        horizontal = !vertical;
    }
    if (horizontal) {
        // The style describes the border as a bottom edge. Repetitions side by side need it on the
        // right, so "border-bottom-width" becomes "border-right-width".
        const std::string rightEdge = ReplaceAll(declarations, "-bottom-", "-right-");
        AppendRule(rules, base + '.' + KHORIZREP_FIRST_STYLE, rightEdge, true);
        AppendRule(rules, base + '.' + KHORIZREP_MIDDLE_STYLE, rightEdge, true);
    }
    if (vertical) {
        AppendRule(rules, base + '.' + KVERTREP_FIRST_STYLE, declarations, true);
        AppendRule(rules, base + '.' + KVERTREP_MIDDLE_STYLE, declarations, true);
    }
    declarations.clear();
}

// Makes the repetitions look like one joined box: corners are square where two of them meet and
// stay round at the outer ends. With fewer than two there is no seam, so nothing is written.
void XWPObjectStyleHelper::PostProcessFieldRepetitionBorders(std::string& rules) const {
    const FieldLayoutObject* field = Field();
    if (!field || mParams.useSelectorSuffix || field->GetRepetitionCount() < 2) return;
    // Even for a horizontal row the bottom edge is asked, as that is where the style keeps the
    // border between repetitions.
    const bool noBorder =
        mObject->GetStyle().GetValue(kRepeatBorder, kNormal, kBorderBottomStyle) == BorderStyleValue::kNone;
    const std::string base = mSelector + KINACTIVE_STYLE + '.';

    if (!field->HasVerticalReps()) {
        // In a row of three, the first keeps its left corners, the middle none and the last its
        // right ones. Middle and last drop their left border, so that each seam is drawn once, by
        // the right border of the one before, or not at all if the style has no such border.
        rules += base + KHORIZREP_FIRST_STYLE + '{' + (noBorder ? "border-right: none;" : "") +
                 "border-top-right-radius: 0;border-bottom-right-radius: 0;}";
        rules += base + KHORIZREP_MIDDLE_STYLE + '{' + (noBorder ? "border-right: none;" : "") +
                 "border-left: none;border-radius: 0;}";
        rules +=
            base + KHORIZREP_LAST_STYLE + "{border-left: none;border-top-left-radius: 0;border-bottom-left-radius: 0;}";
        return;
    }
    // The same scheme turned by a quarter: each seam is the bottom border of the upper neighbour,
    // and the lower one drops its top border.
    rules += base + KVERTREP_FIRST_STYLE + '{' + (noBorder ? "border-bottom: none;" : "") +
             "border-bottom-left-radius: 0;border-bottom-right-radius: 0;}";
    rules += base + KVERTREP_MIDDLE_STYLE + '{' + (noBorder ? "border-bottom: none;" : "") +
             "border-top: none;border-radius: 0;}";
    rules += base + KVERTREP_LAST_STYLE + "{border-top: none;border-top-left-radius: 0;border-top-right-radius: 0;}";
}

}  // namespace TFStyle
