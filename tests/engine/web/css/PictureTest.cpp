// Pictures and fonts in the browser client's CSS: icons, border images, background sizes, and names that come from
// users, which must stay inside their declaration.

#include "WebCSSFixture.h"
#include "basekit/crypto/ConversionUtils.h"
#include "datacore/library/DBFontCatalog.h"
#include "engine/layout/LayoutPart.h"
#include "engine/layout/LayoutPartListIter.h"
#include "engine/layout/conditions/CFCondition.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/style/properties/PropertyValueList.h"
#include "engine/style/store/ThemeDef.h"
#include "support/engine/CSSChecker.h"

namespace Zelto::Test {
namespace {

using namespace TFStyle;
using testing::HasSubstr;

/// A PNG picture of that size and resolution, in Base64, made by an independent program.
std::string PNG(int width, int height, int dpi = 0) {
    // Python gets width, height and dpi as arguments and writes 8-bit RGB rows of zero bytes, with
    // a filter byte in front of each row. The resolution chunk is written only when dpi is not
    // zero, so by default the picture states none. It is stored in pixels per metre: 144 dpi gives
    // 144 / 0.0254, rounded to 5669. The print ends without a newline, because the Base64 goes
    // straight into a data URL.
    static constexpr char kScript[] = R"(
import base64, struct, sys, zlib
width, height, dpi = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
rows = b''.join(b'\0' + b'\0\0\0' * width for _ in range(height))
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
if dpi:
    metre = round(dpi / 0.0254)
    png += chunk(b'pHYs', struct.pack('>IIB', metre, metre, 1))
png += chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')
print(base64.b64encode(png).decode(), end='')
)";
    return RunPython(kScript, {std::to_string(width), std::to_string(height), std::to_string(dpi)}).output;
}

// Tests set up `style` through Style(), which clears the local values first, so one test can use
// it for several cases in a row without leftovers from the case before.
class PictureTest : public WebCSSTest {
protected:
    /// Theme CSS that holds a picture of the file's library.
    std::string Picture(std::string_view name, int width, int height, int dpi = 0) {
        // The file name comes first, up to the semicolon, and the data URL follows. The pixels are
        // made anew for each call, so the same name can stand for pictures of different sizes, as
        // "frame.png" does in these tests.
        return "-tf-image-data(" + std::string(name) + ";data:image/png;base64," + PNG(width, height, dpi) + ")";
    }

    BaseStyle style;
    // Working folder for CheckCSS, which the test of names from users runs over the CSS it gets.
    TempFolder folder;
};

TEST_F(PictureTest, FieldIconsAreInlineSVGInTheirColour) {
    // The colour goes in as a style element just before the closing svg tag, where it reaches the
    // shapes of class tf_fill. A self-closing `<svg/>` has no closing tag to insert before, and an
    // empty colour has nothing to insert, so both come back unchanged.
    EXPECT_EQ(XWPObjectStyleHelper::InjectFillColorIntoSVG("<svg><path class=\"tf_fill\"/></svg>", "#FF0000"),
              "<svg><path class=\"tf_fill\"/><style type=\"text/css\"><![CDATA[ .tf_fill {fill:#FF0000;} "
              "]]></style></svg>");
    EXPECT_EQ(XWPObjectStyleHelper::InjectFillColorIntoSVG("<svg/>", "#FF0000"), "<svg/>");
    EXPECT_EQ(XWPObjectStyleHelper::InjectFillColorIntoSVG("<svg></svg>", ""), "<svg></svg>");
    // These types have no SVG of their own and must give an empty string, not a picture in a
    // default shape.
    for (const IconType type : {IconType::kNone, IconType::kUpArrow, IconType::kClassicCheck, IconType::kRadio,
                                IconType::kModernCheck, IconType::kCheckmark}) {
        EXPECT_EQ(XWPObjectStyleHelper::GetSVGIcon(type, "#000000"), "") << static_cast<int>(type);
    }

    Style(style, "self .icon { -tf-icon-color: rgba(100%,0%,0%,1) }");
    const XWPObjectStyleHelper helper = Helper(style, &kFieldPopUpMenu);
    // Starts as a calendar so that the check below can tell a reset to kNone from a variable that
    // was left alone.
    IconType type = IconType::kCalendar;
    std::string color;
    // The style holds one component and state here, so the first map entry is the icon's. Its red
    // is not reported: without an icon the colour comes back as black.
    helper.GetIconTypeAndColor(style.GetMaps().begin()->second, type, color);
    EXPECT_EQ(type, IconType::kNone) << "A colour alone sets no icon";
    EXPECT_EQ(color, "#000000");

    Style(style,
          "self { border-top-style: none } self .inner_border { border-top-style: none } self .text { "
          "border-top-style: none } self .icon { -tf-icon: down-arrow; -tf-icon-color: rgba(100%,0%,0%,1); "
          "width: 17px }");
    // The style now has entries for several components, so the icon's map has to be looked up by
    // component and state ids; the first entry could be another one.
    const PropertyMap& icon = style.GetMaps().at({kIcon.GetId(), kNormal.GetId()});
    helper.GetIconTypeAndColor(icon, type, color);
    EXPECT_EQ(type, IconType::kDownArrow);
    EXPECT_EQ(color, "#FF0000");
    std::string rules;
    helper.AddIconImageCSS(kNormal, type, color, "S", rules);
    const std::string start = "S .icon {background:transparent url('data:image/svg+xml;base64,";
    ASSERT_THAT(rules, testing::StartsWith(start));
    // Base64 has no quote character, so the first quote after the start ends the picture's data.
    // What follows is compared as text, and the data itself is decoded and compared as an SVG.
    const std::size_t end = rules.find('\'', start.size());
    EXPECT_EQ(rules.substr(end),
              "') no-repeat center 2px !important;background-size:7px 6px !important;display:"
              "inline-block !important;visibility:visible !important; width:100%; height:100%;} ");
    std::string svg;
    ASSERT_TRUE(ConversionUtils::ConvertFromBase64(rules.substr(start.size(), end - start.size()), svg));
    // The expected picture is built with the same injection that was checked at the top of this
    // test, so the arrow in the rule must be the field's own drop-down SVG with red put in.
    EXPECT_EQ(svg, XWPObjectStyleHelper::InjectFillColorIntoSVG(FieldLayoutObject::kDropDownArrowSVG, "#FF0000"));
    EXPECT_THAT(svg, HasSubstr("<polygon class=\"tf_fill\" points=\"7,2 6.5,1.5 3.5,4.5 0.5,1.5 0,2 3.5,5.5\"/>"));

    // The size follows the icon's width in pixels or points, and keeps its default otherwise.
    for (const auto& [width, size] : {std::pair{"16px", "11px 10px"},
                                      {"16pt", "11px 10px"},
                                      {"2em", "11px 10px"},
                                      {"50%", "11px 10px"},
                                      {"32px", "22px 20px"}}) {
        Style(style, "self .icon { width: " + std::string(width) + " }");
        rules.clear();
        // The arguments are the default width and height, then the factors for the icon's width. A
        // width of 32px gives 32 * 0.6875 = 22 and 32 * 0.625 = 20. A width of 16 gives 11 and 10,
        // which equal the defaults, so the 32px row is the one that shows the factors at work.
        Helper(style, &kFieldDropDownCalendar).AddIconSize(rules, 11, 10, 0.6875, 0.625);
        EXPECT_EQ(rules, "background-size:" + std::string(size) + " !important;") << width;
    }
}

TEST_F(PictureTest, BorderImagesAreSlicedInPixelsOfThePicture) {
    // Percentages become pixels of the 200 by 100 picture, top and bottom from its height, right
    // and left from its width: 10% of 100 is 10, 20% of 200 is 40, and 33.4% of 100 is cut to 33.
    // The hover slices must not show up, as the map passed below is that of the normal state.
    Style(style, "self { border-top-style: dotted; border-image-source: " + Picture("frame.png", 200, 100) +
                     "; border-image-slice: 10% 20% 33.4% 20% } self:hover { border-image-slice: 1px 2px }");
    params.clientType = XWPClientType::kOther;
    // This refers to the map inside `style`, so it may be used until the next call of Style(),
    // which clears the local values. The later case fetches its map again for that reason.
    const PropertyMap& map = style.GetMaps().at({kSelf.GetId(), kNormal.GetId()});
    std::string declarations;
    // The style gives a line style for the top border alone, and the result adds solid for the
    // other three sides, leaving the dotted top as it is.
    Helper(style, &kFieldEditBox)
        .PostProcessBorderImageCSS(style, kSelf.GetId(), kNormal.GetId(), map, &kFieldEditBox, declarations);
    // This client is given the picture once for each of the other two.
    EXPECT_THAT(declarations, testing::MatchesRegex("(border-image-source:url\\('/library/[^']*\\.png'\\);){2}"
                                                    "border-image-slice:10 40 33 40;border-left-style:solid;"
                                                    "border-right-style:solid;border-bottom-style:solid;"));

    declarations.clear();
    Helper(style, &kTabPanel)
        .PostProcessBorderImageCSS(style, kSelf.GetId(), kNormal.GetId(), map, &kTabPanel, declarations);
    EXPECT_EQ(declarations, "") << "Tab panels draw their border images themselves";

    // A picture that is no longer in the library writes nothing.
    Style(style, "self { border-image-source: -tf-image-data(frame.png;data:image/png;base64,AAAA) }");
    declarations.clear();
    Helper(style, &kFieldEditBox)
        .PostProcessBorderImageCSS(style, kSelf.GetId(), kNormal.GetId(), style.GetMaps().begin()->second,
                                   &kFieldEditBox, declarations);
    EXPECT_EQ(declarations, "");

    // The border of a picture counts as one pixel, but not for every client.
    Style(style, "self { border-top-style: none; border-image-source: " + Picture("frame.png", 4, 4) + " }");
    // The top border style is none, so the 1 comes from the picture and not from a drawn line.
    EXPECT_EQ(XWPObjectStyleHelper::GetBorderOffset(db.File(), XWPClientType::kWebKit, style, kSelf, true), 1);
    EXPECT_EQ(XWPObjectStyleHelper::GetBorderOffset(db.File(), XWPClientType::kMicrosoft, style, kSelf, true), 0);
}

TEST_F(PictureTest, APartThatTurnsTransparentKeepsTheSlicesOfItsBorderPicture) {
    ThemeDef* local = layout.LocalStyles();
    ASSERT_NE(local, nullptr);
    // The layout's local theme style supplies the transparent background and the picture, while
    // the part's own style below sets nothing but slices. The CSS of the part must therefore join
    // values from both levels.
    Style(*local->Style(kTopNavPart),
          "self { background-color: transparent; border-image-source: " + Picture("frame.png", 20, 20) + " }");
    LayoutPart& part = layout.GetPartList()[0];
    // The default parts are expected to begin with the top navigation part. If that order changed,
    // the theme style above would belong to another type and the check below would say nothing
    // about this case.
    ASSERT_EQ(part.GetStyle().GetObjectType(), kTopNavPart);
    Style(part.GetStyle(), "self { border-image-slice: 5 6 5 6 }");
    params.perObject = true;
    const ObjectTypePath path{kTopNavPart.GetId()};
    // A transparent background turns the picture off with `border-image-source:none`, yet the
    // slices the part sets itself are still written after it.
    EXPECT_THAT(part.GetStyle().SerializeToXWPCSS(db.File(), params, &path, nullptr),
                HasSubstr("{border-image-source:none;background-color:transparent;border-image-slice:5 6 5 6;} "));
}

TEST_F(PictureTest, BackgroundPicturesOfAnotherResolutionShowAtTheirOwnSize) {
    Style(style, "self { background-image: " + Picture("plain.png", 30, 20) + " }");
    const Image& image = style.GetValue(kSelf, kNormal, kBackgroundImage).front();
    // Makes sure the CSS was read as a picture. Without this, the empty results below could come
    // from a value that holds no picture at all.
    ASSERT_EQ(image.type, ImageType::kPicture);
    EXPECT_EQ(Helper(style, &kFieldEditBox).GetAdjustedBackgroundImageSizeCSS(image, &db.File()), "")
        << "72 dpi is the web's own resolution";
    // Without a file there is no library to look the picture up in, so no size is written.
    EXPECT_EQ(Helper(style, &kFieldEditBox).GetAdjustedBackgroundImageSizeCSS(image, nullptr), "");

    // 400 by 200 pixels at 144 dpi are 200 by 100 points, and show as that many pixels.
    Style(style, "self { background-image: " + Picture("fine.png", 400, 200, 144) + " }");
    std::string declarations;
    std::string rules;
    Helper(style, &kFieldEditBox)
        .PostProcessBackgroundProperty(kSelf.GetId(), style.GetMaps().begin()->second, declarations, rules);
    EXPECT_EQ(declarations, "background-size:200px 100px;");
    // The picture is the same as before, but the style now states a background size itself, and
    // that takes the place of the computed 200px by 100px.
    Style(style, "self { background-image: " + Picture("fine.png", 400, 200, 144) + "; background-size: contain }");
    declarations.clear();
    Helper(style, &kFieldEditBox)
        .PostProcessBackgroundProperty(kSelf.GetId(), style.GetMaps().begin()->second, declarations, rules);
    EXPECT_EQ(declarations, "");
}

TEST_F(PictureTest, AButtonsIconIsItsSVGInTheColourOfEachState) {
    auto& button = Add<ScriptStepButtonLayoutObject>(
        "self { text-align: center; -tf-text-vertical-align: center } self .icon { -tf-icon-color: "
        "rgba(100%,0%,0%,1) } self:hover .icon { -tf-icon-color: rgba(0%,0%,100%,1) }");
    HBSerialKey<> key;
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect class=\"tf_fill\" width=\"4\" height=\"4\"/></svg>";
    // GetKey hands the key back through its last argument, and a false result is what lets the
    // test go on. The SVG is registered as library data and the button refers to it by key, not by
    // its text.
    ASSERT_FALSE(
        images.GetKey(svg, QuadChar::kType_SVG, UniversalPath(UniversalPath::kType_Image, {}, u"dot.svg"), key));
    button.SetLibraryKey(key);
    button.SetIconSize(12);
    params.perObject = true;
    params.clientSubtype = 1;
    std::string rules;
    // The selector passed here is "O", so the rules below begin with it and not with the fixture's
    // "S".
    Helper(button.GetStyle(), &kButton, &button).PostProcessButtonObjectCSS("O", rules);

    std::vector<std::string> colours;
    for (const std::string state : {"O .tf-button-glyph", "O.tf-hover .tf-button-glyph",
                                    "O.tf-pressed .tf-button-glyph", "O.tf-selected .tf-button-glyph"}) {
        // The character after "O" differs between the plain glyph and the glyphs with a state
        // class, so the search for the plain one cannot stop at a rule for hover, pressed or
        // selected.
        const std::string start = state + " { background:transparent url('data:image/svg+xml;base64,";
        const std::size_t at = rules.find(start);
        ASSERT_NE(at, std::string::npos) << state;
        const std::size_t begin = at + start.size();
        std::string document;
        ASSERT_TRUE(ConversionUtils::ConvertFromBase64(rules.substr(begin, rules.find('\'', begin) - begin), document));
        // Takes the seven characters after "fill:", such as "#FF0000" from ".tf_fill
        // {fill:#FF0000;}". The class name tf_fill is followed by a quote or a space, not a colon,
        // so it does not match by mistake.
        colours.push_back(document.substr(document.find("fill:") + 5, 7));
        EXPECT_THAT(rules.substr(rules.find('\'', begin)),
                    testing::StartsWith("');background-size:contain;background-position:center center;"
                                        "background-repeat:no-repeat;width:12px;height:12px;min-width:12px;"
                                        "min-height:12px;flex-shrink:0;} "));
    }
    // The button's style sets a colour for the normal and the hover state, so those two entries
    // are compared with fixed values.
    EXPECT_EQ(colours[0], "#FF0000");
    EXPECT_EQ(colours[1], "#0000FF");
}

TEST_F(PictureTest, NamesFromUsersCannotBreakOutOfTheirDeclaration) {
    // The name has a double quote that would end a CSS string, braces that would close the block
    // and open another, and a backslash at the end that would escape the closing quote if it were
    // copied as it is.
    const unistring hostile = u"x\"}{color:red} .y';\\";
    const FontID font =
        db->GetFontCatalog().FontInfoToFontId({kNoFont, hostile, SystemFontID::CodeSet::kRoman, hostile});
    ASSERT_NE(font, kNoFont);
    Image picture;
    picture.type = ImageType::kPicture;
    ASSERT_FALSE(images.GetKey(PNG(4, 4), "png", UniversalPath(UniversalPath::kType_Image, {}, u"x')}{color:red}.png"),
                               picture.libraryKey));
    Style(style, "self { font-weight: bold }");
    // Values set directly have to come after Style(), which would clear them. The font and the
    // picture are set this way because their names could not be written in theme CSS without being
    // escaped first.
    style.SetValue(kSelf, kNormal, kFontFamily, FontFamily(font));
    style.SetValue(kSelf, kNormal, kBackgroundImage, PropertyValueList<Image>(picture));

    // The same values go into a named style and into the plain style for text boxes. That gives
    // two rules, one of which has the user's name in its selector.
    ThemeDef theme(db.File());
    *theme.CustomStyle(hostile, kTextBox) = style;
    *theme.Style(kTextBox) = style;
    std::set<int> ids{kTextBox.GetId()};
    params.customStyleName = hostile;
    const std::string css = ThemeDef::GetXWPCSS(&theme, nullptr, params, ids);
    // Inside the quoted string the double quote and the backslash get a backslash in front. The
    // braces, the single quote and the semicolon stay as they are, since they mean nothing special
    // between double quotes.
    EXPECT_THAT(css, HasSubstr("font-family:\"x\\\"}{color:red} .y';\\\\\",Arial;"));
    EXPECT_THAT(css, HasSubstr(".cs" + EscapeCSSIdentifier(hostile.ToUTF8())));
    // The address is made of letters, digits and slashes with the extension, so nothing of the
    // picture's own file name is in it.
    EXPECT_THAT(css, testing::ContainsRegex("background-image:url\\('/library/[A-Za-z0-9/]*\\.png'\\);"));

    // Both rules keep all their declarations and nothing else: no colour came in.
    const std::string report = CheckCSS(css, folder);
    EXPECT_THAT(report, testing::Not(HasSubstr("ERROR")));
    std::istringstream lines(report);
    std::vector<std::string> declarations;
    for (std::string line; std::getline(lines, line);) {
        // Report lines with a tab carry the property names of a rule after it; lines without one
        // are passed over. A colour that broke out of a name would show up here as a further
        // property or a further entry.
        if (const std::size_t tab = line.find('\t'); tab != std::string::npos)
            declarations.push_back(line.substr(tab + 1));
    }
    EXPECT_THAT(declarations, testing::Each("background-image font-family font-weight"));
    // The count is needed beside the check above, because Each also succeeds on an empty list.
    EXPECT_EQ(declarations.size(), 2u);
}

TEST_F(PictureTest, FontsAreNamedAsBrowsersKnowThem) {
    // The lookup ignores case and knows Japanese names too, while a name it does not know gives an
    // empty string and no guess.
    EXPECT_EQ(XWPObjectStyleHelper::GetPostScriptFontName("Times New Roman"), "TimesNewRomanPSMT");
    EXPECT_EQ(XWPObjectStyleHelper::GetPostScriptFontName("ARIAL BLACK"), "Arial-Black");
    EXPECT_EQ(XWPObjectStyleHelper::GetPostScriptFontName("Osaka−等幅"), "Osaka-Mono");
    EXPECT_EQ(XWPObjectStyleHelper::GetPostScriptFontName("ＭＳ ゴシック"), "MS-Gothic");
    EXPECT_EQ(XWPObjectStyleHelper::GetPostScriptFontName("Helvetica Neue Thin"), "");

    struct Case {
        const char16_t* name;
        const char16_t* postScript;
        const char* declaration;
    };
    // Where the stored PostScript name equals the family name, the known one is added: Arial gets
    // ArialMT and needs no further Arial as a fallback. Where they differ, the stored one comes
    // first, as with GillSans. In "Thin-A,,Wingdings" the name is a list: a plain Arial stands
    // where the empty entry was, Wingdings gets its PostScript name, and the family name Thin is
    // not written.
    for (const Case& test : {
             Case{u"Times New Roman", u"Times New Roman",
                  "font-family:\"Times New Roman\",\"TimesNewRomanPSMT\",Arial;"},
             Case{u"Gill Sans", u"GillSans", "font-family:\"GillSans\",\"Gill Sans\",Arial;"},
             Case{u"Arial", u"Arial", "font-family:\"Arial\",\"ArialMT\";"},
             Case{u"Thin", u"Thin-A,,Wingdings", "font-family:\"Thin-A\",Arial,\"Wingdings\",\"Wingdings-Regular\";"},
         }) {
        const FontID font =
            db->GetFontCatalog().FontInfoToFontId({kNoFont, test.name, SystemFontID::CodeSet::kRoman, test.postScript});
        EXPECT_EQ(kFontFamily.SerializeToXWPCSS(PropertyValue(FontFamily(font)), &db.File(), nullptr,
                                                XWPClientType::kWebKit, false),
                  test.declaration);
    }
}

TEST_F(PictureTest, ConditionalFormatsThatSetTheIconColourGetGlyphsOfTheirOwn) {
    auto& button = Add<ScriptStepButtonLayoutObject>();
    HBSerialKey<> key;
    ASSERT_FALSE(images.GetKey("<svg><rect class=\"tf_fill\"/></svg>", QuadChar::kType_SVG,
                               UniversalPath(UniversalPath::kType_Image, {}, u"dot.svg"), key));
    button.SetLibraryKey(key);
    std::vector<CFCondition> conditions(3);
    for (CFCondition& condition : conditions) {
        condition.flags = CFCondition::kEnabled | CFCondition::kIconColor;
        condition.calculation = u"1";
        condition.style.SetValue(kIcon, kNormal, kIconColor, Color(0, 0, 1, 1));
    }
    // This format keeps the blue in its style but loses the icon colour flag. The flag decides, so
    // no glyph is written for it.
    conditions[1].flags = CFCondition::kEnabled;
    button.SetCFConditions(conditions);
    params.perObject = true;
    params.useSelectorSuffix = true;
    params.clientSubtype = 1;
    std::string rules;
    Helper(button.GetStyle(), &kButton, &button).PostProcessButtonObjectCSS("O", rules);
    std::vector<std::string> glyphs;
    // Collects the selector from each ".tf-cf-" up to its opening brace. Starting the next search
    // one character further on keeps it from finding the same place again.
    for (std::size_t at = rules.find(".tf-cf-"); at != std::string::npos; at = rules.find(".tf-cf-", at + 1)) {
        glyphs.push_back(rules.substr(at, rules.find(" {", at) - at));
    }
    // The number is the format's place in the list, counted from 1. The third format stays number
    // 3 although the second writes nothing.
    EXPECT_THAT(glyphs, testing::ElementsAre(".tf-cf-1 .tf-button-glyph", ".tf-cf-3 .tf-button-glyph"));
    EXPECT_THAT(rules, testing::Not(HasSubstr("O .tf-button-glyph")));
}

TEST_F(PictureTest, AFieldIconIsRedrawnWhereItsOwnStyleMovesOrColoursIt) {
    auto& field = Add<FieldLayoutObject>("self .icon { -tf-icon-color: rgba(0%,0%,100%,1) }");
    field.SetDisplayType(FieldDisplayType::kDropDownList);
    // A drop-down list without this flag is taken for a plain edit box, so the icon has to be
    // switched on before its rules can be asked for.
    field.SetFieldFlag(FieldLayoutObject::kFieldFlagShowIcon, true);
    params.perObject = true;
    // Builds a new helper for each call, so the suffix set in `params` further down takes effect.
    // The written style is passed apart from the field, because a conditional format's style is
    // not the field's own.
    const auto padding = [&](const BaseStyle& written, const State& state, const std::string& selector) {
        std::string rules;
        Helper(written, &kFieldDropDownList, &field)
            .ProcessIconPadding(field, state, IconType::kDownArrow, selector, rules);
        return rules;
    };
    const std::string shown = padding(field.GetStyle(), kNormal, "Sn");
    EXPECT_THAT(shown, testing::StartsWith("Sn .icon {background:transparent url('data:image/svg+xml;base64,"));
    EXPECT_EQ(padding(field.GetStyle(), kHover, "Sh"), "") << "Nothing of its own for this state";

    // A conditional format's style colours the icon under the object's selector with the format's suffix.
    params.useSelectorSuffix = true;
    params.selectorSuffix = u".tf-cf-2";
    Style(style, "self:hover .icon { -tf-icon-color: rgba(100%,0%,0%,1) }");
    const std::string id = XWPObjectStyleHelper::GetObjectIDSelector(&field);
    // The suffix goes right after the object's id selector and before ":hover", so it qualifies
    // the object itself and not the icon wrapper at the end.
    const std::string suffixed = padding(style, kHover, "O" + id + ":hover .inner_border .icon-wrapper");
    EXPECT_THAT(suffixed, testing::StartsWith("O" + id + ".tf-cf-2:hover .inner_border .icon-wrapper .icon {"));
    // The field's own style colours the icon in the normal state, but the style being written has
    // a value for hover alone, and that is the one that counts.
    EXPECT_EQ(padding(style, kNormal, "O" + id), "");
}

TEST_F(PictureTest, ALayoutBackgroundWithABorderPictureMovesItsContent) {
    Style(style, "self { border-image-source: " + Picture("frame.png", 9, 9) + " }");
    std::string rules;
    Helper(style, &kLayoutBackground).PostProcessObjectTypeCSS(rules);
    // The content moves up and left by the same three pixels. The Microsoft client gets no such
    // rule, in line with the border offset of 0 that it gets for a picture.
    EXPECT_EQ(rules, "S > .v-expand{margin-top:-3px;margin-left:-3px;}");
    rules.clear();
    params.clientType = XWPClientType::kMicrosoft;
    Helper(style, &kLayoutBackground).PostProcessObjectTypeCSS(rules);
    EXPECT_EQ(rules, "");
}

}  // namespace
}  // namespace Zelto::Test
