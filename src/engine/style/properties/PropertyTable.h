/*
 * Declares the shared constant objects through which code names a style property, in place of an
 * id or a CSS name. Apart from its default, a constant holds no value: callers pass its const
 * methods a PropertyValue to fill or to print. Its class fixes the value type and the conversions,
 * so properties of one class, such as kMarginTop and kWidth, differ only in their constructor
 * arguments and wherever code compares against the constant itself. These objects are built by
 * constructors that take strings, so the initializer of a global in another file must not count on
 * them being ready.
 */
#pragma once

// Every style property. PropertyTable.cpp gives their ids, CSS names and defaults.

#include "engine/style/properties/BorderProperties.h"
#include "engine/style/properties/FontFamilyProperty.h"
#include "engine/style/properties/ImageProperties.h"
#include "engine/style/properties/KeywordProperties.h"
#include "engine/style/properties/ListProperties.h"
#include "engine/style/properties/ScalarProperties.h"

namespace TFStyle {

// Background
extern const BackgroundImageProperty kBackgroundImage;
extern const BackgroundPositionProperty kBackgroundPosition;
extern const BackgroundSizeProperty kBackgroundSize;
extern const BackgroundRepeatProperty kBackgroundRepeat;
// Origin and clip are of one class, so a type check with Holds cannot tell a value of one from a
// value of the other. Code that passes such a value on has to pass the property with it.
extern const BackgroundBoxProperty kBackgroundOrigin;
extern const BackgroundBoxProperty kBackgroundClip;
extern const ColorProperty kBackgroundColor;

// Border
extern const ColorProperty kBorderTopColor;
extern const ColorProperty kBorderRightColor;
extern const ColorProperty kBorderBottomColor;
extern const ColorProperty kBorderLeftColor;
extern const BorderStyleProperty kBorderTopStyle;
extern const BorderStyleProperty kBorderRightStyle;
extern const BorderStyleProperty kBorderBottomStyle;
extern const BorderStyleProperty kBorderLeftStyle;
// LengthProperty::SerializeToXWPCSS compares itself with these four constants to raise a width
// above 0 but below 1 pixel or point to 1, so 0.5pt goes out as 1pt. kOutlineWidth is not part of
// that comparison and keeps its 0.5pt. A further border width would have to be added there to be
// treated alike.
extern const LengthProperty kBorderTopWidth;
extern const LengthProperty kBorderRightWidth;
extern const LengthProperty kBorderBottomWidth;
extern const LengthProperty kBorderLeftWidth;
extern const BorderRadiusProperty kBorderTopRightRadius;
extern const BorderRadiusProperty kBorderBottomRightRadius;
extern const BorderRadiusProperty kBorderBottomLeftRadius;
extern const BorderRadiusProperty kBorderTopLeftRadius;
extern const ImageProperty kBorderImageSource;
extern const BorderImageSliceProperty kBorderImageSlice;
extern const BorderImageWidthProperty kBorderImageWidth;
extern const BorderImageOutsetProperty kBorderImageOutset;
extern const BorderImageRepeatProperty kBorderImageRepeat;

// Outline, font and text
extern const LengthProperty kOutlineWidth;
extern const BorderStyleProperty kOutlineStyle;
extern const OutlineColorProperty kOutlineColor;
extern const LengthProperty kOutlineOffset;
extern const FontFamilyProperty kFontFamily;
extern const FontWeightProperty kFontWeight;
extern const FontStretchProperty kFontStretch;
extern const FontStyleProperty kFontStyle;
extern const FontVariantProperty kFontVariant;
extern const LengthProperty kFontSize;
extern const ColorProperty kColor;
extern const DirectionProperty kDirection;
extern const LengthProperty kLineHeight;
extern const BlockProgressionProperty kBlockProgression;
extern const TextAlignProperty kTextAlign;
extern const TextTransformProperty kTextTransform;
extern const LengthProperty kTextIndent;

// Box and position
extern const DisplayProperty kDisplay;
extern const LengthProperty kPaddingTop;
extern const LengthProperty kPaddingRight;
extern const LengthProperty kPaddingBottom;
extern const LengthProperty kPaddingLeft;
extern const LengthProperty kMarginTop;
extern const LengthProperty kMarginRight;
extern const LengthProperty kMarginBottom;
extern const LengthProperty kMarginLeft;
extern const LengthProperty kWidth;
extern const LengthProperty kHeight;
extern const FloatProperty kFloat;
extern const ClearProperty kClear;
extern const OverflowProperty kOverflowX;
extern const OverflowProperty kOverflowY;
extern const OverflowStyleProperty kOverflowStyle;
extern const VisibilityProperty kVisibility;
extern const LengthProperty kTop;
extern const LengthProperty kRight;
extern const LengthProperty kBottom;
extern const LengthProperty kLeft;
extern const PositionProperty kPosition;
extern const BoxShadowProperty kBoxShadow;
extern const BoxSizingProperty kBoxSizing;
extern const VerticalAlignProperty kVerticalAlign;

// Our own properties
extern const DigitSetProperty kDigitSet;
extern const LengthProperty kSpaceBefore;
extern const LengthProperty kSpaceAfter;
extern const ParaStyleTabInfoProperty kParaStyleTabInfo;
// For a bool property GetIf<bool> returns null when the value is inherited or empty, and a pointer
// to false when it was set to false. Test the pointer before the bool, or the two cases merge.
extern const BoolProperty kCharStyleStrikethrough;
extern const CharacterUnderlineProperty kCharStyleUnderline;
extern const GlyphVariantProperty kGlyphVariant;
extern const LengthProperty kParagraphMarginLeft;
extern const LengthProperty kParagraphMarginRight;
extern const DirectionProperty kCharacterDirection;
extern const BorderRadiusProperty kTabTopLeftRadius;
extern const BorderRadiusProperty kTabTopRightRadius;
extern const BoolProperty kUseDefaultAppearance;
extern const IconProperty kIconType;
extern const ColorProperty kIconColor;
// CSS text with no integer at its front gives 0 here instead of leaving the value empty, so a
// mistyped tab spacing looks the same as a deliberate 0.
extern const IntProperty kTabSpacing;
extern const BoolProperty kOverrideWithClassicTheme;
extern const ColorProperty kTableBackgroundColor;
extern const LengthProperty kBaselineShift;
extern const GradientProperty kIconGradient;
extern const FillEffectProperty kFillEffect;
extern const ColorProperty kHighlightColor;
extern const BoolProperty kPortalAltBackground;
extern const TextVerticalAlignProperty kTextVerticalAlign;
// BoolProperty::SerializeToXWPCSS singles out this constant by comparison; the other bool
// properties get an empty string from it.
extern const BoolProperty kTategaki;
extern const IntProperty kRotation;
extern const BoolProperty kBordersBetweenReps;
extern const BoolProperty kBorderBaselineEnabled;
extern const BoolProperty kBodyPartAltBackground;
extern const BoolProperty kTextyField;
extern const BoxShadowProperty kBoxShadowPersist;
extern const BoolProperty kUseBodyCurrentRowStyle;
extern const BoolProperty kUsePortalCurrentRowStyle;
extern const LengthProperty kIconPadding;
extern const IntProperty kGridSizeWidth;
extern const IntProperty kGridSizeHeight;
// Parse accepts even an empty text, which becomes a held empty string. That is not the same as an
// empty PropertyValue, for which IsEmpty is true.
extern const StringProperty kGridContent;

}  // namespace TFStyle
