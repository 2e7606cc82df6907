// The rules of whole objects, worked out by hand. "O" stands for the typed object selector, "@" for the object's serial
// key.

#include "WebCSSFixture.h"
#include "basekit/crypto/ConversionUtils.h"
#include "engine/layout/objects/buttons/PopoverLayoutObject.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/buttons/SegmentedBarLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/objects/kinds/ShapeLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/layout/objects/panels/DotLayoutObject.h"
#include "engine/layout/objects/panels/TabLayoutObject.h"
#include "engine/web/css/XWPWidgetSelectors.h"

namespace Zelto::Test {
namespace {

using namespace TFStyle;
using StyleHelper = XWPObjectStyleHelper;
using testing::HasSubstr;
using testing::Not;

/// The decoded SVG documents of the data URLs in `css`, in order.
std::vector<std::string> InlineSVG(const std::string& css) {
    // The opening of a data URL as the rules write it. Everything from its end up to the next
    // single quote is taken as the payload, which works because the Base64 alphabet holds no
    // quote.
    static constexpr std::string_view kStart = "data:image/svg+xml;base64,";
    std::vector<std::string> documents;
    for (std::size_t at = css.find(kStart); at != std::string::npos; at = css.find(kStart, at + 1)) {
        // The search resumes one character after the last match, so the documents come out in the
        // order of their rules and tests may pick one by index. A payload that doesn't decode
        // fails the running test, but the loop still goes on to the next one.
        const std::size_t begin = at + kStart.size();
        std::string bytes;
        EXPECT_TRUE(ConversionUtils::ConvertFromBase64(css.substr(begin, css.find('\'', begin) - begin), bytes));
        documents.push_back(bytes);
    }
    return documents;
}

/// `css` with its data URLs cut down to "data:…".
std::string WithoutData(std::string css) {
    for (std::size_t at = css.find("data:"); at != std::string::npos; at = css.find("data:", at + 1)) {
        // Keeps the five characters of "data:" and removes what follows up to the closing quote,
        // so `url('data:image/png;base64,QUJD')` becomes `url('data:')`. The scan then goes on
        // from the next character and can't find the same URL twice.
        css.erase(at + 5, css.find('\'', at) - at - 5);
    }
    return css;
}

// Adds nothing to its base and serves to group the tests. Googletest builds a new fixture object
// for each test, but inside one test a change to `params` or to an object stays in force until it
// is set again, so the order of the statements matters.
class ObjectRulesTest : public WebCSSTest {};

// Checks the two rotation rules: a line's angle follows from its bounds, a text object's from its
// rotation. In both, the CSS angle has the opposite sign, because a positive CSS angle turns
// clockwise.
TEST_F(ObjectRulesTest, LinesAndRotatedObjectsTurnTheOtherWay) {
    auto& line = Add<ShapeLayoutObject>({}, LayoutObjectType::kLine);
    // The slope gives the expected angle: atan(50 / 100) is 26.5651 degrees, and the rising line
    // makes it negative.
    line.SetBounds({0, 0, 100, 50});
    line.SetFlags(0x1000);  // rising from left to right
    params.clientType = XWPClientType::kMicrosoft;
    // The pattern of all these tests: `Rules` is given a callback that runs one method of the
    // helper on a string, and the test compares that string. The callback is kept in a variable so
    // that it can be run again after the object or `params` has changed.
    const auto lines = [](const StyleHelper& helper, std::string& rules) {
        helper.PostProcessLineObjectCSS("xwps_line", rules);
    };
    // The same angle must appear for the line and for its glass pane. This client gets the plain
    // property first and the `-ms-` one after it.
    EXPECT_EQ(Rules(line, lines),
              Keyed(".xwp-layout-container .xwps_line.tf_object_@{transform:rotate(-26.5651deg);-ms-transform:rotate(-"
                    "26.5651deg);} .xwp-layout-container .xwp-glass-pane.tf_object_@{transform:rotate(-26.5651deg);-ms-"
                    "transform:rotate(-26.5651deg);} ",
                    {&line}));
    // A flat line has an angle of zero, and then no rule is written at all, not one that turns by
    // 0 degrees.
    line.SetBounds({0, 0, 100, 0});
    EXPECT_EQ(Rules(line, lines), "");

    auto& text = Add<TextLayoutObject>();
    params.clientType = XWPClientType::kWebKit;
    const auto rotation = [](const StyleHelper& helper, std::string& rules) {
        helper.PostProcessRotationCSS("xwps_text_box", rules);
    };
    // A quarter turn one way in the layout is -90 degrees in CSS. No glass pane rule is expected
    // here, unlike for lines.
    text.SetRotation(LayoutObject::kQuarterTurn);
    EXPECT_EQ(
        Rules(text, rotation),
        Keyed(".xwp-layout-container .xwps_text_box.tf_object_@{transform:rotate(-90deg);-webkit-transform:rotate(-"
              "90deg);} ",
              {&text}));
    // This value yields an empty result; it isn't reduced to a smaller angle first.
    text.SetRotation(450);
    EXPECT_EQ(Rules(text, rotation), "");
}

// Works through the tab widths, the height left for the contents and the left edge of the first
// tab. The tabs are served from left to right, and each takes what the ones before it have left.
TEST_F(ObjectRulesTest, TabsShareTheWidthOfTheirControl) {
    auto& tabs = Add<TabLayoutObject>("self { -tf-tab-spacing: 0; border-top-width: 1pt; border-bottom-width: 2pt }");
    // These bounds and the two border widths give the height of the contents: 150 less 20 for the
    // tabs, 1 for the top border and 2 for the bottom border leaves 127.
    tabs.SetBounds({0, 0, 250, 150});
    tabs.SetTabHeight(20);
    std::vector<const LayoutObject*> panels;
    // Four tabs of 100 want 400, but the control has 250. The first two get 100 each, the third
    // gets the remaining 50, and the fourth gets no rule, which is why only three panels are
    // listed as keys below.
    for (int index = 0; index < 4; ++index) {
        auto& panel = static_cast<TabLayoutObject::Panel&>(*tabs.CreatePanel());
        Style(panel.GetStyle(), "self { border-left-width: 0pt; border-right-width: 0pt }");
        panel.SetTabWidth(100);
        panels.push_back(&panel);
    }
    const auto control = [](const StyleHelper& helper, std::string& rules) {
        helper.PostProcessTabControlObjectCSS("O", rules);
    };
    const std::string cell = "O > .v-tabsheet-tabcontainer .v-tabsheet-tabitemcell-";
    // `@1`, `@2` and `@3` stand for the keys of the objects in the list, in that order, while a
    // bare "@" is used where there is a single object. With a tab spacing of 0 the second and
    // third tabs give up their left border, so that neighbours share one line. The contents also
    // lose their top corner radii.
    EXPECT_EQ(
        Rules(tabs, control),
        Keyed("O > .v-tabsheet-tabcontainer{height:20px!important;} " + cell + "@1{padding-left:0px;} " + cell +
                  "@1 .v-tabsheet-tabitem{width:100px; height:20px;} " + cell +
                  "@1 .v-tabsheet-tabitem.v-tabsheet-tabitem-selected{height:20px;} " + cell +
                  "@2 .v-tabsheet-tabitem{border-left-width: 0px !important;} " + cell +
                  "@2 .v-tabsheet-tabitem{width:100px; height:20px;} " + cell +
                  "@2 .v-tabsheet-tabitem.v-tabsheet-tabitem-selected{height:20px;} " + cell +
                  "@3 .v-tabsheet-tabitem{border-left-width: 0px !important;} " + cell +
                  "@3 .v-tabsheet-tabitem{width:50px; height:20px;} " + cell +
                  "@3 .v-tabsheet-tabitem.v-tabsheet-tabitem-selected{height:20px;} " +
                  "O > .v-tabsheet-content .xwps_tab_panel{border-top-left-radius: 0px 0px !important; "
                  "border-top-right-radius: 0px 0px !important;}" +
                  "O > .v-tabsheet-content > .v-tabsheet-tabsheetpanel > .v-scrollable{height:127px !important;} ",
              {panels[0], panels[1], panels[2]}));

    // A first tab that starts left of the control is narrower; one that starts right of it is padded.
    static_cast<TabLayoutObject::Panel&>(*tabs.At(0)).SetTabLeftEdge(-10);
    // An edge of -10 takes 10 off the first tab, 100 - 10 = 90, and the padding stays at 0 instead
    // of turning negative.
    EXPECT_THAT(Rules(tabs, control), HasSubstr(Keyed(cell + "@{padding-left:0px;} " + cell +
                                                          "@ .v-tabsheet-tabitem{width:90px; height:20px;} ",
                                                      {panels[0]})));
    // The same edge on the right side becomes padding: 15 gives `padding-left:15px`.
    static_cast<TabLayoutObject::Panel&>(*tabs.At(0)).SetTabLeftEdge(15);
    EXPECT_THAT(Rules(tabs, control), HasSubstr(Keyed(cell + "@{padding-left:15px;} ", {panels[0]})));

    // Height and theme are changed together, so the next two expectations hold for the pair. The
    // captions lose their vertical padding, and the selected tab is 2 taller than the others: 19 +
    // 2 = 21.
    tabs.SetTabHeight(19);
    params.themeName = u"Classic";
    const std::string classic = Rules(tabs, control);
    EXPECT_THAT(classic, HasSubstr("O > .v-tabsheet-tabcontainer .v-tabsheet-tabitemcell .v-tabsheet-tabitem .v-caption"
                                   "{padding-top:0px;padding-bottom:0px;} "));
    EXPECT_THAT(classic, HasSubstr("selected{height:21px;} "));
    // With the selector suffix in use the method writes nothing, although the object still has its
    // panels and its height.
    params.useSelectorSuffix = true;
    EXPECT_EQ(Rules(tabs, control), "");
}

// The panel supplies the radii of its own tab, one pair for each state, while the text alignment
// of the parent control decides which of the panel's own top corners are squared.
TEST_F(ObjectRulesTest, APanelRoundsItsTabAndSquaresTheCornersUnderAlignedTabs) {
    auto& tabs = Add<TabLayoutObject>("self { text-align: justify }");
    // The panel is taken by its general type, since only its style and key are needed here. The
    // alignment is read from the control that created it.
    LayoutObject& panel = *tabs.CreatePanel();
    Style(panel.GetStyle(),
          "self { -tf-tab-top-left-radius: 3pt 3pt; -tf-tab-top-right-radius: 4pt 4pt } self:hover { "
          "-tf-tab-top-left-radius: 1pt 1pt; -tf-tab-top-right-radius: 2pt 2pt } self:checked { "
          "-tf-tab-top-left-radius: 5pt 5pt; -tf-tab-top-right-radius: 6pt 6pt }");
    const auto rules = [](const StyleHelper& helper, std::string& css) {
        helper.PostProcessTabPanelObjectCSS("O", css);
    };
    const std::string cell =
        " .xwp-layout-container .xwps_tab_control .v-tabsheet-tabitemcell.v-tabsheet-tabitemcell-@ ";
    // `:checked` in the style becomes the selected class in the rule. Its selector is listed a
    // second time with `:hover`, so that a selected tab under the pointer keeps the checked radii
    // and not those of the hover state.
    const std::string tabRules =
        cell + ".v-tabsheet-tabitem{border-top-left-radius:3pt 3pt;border-top-right-radius:4pt 4pt;}" + cell +
        ".v-tabsheet-tabitem:hover{border-top-left-radius:1pt 1pt;border-top-right-radius:2pt 2pt;}" + cell +
        ".v-tabsheet-tabitem.v-tabsheet-tabitem-selected," + cell +
        ".v-tabsheet-tabitem.v-tabsheet-tabitem-selected:hover{border-top-left-radius:5pt 5pt;border-top-right-"
        "radius:6pt 6pt;}";
    // Justified tabs reach both ends of the panel's top edge, so both corners under them are
    // squared.
    EXPECT_EQ(Rules(panel, rules), Keyed(tabRules + " O{border-top-left-radius: 0px 0px !important;border-top-right-"
                                                    "radius: 0px 0px !important;} ",
                                         {&panel}));
    // From here only the control's style changes, yet the panel's rules differ: tabs on the right
    // square the top right corner alone, and centred tabs touch neither corner, which leaves just
    // the rules of the tab itself.
    Style(tabs.GetStyle(), "self { text-align: right }");
    EXPECT_THAT(Rules(panel, rules), HasSubstr(" O{border-top-right-radius: 0px 0px !important;} "));
    Style(tabs.GetStyle(), "self { text-align: center }");
    EXPECT_EQ(Rules(panel, rules), Keyed(tabRules, {&panel}));
}

// The first panel's cell carries the padding that centres the whole row of dots, so it is the only
// cell with a rule of its own.
TEST_F(ObjectRulesTest, ASlideControlCentresItsDots) {
    auto& slides = Add<DotLayoutObject>(
        "self { border-top-style: none; border-right-style: none; border-bottom-style: none; border-left-style: none } "
        "self .dot { width: 10pt; margin-left: 6pt } self .dot_container { left: 0pt; right: 0pt; height: 12pt; "
        "bottom: 1pt } self .contents { top: 2pt; bottom: 3pt; left: 4pt; right: 5pt }");
    const auto rules = [](const StyleHelper& helper, std::string& css) {
        helper.PostProcessDotControlObjectCSS("O", css);
    };
    // Without bounds and without panels there is nothing to size or centre, and only the
    // positioning rule remains.
    EXPECT_EQ(Rules(slides, rules), "O > .v-tabsheet-content{position:relative !important;}");

    // Five dots of 10 with a margin of 6 take 5 * 16 = 80, so the row starts at (200 - 80) / 2 =
    // 60. The contents are inset on all four sides: 200 - 4 - 5 = 191 wide and 120 - 2 - 3 = 115
    // high. The borders are off and don't enter the sums.
    slides.SetBounds({0, 0, 200, 120});
    for (int index = 0; index < 5; ++index) slides.CreatePanel();
    const std::string content = "O > .v-tabsheet-content";
    const std::string container = "O > .v-tabsheet-tabcontainer";
    // The dots are as high as they are wide, 10px, as the style gives a width only. The caption
    // inside gets the same size as its tab item.
    EXPECT_EQ(Rules(slides, rules),
              Keyed(container + " .v-tabsheet-tabitemcell .v-tabsheet-tabitem," + container +
                        " .v-tabsheet-tabitemcell .v-tabsheet-tabitem .v-caption{width:10px !important; height:10px; "
                        "box-sizing:border-box !important;} " +
                        container + " .v-tabsheet-tabitemcell-@{padding-left:60px;} " + content + ", " + content +
                        " > .v-tabsheet-tabsheetpanel, " + content +
                        " > .v-tabsheet-tabsheetpanel > .v-scrollable{height:115px !important; width:191px "
                        "!important;} " +
                        container + "{height:12px !important; width:191px !important;} " + content +
                        "{position:relative !important;}",
                    {slides.At(0)}));

    // Without a row of dots the contents take its place; an odd remainder is halved toward zero.
    slides.SetDotFlags(0x1);
    // The height freed is that of the row and its distance from the bottom: 115 + 12 + 1 = 128.
    // The width is 201 - 4 - 5 = 192, and the padding is (201 - 80) / 2 = 60.5, cut to 60.
    slides.SetBounds({0, 0, 201, 120});
    EXPECT_EQ(Rules(slides, rules),
              Keyed(container + " .v-tabsheet-tabitemcell-@{padding-left:60px;} " + content + ", " + content +
                        " > .v-tabsheet-tabsheetpanel, " + content +
                        " > .v-tabsheet-tabsheetpanel > .v-scrollable{height:128px !important; width:192px "
                        "!important;} " +
                        content + "{position:relative !important;}",
                    {slides.At(0)}));
}

// A single rounded corner is enough to call for the rendering rule, and it is written only while
// the client subtype is 0. Portal and bar use different declarations for it.
TEST_F(ObjectRulesTest, RoundedPortalsAndBarsGetTheirRenderingRulesOnlyForTheFirstSubtype) {
    auto& portal = Add<PortalLayoutObject>(
        "self { border-top-left-radius: 4pt 4pt; border-top-right-radius: 0pt 0pt; border-bottom-right-radius: 0pt "
        "0pt; border-bottom-left-radius: 0pt 0pt }");
    portal.SetPortalFlag(PortalLayoutObject::kPortalFlagVerticalScroll, true);
    const auto portals = [&portal](const StyleHelper& helper, std::string& css) {
        helper.PostProcessPortalObjectCSS(&portal, "O", css);
    };
    // Vertical scrolling shows the vertical bar and still hides horizontal overflow. The transform
    // comes from the top left corner, the only one that isn't 0.
    EXPECT_EQ(Rules(portal, portals),
              "O .v-table-body{overflow-y: scroll !important; overflow-x: hidden !important;box-sizing:border-box;} "
              "O { -webkit-transform: scale(1); }");
    params.clientSubtype = 1;
    portal.SetPortalFlag(PortalLayoutObject::kPortalFlagVerticalScroll, false);
    // Two things have changed since the last check: the portal no longer scrolls, which turns the
    // overflow rule into a plain `hidden`, and the subtype is 1, which drops the transform.
    EXPECT_EQ(Rules(portal, portals), "O .v-table-body{overflow: hidden !important;box-sizing:border-box;}");

    auto& bar = Add<SegmentedBarLayoutObject>(
        "self { border-top-left-radius: 0pt 0pt; border-top-right-radius: 0pt 0pt; border-bottom-right-radius: 2pt "
        "2pt; border-bottom-left-radius: 0pt 0pt }");
    const auto bars = [&bar](const StyleHelper& helper, std::string& css) {
        helper.PostProcessButtonBarObjectCSS(&bar, "O", css);
    };
    // The subtype is still 1 from the portal checks above, so the rounded bottom right corner has
    // no effect until it is put back to 0.
    EXPECT_EQ(Rules(bar, bars), "");
    params.clientSubtype = 0;
    EXPECT_EQ(Rules(bar, bars), " O { -webkit-mask-image: -webkit-radial-gradient(circle, white, black); }");
}

// The anchors are small triangles drawn as SVG in the fill of the popover. The test checks the
// rules with the image data removed, then decodes the images and checks them on their own.
TEST_F(ObjectRulesTest, APopoverPlacesItsContentsAndDrawsFourAnchors) {
    auto& popover = Add<PopoverLayoutObject>(
        "self { background-color: rgba(100%,0%,0%,1) } self .text { height: 13pt; top: 2pt } self .contents { top: "
        "14pt }");
    const auto rules = [](const StyleHelper& helper, std::string& css) {
        helper.PostProcessPopoverObjectCSS("O", css);
    };
    const std::string css = Rules(popover, rules);
    // Title height and contents offset come straight from the `.text` and `.contents` parts. Each
    // side has its own anchor class, in the order left, right, top, bottom, and the decoded images
    // below must follow the same order.
    EXPECT_EQ(
        WithoutData(css),
        "O > .text{height:13px;} O .contents{top:14px;} "
        "O.xwp-popover-anchor-left{background:transparent url('data:'); border-width:0px;border-radius:0px 0px;} "
        "O.xwp-popover-anchor-right{background:transparent url('data:'); border-width:0px;border-radius:0px 0px;} "
        "O.xwp-popover-anchor-top{background:transparent url('data:'); border-width:0px;border-radius:0px 0px;} "
        "O.xwp-popover-anchor-bottom{background:transparent url('data:'); border-width:0px;border-radius:0px "
        "0px;} ");
    const std::string opening =
        "<svg version='1.1' id='Layer_1' xmlns='http://www.w3.org/2000/svg' "
        "xmlns:xlink='http://www.w3.org/1999/xlink' x='0px' y='0px' ";
    // Left and right anchors are 12 by 24, top and bottom anchors 24 by 12, so the two headers
    // differ only in their swapped sides.
    const std::string tall =
        "width='12px' height='24px' viewBox='0 0 12 24' enable-background='new 0 0 12 24' "
        "xml:space='preserve'>";
    const std::string wide =
        "width='24px' height='12px' viewBox='0 0 24 12' enable-background='new 0 0 24 12' "
        "xml:space='preserve'>";
    // In SVG y grows downwards. The left triangle has its tip at 0,12, the right one at 12,12, the
    // top one at 12,0 and the bottom one at 12,12. An opaque colour is written in hexadecimal, so
    // 100% red is `#FF0000`.
    EXPECT_THAT(InlineSVG(css),
                testing::ElementsAre(opening + tall + "<polygon fill='#FF0000' points='12,24 0,12 12,0'/></svg>",
                                     opening + tall + "<polygon fill='#FF0000' points='0,24 12,12 0,0'/></svg>",
                                     opening + wide + "<polygon fill='#FF0000' points='0,12 12,0 24,12'/></svg>",
                                     opening + wide + "<polygon fill='#FF0000' points='0,0 12,12 24,0'/></svg>"));

    // Without a title the contents start at the text's top; a gradient fills the anchors by reference.
    popover.SetPopoverFlag(0x02, true);
    // `Style` starts the object's style afresh, so the title's height and top have to be given
    // again; the top of 2 is what the contents then use.
    Style(popover.GetStyle(),
          "self { background-color: transparent; background-image: -webkit-gradient(linear, 0% 0%, 0% 100%, "
          "from(rgba(100%,100%,100%,1)), to(rgba(0%,0%,0%,1))) } self .text { height: 13pt; top: 2pt }");
    const std::string titleless = Rules(popover, rules);
    EXPECT_THAT(titleless, testing::StartsWith("O > .text{height:0px;} O .contents{top:2px;} "));
    // Index 3 is the bottom anchor. The gradient's id ends in the popover's key and appears twice,
    // in the definition and in the fill that refers to it. Both must match, and the key keeps the
    // ids of different popovers apart.
    EXPECT_EQ(InlineSVG(titleless).at(3),
              Keyed(opening + wide +
                        "<linearGradient id='popoveranchor@' gradientUnits='userSpaceOnUse' x1='0%' y1='0%' x2='0%' "
                        "y2='100%'><stop stop-color='#FFFFFF' offset='0'/><stop stop-color='#000000' offset='1'/>"
                        "</linearGradient><polygon fill='url(#popoveranchor@)' points='0,0 12,12 24,0'/></svg>",
                    {&popover}));

    // With neither a background colour nor a gradient left, the anchors fall back to a grey fill
    // and are still drawn.
    Style(popover.GetStyle(), "self { background-color: transparent }");
    EXPECT_THAT(InlineSVG(Rules(popover, rules)).at(0), HasSubstr("<polygon fill='#C0C0C0'"));
}

// Calls the helper directly on a style, with no layout object behind it.
TEST_F(ObjectRulesTest, GradientsBecomeSVGDefinitions) {
    BaseStyle style;
    Style(style,
          "self { background-image: -webkit-gradient(radial, 10% 20%, 0, 30% 40%, 10, from(rgba(100%,0%,0%,1)), "
          "color-stop(0.5, rgba(0%,100%,0%,0.5)), to(rgba(0%,0%,100%,1))) }");
    const Gradient& radial = style.GetValue(kSelf, kNormal, kBackgroundImage).front().gradient;
    // A radial gradient is always centred in its shape here: 50% for centre and radius, whatever
    // points and radii the style gave. Opaque stops are written in hexadecimal, while the half
    // transparent one keeps its `rgba` form so that its alpha isn't lost.
    EXPECT_EQ(Helper(style, nullptr).GetGradientSVG(radial, "g"),
              "<radialGradient id='g' gradientUnits='userSpaceOnUse' cx='50%' cy='50%' r='50%'><stop "
              "stop-color='#FF0000' offset='0'/><stop stop-color='rgba(0%,100%,0%,0.5)' offset='0.5'/><stop "
              "stop-color='#0000FF' offset='1'/></radialGradient>");
    // A default gradient has nothing to define and gives an empty string, not an empty element.
    EXPECT_EQ(Helper(style, nullptr).GetGradientSVG(Gradient(), "g"), "");

    std::string rules;
    // An anchor class other than the four sides adds nothing to the rules.
    Helper(style, nullptr).AddPopoverAnchorCSS("#000000", "", ".xwp-popover-anchor-middle", "P", rules);
    EXPECT_EQ(rules, "");
}

// Only states that differ from the normal one get a rule. Hover and checked repeat the bottom
// alignment and are left out; pressed moves the label to the top and is written.
TEST_F(ObjectRulesTest, ButtonsAlignTheirLabelAndShowTheirIcon) {
    auto& button = Add<ScriptStepButtonLayoutObject>(
        "self { text-align: right; -tf-text-vertical-align: bottom } self:hover { -tf-text-vertical-align: bottom } "
        "self:pressed { -tf-text-vertical-align: top } self:checked { -tf-text-vertical-align: bottom } "
        "self .inner_border { padding-top: 0pt; padding-right: 1pt; padding-bottom: 0pt; padding-left: 1pt } "
        "self .icon { -tf-icon-padding: 2pt }");
    const auto rules = [](const StyleHelper& helper, std::string& css) { helper.PostProcessButtonObjectCSS("O", css); };
    params.clientType = XWPClientType::kOther;
    EXPECT_EQ(Rules(button, rules),
              "O .tf-button-container{justify-content:flex-end;align-items:flex-end;} "
              "O.tf-pressed .tf-button-container{justify-content:flex-end;align-items:flex-start;} "
              " O :focus { outline:none !important; }");
    params.clientType = XWPClientType::kMicrosoft;
    params.clientSubtype = 1;
    // The same alignment in this client's older flexbox names, where `end` and `start` replace
    // `flex-end` and `flex-start`. The focus rule is gone, and a rule that removes the button's
    // vertical padding takes its place.
    EXPECT_EQ(Rules(button, rules),
              "O .tf-button-container{-ms-flex-pack:end;-ms-flex-align:end;} "
              "O.tf-pressed .tf-button-container{-ms-flex-pack:end;-ms-flex-align:start;} "
              "O button {padding-top:0;padding-bottom:0;}");

    button.SetIconSize(16);
    button.SetDisplayType(ButtonLayoutObject::DisplayType::kIconLeft);
    const auto image = [](const StyleHelper& helper, std::string& css) {
        // This method returns its rule, so the callback assigns it where the others let the helper
        // append. The image data is passed through as given, already in Base64.
        css = helper.CreateButtonImageCSS("G", "QUJD", "png");
    };
    // The icon size of 16 is used for width and height and again as their minimum, so that the
    // icon can't shrink. The background position repeats the button's right and bottom alignment,
    // and the 2px come from the icon padding.
    EXPECT_EQ(Rules(button, image),
              "G { background:transparent url('data:image/png;base64,QUJD');background-size:contain;"
              "background-position:right bottom;background-repeat:no-repeat;width:16px;height:16px;min-width:16px;"
              "min-height:16px;margin-right:2px;flex-shrink:0;margin-right:auto;} ");
    // An icon without a label has nothing to keep its distance from, so no margin of any kind may
    // appear.
    button.SetDisplayType(ButtonLayoutObject::DisplayType::kIconOnly);
    EXPECT_THAT(Rules(button, image), Not(HasSubstr("margin")));
}

// Checks both the values and the order of the declarations for pairs of client and display type.
TEST_F(ObjectRulesTest, ButtonTextAlignmentFollowsTheClient) {
    auto& button = Add<ScriptStepButtonLayoutObject>();
    struct Case {
        XWPClientType client;
        TextAlignValue horizontal;
        TextVerticalAlignValue vertical;
        std::uint8_t display;
        const char* css;
    };
    using enum TextAlignValue;
    using V = TextVerticalAlignValue;
    // The horizontal names are imported, but the vertical ones need the `V::` prefix, since both
    // enumerations have a `kCenter`. For displays 2 and 3 the align declaration comes first, for
    // 0, 4 and 5 the pack or justify one. The second client writes `start` for display 0 but
    // `flex-start` and `flex-end` for 4 and 5. Justified text is treated like left aligned text.
    for (const Case& test : {
             Case{XWPClientType::kOther, kRight, V::kBottom, 2, "align-items:flex-end;justify-content:flex-end;"},
             Case{XWPClientType::kMicrosoft, kLeft, V::kCenter, 0, "-ms-flex-pack:start;-ms-flex-align:center;"},
             Case{XWPClientType::kMicrosoft, kLeft, V::kCenter, 5, "-ms-flex-pack:flex-start;-ms-flex-align:center;"},
             Case{XWPClientType::kMicrosoft, kRight, V::kTop, 4, "-ms-flex-pack:flex-end;-ms-flex-align:start;"},
             Case{XWPClientType::kWebKit, kJustify, V::kTop, 3,
                  "-webkit-align-items:flex-start;-webkit-justify-content:flex-start;"},
             Case{XWPClientType::kWebKit, kCenter, V::kCenter, 0,
                  "-webkit-justify-content:center;-webkit-align-items:center;"},
         }) {
        // The client has to be set before `Rules` is called, as the helper takes its answer from
        // `params`.
        params.clientType = test.client;
        EXPECT_EQ(Rules(button,
                        [&](const StyleHelper& helper, std::string& css) {
                            css = helper.GenerateButtonTextAlignmentCSS(test.horizontal, test.vertical, test.display);
                        }),
                  test.css);
    }
}

TEST_F(ObjectRulesTest, EditBoxesClipTheirTextAndSquareTheirInnerCorners) {
    auto& field = Add<FieldLayoutObject>(
        "self { font-size: 12pt; border-top-left-radius: 0pt 0pt; border-top-right-radius: 2pt 2pt; "
        "border-bottom-right-radius: 2pt 2pt; border-bottom-left-radius: 2pt 2pt } self:hover { font-size: 12pt } "
        "self:focus { font-size: 14pt }");
    field.SetDisplayType(FieldDisplayType::kConcealedEditBox);
    const auto rules = [&field](const StyleHelper& helper, std::string& css) {
        helper.PostProcessEditTextObjectCSS(&field, "O", css);
    };
    // The text is one pixel higher than its font: 12 gives 13 and 14 in focus gives 15. Hover has
    // the normal size and gets no rule. Of the four corners only the top left one is 0, so only
    // that one is squared on the inner parts.
    EXPECT_EQ(Rules(field, rules),
              "O .text{overflow-y:hidden !important;} O .text{height:13px;} O.tf-focus .text{height:15px;} "
              "O .inner_border, O .inner_border > .text { border-top-left-radius: 0px 0px;  } ");

    // The new style has no corner of 0 and names no font size, which leaves the overflow rule to
    // be looked at alone.
    Style(field.GetStyle(),
          "self { border-top-left-radius: 1pt 1pt; border-top-right-radius: 2pt 2pt; border-bottom-right-radius: 2pt "
          "2pt; border-bottom-left-radius: 2pt 2pt }");
    field.SetDisplayType(FieldDisplayType::kEditBox);
    field.SetFieldFlag(FieldLayoutObject::kFieldFlagScrollBar, true);
    EXPECT_EQ(Rules(field, rules), "O .text{overflow-y:visible;} ");
    // The scroll bar flag is still set, but a repeating field hides its overflow all the same.
    field.SetNumOfReps(2);
    EXPECT_EQ(Rules(field, rules), "O .text{overflow-y:hidden !important;} ");
    // A checkbox set is no edit box and gets none of these rules.
    field.SetDisplayType(FieldDisplayType::kCheckboxSet);
    EXPECT_EQ(Rules(field, rules), "");
}

TEST_F(ObjectRulesTest, ContainerFieldsPositionTheirContent) {
    auto& field = Add<FieldLayoutObject>();
    // The field needs a container as its data type here; the picture format on the layout object
    // then selects the position.
    field.SetFieldSpec(AddField(db.File(), kFirstOccurrence, u"Picture", DBDataType::kContainer));
    const auto rules = [&field](const StyleHelper& helper, std::string& css) {
        helper.PostProcessContainerObjectCSS(field, "O", css);
    };
    // As long as no format has been set, no position is written.
    EXPECT_EQ(Rules(field, rules), "");
    field.SetPictFormat(0x08 | 0x10);
    EXPECT_EQ(Rules(field, rules),
              "O .tf-cont-pos{-webkit-align-items:flex-start;align-items:flex-start;-webkit-justify-content:flex-end;"
              "justify-content:flex-end;}");
    // The opposite of the first pair on both axes: align goes from start to end, justify from end
    // to start. In this client the prefixed property takes the short word `end`, while the plain
    // one beside it keeps `flex-end`.
    field.SetPictFormat(0x20 | 0x80);
    params.clientType = XWPClientType::kMicrosoft;
    EXPECT_EQ(
        Rules(field, rules),
        "O .tf-cont-pos{-ms-flex-align:end;align-items:flex-end;-ms-flex-pack:start;justify-content:flex-start;}");
}

// Whether the icon shows depends on the field's flag first, and in the classic look also on the
// right border of each state.
TEST_F(ObjectRulesTest, ListFieldsShowOrHideTheirIcon) {
    auto& field = Add<FieldLayoutObject>(
        "self { border-right-style: solid; border-left-width: 1pt; border-right-width: 2pt } self:hover { "
        "border-right-style: solid } self:focus { border-right-style: none } self .icon { -tf-icon: down-arrow; width: "
        "10pt }");
    field.SetDisplayType(FieldDisplayType::kDropDownList);
    field.SetBounds({0, 0, 90, 20});
    const auto rules = [&field](const StyleHelper& helper, std::string& css) {
        helper.PostProcessFieldObjectTypeIconCSS(field, "O", css);
    };
    const std::string hidden = std::string(NO_ICON_IMAGE_CSS);
    // The style names an icon, but without the flag the field hides it.
    EXPECT_EQ(Rules(field, rules), "O .inner_border .icon-wrapper" + hidden);

    field.SetFieldFlag(FieldLayoutObject::kFieldFlagShowIcon, true);
    EXPECT_EQ(Rules(field, rules), "O .inner_border .icon-wrapper{visibility:visible;right:0px;} ");

    // Side by side, each repetition has its share of the width, and the text leaves room for the icon.
    field.SetNumOfReps(-3);
    params.clientType = XWPClientType::kMicrosoft;
    // The width of 90 is split among three repetitions, and the icon takes 10 of each share: 90 /
    // 3 - 10 = 20. The border widths of 1 and 2 aren't taken off. This client gets the text width
    // in place of `right:0px`.
    EXPECT_EQ(Rules(field, rules),
              "O .inner_border .icon-wrapper{visibility:visible;} O .text{width:20px !important;}");

    // The classic look draws the icon in the border colour of each state in which it shows.
    field.SetNumOfReps(1);
    params.clientType = XWPClientType::kWebKit;
    params.themeName = u"classic";
    const std::string classic = Rules(field, rules);
    // In focus the right border is off, so there is no border colour to draw with and the icon is
    // hidden. Normal and hover both have a solid right border, which accounts for the two images
    // counted below.
    EXPECT_THAT(WithoutData(classic), HasSubstr("O.tf-focus .inner_border .icon-wrapper" + hidden));
    EXPECT_THAT(WithoutData(classic), HasSubstr("O .inner_border .icon-wrapper{visibility:visible;right:0px;} "));
    EXPECT_EQ(InlineSVG(classic).size(), 2u) << "hover and normal";
}

TEST_F(ObjectRulesTest, PlaceholdersOfEditFieldsAreAlignedLikeTheirStyleSays) {
    auto& field = Add<FieldLayoutObject>("self:placeholder { -tf-text-vertical-align: center; text-align: right }");
    params.clientType = XWPClientType::kMicrosoft;
    const auto rules = [](const StyleHelper& helper, std::string& css) {
        helper.PostProcessFieldObjectPlaceholderTextAlignmentCSS(css);
    };
    // The method builds its selector itself, so no selector is passed in. Centring needs both
    // declarations: `top:50%` puts the upper edge in the middle, and the transform moves the text
    // back up by half its own height.
    EXPECT_EQ(Rules(field, rules),
              Keyed(".xwp-layout-container .xwps_edit_box.tf_object_@> .inner_border > .placeholder "
                    "{top:50%;transform:translateY(-50%);text-align:right;} ",
                    {&field}));
    // Top and left are where the placeholder stands anyway, so nothing is written.
    Style(field.GetStyle(), "self:placeholder { -tf-text-vertical-align: top; text-align: left }");
    EXPECT_EQ(Rules(field, rules), "");
}

// The sign of the count gives the direction, negative for side by side and positive for one below
// the other. The style of the repeat border decides whether a line stays between neighbours.
TEST_F(ObjectRulesTest, RepeatingFieldsJoinTheirRepetitions) {
    auto& field = Add<FieldLayoutObject>("self .repeat_border { border-bottom-style: none }");
    const auto rules = [](const StyleHelper& helper, std::string& css) {
        helper.PostProcessFieldRepetitionBorders(css);
    };
    // A field that hasn't been given a number of repetitions has nothing to join.
    EXPECT_EQ(Rules(field, rules), "");
    field.SetNumOfReps(-3);
    // Without a repeat border both facing edges go: the first loses its right border, the last its
    // left one and the middle both. Radii are removed only where two repetitions meet, so the
    // outer corners stay round.
    EXPECT_EQ(
        Rules(field, rules),
        "O.tf-inactive.tf-horizrep-first{border-right: none;border-top-right-radius: 0;border-bottom-right-radius: "
        "0;}O.tf-inactive.tf-horizrep-middle{border-right: none;border-left: none;border-radius: "
        "0;}O.tf-inactive.tf-horizrep-last{border-left: none;border-top-left-radius: 0;border-bottom-left-radius: "
        "0;}");
    field.SetNumOfReps(2);
    Style(field.GetStyle(), "self .repeat_border { border-bottom-style: solid }");
    // With a solid repeat border one line remains: each later repetition drops its top border,
    // while the one above keeps its bottom border. The middle rule is written even for two
    // repetitions.
    EXPECT_EQ(Rules(field, rules),
              "O.tf-inactive.tf-vertrep-first{border-bottom-left-radius: 0;border-bottom-right-radius: "
              "0;}O.tf-inactive.tf-vertrep-middle{border-top: none;border-radius: 0;}O.tf-inactive.tf-vertrep-last{"
              "border-top: none;border-top-left-radius: 0;border-top-right-radius: 0;}");
}

// Checks first how a single border is measured and then how a parent's borders shift the position
// of a child.
TEST_F(ObjectRulesTest, ObjectsAreMovedByTheBordersOfTheirParent) {
    BaseStyle style;
    Style(style,
          "self { border-top-style: solid; border-top-width: 2.7pt; border-left-style: none; "
          "border-left-width: 3pt }");
    // The last argument selects the top border when true and the left one when false. The top
    // width of 2.7 is cut to 2, not rounded; the left border counts as 0 because its style is
    // none, in spite of its width of 3.
    EXPECT_EQ(StyleHelper::GetBorderOffset(db.File(), XWPClientType::kWebKit, style, kSelf, true), 2);
    EXPECT_EQ(StyleHelper::GetBorderOffset(db.File(), XWPClientType::kWebKit, style, kSelf, false), 0);

    auto& slides = Add<DotLayoutObject>(
        "self { border-left-style: solid; border-left-width: 2pt } self .contents { "
        "border-left-style: solid; border-left-width: 1pt }");
    auto& portal = Add<PortalLayoutObject>("self { border-left-style: solid; border-left-width: 2pt }");
    // The slide control takes off its own left border and that of its contents, 10 - 2 - 1 = 7.
    // The portal has the same border of 2 but leaves the position at 10. Only the first pair
    // spells out its type; the second takes it over.
    for (const auto& [parent, moved] : {std::pair<const LayoutObject*, int>{&slides, 7}, {&portal, 10}}) {
        int position = 10;
        StyleHelper::AdjustPositionByParentBorder(db.File(), XWPClientType::kWebKit, position, false, nullptr, parent,
                                                  false);
        EXPECT_EQ(position, moved);
    }
}

TEST_F(ObjectRulesTest, TextIsAsWideAsItsContentForTheSecondClient) {
    // All other borders, paddings and margins are set to none or 0 on each nested part, so only
    // the two paddings of the object itself count.
    auto& text = Add<TextLayoutObject>(
        "self { border-top-style: none; border-right-style: none; border-bottom-style: none; border-left-style: none; "
        "padding-left: 3pt; padding-right: 2pt; margin-left: 0pt; margin-right: 0pt } "
        "self .inner_border { border-left-style: none; border-right-style: none; padding-left: 0pt; padding-right: "
        "0pt; margin-left: 0pt; margin-right: 0pt } self .text { border-left-style: none; border-right-style: none; "
        "padding-left: 0pt; padding-right: 0pt; margin-left: 0pt; margin-right: 0pt }");
    text.SetBounds({0, 0, 100, 20});
    const auto rules = [](const StyleHelper& helper, std::string& css) { helper.PostProcessObjectTypeCSS(css); };
    params.clientType = XWPClientType::kMicrosoft;
    // The width is that of the object less its paddings: 100 - 3 - 2 = 95.
    EXPECT_EQ(Rules(text, rules), Keyed(".tf_object_@ .text > div {width:95px !important;}", {&text}));
    params.clientType = XWPClientType::kWebKit;
    // Nothing about the object has changed; the client alone decides that no width is written.
    EXPECT_EQ(Rules(text, rules), "");
}

}  // namespace
}  // namespace Zelto::Test
