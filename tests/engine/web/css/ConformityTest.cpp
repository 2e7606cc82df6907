// The browser client's CSS of the built-in themes and of a layout with every kind of object, read by an independent
// parser.

#include "WebCSSFixture.h"
#include "engine/layout/objects/buttons/PopoverButtonLayoutObject.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/layout/objects/kinds/GroupLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/style/store/ThemeDef.h"
#include "engine/theme/TFTheme.h"
#include "engine/web/css/LayoutStyleSheet.h"
#include "support/engine/CSSChecker.h"

namespace Zelto::Test {
namespace {

using testing::HasSubstr;
using testing::Not;
using TFStyle::XWPClientType;

// Both tests on sound CSS run once for each entry, so a client type is parsed only if it stands in
// this list.
constexpr XWPClientType kClients[] = {XWPClientType::kWebKit, XWPClientType::kMicrosoft, XWPClientType::kOther};

// Serves as the filter for ThemeDef::GetXWPCSS, which writes a type style only if its id is in the
// set. With all ids in it, no type of a built-in theme is left out.
std::set<int> AllObjectTypes() {
    std::set<int> ids;
    for (const TFStyle::ObjectType* type : TFStyle::ObjectType::GetAll()) ids.insert(type->GetId());
    return ids;
}

// Shortens a report to what a failed expectation should print. Only lines that begin with ERROR
// are kept, while the expectations themselves look for the word anywhere in the report.
std::string Errors(const std::string& report) {
    std::string errors;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("ERROR")) errors += line + '\n';
    }
    return errors;
}

// Reads the number behind the last "SVG ", because the count closes the report: "SVG 0" gives 0. A
// report without that line gives -1, which fails a check for a least number instead of passing as
// zero pictures.
int CountSVG(const std::string& report) {
    const std::size_t at = report.rfind("SVG ");
    return at == std::string::npos ? -1 : std::stoi(report.substr(at + 4));
}

// Adds to the shared fixture a folder for the parser and a layout that reaches as many branches of
// the CSS writer as possible. The checks look for parser errors and a few landmarks, not for exact
// text, so a style added here needs no new expected string.
class ConformityTest : public WebCSSTest {
protected:
    /// One of each kind of object, with styles that reach the less common rules.
    void AddEveryKind() {
        const DBFieldSpec text = AddField(db.File(), kFirstOccurrence, u"Text");
        const DBFieldSpec picture = AddField(db.File(), kFirstOccurrence, u"Picture", DBDataType::kContainer);
        using enum FieldDisplayType;
        // Eight display types, each with and without an icon, make sixteen field objects. They
        // share one style, so the text margins, icon, placeholder and repeat border meet every one
        // of these types.
        for (const FieldDisplayType display : {kEditBox, kDropDownList, kPopUpMenu, kCheckboxSet, kRadioButtonSet,
                                               kSelectionList, kDropDownCalendar, kConcealedEditBox}) {
            for (const bool icon : {false, true}) {
                auto& field = Add<FieldLayoutObject>(
                    "self { font-size: 12pt; border-top-right-radius: 3pt 3pt } self .text { margin: 2pt 3pt } "
                    "self .icon { -tf-icon: calendar; -tf-icon-color: rgba(100%,0%,0%,1); width: 16px } "
                    "self:placeholder { -tf-text-vertical-align: center; text-align: center } "
                    "self .repeat_border { border-bottom-style: dotted }");
                field.SetFieldSpec(text);
                field.SetDisplayType(display);
                field.SetFieldFlag(FieldLayoutObject::kFieldFlagShowIcon, icon);
                // The two variants differ in the sign of the count as well as in its size, so the
                // rules for repeat borders are written for a positive and for a negative count.
                field.SetNumOfReps(icon ? -3 : 2);
            }
        }
        auto& container = Add<FieldLayoutObject>("self:placeholder { line-height: 2 }");
        container.SetFieldSpec(picture);
        container.SetPictFormat(0x08 | 0x10);
        auto& area = Add<FieldLayoutObject>("self { -tf-strikethrough: true; -tf-underline: double }");
        area.SetFieldFlag(FieldLayoutObject::kFieldFlagScrollBar, true);

        // The layout test asks for relative line heights, so one inch at 10pt has to come out as a
        // ratio: 72 / 10 = 7.2. The quarter turn and the hover state add rules that a plain text
        // object would not need.
        Add<TextLayoutObject>(
            "self { font-size: 10pt; line-height: 1in; -tf-paragraph-margin-left: 2pt; -tf-highlight-color: "
            "rgba(0%,0%,0%,0); vertical-align: middle } self:hover { -tf-character-direction: rtl }")
            .SetRotation(LayoutObject::kQuarterTurn);
        Add<GraphicLayoutObject>(
            "self { background-image: -webkit-gradient(linear, 0% 0%, 0% 100%, "
            "from(rgba(100%,100%,100%,1)), to(rgba(0%,0%,0%,1))) }");
        for (const LayoutObjectType shape : {LayoutObjectType::kLine, LayoutObjectType::kRect,
                                             LayoutObjectType::kRoundedRect, LayoutObjectType::kOval}) {
            Add<ShapeLayoutObject>("self { border-bottom-width: 2pt }", shape).SetBounds({0, 0, 100, 50});
        }
        Add<GroupLayoutObject>();
        Add<ExternalLayoutObject>("self { background-color: rgba(100%,100%,100%,1) }");
        // Row colors are given for the normal, hover, alternate and active row because a portal
        // writes rows through selectors of the client's table widget, and each of these cases
        // takes a different path there.
        auto& portal = Add<PortalLayoutObject>(
            "self { border-top-left-radius: 4pt 4pt } self .row { background-color: rgba(90%,90%,90%,1) } "
            "self:hover .row { background-color: rgba(80%,80%,80%,1) } self .row_alt { color: "
            "rgba(0%,0%,100%,1) } self:pressed .row_active { background-color: rgba(0%,0%,0%,0.5) }");
        portal.SetPortalFlag(PortalLayoutObject::kPortalFlagVerticalScroll, true);
        portal.AddNew<FieldLayoutObject>();
        Add<ScriptStepButtonLayoutObject>(
            "self { text-align: right; -tf-text-vertical-align: bottom } "
            "self:hover { -tf-text-vertical-align: middle } "
            "self .text { -tf-underline: underline }");

        auto& tabs = Add<TabLayoutObject>(
            "self { -tf-tab-spacing: 3; font-size: 11pt } self:hover { color: "
            "rgba(0%,0%,0%,1) }");
        tabs.SetTabHeight(18);
        tabs.SetBounds({0, 0, 250, 150});
        // Panels have styles of their own, apart from that of the tab control. The hover color of
        // .panel is there on purpose although a panel has no hover look: the writer has to drop it
        // without leaving a broken rule behind.
        for (int index = 0; index < 3; ++index) {
            LayoutObject& panel = *tabs.CreatePanel();
            Style(panel.GetStyle(),
                  "self { background-color: rgba(100%,100%,100%,1) } self .tab { "
                  "border-top-left-radius: 5pt 5pt; color: rgba(10%,20%,30%,1) } "
                  "self:hover .tab_inner_border { padding-top: 2pt } self:hover .panel { color: "
                  "rgba(0%,0%,0%,1) }");
        }

        auto& button = Add<PopoverButtonLayoutObject>();
        auto& popover = Add<PopoverLayoutObject>(
            "self { background-color: transparent; background-image: -webkit-gradient(radial, 50% 50%, 0, 50% 50%, 10, "
            "from(rgba(100%,0%,0%,1)), "
            "to(rgba(0%,0%,100%,1))) } self .text { font-size: 9pt }");
        // The popover button and its popover are separate objects of the layout until this call
        // joins them.
        button.LinkPopover(popover);

        auto& slides = Add<DotLayoutObject>(
            "self .dot { width: 10pt; margin-left: 6pt } self:checked .dot { "
            "background-color: rgba(0%,0%,0%,1) } self .dot_container { height: "
            "12pt } self:normal .contents { top: 1pt }");
        slides.SetBounds({0, 0, 200, 120});
        for (int index = 0; index < 5; ++index) slides.CreatePanel();

        // A left and a top border are both set because the writer splits the divider into two
        // rules, one that takes the left border and one that takes the top border.
        auto& bar = Add<SegmentedBarLayoutObject>(
            "self { border-bottom-right-radius: 2pt 2pt } self .button_bar_divider { border-left-width: 1pt; "
            "border-left-style: solid; border-top-width: 2pt }");
        for (int index = 0; index < 3; ++index) bar.AddNew<ScriptStepButtonLayoutObject>();
    }

    // Passed to each CheckCSS call. GoogleTest builds a new fixture for each test, so tests do not
    // share the folder.
    TempFolder folder;
};

// Gives the other tests their meaning: they pass when no ERROR is found, which proves something
// only if the parser does report faults.
TEST_F(ConformityTest, TheParserReportsBrokenCSSAndSVG) {
    // The faults are an open block, a block opened inside another, a missing selector, a stray
    // parenthesis and an open string. In the last case the CSS around the picture is well formed,
    // so the error has to come from the embedded SVG.
    for (const char* css : {"a{color:red", "a{color:red b{width:1px} ", "{color:red} ", "a{color:red;)}",
                            "a b{\"open} ", "a{background:url('data:image/svg+xml;base64,PHN2Zz4=')} "}) {
        EXPECT_THAT(CheckCSS(css, folder), HasSubstr("ERROR")) << css;
    }
    // Pins the form of the report: a selector, a tab and its property names on one line, then the
    // SVG count. CountSVG and the line count of the theme test depend on it.
    EXPECT_EQ(CheckCSS(".a .b{color:red;width:1px;} ", folder), ".a .b\tcolor width\nSVG 0\n");
}

TEST_F(ConformityTest, TheBuiltInThemesGiveSoundCSS) {
    TFThemeCatalog& catalog = db->GetThemeCatalog();
    const TFTheme standard(catalog, catalog.GetDefaultThemeKey());
    HBAbstractKey classicKey;
    catalog.GetClassicThemeKey(classicKey);  // Imports the classic theme.
    const TFTheme* classic = catalog.GetClassicTheme();
    // Stops the test here, since the loop below dereferences the pointer.
    ASSERT_NE(classic, nullptr);
    std::set<int> ids = AllObjectTypes();
    // Two themes, three clients and two kinds of window make twelve style sheets. The name has to
    // fit the theme beside it, because the writer goes by params.themeName, not by the styles,
    // when it adds the rules of the classic theme.
    for (const auto& [theme, name] : {std::pair{&standard, u"Harbor"}, std::pair{classic, u"Classic"}}) {
        for (const XWPClientType client : kClients) {
            for (const bool card : {false, true}) {
                SCOPED_TRACE(testing::Message() << unistring(name).ToUTF8() << ", client " << static_cast<int>(client)
                                                << (card ? ", card window" : ""));
                // A full reset is needed because GetXWPCSS writes to params: the name of the last
                // custom style stays in it after a call.
                params = {};
                params.themeName = name;
                params.clientType = client;
                params.isCardWindow = card;
                const std::string css = ThemeDef::GetXWPCSS(theme->GetStyles(), nullptr, params, ids);
                const std::string report = CheckCSS(css, folder);
                EXPECT_THAT(report, Not(HasSubstr("ERROR"))) << Errors(report);
                // An almost empty style sheet would also parse without errors, so a least number
                // of report lines is asked for too.
                EXPECT_GT(std::ranges::count(report, '\n'), 40);
                EXPECT_THAT(css, HasSubstr(card ? ".xwp-card-window .xwps_" : ".xwp-layout-container .xwps_"));
                if (theme == classic) {
                    EXPECT_THAT(css, HasSubstr("{background-color:#FFFFFF;} "));
                }
            }
        }
    }
}

// The three themes enter only by name here; the styles come from the layout's objects. With three
// clients that makes nine style sheets of the same layout.
TEST_F(ConformityTest, ALayoutWithEveryKindOfObjectGivesSoundCSS) {
    AddEveryKind();
    for (const char16_t* theme : {u"Harbor", u"classic", u"retro"}) {
        for (const XWPClientType client : kClients) {
            SCOPED_TRACE(testing::Message() << unistring(theme).ToUTF8() << ", client " << static_cast<int>(client));
            params = {};
            params.themeName = theme;
            params.clientType = client;
            params.relativeLineHeight = true;
            const std::string css = GetLayoutXWPCSS(layout, params);
            const std::string report = CheckCSS(css, folder);
            EXPECT_THAT(report, Not(HasSubstr("ERROR"))) << Errors(report);
            // The icons of the list and calendar fields, and the four anchors of the popover.
            EXPECT_GE(CountSVG(report), 8);
            EXPECT_THAT(css, HasSubstr(".xwp-layout-container .xwps_popover.tf_object_"));
        }
    }
}

}  // namespace
}  // namespace Zelto::Test
