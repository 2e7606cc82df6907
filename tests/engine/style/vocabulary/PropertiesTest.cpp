/*
 * Checks the CSS vocabulary property by property: how text is parsed, stored, loaded and written
 * for themes, for the web and for the browser client. Parse turns text into a value, RoundTrip
 * sends that value through the stored message and back to theme CSS, and Client asks for complete
 * browser declarations. One table of sample texts per property class feeds both the round trips
 * and the test with damaged text. The later tests cover what depends on the browser, the base
 * folder for pictures and the font catalog.
 */
#include <gmock/gmock.h>

#include <clocale>
#include <locale>
#include <random>

#include "basekit/crypto/ConversionUtils.h"
#include "datacore/library/DBFontCatalog.h"
#include "datacore/resource/DBLogger.h"
#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/values/CSSParsingContext.h"
#include "engine/style/vocabulary/ObjectType.h"
#include "engine/theme/ImageMemoryManager.h"
#include "support/basekit/Sandbox.h"
#include "support/datacore/TempDatabase.h"

namespace TFStyle {
namespace {

using testing::ElementsAre;
using Zelto::PropertyValue;
using CodeSet = Zelto::SystemFontID::CodeSet;

const std::string kPixel =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";
// Built from the constant above, and used in turn by the samples below: constants in one source
// file are initialised in order, so these must stay ahead of their users.
const std::string kInlinePixel = "-tf-image-data(dot.png;data:image/png;base64," + kPixel + ")";
// Spelled exactly as the serializer writes it, since the samples are compared without any change.
const std::string kFade =
    "-webkit-gradient(linear,left top,left bottom, from(rgba(0%,0%,0%,1)), to(rgba(100%,100%,100%,1)))";

class RecordingLogger : public Zelto::DBLogger {
public:
    void LogMessageEntry(Zelto::ResourceId message, int, const std::vector<Zelto::unistring>& parameters) override {
        // Keeps the message number and the first parameter; a message without parameters would
        // throw here.
        entries.push_back(std::to_string(message.id) + ' ' + parameters.at(0).ToUTF8());
    }

    std::vector<std::string> entries;
};

class PropertiesTest : public testing::Test {
protected:
    // The sample for font families names this font, which has to be in the catalog before the text
    // is read.
    PropertiesTest() { AddFont(u"Sample Sans", u"SampleSans-Regular"); }

    Zelto::DBFileUser& File() { return mDatabase.File(); }

    PropertyValue AddFont(const char16_t* name, const char16_t* postScript, CodeSet codeSet = CodeSet::kRoman) {
        return PropertyValue(FontFamily(File().GetFontCatalog().FontInfoToFontId({0, name, codeSet, postScript})));
    }

    PropertyValue Parse(const Property& property, const std::string& text) {
        // Starts from the default, not from an empty value. A test that finds the result empty
        // thus knows that the parser cleared it, and did not merely leave it alone.
        PropertyValue value = property.GetDefaultValue();
        // Gone when Parse returns, so a picture in the result has to be usable without it.
        Zelto::ImageMemoryManager images(File());
        property.DeserializeFromCSS(text, Zelto::CSSParsingContext(File(), images, &mLogger, mBaseFolder), value);
        return value;
    }

    /// The theme CSS of what `text` reads as, once that has been stored and loaded.
    std::string RoundTrip(const Property& property, const std::string& text) {
        TFLayoutPB::Property written, read;
        // An empty value cannot be stored; the marker keeps it apart from a property whose CSS is
        // an empty string.
        if (!property.SerializeValue(Parse(property, text), written)) return "(no value)";
        // Goes through the bytes, and reads into a second message, so that nothing is carried over
        // in memory.
        EXPECT_TRUE(read.ParseFromString(written.SerializeAsString()));
        PropertyValue value;
        property.DeserializeValue(read, value);
        return property.SerializeToCSS(value, &File());
    }

    std::string Client(const Property& property, const std::string& text, XWPClientType client = XWPClientType::kWebKit,
                       const ObjectType* type = nullptr, bool relativeLineHeight = false) {
        return property.SerializeToXWPCSS(Parse(property, text), &File(), type, client, relativeLineHeight);
    }

    void ExpectEveryPropertyRoundTrips();

    Zelto::Test::TempDatabase mDatabase;
    RecordingLogger mLogger;
    Zelto::UniversalPath mBaseFolder;
};

// The cast fits derived classes too, so a row for a base class would also match the classes below
// it.
template <class Kind>
bool Is(const Property& property) {
    return dynamic_cast<const Kind*>(&property);
}

/// Texts for each class of property that are written back as they are.
const std::pair<bool (*)(const Property&), std::vector<std::string>> kSamples[] = {
    {Is<IntProperty>, {"-900"}},
    {Is<StringProperty>, {" 'a, b' ", "", "not \xFF UTF-8"}},
    {Is<BoolProperty>, {"true", "false"}},
    {Is<ColorProperty>, {"rgba(12.5%,0%,100%,0.25)"}},
    {Is<LengthProperty>, {"1.5em", "-3mm", "2line", "0.5pica", "12", "auto", "1e-05in"}},
    {Is<FontFamilyProperty>, {"-tf-font-family(Sample Sans,SampleSans-Regular)"}},
    {Is<ImageProperty>, {"none", kFade, kInlinePixel}},
    {Is<GradientProperty>,
     {"-webkit-gradient(radial,center center,2,10% 20.5%,50, color-stop(0.25, rgba(0%,0%,0%,0)), "
      "to(rgba(0%,0%,0%,1)))"}},
    {Is<BackgroundImageProperty>, {kInlinePixel + ", none, " + kFade}},
    {Is<BackgroundPositionProperty>, {"right bottom, 10.5pt 20%"}},
    {Is<BackgroundSizeProperty>, {"cover, 50% auto, contain, auto"}},
    {Is<BackgroundRepeatProperty>, {"space round, repeat no-repeat"}},
    {Is<BackgroundBoxProperty>, {"border-box, padding-box, content-box"}},
    {Is<BoxShadowProperty>, {"inset 1pt -2.5pt 3pt 4px rgba(0%,50%,0%,0.5), none"}},
    {Is<ParaStyleTabInfoProperty>, {"36 left, 50 center, 72.5 decimal '.' '-', 144 right '.'"}},
    {Is<BorderRadiusProperty>, {"5.5pt 3%"}},
    {Is<BorderImageSliceProperty>, {"1 2% 3 4.5 fill"}},
    {Is<BorderImageWidthProperty>, {"1pt 2% auto 4 5"}},
    {Is<BorderImageOutsetProperty>, {"-1px 2pt 3 4cm"}},
    {Is<BorderImageRepeatProperty>, {"round space", "stretch repeat"}},
    {Is<OutlineColorProperty>, {"invert", "rgba(100%,0%,0%,1)"}},
    {Is<VerticalAlignProperty>, {"baseline", "text-bottom", "2.5pt"}},
    {Is<BorderStyleProperty>, {"none", "outset"}},
    {Is<FontWeightProperty>, {"bold", "400", "900"}},
    {Is<FontStretchProperty>, {"ultra-expanded"}},
    {Is<FontStyleProperty>, {"italic"}},
    {Is<FontVariantProperty>, {"small-caps"}},
    {Is<DirectionProperty>, {"rtl"}},
    {Is<BlockProgressionProperty>, {"lr"}},
    {Is<TextAlignProperty>, {"justify"}},
    {Is<TextTransformProperty>, {"lowercase"}},
    {Is<DisplayProperty>, {"none"}},
    {Is<FloatProperty>, {"right"}},
    {Is<ClearProperty>, {"both"}},
    {Is<OverflowProperty>, {"no-content"}},
    {Is<OverflowStyleProperty>, {"marquee"}},
    {Is<VisibilityProperty>, {"collapse"}},
    {Is<PositionProperty>, {"fixed"}},
    {Is<DigitSetProperty>, {"native"}},
    {Is<CharacterUnderlineProperty>, {"double-underline"}},
    {Is<GlyphVariantProperty>, {"subscript"}},
    {Is<BoxSizingProperty>, {"border-box"}},
    {Is<IconProperty>, {"checkmark"}},
    {Is<TextVerticalAlignProperty>, {"bottom"}},
    {Is<FillEffectProperty>, {"4"}},
};

// The first matching row wins. A property whose class has no row throws, which makes a new class
// fail the tests until it gets a sample.
const std::vector<std::string>& SamplesOf(const Property& property) {
    for (const auto& [matches, texts] : kSamples) {
        if (matches(property)) return texts;
    }
    throw std::logic_error("no sample for " + property.GetName());
}

void PropertiesTest::ExpectEveryPropertyRoundTrips() {
    for (const Property* property : Property::GetAll()) {
        SCOPED_TRACE(property->GetName());
        EXPECT_FALSE(property->GetDefaultValue().IsEmpty());
        EXPECT_EQ(RoundTrip(*property, "inherit"), "inherit");
        for (const std::string& text : SamplesOf(*property)) EXPECT_EQ(RoundTrip(*property, text), text);
    }
}

TEST_F(PropertiesTest, EveryPropertyGoesThroughCSSAndTheStoredForm) { ExpectEveryPropertyRoundTrips(); }

TEST_F(PropertiesTest, ADecimalCommaInTheProcessLocaleChangesNothing) {
    // A named locale set this way also becomes the C locale, which functions such as printf and
    // strtod follow. The constructor throws if the system does not have this locale.
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    // Makes sure the comma is really in force; otherwise the round trips would prove nothing. It
    // does not end the test on failure, so the old locale is still restored.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    ExpectEveryPropertyRoundTrips();
    std::locale::global(previous);
}

TEST_F(PropertiesTest, ShortFormsAreWrittenInFull) {
    // One value for a corner radius or a background size serves both axes. Edges fill up in CSS
    // order: 1 2 3 becomes 1 2 3 2, the left taking the right's value, and fill may stand between
    // the numbers but is written last. A shadow gets 0pt for missing lengths and opaque black for
    // a missing colour, and a fifth number is dropped. Integers keep their leading digits, so abc
    // reads as 0.
    const std::tuple<const Property*, const char*, const char*> cases[] = {
        {&kRotation, "12px", "12"},
        {&kRotation, "abc", "0"},
        {&kFontStyle, "oblique", "italic"},
        {&kBorderTopLeftRadius, "5pt", "5pt 5pt"},
        {&kBackgroundSize, "50%,cover", "50% 50%, cover"},
        {&kBackgroundRepeat, "repeat-y,round", "no-repeat repeat, round round"},
        {&kBorderImageSlice, "10 fill 20", "10 20 10 20 fill"},
        {&kBorderImageWidth, "1 2 3", "1 2 3 2"},
        {&kBorderImageRepeat, "round", "round round"},
        {&kBoxShadow, "#f00 2px 2px inset", "inset 2px 2px 0pt 0pt rgba(100%,0%,0%,1)"},
        {&kBoxShadow, "1 2 3 4 5", "1 2 3 4 rgba(0%,0%,0%,1)"},
    };
    for (const auto& [property, text, full] : cases) EXPECT_EQ(RoundTrip(*property, text), full) << text;
}

TEST_F(PropertiesTest, MalformedTextLeavesTheValueEmpty) {
    // Keywords are case-sensitive, and neither stray spaces nor numbers such as .5pt or 12.50pt
    // are accepted. One bad entry rejects a whole list, as in "none, nothing". A position names
    // the horizontal side first and does not mix keywords with lengths. A decimal tab must name
    // its character, and a second quoted character is allowed for decimal tabs alone. A gradient
    // needs both from and to.
    const std::pair<const Property*, std::vector<std::string>> cases[] = {
        {&kTategaki, {"TRUE", "yes", "Inherit", "inherit "}},
        {&kFontWeight, {"Bold", " bold", ""}},
        {&kWidth, {"", "12PT", "12 pt", "12.50pt", ".5pt", "+5pt", "1234567pt", "x", "xpt", "nan", "1e999"}},
        {&kColor, {"", "#", "#12", "rgb", "rgba", "rgb)", "rgb(10,20)", "RGB(1,2,3)", "red"}},
        {&kOutlineColor, {"inverted"}},
        {&kVerticalAlign, {"2 pt"}},
        {&kBorderTopLeftRadius, {"5pt  3pt", "5pt 3pt 1pt"}},
        {&kBorderImageSlice, {"5px", " 10", ""}},
        {&kBorderImageWidth, {"2 -1", "1 fill"}},
        {&kBorderImageOutset, {"10%", "auto"}},
        {&kBorderImageRepeat, {"round bogus", "round round round"}},
        {&kBackgroundClip, {"border-box , content-box", "border-box,", ""}},
        {&kBackgroundPosition, {"left 10pt", "10pt center", "center", "top left"}},
        {&kBackgroundSize, {"auto auto auto", "cover cover"}},
        {&kBoxShadow, {"2px", "2px 2px -1px", "2px 2px bogus", "2px 2px rgb(1, 2, 3)"}},
        {&kParaStyleTabInfo,
         {"", "36", "36 middle", "72 decimal", "36 left '.' '-'", "36 left,", "36 left '.',", "36 left ''",
          "36 left ."}},
        {&kIconGradient,
         {"linear-gradient(red, blue)", "-webkit-gradient(",
          "-webkit-gradient(linear,left top,left bottom, from(#000))",
          "-webkit-gradient(conic,left top,left bottom, from(#000), to(#fff))",
          "-webkit-gradient(linear, left top, left bottom, from(#000), to(#fff))",
          "-webkit-gradient(linear,left top,left bottom, from(#000), color-stop(0.5, no), to(#fff))"}},
        {&kBackgroundImage,
         {"image(a.png)", "url(", ")url(", "none, nothing",
          "-tf-image-data(a;b.png;data:image/png;base64," + kPixel + ")",
          "-tf-image-data(a.png;data:image/png;base64,!)"}},
        {&kFontFamily, {"", "-tf-font-family(Sample Sans)", "-xx-font(Sample Sans,roman)", "-tf-font-family( ,roman)"}},
    };
    for (const auto& [property, texts] : cases) {
        for (const std::string& text : texts) {
            EXPECT_TRUE(Parse(*property, text).IsEmpty()) << property->GetName() << ": " << text;
        }
    }
}

TEST_F(PropertiesTest, DamagedTextIsRejectedOrCanBeStored) {
    constexpr std::string_view kDebris = "(),; '\"#%-.e9\xFF";
    // The fixed seed gives the same numbers in each run, so a failure can be repeated with the
    // same build. The order in which the arguments of replace are evaluated is left to the
    // compiler, so another one may produce other texts.
    std::mt19937 random(1);
    for (const Property* property : Property::GetAll()) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            std::string text = SamplesOf(*property)[attempt % SamplesOf(*property).size()];
            // Swaps up to three characters for none, one or two copies of a debris character. The
            // start may equal the length, which appends; a larger one would make replace throw,
            // hence the + 1, which also keeps the modulus above zero for an empty sample.
            text.replace(random() % (text.size() + 1), random() % 4, random() % 3, kDebris[random() % kDebris.size()]);
            // Every fourth text is cut off at a random place as well, to reach unclosed brackets
            // and quotes.
            if (attempt % 4 == 0) text.resize(random() % (text.size() + 1));

            const PropertyValue value = Parse(*property, text);
            TFLayoutPB::Property message;
            // Whatever the parser made of the text, there are two outcomes: an empty value, which
            // refuses to be stored, or one that can be stored.
            EXPECT_EQ(property->SerializeValue(value, message), !value.IsEmpty()) << text;
            // The result is not compared; the call has to get through any value the parser let
            // pass, and through empty ones.
            property->SerializeToXWPCSS(value, &File(), &kButton, XWPClientType::kOther, false);
        }
    }
}

TEST_F(PropertiesTest, PixelsAreAcceptedWithAWarning) {
    EXPECT_EQ(RoundTrip(kWidth, "2px"), "2px");
    Parse(kWidth, "2pt");
    // One entry for two parses: the text in points adds none.
    EXPECT_THAT(mLogger.entries, ElementsAre("1310 2px"));
}

TEST_F(PropertiesTest, WebCSSWritesPointsAsPixels) {
    // One point becomes one pixel, while percentages and line units stay as they are. Lengths left
    // out of a shadow are filled in as 0px, and a picture is written as a data URL without its
    // file name.
    const std::tuple<const Property*, std::string, std::string> cases[] = {
        {&kWidth, "10pt", "10px"},
        {&kLineHeight, "2line", "2line"},
        {&kBackgroundPosition, "10pt 20%, left top", "10px 20%, left top"},
        {&kBackgroundSize, "10pt", "10px 10px"},
        {&kBorderImageWidth, "1pt", "1px 1px 1px 1px"},
        {&kBoxShadow, "2pt 3pt 4pt", "2px 3px 4px 0px rgba(0%,0%,0%,1)"},
        {&kBorderTopLeftRadius, "5pt", "5pt 5pt"},
        {&kBorderImageSource, "none", ""},
        {&kBackgroundImage, kInlinePixel, "url(data:image/png;base64," + kPixel + ")"},
    };
    for (const auto& [property, text, web] : cases) {
        EXPECT_EQ(property->SerializeToWebCSS(Parse(*property, text), &File()), web) << property->GetName();
    }
}

TEST_F(PropertiesTest, TheBrowserClientGetsWholeDeclarations) {
    // A border thinner than a pixel is raised to 1px so that it does not vanish, but zero,
    // percentages and outlines are left alone. An opaque colour is written as hex and a
    // translucent one as rgba. An inherited colour gives no declaration, an inherited background
    // image does. Condensed text is imitated with letter-spacing, and a slice gets fill added. A
    // property may also give several declarations or, like the texty field, none.
    const std::tuple<const Property*, const char*, const char*> cases[] = {
        {&kRotation, "inherit", "-tf-rotation:inherit;"},
        {&kGridContent, "", ""},
        {&kTategaki, "true", "writing-mode:tb-rl;-webkit-writing-mode: vertical-rl;"},
        {&kTextyField, "true", ""},
        {&kColor, "#fa0", "color:#FFAA00;"},
        {&kColor, "rgba(255,0,0,0.5)", "color:rgba(100%,0%,0%,0.5);"},
        {&kColor, "inherit", ""},
        {&kParagraphMarginLeft, "3pt", "margin-left:3px;"},
        {&kLineHeight, "2line", "line-height:2;"},
        {&kBorderLeftWidth, "0.5pt", "border-left-width:1px;"},
        {&kBorderLeftWidth, "0.5%", "border-left-width:0.5%;"},
        {&kBorderLeftWidth, "0pt", "border-left-width:0px;"},
        {&kOutlineWidth, "0.5pt", "outline-width:0.5px;"},
        {&kFontStretch, "condensed", "letter-spacing:-2px;"},
        {&kFontStretch, "wider", "font-stretch:wider;"},
        {&kDirection, "rtl", "direction:rtl;"},
        {&kCharacterDirection, "ltr", "unicode-bidi:bidi-override;direction:ltr;"},
        {&kBorderTopLeftRadius, "5pt 3pt", "border-top-left-radius:5px 3px;"},
        {&kBorderImageSlice, "1 2", "border-image-slice:1 2 1 2 fill;"},
        {&kBoxShadow, "none", "box-shadow:none;-webkit-box-shadow:none;-moz-box-shadow:none;"},
        {&kBackgroundImage, "inherit", "background-image:inherit;"},
    };
    for (const auto& [property, text, css] : cases) EXPECT_EQ(Client(*property, text), css) << property->GetName();
}

TEST_F(PropertiesTest, AlignmentDependsOnTheObjectAndTheBrowser) {
    using enum XWPClientType;
    // Labels and buttons are laid out as flex boxes, so right alignment also has to move the
    // content to the end. Justify has no such counterpart and adds just text-align; an edit box
    // gets text-align without any flex box.
    EXPECT_EQ(Client(kTextAlign, "right", kWebKit, &kLabel),
              "display:flex;display:-webkit-box;-webkit-box-pack:end;justify-content:flex-end;text-align:right;");
    EXPECT_EQ(Client(kTextAlign, "justify", kMicrosoft, &kButton), "display:flex;text-align:justify;");
    EXPECT_EQ(Client(kTextAlign, "center", kWebKit, &kFieldEditBox), "text-align:center;");

    EXPECT_EQ(Client(kTextVerticalAlign, "top", kWebKit, &kTextBox),
              "display:flex;display:-webkit-box;-webkit-box-align:start;align-items:flex-start;");
    // For a text area the declaration depends on the last argument: without relative line height
    // nothing is written.
    EXPECT_EQ(Client(kTextVerticalAlign, "center", kWebKit, &kFieldTextArea, true), "vertical-align:middle;");
    EXPECT_EQ(Client(kTextVerticalAlign, "center", kWebKit, &kFieldTextArea, false), "");
}

TEST_F(PropertiesTest, AnUnknownBrowserGetsTheGradientOfEachFamily) {
    // A browser that ignores one of the declarations can use the other, so the whole layer list,
    // including none, is repeated for each prefix. In the prefixed syntax angles run anticlockwise
    // from the right, so top to bottom is 270deg.
    EXPECT_EQ(Client(kBackgroundImage, kFade + ", none", XWPClientType::kOther),
              "background-image:-webkit-linear-gradient(270deg, #000000 0%, #FFFFFF 100%), none;"
              "background-image:-ms-linear-gradient(270deg, #000000 0%, #FFFFFF 100%), none;");
    EXPECT_EQ(Client(kBorderImageSource, kFade, XWPClientType::kMicrosoft),
              "border-image-source:-ms-linear-gradient(270deg, #000000 0%, #FFFFFF 100%);");
}

TEST_F(PropertiesTest, PictureFilesComeOnlyFromTheBaseFolder) {
    const Zelto::Test::TempFolder folder;
    std::string png;
    ASSERT_TRUE(Zelto::ConversionUtils::ConvertFromBase64(kPixel, png));
    // theme2 begins with the name of the base folder, so comparing the paths as plain text without
    // the separator would take it for a part of theme.
    for (const char* path : {"theme/pics/a;b.png", "theme2/secret.png"}) Zelto::Test::WriteFile(folder / path, png);
    // The link lies inside the base folder but leads out of it, which shows only once links are
    // resolved.
    std::filesystem::create_directory_symlink(folder / "theme2", folder / "theme/link");
    const std::string absolute = "url(" + (folder / "theme2/secret.png").string() + ")";

    // No base folder is set yet, and even an existing file is refused.
    EXPECT_TRUE(Parse(kBorderImageSource, absolute).IsEmpty());
    mBaseFolder = Zelto::UniversalPath::FromPosixPath(folder / "theme/");
    // The way out is tried as an absolute path, with slashes, with backslashes and through the
    // link; the last text names a file that does not exist.
    for (const std::string text :
         {absolute.c_str(), "url(../theme2/secret.png)", "url(pics\\..\\..\\theme2\\secret.png)",
          "url(link/secret.png)", "url(missing.png)"}) {
        EXPECT_TRUE(Parse(kBorderImageSource, text).IsEmpty()) << text;
    }
    // Quotes and backslashes are accepted, and so is a .. that stays inside the folder. On output
    // the semicolon in the name becomes an underscore.
    for (const char* text : {"url(pics/a;b.png)", "url(\"pics\\a;b.png\")", "url('pics/../pics/a;b.png')"}) {
        EXPECT_EQ(kBorderImageSource.SerializeToOrigCSS(Parse(kBorderImageSource, text), &File()),
                  "url(images/a_b.png)");
    }
}

TEST_F(PropertiesTest, AVectorPictureSurvivesARoundTrip) {
    const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)";
    const std::string css =
        "-tf-image-data(a.svg;data:image/svg+xml;base64," + Zelto::ConversionUtils::ConvertToBase64(svg) + ")";
    EXPECT_EQ(RoundTrip(kBorderImageSource, css), css);
}

TEST_F(PropertiesTest, OnlyLibraryPicturesAreVisited) {
    // The three calls add to the same vector: two pictures from the list, whose gradient is passed
    // over, one from the border image and none from a width.
    struct Collector : Image::ImageFunctor {
        void operator()(const Image& image) override { types.push_back(image.type); }
        std::vector<ImageType> types;
    } collector;
    Image::ProcessImages(Parse(kBackgroundImage, kInlinePixel + ", " + kFade + ", " + kInlinePixel), collector);
    Image::ProcessImages(Parse(kBorderImageSource, kInlinePixel), collector);
    Image::ProcessImages(Parse(kWidth, "1pt"), collector);
    EXPECT_EQ(collector.types, std::vector(3, ImageType::kPicture));
}

TEST_F(PropertiesTest, FontsAreFoundByNameOrPostScriptName) {
    AddFont(u"Sample Mincho", u"", CodeSet::kShiftJIS);
    AddFont(u"Pair", u"Pair-A,Pair-B");
    // The fonts have to be found in the stored catalog and not in what the first session kept in
    // memory.
    mDatabase.Reopen();
    EXPECT_EQ(RoundTrip(kFontFamily, "Sample Sans"), "-tf-font-family(Sample Sans,SampleSans-Regular)");
    // Spaces and the missing bracket are tolerated. This font has no PostScript name, so its code
    // set is written in that place.
    EXPECT_EQ(RoundTrip(kFontFamily, "-tf-font-family( Sample Mincho , shiftjis"),
              "-tf-font-family(Sample Mincho,shiftjis)");
    // The PostScript names decide, and the unknown family name is replaced by the real one. The
    // catalog separates such names with commas, which CSS uses between arguments, so there they
    // are written with semicolons.
    EXPECT_EQ(RoundTrip(kFontFamily, "-tf-font-family(Ignored,Pair-A;Pair-B)"), "-tf-font-family(Pair,Pair-A;Pair-B)");

    // A font id the catalog does not know, and a known one without a file to look it up in, both
    // give an empty string.
    EXPECT_EQ(kFontFamily.SerializeToCSS(PropertyValue(FontFamily(60000)), &File()), "");
    EXPECT_EQ(kFontFamily.SerializeToCSS(Parse(kFontFamily, "Pair"), nullptr), "");
}

TEST_F(PropertiesTest, TheBrowserClientGetsFallbackFonts) {
    // Arial follows the first font as a fallback, unless that is Arial already, which is
    // recognised in any case. Empty names between commas are skipped, and well-known fonts bring
    // their other names along, such as Times-Roman for Times. A comma inside a family name stays
    // within the quotes and does not split it.
    const std::tuple<const char16_t*, const char16_t*, std::string> cases[] = {
        {u"One", u"One-Bold", R"("One-Bold","One",Arial)"},
        {u"Two", u"ARIAL", R"("ARIAL","ArialMT")"},
        {u"Three", u"A,,Times", R"("A",Arial,"Times","Times-Roman")"},
        // A font chosen by its name alone has no PostScript name: the browser is given its name.
        {u"Four Face", u"", R"("Four Face",Arial)"},
        {u"Times New Roman", u"", R"("Times New Roman","TimesNewRomanPSMT",Arial)"},
        {u"Five, Narrow", u"", R"("Five, Narrow",Arial)"},
    };
    for (const auto& [name, postScript, list] : cases) {
        EXPECT_EQ(
            kFontFamily.SerializeToXWPCSS(AddFont(name, postScript), &File(), nullptr, XWPClientType::kWebKit, false),
            "font-family:" + list + ';');
    }
}

}  // namespace
}  // namespace TFStyle
