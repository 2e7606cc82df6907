// What the helper takes an object for, and the selectors of its rules. "S" stands for the object selector.

#include "WebCSSFixture.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"

namespace Zelto::Test {
namespace {

using namespace TFStyle;

class SelectorTest : public WebCSSTest {
protected:
    // Gives the full selector of one component in one state, under the fixture's "S". Both the
    // type and the object may be null.
    std::string Select(const ObjectType* type, const Component& component, const State& state,
                       const LayoutObject* object = nullptr) {
        return Helper(style, type, object).ConstructCssSelector(component.GetId(), state.GetId());
    }

    // Gives the object selector that real CSS would begin with, in place of "S". It depends on
    // `params`, so a test sets the named style, suffix or window kind before it calls this.
    std::string Prefix(const ObjectTypePath& path, const LayoutObject* object = nullptr) {
        std::string prefix;
        style.SerializeToXWPCSS_getSelector(&path, params, object, prefix);
        return prefix;
    }

    BaseStyle style;
};

TEST_F(SelectorTest, FieldsAreTakenForWhatTheyShow) {
    auto& field = Add<FieldLayoutObject>();
    field.SetDisplayType(FieldDisplayType::kDropDownList);
    // The drop-down list has no visible icon yet, so it counts as an edit box. With the icon flag
    // set below, the same type and object give the drop-down's class. A portal type is not refined
    // by the field, and without a type there is no name even though an object is given.
    EXPECT_EQ(XWPObjectStyleHelper::GetObjectSelectorName(&kFieldEditBox, &field), "xwps_edit_box");
    field.SetFieldFlag(FieldLayoutObject::kFieldFlagShowIcon, true);
    EXPECT_EQ(XWPObjectStyleHelper::GetObjectSelectorName(&kFieldEditBox, &field), "xwps_drop_down");
    EXPECT_EQ(XWPObjectStyleHelper::GetObjectSelectorName(&kPortal, &field), "xwps_portal");
    EXPECT_EQ(XWPObjectStyleHelper::GetObjectSelectorName(nullptr, &field), "");

    field.SetDisplayType(FieldDisplayType::kEditBox);
    field.SetFieldFlag(FieldLayoutObject::kFieldFlagScrollBar, true);
    const XWPObjectStyleHelper area = Helper(style, &kField, &field);
    // An edit box with a scroll bar is a text area, and the two answers exclude each other here.
    // The type passed is the general kField, so the display type and flag of the object make the
    // difference.
    EXPECT_TRUE(area.IsTextArea());
    EXPECT_FALSE(area.IsEditBox());
    EXPECT_EQ(area.ConstructCssSelector(kText.GetId(), kNormal.GetId()), "S .inner_border > .text");

    field.SetDisplayType(FieldDisplayType::kConcealedEditBox);
    EXPECT_TRUE(Helper(style, &kFieldSecureText, &field).IsEditBox());
    EXPECT_FALSE(Helper(style, &kLabel, &field).IsText()) << "The object decides";
    EXPECT_TRUE(Helper(style, &kLabel).IsText());

    auto& bar = Add<SegmentedBarLayoutObject>();
    // The button is made as a child of the bar. The check after it passes the same type, kButton,
    // for a button placed directly on the layout, so the parent is what makes a segment.
    const LayoutObject& segment = *bar.AddNew<ScriptStepButtonLayoutObject>();
    EXPECT_TRUE(Helper(style, &kButton, &segment).IsButtonBarSegment());
    EXPECT_FALSE(Helper(style, &kButton, &Add<ScriptStepButtonLayoutObject>()).IsButtonBarSegment());
}

TEST_F(SelectorTest, EachComponentAndStateHasItsSelector) {
    auto& container = Add<FieldLayoutObject>();
    // The field needs a container as its data type, since the placeholder of a container has a
    // selector of its own in the table below.
    container.SetFieldSpec(AddField(db.File(), kFirstOccurrence, u"Picture", DBDataType::kContainer));
    auto& checkboxes = Add<FieldLayoutObject>();
    checkboxes.SetDisplayType(FieldDisplayType::kCheckboxSet);
    struct Case {
        const ObjectType* type;
        const LayoutObject* object;
        const Component& component;
        const State& state;
        const char* selector;
    };
    // The strings are compared exactly, so the two spaces in the container's row count. The same
    // state can be a pseudo-class or a class, depending on the type: hover is ":hover" on an edit
    // box and ".tf-hover" on a text box. A checkbox set with its object puts the placeholder on
    // the object itself, where the edit box selects an inner element.
    const Case cases[] = {
        {&kFieldEditBox, nullptr, kSelf, kNormal, "S"},
        {&kFieldEditBox, nullptr, kSelf, kHover, "S:hover"},
        {&kFieldEditBox, nullptr, kInnerBorder, kFocus, "S.tf-focus > .inner_border"},
        {&kFieldEditBox, nullptr, kText, kNormal, "S .inner_border > .text"},
        {&kFieldPopUpMenu, nullptr, kIcon, kHover, "S:hover .inner_border .icon-wrapper"},
        {&kFieldEditBox, nullptr, kSelf, kPlaceholder, "S > .inner_border > .placeholder"},
        {&kFieldContainer, &container, kSelf, kPlaceholder, "S  .tf-placeholder"},
        {&kFieldCheckboxSet, &checkboxes, kSelf, kPlaceholder, "S"},
        {&kFieldCheckboxSet, &checkboxes, kIcon, kPlaceholder, "S:placeholder .icon"},
        {&kButton, nullptr, kSelf, kPressed, "S.tf-pressed"},
        {&kButton, nullptr, kText, kDisabled, "S:disabled .text"},
        {&kButtonBarSegment, nullptr, kSelf, kChecked, "S.tf-selected"},
        {&kTextBox, nullptr, kSelf, kHover, "S.tf-hover"},
        {&kPortal, nullptr, kActivePortalRow, kHover, "S .xwp-portal-selected-row"},
        {&kPortal, nullptr, kPortalRow, kPressed, "S.tf-pressed .v-table-cell-content"},
        {&kPortal, nullptr, kAltPortalRow, kCheckedHover, "S:active:hover .v-table-row-odd"},
        {&kBodyPart, nullptr, kSelf, kChecked, "S.xwps_body_active"},
        {&kDotControl, nullptr, kDot, kPressed, "S:active .dot"},
        {&kTabControl, nullptr, kTabHeader, kFocusHover, "S:focus:hover > .v-tabsheet-tabcontainer"},
        {&kPopover, nullptr, kText, kNormal, "S > .text"},
        {nullptr, nullptr, kText, kNormal, "S .text"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Select(test.type, test.component, test.state, test.object), test.selector) << test.selector;
    }

    // Set after the table, whose rows hold for the default client. For this client the pressed dot
    // keeps ":active", while a pressed edit box uses a class.
    params.clientType = XWPClientType::kMicrosoft;
    EXPECT_EQ(Select(&kDotControl, kDot, kPressed), "S:active .dot");
    EXPECT_EQ(Select(&kFieldEditBox, kSelf, kPressed), "S.tf-pressed");
}

TEST_F(SelectorTest, ATabControlsStyleSelectsTheCaptionsOfItsTabs) {
    const std::string start = "S > .v-tabsheet-tabcontainer .v-tabsheet-tabitemcell ";
    // The selected tab is listed with and without hover. The hovered form has one class more than
    // the plain hover selector, so by CSS specificity the selected tab keeps these values while
    // the pointer is over it.
    const std::string selected = start + ".v-tabsheet-tabitem.v-tabsheet-tabitem-selected .v-captiontext, " + start +
                                 ".v-tabsheet-tabitem.v-tabsheet-tabitem-selected:hover .v-captiontext";
    // The normal state covers the plain captions and the selected ones together, while the checked
    // state covers just the selected pair. A disabled tab has no selector.
    EXPECT_EQ(Select(&kTabControl, kSelf, kNormal), start + ".v-tabsheet-tabitem .v-captiontext, " + selected);
    EXPECT_EQ(Select(&kTabControl, kSelf, kHover), start + ".v-tabsheet-tabitem:hover .v-captiontext");
    EXPECT_EQ(Select(&kTabControl, kSelf, kChecked), selected);
    EXPECT_EQ(Select(&kTabControl, kSelf, kDisabled), "");

    // Such a pair writes no rule at all: without a selector its text rules would reach every text on the page.
    Style(style,
          "self:disabled { color: rgba(100%,0%,0%,1); -tf-underline: underline; -tf-paragraph-margin-left: 2pt }");
    EXPECT_EQ(TypeCSS(style, kTabControl), "");
}

TEST_F(SelectorTest, PartsAndTheListViewFillerKeepFewStates) {
    const XWPObjectStyleHelper header = Helper(style, &kHeaderPart);
    EXPECT_FALSE(header.IgnoreComponentStateStyles(kSelf.GetId(), kNormal.GetId()));
    EXPECT_TRUE(header.IgnoreComponentStateStyles(kSelf.GetId(), kHover.GetId()));
    EXPECT_TRUE(Helper(style, &kBodyPart).IgnoreComponentStateStyles(kSelf.GetId(), kHover.GetId()));
    // The body part keeps its checked state, which the table above writes as ".xwps_body_active"
    // for the active record. Other parts, such as the sub-summary below, drop it.
    EXPECT_FALSE(Helper(style, &kBodyPart).IgnoreComponentStateStyles(kSelf.GetId(), kChecked.GetId()));
    EXPECT_TRUE(Helper(style, &kLeadingSubSummaryPart3).IgnoreComponentStateStyles(kSelf.GetId(), kChecked.GetId()));
    EXPECT_TRUE(Helper(style, &kListViewFiller).IgnoreComponentStateStyles(kSelf.GetId(), kFocus.GetId()));
    EXPECT_FALSE(Helper(style, &kFieldEditBox).IgnoreComponentStateStyles(kSelf.GetId(), kPlaceholderHover.GetId()));
    EXPECT_TRUE(Helper(style, &kFieldEditBox).IgnoreComponentStateStyles(kScrollbarThumb.GetId(), kNormal.GetId()));
    // An id that belongs to no component or no state is ignored and does not fail. Each of these
    // two calls pairs the unknown id with a valid one, so it shows which argument is the cause.
    EXPECT_TRUE(Helper(style, nullptr).IgnoreComponentStateStyles(999, kNormal.GetId()));
    EXPECT_TRUE(Helper(style, nullptr).IgnoreComponentStateStyles(kSelf.GetId(), 999));
}

TEST_F(SelectorTest, TheObjectSelectorNamesTheTypesTheNamedStyleOrTheObject) {
    // The outer type comes first, and the classes are joined as ancestor and descendant.
    const ObjectTypePath path{kPortal.GetId(), kFieldEditBox.GetId()};
    EXPECT_EQ(Prefix(path), ".xwp-layout-container .xwps_portal .xwps_edit_box");
    params.customStyleName = u"Accent";
    // The named style takes the place of the last type's class and is attached to the one before
    // it without a space. With a single type in the path nothing is left before it, so ".csAccent"
    // stands alone.
    EXPECT_EQ(Prefix(path), ".xwp-layout-container .xwps_portal.csAccent");
    EXPECT_EQ(Prefix({kFieldEditBox.GetId()}), ".xwp-layout-container .csAccent");
    params.isCardWindow = true;
    EXPECT_EQ(Prefix({kFieldEditBox.GetId()}), ".xwp-card-window .csAccent");

    // A dropped id leaves no type last, so a named style keeps every class.
    EXPECT_EQ(Prefix({kScrollbar.GetId(), kFieldEditBox.GetId()}), ".xwp-card-window .xwps_edit_box.csAccent");
    // Resets the style name and the card window together, so the suffix is tested by itself and
    // the root class is that of the layout again.
    params = {};
    params.useSelectorSuffix = true;
    params.selectorSuffix = u".tf-cf-1";
    EXPECT_EQ(Prefix({kFieldEditBox.GetId()}), ".xwp-layout-container .xwps_edit_box.tf-cf-1");

    auto& text = Add<TextLayoutObject>();
    params = {};
    params.perObject = true;
    // With perObject set, the type's class gives way to the object's serial key, which Keyed puts
    // in place of "@". The key is read from the object, so the test does not rely on its value.
    EXPECT_EQ(Prefix({kTextBox.GetId()}, &text), Keyed(".xwp-layout-container .tf_object_@", {&text}));
    EXPECT_EQ(XWPObjectStyleHelper::GetObjectIDSelector(nullptr), "");

    // Without a type the object's own style gives it; without either there is no CSS.
    Style(text.GetStyle(), "self { color: rgba(100%,0%,0%,1) }");
    // This path holds nothing but an id that is dropped from selectors, so the type has to come
    // from somewhere else. With the text object its own style supplies it and the red is written;
    // with a null object the result is empty.
    const ObjectTypePath scrollbar{kScrollbar.GetId()};
    EXPECT_EQ(text.GetStyle().SerializeToXWPCSS(db.File(), params, &scrollbar, &text),
              ".xwp-layout-container {color:#FF0000;} ");
    EXPECT_EQ(text.GetStyle().SerializeToXWPCSS(db.File(), params, &scrollbar, nullptr), "");
    EXPECT_EQ(style.SerializeToXWPCSS(db.File(), params, nullptr, nullptr), "");
}

}  // namespace
}  // namespace Zelto::Test
