// The declarations of groups of properties, the rules for the elements that hold text, and whole styles, worked out by
// hand. "S" stands for the object selector.

#include "WebCSSFixture.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/style/store/ThemeDef.h"

namespace Zelto::Test {
namespace {

using namespace TFStyle;

class DeclarationTest : public WebCSSTest {
protected:
    // Gives the shared style new content and returns a reference into it, so a result has to be
    // used before the next call. Nothing carries over from one call to the next: a line height
    // parsed after a style with a font size has no font size beside it. The component and state
    // must occur in the CSS text, or at() throws.
    const PropertyMap& Map(std::string_view css, const Component& component = kSelf, const State& state = kNormal) {
        Style(style, css);
        return style.GetMaps().at({component.GetId(), state.GetId()});
    }

    // Usually passed to Helper as well, so that the helper and the map given to its methods speak
    // of the same style.
    BaseStyle style;
};

// A relative line height is the height divided by the font size, both in points, and only text
// objects get one. Without the setting, the height is written as a length.
TEST_F(DeclarationTest, TextObjectsTakeLineHeightsRelativeToTheirFontSize) {
    auto& text = Add<TextLayoutObject>();
    auto& field = Add<FieldLayoutObject>();
    struct Case {
        const char* css;
        bool relative;
        const LayoutObject* object;
        const char* declarations;
    };
    // 18pt at 12pt gives 1.5, an inch is 72pt and gives 72 / 12 = 6, and a centimeter is about
    // 28.35pt, which at 10pt is written as 2.8. A height in em keeps its unit. The field object
    // loses its line height but keeps its font size, and without a font size nothing is written at
    // all.
    for (const Case& test : {
             Case{"self { font-size: 12pt; line-height: 18pt }", true, &text, "font-size:12px;line-height:1.5;"},
             Case{"self { font-size: 12pt; line-height: 18pt }", false, &text, "font-size:12px;line-height:18px;"},
             Case{"self { font-size: 12pt; line-height: 18pt }", true, &field, "font-size:12px;"},
             Case{"self { font-size: 12pt; line-height: 1in }", true, &text, "font-size:12px;line-height:6;"},
             Case{"self { font-size: 10pt; line-height: 1cm }", true, &text, "font-size:10px;line-height:2.8;"},
             Case{"self { font-size: 12pt; line-height: 1 }", true, &text, "font-size:12px;line-height:1.22;"},
             Case{"self { font-size: 12pt; line-height: 1.5em }", true, &text, "font-size:12px;line-height:1.5em;"},
             Case{"self { line-height: 18pt }", true, &text, ""},
         }) {
        params.relativeLineHeight = test.relative;
        EXPECT_EQ(Helper(style, nullptr, test.object).SerializeFontSizeRelatedToCSS(Map(test.css)), test.declarations)
            << test.css;
    }
}

// Strikethrough and underline are two properties of the style but share one CSS property,
// text-decoration, so they have to be written together or the later one would replace the other.
TEST_F(DeclarationTest, DecorationsAndHighlightsAreWrittenAsTheBrowserKnowsThem) {
    const XWPObjectStyleHelper helper = Helper(style, &kTextBox);
    struct Case {
        const char* css;
        const char* decoration;
        const char* highlight;
    };
    // The blank in "line-through ;" is the place of the underline, which is empty in that case;
    // the comparison is exact, so it counts. An inherited underline writes nothing, while none is
    // written out. A transparent highlight is written only if the style has no background color of
    // its own, since both end up as background-color and the highlight would wipe out the blue.
    for (const Case& test : {
             Case{"self { -tf-strikethrough: true }", "text-decoration:line-through ;", ""},
             Case{"self { -tf-underline: none }", "text-decoration:none;", ""},
             Case{"self { -tf-strikethrough: true; -tf-underline: word-underline }",
                  "text-decoration:line-through underline;", ""},
             Case{"self { -tf-underline: inherit; -tf-highlight-color: rgba(100%,0%,0%,1) }", "",
                  "background-color:#FF0000;"},
             Case{"self { -tf-highlight-color: transparent }", "", "background-color:transparent;"},
             Case{"self { -tf-highlight-color: transparent; background-color: rgba(0%,0%,100%,1) }", "", ""},
         }) {
        const PropertyMap& map = Map(test.css);
        EXPECT_EQ(helper.SerializeTextDecorationToCSS(map), test.decoration) << test.css;
        EXPECT_EQ(helper.SerializeHighlightToCSS(map), test.highlight) << test.css;
    }
    // The helper was built before this change and still follows it, so it reads params at the time
    // of the call. With a selector suffix, as conditional formats use, an underline of none is no
    // longer written.
    params.useSelectorSuffix = true;
    EXPECT_EQ(helper.SerializeTextDecorationToCSS(Map("self { -tf-underline: none }")), "");
}

// Two sources meet here: the flag for the default look is read from the object's own style, the
// color from the map. White at 100% becomes 92% in each channel for the panel that has the flag;
// the tab control has no such flag and gets nothing.
TEST_F(DeclarationTest, ATabWithTheDefaultLookDarkensItsBackground) {
    auto& tabs = Add<TabLayoutObject>();
    LayoutObject& panel = *tabs.CreatePanel();
    Style(panel.GetStyle(), "self { -tf-use-default-appearance: true }");
    const PropertyMap& white = Map("self { background-color: rgba(100%,100%,100%,1) }");
    EXPECT_EQ(Helper(style, &kTabPanel, &panel).SerializeTabUseDefaultStyleBackgroundToCSS(white),
              "background-color:rgba(92%,92%,92%,1);");
    EXPECT_EQ(Helper(style, &kTabPanel, &tabs).SerializeTabUseDefaultStyleBackgroundToCSS(white), "");
}

// Walks through IsXWPCompatibleProperty, which decides whether a property is written to the CSS at
// all. The answer depends on the object type, component, theme and on whether the CSS is for a
// single object.
TEST_F(DeclarationTest, TheFilterKeepsWhatTheClientDrawsItself) {
    // Needed for the classic cases with perObject set. Each case passes the default value of its
    // property, so this style is the only place where the top border is none and the left one
    // solid.
    auto& field = Add<FieldLayoutObject>("self { border-top-style: none; border-left-style: solid }");
    struct Case {
        const ObjectType* type;
        const LayoutObject* object;
        const Property& property;
        const Component& component;
        const char* theme;
        bool perObject;
        bool written;
    };
    // Many rows come in pairs that differ in one column, which shows what the answer hangs on. The
    // display property of an edit box is written for the type but not for an object; the box
    // shadow of a tab panel's inner border is dropped for Retro and kept for Harbor; the top
    // border style of the field object is dropped for classic and kept for Harbor.
    const Case cases[] = {
        {&kFieldEditBox, nullptr, kFontSize, kSelf, "", false, false},
        {&kTextBox, nullptr, kFontSize, kInnerBorder, "", false, false},
        {&kTextBox, nullptr, kFontSize, kSelf, "", false, true},
        {&kFieldEditBox, nullptr, kColor, kSelf, "", false, false},
        {&kFieldDropDownList, nullptr, kColor, kSelf, "", false, true},
        {&kFieldEditBox, nullptr, kDisplay, kSelf, "", false, true},
        {&kFieldEditBox, nullptr, kDisplay, kSelf, "", true, false},
        {&kPortal, nullptr, kDisplay, kSelf, "", false, false},
        {&kFieldPopUpMenu, nullptr, kBorderTopRightRadius, kSelf, "", false, false},
        {&kFieldEditBox, nullptr, kMarginTop, kText, "", false, false},
        {&kButton, nullptr, kMarginTop, kText, "", false, false},
        {&kButton, nullptr, kPaddingTop, kText, "", false, true},
        {&kButton, nullptr, kTextAlign, kSelf, "", false, false},
        {&kTabPanel, nullptr, kBoxShadow, kInnerBorder, "Retro", false, false},
        {&kTabPanel, nullptr, kBoxShadow, kInnerBorder, "Harbor", false, true},
        {&kFieldEditBox, &field, kBorderTopStyle, kSelf, "classic", true, false},
        {&kFieldEditBox, &field, kBorderLeftStyle, kSelf, "classic", true, true},
        {&kFieldEditBox, &field, kBorderTopStyle, kSelf, "Harbor", true, true},
        {&kFieldEditBox, nullptr, kIconColor, kIcon, "", false, false},
        {&kTextBox, nullptr, kHeight, kSelf, "", false, false},
        {&kTextBox, nullptr, kParagraphMarginLeft, kSelf, "", false, false},
    };
    for (const Case& test : cases) {
        // Both settings are assigned in each round, so no case sees those of the case before it.
        params.themeName = unistring(std::string_view(test.theme));
        params.perObject = test.perObject;
        EXPECT_EQ(Helper(style, test.type, test.object)
                      .IsXWPCompatibleProperty(test.property, test.property.GetDefaultValue(), test.component.GetId(),
                                               kNormal.GetId()),
                  test.written)
            << test.type->GetName() << ' ' << test.property.GetName() << ' ' << test.component.GetName();
    }
}

// Which element gets a text property depends on the object type, because the client builds each
// kind of object from different elements. The method adds whole rules to a string instead of
// changing the declarations of the object's own rule.
TEST_F(DeclarationTest, TheTextOfFieldsAndLabelsGetsRulesOfItsOwn) {
    // The expected rules below are those for this client type.
    params.clientType = XWPClientType::kMicrosoft;
    struct Case {
        const ObjectType* type;
        const char* css;
        const State& state;
        const char* rules;
    };
    // An edit box needs its color and indent twice, for .text and for .placeholder, since either
    // may be showing. A checkbox set decorates its labels, a text object the div inside .text, a
    // button .tf-text-character. The rectangle drops its highlight while the tab control keeps it.
    // The indent of a button goes to a selector built without S, as its label is addressed by a
    // class of its own.
    for (const Case& test : {
             Case{&kFieldEditBox, "self { font-size: 12pt; text-indent: 2pt; color: rgba(0%,0%,100%,1) }", kNormal,
                  " S{font-size:12px;} S .text{text-indent:2px;font-size:12px;color:#0000FF;} "
                  "S .placeholder{text-indent:2px;font-size:12px;color:#0000FF;} "},
             Case{&kFieldEditBox, "self:placeholder { font-size: 12pt }", kPlaceholder,
                  " S{font-size:12px;} S{font-size:12px;} "},
             Case{&kFieldCheckboxSet, "self { -tf-underline: underline; -tf-highlight-color: rgba(100%,0%,0%,1) }",
                  kNormal, "S label{text-decoration:underline;background-color:#FF0000;} "},
             Case{&kTextObject, "self { -tf-underline: underline; vertical-align: middle }", kNormal,
                  "S .text{vertical-align:middle;} S .text > div{text-decoration:underline;} "},
             Case{&kShapeRectangle, "self { -tf-strikethrough: true; -tf-highlight-color: rgba(100%,0%,0%,1) }",
                  kNormal, "S{text-decoration:line-through ;}"},
             Case{&kTabControl, "self { -tf-highlight-color: rgba(100%,0%,0%,1) }", kNormal,
                  "S{background-color:#FF0000;}"},
             Case{&kButton, "self { -tf-underline: underline; text-indent: 3pt }", kNormal,
                  "S .tf-text-character{text-decoration:underline;}.xwp-layout-container .tf-button-label{text-indent:"
                  "3px;} "},
         }) {
        std::string rules;
        Helper(style, test.type)
            .PostProcessTFSpecificCharacterStyleProperties(Map(test.css, kSelf, test.state), kSelf.GetId(),
                                                           test.state.GetId(), "S", rules);
        EXPECT_EQ(rules, test.rules) << test.css;
    }

    // A label of a named style and of one segment.
    std::string rules;
    // With a custom style set, the class of the label is made from both names: "Big" and
    // tf-button-bar-segment-label become csBig-tf-button-bar-segment-label. Only labels of that
    // style are indented then, not those of the whole type.
    params.customStyleName = u"Big";
    Helper(style, &kButtonBarSegment)
        .PostProcessTFSpecificCharacterStyleProperties(Map("self { text-indent: 3pt }"), kSelf.GetId(), kNormal.GetId(),
                                                       "S", rules);
    EXPECT_EQ(rules,
              ".xwp-layout-container .xwps_button_bar_segment .tf-button-bar-segment-label.csBig-tf-button-bar-"
              "segment-label{text-indent:3px;} ");

    rules.clear();
    // The paragraph margin is set on the inner border but written for the paragraph elements
    // within the text, where it becomes an ordinary margin-right.
    Helper(style, &kFieldEditBox)
        .PostProcessTFSpecificParagraphStyleProperties(
            Map("self .inner_border { -tf-paragraph-margin-right: 1pt }", kInnerBorder), "S", rules);
    EXPECT_EQ(rules, "S .tf-text-paragraph{margin-right:1px;} ");
}

// The method changes two strings at once. It adds the paddings to the declarations of the text
// component, and it adds rules for the placeholder and the inner border. The placeholder needs the
// same paddings, or the text would jump when the one replaces the other.
TEST_F(DeclarationTest, TheMarginsOfTextBecomePaddingsOfItsElements) {
    std::string declarations;
    std::string rules;
    std::string selector = "S .inner_border > .text";
    Helper(style, &kFieldEditBox)
        .PostProcessTextComponentStateProperties(Map("self .text { margin-top: 1pt; margin-left: 4pt }", kText),
                                                 declarations, kNormal.GetId(), rules, selector);
    EXPECT_EQ(rules,
              "S .inner_border > .placeholder {padding-top: 1px;\npadding-left: 4px;\n} "
              "S > .inner_border {padding-top: 1px;} ");
    // The top padding has moved to the rule of the inner border; the line break at the start is
    // what remains of it. The left padding stays with the text.
    EXPECT_EQ(declarations, "\npadding-left: 4px;\n");

    // A list leaves room on the right for its icon; a selector without the inner border gets it for the placeholder.
    declarations = "padding-top:3px;";
    // The declarations begin with a top padding this time. That first one, 3px, is what moves to
    // the inner border, while the 1px made from the margin stays. On the right, the margin of 2pt
    // and the icon of 10pt add up to 12px. The inherited bottom margin writes nothing.
    rules.clear();
    selector = "S .text";
    Helper(style, &kFieldDropDownList)
        .PostProcessTextComponentStateProperties(
            Map("self .text { margin-top: 1pt; margin-right: 2pt; margin-bottom: inherit } self .icon { width: 10pt }",
                kText),
            declarations, kNormal.GetId(), rules, selector);
    EXPECT_EQ(rules,
              "S > .inner_border > .placeholder {padding-top: 1px;\npadding-right: 12px;\n} "
              "S > .inner_border {padding-top:3px;} ");
    EXPECT_EQ(declarations, "padding-top: 1px;\npadding-right: 12px;\n");

    // A named style whose name holds ".text" keeps it; the placeholder takes the place of the text component.
    declarations.clear();
    rules.clear();
    // The doubled backslash is a single one in the CSS, where it makes the dot part of the class
    // name. Replacing the first ".text" found would rename the class to csTitle\.placeholder and
    // leave the real component as it is.
    selector = "S.csTitle\\.text .inner_border > .text";
    Helper(style, &kFieldEditBox)
        .PostProcessTextComponentStateProperties(Map("self .text { margin-top: 1pt }", kText), declarations,
                                                 kNormal.GetId(), rules, selector);
    // The rule for the inner border starts from the helper's own object selector, S, and not from
    // the selector passed in, so the class of the named style does not show up in it.
    EXPECT_EQ(rules,
              "S.csTitle\\.text .inner_border > .placeholder {padding-top: 1px;\n} "
              "S > .inner_border {padding-top: 1px;} ");

    // So may ".inner_border": a text component without the inner border still gets it for the placeholder.
    declarations.clear();
    rules.clear();
    // A plain search for ".inner_border" succeeds on this selector because of the class name, so
    // it cannot tell whether the component is really there.
    selector = "S.csBox\\.inner_border .text";
    Helper(style, &kFieldDropDownList)
        .PostProcessTextComponentStateProperties(Map("self .text { margin-top: 1pt }", kText), declarations,
                                                 kNormal.GetId(), rules, selector);
    EXPECT_EQ(rules,
              "S.csBox\\.inner_border > .inner_border > .placeholder {padding-top: 1px;\n} "
              "S > .inner_border {padding-top: 1px;} ");
}

TEST_F(DeclarationTest, BackgroundsAreCompletedForTheClient) {
    std::string declarations;
    std::string rules;
    // The color itself is not among the added declarations. What is added turns off the background
    // image and the border image, since CSS paints an image over the color and one set by another
    // rule would hide it.
    Helper(style, &kFieldEditBox)
        .PostProcessBackgroundProperty(kSelf.GetId(), Map("self { background-color: rgba(0%,0%,100%,1) }"),
                                       declarations, rules);
    EXPECT_EQ(declarations, "background-image:none;border-image-source: none;");

    declarations.clear();
    params.perObject = true;
    // This style has no background at all. For a single object that has to be said outright, as
    // transparent, or the background of the type's rule would show through.
    Helper(style, &kHeaderPart)
        .PostProcessBackgroundProperty(kSelf.GetId(), Map("self { color: rgba(0%,0%,100%,1) }"), declarations, rules);
    EXPECT_EQ(declarations, "border-image-source:none;background-color:transparent;");
    declarations.clear();
    Helper(style, &kWebViewer)
        .PostProcessBackgroundProperty(kInnerBorder.GetId(), Map("self { color: rgba(0%,0%,100%,1) }"), declarations,
                                       rules);
    EXPECT_EQ(declarations, "") << "The inner border has no background";
    EXPECT_EQ(rules, "");
}

// Portal rows are drawn by the client's table widget, so the selector made from the component does
// not fit them. The method replaces the selector passed in, and adds rules where one selector is
// not enough.
TEST_F(DeclarationTest, PortalRowsAndPanelsAreStyledThroughTheClientsWidgets) {
    struct Case {
        const ObjectType* type;
        const Component& component;
        const State& state;
        const char* rules;
        const char* selector;
    };
    const std::string alternate = ".xwp-portal-alt-style .v-table-row-odd > .v-table-cell-content .xwp-portal-row";
    const std::string custom = ".xwp-portal-alt-style-custom .v-table-row-odd > .v-table-cell-content .xwp-portal-row";
    // States become classes: hover turns into .tf-hover and checked into .tf-selected. A normal
    // row writes its declarations again for the odd rows of the alternate style, and a hovered row
    // also for those of the custom alternate style, so that the hover look wins there too. The
    // selector starts as X: the portal itself keeps it and appends the table body, the other cases
    // drop it.
    for (const Case& test : {
             Case{&kPortal, kPortalRow, kNormal,
                  "S.xwp-portal-alt-style .v-table-row-odd > .v-table-cell-content .xwp-portal-row{color:#FF0000;} ",
                  "S .v-table-row > .v-table-cell-content .xwp-portal-row"},
             Case{&kPortal, kPortalRow, kHover,
                  "S.xwp-portal-alt-style .v-table-row-odd > .v-table-cell-content "
                  ".xwp-portal-row.tf-hover{color:#FF0000;} "
                  "S.xwp-portal-alt-style-custom .v-table-row-odd > .v-table-cell-content "
                  ".xwp-portal-row.tf-hover{color:"
                  "#FF0000;} ",
                  "S .v-table-row > .v-table-cell-content .xwp-portal-row.tf-hover"},
             Case{&kPortal, kAltPortalRow, kChecked, "", "S .xwp-portal-selected-row.tf-selected"},
             Case{&kPortal, kSelf, kNormal, "", "X .v-table-body"},
             Case{&kBodyPart, kSelf, kChecked, "", ".xwp-layout-container .xwps_body_active"},
         }) {
        // All three strings are changed by the call, so each case needs fresh ones.
        std::string rules;
        std::string selector = "X";
        std::string declarations = "color:#FF0000;";
        Helper(style, test.type)
            .PostProcessComponentStateCSS(test.component.GetId(), test.state.GetId(),
                                          Map("self { color: rgba(100%,0%,0%,1) }"), rules, selector, declarations);
        EXPECT_EQ(rules, test.rules);
        EXPECT_EQ(selector, test.selector);
    }

    // The content of tab panels, and the dots of slide controls.
    std::string rules;
    std::string declarations = "background-color:#FFFFFF;";
    // The colors in the expected rules come from the declarations, not from this map: #FFFFFF
    // stands in the string, black in the map.
    const PropertyMap& empty = Map("self { color: rgba(0%,0%,0%,1) }");
    // One rule covers the tab and the content of its panel, so that both have the same background.
    // The declarations are emptied because they have been used up; otherwise the caller would
    // write them a second time.
    Helper(style, &kTabPanel).PostProcessTabPropertiesCSS(kSelf.GetId(), kNormal.GetId(), rules, declarations, empty);
    EXPECT_EQ(rules,
              " .xwp-layout-container .xwps_tab_control .v-tabsheet-tabitemcell .v-tabsheet-tabitem, "
              ".xwp-layout-container .xwps_tab_control .v-tabsheet-content .xwps_tab_panel{background-color:"
              "#FFFFFF;} ");
    EXPECT_EQ(declarations, "");
    declarations = "color:#000000;";
    Helper(style, &kTabPanel).PostProcessTabPropertiesCSS(kPanel.GetId(), kHover.GetId(), rules, declarations, empty);
    EXPECT_EQ(declarations, "") << "A panel has no hover look";

    rules.clear();
    // Both states empty the declarations, yet the rules hold only one entry: the selected dot,
    // plain and hovered. So emptying them is also the way to drop a look that the client does not
    // show.
    for (const State* state : {&kChecked, &kDisabled}) {
        declarations = "color:#000000;";
        Helper(style, &kDotControl)
            .PostProcessDotPropertiesCSS(kDot.GetId(), state->GetId(), rules, declarations, empty);
        EXPECT_EQ(declarations, "");
    }
    EXPECT_EQ(rules,
              " S > .v-tabsheet-tabcontainer .v-tabsheet-tabitemcell "
              ".v-tabsheet-tabitem.v-tabsheet-tabitem-selected, S > .v-tabsheet-tabcontainer "
              ".v-tabsheet-tabitemcell:hover .v-tabsheet-tabitem.v-tabsheet-tabitem-selected{color:#000000;}");
}

// A divider is one component in the style but two elements in the client, one for each direction
// of the bar. The declarations are sorted by their names: left border to the _h rule, top border
// to the _v rule.
TEST_F(DeclarationTest, ButtonBarsSplitTheirDividers) {
    // The doubled semicolon and the color test the splitting: an empty declaration must not reach
    // a rule, and one that is neither a left nor a top border is dropped.
    const std::string dividers = "border-left-width:1px;border-left-style:solid;;border-top-width:2px;color:red;";
    std::string rules;
    std::string selector = "S .button_bar_divider";
    std::string declarations = dividers;
    Helper(style, &kButtonBar)
        .PostProcessSegmentedBarObjectCSS(kButtonBarDividers.GetId(), rules, selector, declarations);
    EXPECT_EQ(rules,
              "S .button_bar_divider_h{border-left-width:1px;border-left-style:solid;} "
              "S .button_bar_divider_v{border-top-width:2px;} ");
    EXPECT_EQ(declarations, "");

    params.customStyleName = u"Bold";
    // For a named style the class in the selector gets an ending, so csBold turns into
    // csBold-button-bar. The _h rule is written even when it has no declarations.
    selector = ".xwp-layout-container .csBold .button_bar_divider";
    declarations = "border-top-width:2px;";
    rules.clear();
    Helper(style, &kButtonBar)
        .PostProcessSegmentedBarObjectCSS(kButtonBarDividers.GetId(), rules, selector, declarations);
    EXPECT_EQ(rules,
              ".xwp-layout-container .csBold-button-bar .button_bar_divider_h{} "
              ".xwp-layout-container .csBold-button-bar .button_bar_divider_v{border-top-width:2px;} ");
}

// Runs a style through all steps in a row, so the order of the rules counts as well. Rules added
// by the steps for text come before the rule of the object itself.
TEST_F(DeclarationTest, WholeStylesOfThemes) {
    Style(style, "self { color: rgba(100%,0%,0%,1) }");
    const std::string box = ".xwp-layout-container .xwps_edit_box";
    EXPECT_EQ(TypeCSS(style, kFieldEditBox), box + " .text{color:#FF0000;} " + box + " .placeholder{color:#FF0000;} " +
                                                 box + "{box-sizing:border-box;background-position:left 0px;} " + box +
                                                 "{color:#FF0000;box-sizing:border-box;} ");

    Style(style, "self { -tf-strikethrough: true }");
    const std::string rectangle = ".xwp-layout-container .xwps_rectangle";
    EXPECT_EQ(TypeCSS(style, kShapeRectangle),
              rectangle + "{text-decoration:line-through ;}" + rectangle + "{box-sizing:border-box;} ");
    // The strikethrough is still set in the style, but a body part has no text of its own to
    // decorate, so no rule is left.
    EXPECT_EQ(TypeCSS(style, kBodyPart), "");

    // The classic theme gains what it lacks.
    const BaseStyle empty;
    // The name is written in capitals to show that its case does not matter.
    params.themeName = u"CLASSIC";
    const std::string part = ".xwp-layout-container .xwps_";
    // An empty style still gives a rule here: the classic theme paints all ten kinds of part white
    // through one list of selectors. The conformity test looks for the same declaration.
    EXPECT_EQ(TypeCSS(empty, kPart), part + "title_header, " + part + "header, " + part + "leading_grand_summary, " +
                                         part + "body, " + part + "body.xwps_body_alt, " + part +
                                         "trailing_grand_summary, " + part + "footer, " + part + "title_footer, " +
                                         part + "leading_sub_summary, " + part +
                                         "trailing_sub_summary{background-color:#FFFFFF;} ");
    // Classic also gets a complete font for the tabs. With Harbor, the same empty style gives only
    // the vertical alignment of the tab cells, and parts get no rule.
    EXPECT_EQ(TypeCSS(empty, kTabPanel),
              " .xwp-layout-container .xwps_tab_control .v-tabsheet-tabitemcell .v-tabsheet-tabitem{font-family:"
              "Arial;font-weight:normal;font-size:12px;color:black;font-stretch:normal;font-style:normal;font-variant:"
              "normal;} ");
    params.themeName = u"Harbor";
    EXPECT_EQ(TypeCSS(empty, kTabPanel),
              " .xwp-layout-container .xwps_tab_control .v-tabsheet-tabitemcell, .xwp-layout-container "
              ".xwps_tab_control .v-tabsheet-spacertd{ vertical-align:top; } ");
    EXPECT_EQ(TypeCSS(empty, kPart), "");
}

// Rules of equal weight are decided by their order in CSS, so the order is the point here: the
// second theme, then the first, which overrides it, and last the named styles, which override
// both.
TEST_F(DeclarationTest, AThemeWritesItsTypeStylesBeforeItsNamedStyles) {
    ThemeDef first(db.File());
    ThemeDef second(db.File());
    Style(*first.Style(kTextBox), "self { color: rgba(100%,0%,0%,1) }");
    Style(*second.Style(kTextBox), "self { color: rgba(0%,0%,100%,1) }");
    Style(*second.Style(kButton), "self { color: rgba(0%,100%,0%,1) }");
    Style(*first.CustomStyle(u"Loud", kTextBox), "self { font-weight: bold }");

    // Only the text box is asked for, so the green button of the second theme must not appear.
    std::set<int> ids{kTextBox.GetId()};
    const std::string text = ".xwp-layout-container .xwps_text_box";
    EXPECT_EQ(ThemeDef::GetXWPCSS(&first, &second, params, ids),
              text + "{color:#0000FF;} " + text + "{color:#FF0000;} .xwp-layout-container .csLoud{font-weight:bold;} ");
    // Writing the named styles leaves the last name in params. A caller that uses params again has
    // to know this, and the next call shows that type styles are written correctly all the same.
    EXPECT_EQ(params.customStyleName, u"Loud");
    EXPECT_EQ(ThemeDef::GetXWPCSS(nullptr, &second, params, ids), text + "{color:#0000FF;} ")
        << "The name that stays does not make a type style a named one";
}

// The border belongs between repetitions, so it is written for the first and middle ones but not
// for the last. Side by side, the line between two of them is a right border, not a bottom one.
TEST_F(DeclarationTest, RepeatBordersGoBetweenRepetitionsAndIconCornersFollowTheField) {
    const std::string borders = "border-bottom-style:solid;border-bottom-width:1px;";
    // The same border as above with bottom turned into right, as expected for repetitions side by
    // side.
    const std::string right = "border-right-style:solid;border-right-width:1px;";
    std::string rules;
    std::string declarations = borders;
    const PropertyMap& map = Map("self .repeat_border { border-bottom-style: solid }", kRepeatBorder);
    // No object is given, so the direction is unknown and rules for both are written. The normal
    // state is addressed by the class .tf-inactive.
    Helper(style, &kFieldEditBox)
        .PostProcessRepeatBorderProperties(map, kRepeatBorder.GetId(), kNormal.GetId(), rules, declarations);
    EXPECT_EQ(rules, "S.tf-inactive.tf-horizrep-first{" + right + "}S.tf-inactive.tf-horizrep-middle{" + right +
                         "}S.tf-inactive.tf-vertrep-first{" + borders + "}S.tf-inactive.tf-vertrep-middle{" + borders +
                         "}");
    EXPECT_EQ(declarations, "");

    // A field object that shows its repetitions one below another gets the vertical ones alone.
    auto& field = Add<FieldLayoutObject>();
    field.SetNumOfReps(3);
    rules.clear();
    // The call before emptied the string, so it is filled again.
    declarations = borders;
    Helper(style, &kFieldEditBox, &field)
        .PostProcessRepeatBorderProperties(map, kRepeatBorder.GetId(), kHover.GetId(), rules, declarations);
    EXPECT_EQ(rules, "S:hover .tf-vertrep-first{" + borders + "}S:hover .tf-vertrep-middle{" + borders + "}");

    rules.clear();
    // This gives the shared style new content, so the map of the repeat border must not be used
    // from here on.
    const PropertyMap& corners = Map("self { border-top-right-radius: 2pt 2pt }");
    // The icon of a calendar field sits in the right corner of the box, so its wrapper needs the
    // same rounding or it would stick out of the curve. An edit box gets no such rule.
    Helper(style, &kFieldDropDownCalendar)
        .PostProcessIconBorderProperties(corners, kSelf.GetId(), kNormal.GetId(), "S", rules);
    EXPECT_EQ(rules,
              "S{border-top-right-radius:2px 2px;} S .inner_border > .icon-wrapper{border-top-right-radius:2px "
              "2px;} ");
    rules.clear();
    Helper(style, &kFieldEditBox).PostProcessIconBorderProperties(corners, kSelf.GetId(), kNormal.GetId(), "S", rules);
    EXPECT_EQ(rules, "");

    // A calendar's text has no border of its own.
    std::string selector = "X";
    declarations.clear();
    Helper(style, &kFieldDropDownCalendar)
        .PostProcessComponentStateCSS(kSelf.GetId(), kNormal.GetId(), corners, rules, selector, declarations);
    EXPECT_EQ(rules, "X .text{border:none;overflow:hidden;} ");
    EXPECT_EQ(declarations, "box-sizing:border-box;");
}

// A conditional format has to win over the type, the object and the states selected and hover, so
// the suffix is attached to each selector written for them. The caption gets the text color in a
// rule of its own, since it is an element inside the tab.
TEST_F(DeclarationTest, AConditionalFormatOfATabPanelReachesItsTabAndCaption) {
    auto& tabs = Add<TabLayoutObject>();
    LayoutObject& panel = *tabs.CreatePanel();
    // These settings make the difference to the type's rule for a tab panel, which needs two
    // selectors and none for the caption.
    params.perObject = true;
    params.useSelectorSuffix = true;
    params.selectorSuffix = u".tf-cf-2";
    std::string rules;
    std::string declarations = "color:#000000;";
    Helper(style, &kTabPanel, &panel)
        .PostProcessTabPropertiesCSS(kSelf.GetId(), kNormal.GetId(), rules, declarations,
                                     Map("self { color: rgba(0%,0%,0%,1) }"));
    const std::string prefix = ".xwp-layout-container .xwps_tab_control";
    const std::string cell = prefix + " .v-tabsheet-tabitemcell-@.tf-cf-2 ";
    const std::string content = prefix + " .v-tabsheet-content";
    const std::string caption =
        prefix + " > .v-tabsheet-tabcontainer .v-tabsheet-tabitemcell.v-tabsheet-tabitemcell-@.tf-cf-2";
    // Seven selectors carry the declarations: four for the tab and three for the panel's content,
    // plain, selected and hovered. Three more carry the color to the caption. The @ marks the
    // places where Keyed puts in what identifies the panel.
    EXPECT_EQ(
        rules,
        Keyed(" " + cell + ".v-tabsheet-tabitem, " + content + " .tf_object_@.tf-cf-2, " + cell +
                  ".v-tabsheet-tabitem:hover, " + cell + ".v-tabsheet-tabitem.v-tabsheet-tabitem-selected, " + cell +
                  ".v-tabsheet-tabitem.v-tabsheet-tabitem-selected:hover, " + content +
                  " .tf_object_@.tf-selected.tf-cf-2, " + content + ":hover .tf_object_@.tf-cf-2{color:#000000;} " +
                  caption + " .v-tabsheet-tabitem .v-captiontext, " + caption +
                  " .v-tabsheet-tabitem.v-tabsheet-tabitem-selected .v-captiontext, " + caption +
                  " > .v-tabsheet-tabitem.v-tabsheet-tabitem-selected:hover .v-captiontext {color:#000000;}",
              {&panel}));
    // Empty because the rules above have taken over the color; left in place, it would be written
    // once more under the ordinary selector.
    EXPECT_EQ(declarations, "");
}

}  // namespace
}  // namespace Zelto::Test
