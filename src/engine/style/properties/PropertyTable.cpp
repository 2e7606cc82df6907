// Id, CSS name, default value, whether a change of theme keeps it, name in the browser client. The ids are stored, so
// none may ever change its meaning.

#include "engine/style/properties/PropertyTable.h"

#include "engine/style/vocabulary/TermRegistry.h"

namespace TFStyle {
namespace {

// Shortens the entries below. Where an entry does not name it, the default argument of `Property`
// is `kDrop`, so leaving it out is a choice too.
constexpr ThemeSwitch kKeep = ThemeSwitch::kKeep;
// Two lengths, because a CSS corner has a horizontal and a vertical radius.
constexpr Coordinate kSquareCorner{kDefaultLength, kDefaultLength};
// `kAuto` is what counts here; the 0 without a unit only fills the place of the number.
constexpr Length kAutoSize{0, UnitValue::kNone, AutoValue::kAuto};

}  // namespace

// Background
TF_TERM BackgroundImageProperty kBackgroundImage(1, "background-image", Image());
// Zero percent on both axes puts the picture in the top left corner, the initial value in CSS.
TF_TERM BackgroundPositionProperty
    kBackgroundPosition(2, "background-position", BackgroundPosition::At({kZeroPercentLength, kZeroPercentLength}));
// The inner braces hold the two lengths and the outer ones the single item, which `ListProperty`
// then wraps into a list of one.
TF_TERM BackgroundSizeProperty kBackgroundSize(3, "background-size",
                                               {{kDefaultLength, kDefaultLength}, BackgroundSizeValue::kAuto});
TF_TERM BackgroundRepeatProperty kBackgroundRepeat(4, "background-repeat",
                                                   {BackgroundRepeatValue::kRepeat, BackgroundRepeatValue::kRepeat});
// Origin and clip share a class and a repeated field of the message, so only the property id tells
// their stored values apart. The defaults differ as in CSS: pictures are placed from the padding
// box but painted out to the border box.
TF_TERM BackgroundBoxProperty kBackgroundOrigin(5, "background-origin", {BackgroundBoxValue::kPaddingBox});
TF_TERM BackgroundBoxProperty kBackgroundClip(6, "background-clip", {BackgroundBoxValue::kBorderBox});
TF_TERM ColorProperty kBackgroundColor(7, "background-color", kDefaultColor);

// Border
TF_TERM ColorProperty kBorderTopColor(20, "border-top-color", kDefaultColor);
// Colour, style and width follow the sides in the CSS order top, right, bottom, left, so the left
// side has ids 23, 27 and 31. An entry with the wrong side's id would swap stored values between
// sides.
TF_TERM ColorProperty kBorderRightColor(21, "border-right-color", kDefaultColor);
TF_TERM ColorProperty kBorderBottomColor(22, "border-bottom-color", kDefaultColor);
TF_TERM ColorProperty kBorderLeftColor(23, "border-left-color", kDefaultColor);
TF_TERM BorderStyleProperty kBorderTopStyle(24, "border-top-style", BorderStyleValue::kNone);
TF_TERM BorderStyleProperty kBorderRightStyle(25, "border-right-style", BorderStyleValue::kNone);
TF_TERM BorderStyleProperty kBorderBottomStyle(26, "border-bottom-style", BorderStyleValue::kNone);
TF_TERM BorderStyleProperty kBorderLeftStyle(27, "border-left-style", BorderStyleValue::kNone);
// The widths have a default of their own, but as the default style is `kNone`, CSS draws no border
// until a style is set.
TF_TERM LengthProperty kBorderTopWidth(28, "border-top-width", kBorderLength);
TF_TERM LengthProperty kBorderRightWidth(29, "border-right-width", kBorderLength);
TF_TERM LengthProperty kBorderBottomWidth(30, "border-bottom-width", kBorderLength);
TF_TERM LengthProperty kBorderLeftWidth(31, "border-left-width", kBorderLength);
// The corners begin at the top right and go clockwise, so the top left one comes last, with id 35.
TF_TERM BorderRadiusProperty kBorderTopRightRadius(32, "border-top-right-radius", kSquareCorner);
TF_TERM BorderRadiusProperty kBorderBottomRightRadius(33, "border-bottom-right-radius", kSquareCorner);
TF_TERM BorderRadiusProperty kBorderBottomLeftRadius(34, "border-bottom-left-radius", kSquareCorner);
TF_TERM BorderRadiusProperty kBorderTopLeftRadius(35, "border-top-left-radius", kSquareCorner);
TF_TERM ImageProperty kBorderImageSource(36, "border-image-source", Image());
// A slice of 100 percent reaches across the whole picture from its side.
TF_TERM BorderImageSliceProperty kBorderImageSlice(37, "border-image-slice",
                                                   {Length::Percent(100), /*fillMiddle=*/true});
// As in CSS, the border picture starts with a width of 1, which means as wide as the border, and
// with no outset.
TF_TERM BorderImageWidthProperty kBorderImageWidth(38, "border-image-width", {Length{1}, /*fillMiddle=*/false});
TF_TERM BorderImageOutsetProperty kBorderImageOutset(39, "border-image-outset", {Length{0}, /*fillMiddle=*/false});
TF_TERM BorderImageRepeatProperty kBorderImageRepeat(40, "border-image-repeat", BorderImageRepeat());

// Outline, font and text
TF_TERM LengthProperty kOutlineWidth(60, "outline-width", kDefaultLength, kKeep);
// An item's own outline stays when the theme changes, unlike its border, whose entries do not name
// `kKeep`.
TF_TERM BorderStyleProperty kOutlineStyle(61, "outline-style", BorderStyleValue::kNone, kKeep);
TF_TERM OutlineColorProperty kOutlineColor(62, "outline-color", OutlineColor(), kKeep);
TF_TERM LengthProperty kOutlineOffset(63, "outline-offset", kDefaultLength, kKeep);
TF_TERM FontFamilyProperty kFontFamily(64, "font-family", FontFamily());
// Weight, stretch, style, variant and size are kept on a change of theme, but family and colour
// are not: the new theme brings its own typeface and colour, while an item's emphasis and size
// stay.
TF_TERM FontWeightProperty kFontWeight(65, "font-weight", FontWeightValue::kNormal, kKeep);
TF_TERM FontStretchProperty kFontStretch(66, "font-stretch", FontStretchValue::kNormal, kKeep);
TF_TERM FontStyleProperty kFontStyle(67, "font-style", FontStyleValue::kNormal, kKeep);
TF_TERM FontVariantProperty kFontVariant(68, "font-variant", FontVariantValue::kNormal, kKeep);
// The default is 12 points, and the unit matters because the web text writes points as "px".
TF_TERM LengthProperty kFontSize(69, "font-size", Length::Points(12), kKeep);
TF_TERM ColorProperty kColor(70, "color", kBlackColor);
TF_TERM DirectionProperty kDirection(71, "direction", DirectionValue::kLeftToRight, kKeep);
// Counted in lines and not in a fixed unit, so a line height of 1 follows the size of the font.
TF_TERM LengthProperty kLineHeight(72, "line-height", Length{1, UnitValue::kLines}, kKeep);
TF_TERM BlockProgressionProperty kBlockProgression(73, "block-progression", BlockProgressionValue::kTopToBottom, kKeep);
TF_TERM TextAlignProperty kTextAlign(74, "text-align", TextAlignValue::kLeft, kKeep);
TF_TERM TextTransformProperty kTextTransform(75, "text-transform", TextTransformValue::kNone, kKeep);
TF_TERM LengthProperty kTextIndent(76, "text-indent", kDefaultLength, kKeep);

// Box and position
TF_TERM DisplayProperty kDisplay(100, "display", DisplayValue::kInline);
// The default paddings and margins share one constant with the text indent and the outline width,
// so changing `kDefaultLength` reaches far beyond this group.
TF_TERM LengthProperty kPaddingTop(101, "padding-top", kDefaultLength);
TF_TERM LengthProperty kPaddingRight(102, "padding-right", kDefaultLength);
TF_TERM LengthProperty kPaddingBottom(103, "padding-bottom", kDefaultLength);
TF_TERM LengthProperty kPaddingLeft(104, "padding-left", kDefaultLength);
TF_TERM LengthProperty kMarginTop(105, "margin-top", kDefaultLength);
TF_TERM LengthProperty kMarginRight(106, "margin-right", kDefaultLength);
TF_TERM LengthProperty kMarginBottom(107, "margin-bottom", kDefaultLength);
TF_TERM LengthProperty kMarginLeft(108, "margin-left", kDefaultLength);
// Width and height start as automatic, so that the layout finds the size until an item sets one.
TF_TERM LengthProperty kWidth(109, "width", kAutoSize);
TF_TERM LengthProperty kHeight(110, "height", kAutoSize);
TF_TERM FloatProperty kFloat(111, "float", FloatValue::kNone);
TF_TERM ClearProperty kClear(112, "clear", ClearValue::kNone);
TF_TERM OverflowProperty kOverflowX(113, "overflow-x", OverflowValue::kVisible);
TF_TERM OverflowProperty kOverflowY(114, "overflow-y", OverflowValue::kVisible);
TF_TERM OverflowStyleProperty kOverflowStyle(115, "overflow-style", OverflowStyleValue::kAuto);
TF_TERM VisibilityProperty kVisibility(116, "visibility", VisibilityValue::kVisible);
// The offsets start as automatic, which in CSS is not the same as zero: a positioned box with an
// automatic top stays where the flow puts it, while a top of zero moves it to the edge. With the
// default `kStatic` position, they have no effect.
TF_TERM LengthProperty kTop(117, "top", kDefaultLengthAuto);
TF_TERM LengthProperty kRight(118, "right", kDefaultLengthAuto);
TF_TERM LengthProperty kBottom(119, "bottom", kDefaultLengthAuto);
TF_TERM LengthProperty kLeft(120, "left", kDefaultLengthAuto);
TF_TERM PositionProperty kPosition(121, "position", PositionValue::kStatic);
TF_TERM BoxShadowProperty kBoxShadow(122, "box-shadow", BoxShadow());
// With `kContentBox`, padding and border come on top of the width: a box 100 wide with a padding
// of 10 on both sides takes up 120.
TF_TERM BoxSizingProperty kBoxSizing(123, "box-sizing", BoxSizingValue::kContentBox);
TF_TERM VerticalAlignProperty kVerticalAlign(124, "vertical-align", VerticalAlign());

// Our own properties
TF_TERM DigitSetProperty kDigitSet(500, "-tf-digit-set", DigitSetValue::kRoman, kKeep);
// Paragraph spacing has a default of its own, apart from the one the margins use.
TF_TERM LengthProperty kSpaceBefore(501, "-tf-space-before", kDefaultLengthLines, kKeep);
TF_TERM LengthProperty kSpaceAfter(502, "-tf-space-after", kDefaultLengthLines, kKeep);
// A stored list without entries is a value for this property, so an item can have no tab stops by
// its own choice.
TF_TERM ParaStyleTabInfoProperty kParaStyleTabInfo(503, "-tf-tab-stops", ParaStyleTabInfo(), kKeep);
TF_TERM BoolProperty kCharStyleStrikethrough(504, "-tf-strikethrough", false, kKeep);
TF_TERM CharacterUnderlineProperty kCharStyleUnderline(505, "-tf-underline", CharUnderlineValue::kNone, kKeep);
TF_TERM GlyphVariantProperty kGlyphVariant(506, "-tf-glyph-variant", GlyphVariantValue::kUnset, kKeep);
// In the browser client this is "margin-left", the same name as `kMarginLeft`. When both land in
// one CSS rule, the later declaration wins, so their order matters. `LookupXWPName(507)` answers
// "margin-left" as well.
TF_TERM LengthProperty kParagraphMarginLeft(507, "-tf-paragraph-margin-left", kDefaultLength, kKeep, "margin-left");
TF_TERM LengthProperty kParagraphMarginRight(508, "-tf-paragraph-margin-right", kDefaultLength, kKeep, "margin-right");
// Starts unset, while `kDirection` starts as left to right: characters follow their paragraph
// until a direction is forced on them. `DirectionProperty` compares against this very instance to
// add the override, so another entry of the class would not get it.
TF_TERM DirectionProperty kCharacterDirection(509, "-tf-character-direction", DirectionValue::kUnset, kKeep,
                                              "unicode-bidi");
TF_TERM BorderRadiusProperty kTabTopLeftRadius(510, "-tf-tab-top-left-radius", Coordinate());
TF_TERM BorderRadiusProperty kTabTopRightRadius(511, "-tf-tab-top-right-radius", Coordinate());
TF_TERM BoolProperty kUseDefaultAppearance(512, "-tf-use-default-appearance", false);
TF_TERM IconProperty kIconType(513, "-tf-icon", IconType::kNone);
TF_TERM ColorProperty kIconColor(514, "-tf-icon-color", kBlackColor);
TF_TERM IntProperty kTabSpacing(515, "-tf-tab-spacing", 0);
TF_TERM BoolProperty kOverrideWithClassicTheme(516, "-tf-override-with-classic", false);
TF_TERM ColorProperty kTableBackgroundColor(517, "-tf-table-background-color", kDefaultColor);
TF_TERM LengthProperty kBaselineShift(518, "-tf-baseline-shift", kDefaultLength);
TF_TERM GradientProperty kIconGradient(519, "-tf-icon-gradient", Gradient());
// The ids jump here from 519 to 602 and later leave more gaps. As ids are stored, a gap alone does
// not show that its number was never used, so it should not be taken for a new property without
// checking.
TF_TERM FillEffectProperty kFillEffect(602, "-tf-fill-effect", FillEffectValue::kNone);
TF_TERM ColorProperty kHighlightColor(609, "-tf-highlight-color", kDefaultColor, kKeep);
TF_TERM BoolProperty kPortalAltBackground(610, "-tf-portal-alt-background", false, kKeep);
// "box-align" is what lookups of the browser name answer. `TextVerticalAlignProperty` does not
// write it, but chooses between flexible box declarations and "vertical-align" by the object type.
TF_TERM TextVerticalAlignProperty kTextVerticalAlign(611, "-tf-text-vertical-align", TextVerticalAlignValue::kTop,
                                                     kKeep, "box-align");
// A lookup of the browser name answers "writing-mode", while theme CSS uses the "-tf-" name.
TF_TERM BoolProperty kTategaki(612, "-tf-tategaki", false, kKeep, "writing-mode");
TF_TERM IntProperty kRotation(613, "-tf-rotation", 0, kKeep);
TF_TERM BoolProperty kBordersBetweenReps(614, "-tf-borders-between-reps", false, kKeep);
TF_TERM BoolProperty kBorderBaselineEnabled(615, "-tf-borders-baseline", false, kKeep);
TF_TERM BoolProperty kBodyPartAltBackground(616, "-tf-body-alt-background", false, kKeep);
TF_TERM BoolProperty kTextyField(617, "-tf-texty-field", false, kKeep);
// Shares its class and message field with `kBoxShadow`, so only the id separates the two when
// stored. Like that one, it does not name `kKeep`.
TF_TERM BoxShadowProperty kBoxShadowPersist(618, "-tf-box-shadow-persist", BoxShadow());
TF_TERM BoolProperty kUseBodyCurrentRowStyle(619, "-tf-use-body-current-row-style", false, kKeep);
TF_TERM BoolProperty kUsePortalCurrentRowStyle(620, "-tf-use-portal-current-row-style", false, kKeep);
TF_TERM LengthProperty kIconPadding(621, "-tf-icon-padding", kDefaultLength);
// Grid width, height and content all leave out `kKeep`, so they are treated alike on a change of
// theme; keeping only one of them would leave an item with half of its old grid.
TF_TERM IntProperty kGridSizeWidth(625, "-tf-grid-width", 6);
TF_TERM IntProperty kGridSizeHeight(626, "-tf-grid-height", 6);
TF_TERM StringProperty kGridContent(627, "-tf-grid-content", "");

}  // namespace TFStyle
