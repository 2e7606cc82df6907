// What the helper styles, and the selectors of its rules.

#include "engine/web/css/XWPObjectStyleHelper.h"

#include <algorithm>
#include <initializer_list>

#include "datacore/schema/DBField.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/style/css/XWPSelectors.h"
#include "engine/style/properties/PostScriptFontNames.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/BaseStyle.h"
#include "engine/style/store/ObjectStyle.h"
#include "engine/web/css/XWPWidgetSelectors.h"

namespace TFStyle {

using Zelto::FieldDisplayType;
using Zelto::FieldLayoutObject;
using Zelto::LayoutObjectType;

namespace {

bool IsObjectOfType(const Zelto::LayoutObject* object, std::initializer_list<LayoutObjectType> types) {
    // A null object is of no kind, so callers can pass an object's parent without testing it
    // first.
    return object && std::ranges::find(types, object->GetType()) != types.end();
}

bool IsOneOf(int propertyId, std::initializer_list<const Property*> properties) {
    // Compares ids and not addresses, because callers hold only the id of the property being
    // written.
    return std::ranges::any_of(properties,
                               [propertyId](const Property* property) { return property->GetId() == propertyId; });
}

bool HasDisplayType(const FieldLayoutObject* field, std::initializer_list<FieldDisplayType> types) {
    // False for a null field, so a true result also tells the caller that the field may be
    // dereferenced.
    return field && std::ranges::find(types, field->GetDisplayType()) != types.end();
}

// The caption texts of a tab control's tabs.
std::string TabCaption(const std::string& selector, std::string_view item, std::string_view hover = " ") {
    // The hover text takes the place of the space between the tab item and its caption, so a value
    // such as ":hover " must end in a space. Without it the caption selector would attach to the
    // item itself.
    return selector + " > " + TAB_CONTAINER_CSS_SELECTOR + ' ' + TAB_ITEMCELL_CSS_SELECTOR + ' ' + std::string(item) +
           std::string(hover) + CAPTIONTEXT_CSS_SELECTOR;
}

}  // namespace

// The selector is kept by reference like the rest, so a temporary string passed here would be gone
// before the first rule is built.
XWPObjectStyleHelper::XWPObjectStyleHelper(const Zelto::DBFileUser& file, const Zelto::WCStyleParams& params,
                                           const Zelto::BaseStyle& style, const ObjectType* objectType,
                                           const std::string& selector, const Zelto::LayoutObject* object)
    : mFile(file), mParams(params), mStyle(style), mObjectType(objectType), mSelector(selector), mObject(object) {}

// False when there is no object type, which lets the questions below go on to the layout object.
bool XWPObjectStyleHelper::IsType(const ObjectType& type) const { return mObjectType && *mObjectType == type; }

const FieldLayoutObject* XWPObjectStyleHelper::Field() const {
    // Null stands for no object as well as for an object that is not a field; HasDisplayType
    // accepts it.
    return mObject ? mObject->As<FieldLayoutObject>() : nullptr;
}

const Zelto::IStyle& XWPObjectStyleHelper::ObjectOrWrittenStyle() const {
    // The object's own style comes first, and the style being written serves only when there is no
    // object.
    if (mObject) return mObject->GetStyle();
    return mStyle;
}

std::string XWPObjectStyleHelper::CustomStyleClass() const {
    return EscapeCSSIdentifier(mParams.customStyleName.ToUTF8());
}

std::string XWPObjectStyleHelper::SelectorSuffix() const {
    return mParams.useSelectorSuffix ? mParams.selectorSuffix.ToUTF8() : std::string();
}

// Zero means no object, so it cannot tell two passes without an object apart.
std::uint64_t XWPObjectStyleHelper::ObjectKey() const { return mObject ? mObject->GetKey().GetSerialKeyValue() : 0; }

// Kinds

bool XWPObjectStyleHelper::IsText() const {
    // Unlike the other questions, this one lets the layout object decide alone when there is one.
    // A text type with an object of another kind is therefore not text.
    if (mObject) return mObject->GetType() == LayoutObjectType::kText;
    return IsType(kLabel) || IsType(kTextBox) || IsType(kTextObject);
}

bool XWPObjectStyleHelper::IsCalendar() const {
    // Either source is enough, so an object typed as an edit box but shown as a calendar counts as
    // a calendar. The list and menu questions below work alike.
    return IsType(kFieldDropDownCalendar) || HasDisplayType(Field(), {FieldDisplayType::kDropDownCalendar});
}

bool XWPObjectStyleHelper::IsDropdown() const {
    return IsType(kFieldDropDownList) || HasDisplayType(Field(), {FieldDisplayType::kDropDownList});
}

bool XWPObjectStyleHelper::IsPopup() const {
    return IsType(kFieldPopUpMenu) || HasDisplayType(Field(), {FieldDisplayType::kPopUpMenu});
}

bool XWPObjectStyleHelper::IsEditBox() const {
    // The type answers before the scroll bar is looked at. An object typed as an edit box that has
    // a scroll bar is therefore both an edit box and a text area.
    if (IsType(kFieldEditBox) || IsType(kFieldSecureText)) return true;
    const FieldLayoutObject* field = Field();
    if (HasDisplayType(field, {FieldDisplayType::kConcealedEditBox})) return true;
    // For the object, the scroll bar flag separates the two kinds: without it an edit box, with it
    // a text area. A concealed edit box has been accepted above whatever its flag.
    return HasDisplayType(field, {FieldDisplayType::kEditBox}) &&
           !field->HasFieldFlag(FieldLayoutObject::kFieldFlagScrollBar);
}

bool XWPObjectStyleHelper::IsTextArea() const {
    const FieldLayoutObject* field = Field();
    // The display type is tested first because it also rules out a null field before the flag is
    // read.
    return IsType(kFieldTextArea) || (HasDisplayType(field, {FieldDisplayType::kEditBox}) &&
                                      field->HasFieldFlag(FieldLayoutObject::kFieldFlagScrollBar));
}

bool XWPObjectStyleHelper::IsCheckBoxSet() const {
    return IsType(kFieldCheckboxSet) || HasDisplayType(Field(), {FieldDisplayType::kCheckboxSet});
}

bool XWPObjectStyleHelper::IsRadioButtonSet() const {
    return IsType(kFieldRadioButtonSet) || HasDisplayType(Field(), {FieldDisplayType::kRadioButtonSet});
}

bool XWPObjectStyleHelper::IsContainer() const {
    if (IsType(kFieldContainer)) return true;
    const FieldLayoutObject* field = Field();
    // Goes by the type of the stored data and not by the display type, so it can be true together
    // with the display type questions. HasField must be asked before GetField.
    return field && field->HasField() && field->GetField().GetDataType() == Zelto::DBDataType::kContainer;
}

bool XWPObjectStyleHelper::IsPortal() const {
    return IsType(kPortal) || IsObjectOfType(mObject, {LayoutObjectType::kPortal});
}

bool XWPObjectStyleHelper::IsTabControl() const {
    return IsType(kTabControl) || IsObjectOfType(mObject, {LayoutObjectType::kTab});
}

bool XWPObjectStyleHelper::IsTabPanel() const {
    return IsType(kTabPanel) || IsObjectOfType(mObject, {LayoutObjectType::kTabPanel});
}

bool XWPObjectStyleHelper::IsDotControl() const {
    return IsType(kDotControl) || IsObjectOfType(mObject, {LayoutObjectType::kDot});
}

bool XWPObjectStyleHelper::IsDotPanel() const {
    return IsType(kDotPanel) || IsObjectOfType(mObject, {LayoutObjectType::kDotPanel});
}

bool XWPObjectStyleHelper::IsPopover() const {
    return IsType(kPopover) || IsObjectOfType(mObject, {LayoutObjectType::kPopover});
}

bool XWPObjectStyleHelper::IsButton() const {
    // A segment of a button bar counts as a button, but the bar itself does not.
    return IsType(kButton) || IsType(kButtonBarSegment) ||
           IsObjectOfType(mObject, {LayoutObjectType::kButton, LayoutObjectType::kPopoverButton});
}

bool XWPObjectStyleHelper::IsButtonBar() const {
    return IsType(kButtonBar) || IsObjectOfType(mObject, {LayoutObjectType::kSegmentedBar});
}

bool XWPObjectStyleHelper::IsButtonBarSegment() const {
    if (IsType(kButtonBarSegment)) return true;
    // An object is a segment only if it is a button whose direct parent is a bar. The first test
    // also ensures that mObject is not null before its parent is read.
    return IsObjectOfType(mObject, {LayoutObjectType::kButton, LayoutObjectType::kPopoverButton}) &&
           IsObjectOfType(mObject->GetParent(), {LayoutObjectType::kSegmentedBar});
}

// The theme name is compared without regard to case, so "Classic" counts too.
bool XWPObjectStyleHelper::IsClassicTheme() const { return mParams.themeName.CaseInsensitiveEqual(u"classic"); }

// Groups of properties

bool XWPObjectStyleHelper::IsSpecificFontProperty(int propertyId) {
    // The text colour is grouped with the font properties, so code that asks this question handles
    // both together.
    return IsOneOf(propertyId,
                   {&kFontFamily, &kFontWeight, &kFontStyle, &kFontSize, &kFontVariant, &kFontStretch, &kColor});
}

bool XWPObjectStyleHelper::IsSpecificTextProperty(int propertyId) {
    return IsOneOf(propertyId, {&kTextTransform, &kTextAlign, &kTextIndent, &kTextVerticalAlign});
}

bool XWPObjectStyleHelper::IsTFSpecificCharacterStyleProperty(int propertyId) {
    return IsOneOf(propertyId,
                   {&kCharStyleStrikethrough, &kCharStyleUnderline, &kCharacterDirection, &kHighlightColor});
}

bool XWPObjectStyleHelper::IsTFSpecificParagraphStyleProperty(int propertyId) {
    return IsOneOf(propertyId, {&kParagraphMarginRight, &kParagraphMarginLeft});
}

// Selectors

bool XWPObjectStyleHelper::IgnoreComponentStateStyles(int componentId, int stateId) const {
    const Component* component = Component::LookupInstance(componentId);
    const State* state = State::LookupInstance(stateId);
    // An id that names no component or state is ignored, so the code below can dereference both.
    if (!component || !state) return true;
    for (const Component* scrollbar :
         {&kScrollbarTopButton, &kScrollbarBottomButton, &kScrollbarThumb, &kScrollbarTrack}) {
        // Scrollbar components are dropped in every state, which is why this test comes before the
        // one that accepts the normal state.
        if (*component == *scrollbar) return true;
    }
    // Past the scrollbars, the normal state is always written, and without an object type so are
    // the others.
    if (!mObjectType || *state == kNormal) return false;
    // Layout parts have no interactive states apart from the checked state of the body part, for
    // which AddStateSelector has a selector of its own.
    if (mObjectType->HasBaseType(kPart)) return !(IsType(kBodyPart) && *state == kChecked);
    return IsType(kListViewFiller);
}

std::string XWPObjectStyleHelper::GetLayoutContainerSelector() const {
    return mParams.isCardWindow ? CARD_WINDOW_CSS_SELECTOR : XWP_LAYOUT_CONTAINER_CSS_SELECTOR;
}

std::string XWPObjectStyleHelper::GetObjectIDSelector(const Zelto::LayoutObject* object) {
    // There is no space in front, so the result can be joined to a class on the same element: a
    // serial key of 17 gives ".tf_object_17".
    return object ? ".tf_object_" + std::to_string(object->GetKey().GetSerialKeyValue()) : std::string();
}

std::string XWPObjectStyleHelper::GetObjectSelectorName(const ObjectType* type, const Zelto::LayoutObject* object) {
    if (!type) return {};
    const auto* field = object ? object->As<FieldLayoutObject>() : nullptr;
    // Only the two edit types are refined by what the field shows; any other type keeps its name
    // even if the field's display type differs.
    if (!field || !(*type == kFieldTextArea || *type == kFieldEditBox)) return type->GetXWPName();

    const bool icon = field->HasFieldFlag(FieldLayoutObject::kFieldFlagShowIcon);
    switch (field->GetDisplayType()) {
        // The icon flag decides between the two names, and the edit box name is used even when the
        // type passed in was a text area.
        case FieldDisplayType::kDropDownList: return (icon ? kFieldDropDownList : kFieldEditBox).GetXWPName();
        case FieldDisplayType::kPopUpMenu: return (icon ? kFieldPopUpMenu : kFieldEditBox).GetXWPName();
        case FieldDisplayType::kDropDownCalendar: return (icon ? kFieldDropDownCalendar : kFieldEditBox).GetXWPName();
        default: return type->GetXWPName();
    }
}

std::string XWPObjectStyleHelper::ConstructCssSelector(int componentId, int stateId) const {
    // A tab control's own style is written on the captions of its tabs, so the object selector
    // alone will not do.
    if (IsType(kTabControl) && componentId == kSelf.GetId()) {
        const std::string selected = TabCaption(mSelector, TAB_ITEM_SELECTED_CSS_SELECTOR);
        const std::string selectedHover = TabCaption(mSelector, TAB_ITEM_SELECTED_CSS_SELECTOR, ":hover ");
        if (stateId == kNormal.GetId()) {
            // Covers plain tabs, the selected tab and the selected tab under the pointer, so the
            // selected one has a base style before any checked rule adds to it.
            return TabCaption(mSelector, TAB_ITEM_CSS_SELECTOR) + ", " + selected + ", " + selectedHover;
        }
        // Names plain tab items only; the selected tab under the pointer belongs to the checked
        // state below.
        if (stateId == kHover.GetId()) return TabCaption(mSelector, TAB_ITEM_CSS_SELECTOR, ":hover ");
        if (stateId == kChecked.GetId()) return selected + ", " + selectedHover;
        return {};
    }

    // The state is attached to the object and the component follows it, so hovering anywhere over
    // the object changes the component, as in "object:hover .component".
    std::string selector = mSelector + AddStateSelector(componentId, stateId);
    if (componentId == kSelf.GetId()) return selector;
    // These components are matched only as direct children, so a rule does not reach the same
    // component of an object nested deeper inside.
    const bool child =
        componentId == kInnerBorder.GetId() || componentId == kTabHeader.GetId() ||
        (componentId == kText.GetId() && (IsType(kPopover) || IsObjectOfType(mObject, {LayoutObjectType::kPopover})));
    return selector + (child ? " > " : " ") + GetComponentSelector(componentId);
}

std::string XWPObjectStyleHelper::AddStateSelector(int componentId, int stateId) const {
    if (stateId == kNormal.GetId()) return {};
    const auto named = [stateId] {
        const std::string name = State::LookupXWPName(stateId);
        // A state without a name gives an empty text, because a lone colon would make the whole
        // selector invalid.
        return name.empty() ? name : ':' + name;
    };

    // Comes before the general cases because the active body row has a selector of its own and not
    // a pseudo-class.
    if (stateId == kChecked.GetId() && IsType(kBodyPart)) return XWP_BODY_ACTIVE;
    // Buttons and text take their own selectors for focus, hover and pressed, whatever the client.
    // A checked button that is not a bar segment falls through to the named state.
    if (IsButton() || IsText()) {
        if (stateId == kFocus.GetId()) return KFOCUS_SELECTOR;
        if (stateId == kHover.GetId()) return KHOVER_SELECTOR;
        if (stateId == kPressed.GetId()) return KPRESSED_SELECTOR;
        if (stateId == kChecked.GetId() && IsButtonBarSegment()) return KSELECTED_SELECTOR;
        return named();
    }
    // The active portal row is written without a state, so its rule uses the same selector in
    // every state that gets this far.
    if (componentId == kActivePortalRow.GetId()) return {};
    if (stateId == kFocus.GetId()) return KFOCUS_SELECTOR;
    // Pressed takes the special selector for the Microsoft client, except on the dot component,
    // and for portals in any client. Otherwise it becomes the named state.
    if (stateId == kPressed.GetId() &&
        ((mParams.clientType == XWPClientType::kMicrosoft && componentId != kDot.GetId()) || IsType(kPortal))) {
        return KPRESSED_SELECTOR;
    }
    // The placeholder is text inside the object, so it is a descendant and not a pseudo-class.
    // With no selector for it, the space is left out too and the rule falls on the object itself.
    if (stateId == kPlaceholder.GetId() && componentId != kIcon.GetId()) {
        const std::string placeholder = ConstructPlaceholderTextSelector();
        return placeholder.empty() ? placeholder : ' ' + placeholder;
    }
    return named();
}

std::string XWPObjectStyleHelper::GetComponentSelector(int componentId) const {
    if (mObjectType) {
        const FieldLayoutObject* field = Field();
        using enum FieldDisplayType;
        // The type or the actual display type is enough, so an edit box shown as a list still
        // finds its icon in the wrapper inside the inner border.
        if (componentId == kIcon.GetId() &&
            (IsType(kFieldDropDownList) || IsType(kFieldPopUpMenu) || IsType(kFieldDropDownCalendar) ||
             HasDisplayType(field, {kDropDownList, kPopUpMenu, kDropDownCalendar}))) {
            return std::string(INNER_BORDER_SELECTOR) + ' ' + ICON_WRAPPER_SELECTOR;
        }
        // The text of these fields sits in the input directly under the inner border, not in an
        // element of the default class. The check includes concealed edit boxes, which have no
        // place in the icon test above.
        if (componentId == kText.GetId() &&
            (IsType(kFieldEditBox) || IsType(kFieldDropDownList) || IsType(kFieldPopUpMenu) ||
             IsType(kFieldDropDownCalendar) ||
             HasDisplayType(field, {kEditBox, kDropDownList, kPopUpMenu, kDropDownCalendar, kConcealedEditBox}))) {
            return std::string(INNER_BORDER_SELECTOR) + " > " + FIELD_INPUT_SELECTOR;
        }
    }
    // Also reached when there is no object type, even if a layout object is present.
    return '.' + Component::LookupDefaultTFWCName(componentId);
}

std::string XWPObjectStyleHelper::ConstructPlaceholderTextSelector() const {
    // Tested first because a container field can also have an edit box display type and would
    // otherwise get the edit text selector.
    if (IsContainer()) return std::string(" ") + TF_PLACEHOLDER_TEXT_SELECTOR;
    if (IsFieldWithEditText()) return TF_PLACEHOLDER_CHILD_SELECTOR;
    return {};
}

std::string XWPObjectStyleHelper::GetTabControlPrefix() const {
    if (!mParams.customStyleName.empty()) return mSelector;
    return GetLayoutContainerSelector() + ' ' + TAB_CSS_SELECTOR_PREFIX;
}

std::string XWPObjectStyleHelper::GetPostScriptFontName(std::string family) {
    // The namespace must be written out: inside the class the bare name means this method, which
    // would then call itself without end.
    return TFStyle::GetPostScriptFontName(std::move(family));
}

}  // namespace TFStyle
