/*
 * Ties typed style values to their keywords through two small templates over untyped tables. To
 * write a value, `KeywordOf` picks the table by the value's type and looks up its number; to read
 * one, `ParseKeyword` looks up the text and casts the number back. A new enumeration therefore
 * needs its own `KeywordsOf` overload before either template accepts it. Existing numbers must not
 * be changed or reused, since stored data refers to them.
 */
#pragma once

// The enumerations of style values and their CSS keywords. The numbers are stored. A stored number without an
// enumerator is kept as it is, and has no keyword.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace TFStyle {

// One row of a table, with the type of the enumeration erased so that rows of all tables look
// alike.
struct Keyword {
    // Takes any enumeration, so the table decides which type a code belongs to; nothing in the row
    // records it.
    template <class Enum>
    constexpr Keyword(std::string_view keyword, Enum value) : text(keyword), code(static_cast<int>(value)) {}

    // Refers to the characters without owning them, so they must outlive the row. The string
    // literals in the tables do.
    std::string_view text;
    int code;
};

using KeywordTable = std::span<const Keyword>;

// The fixed underlying type here and below is what allows a number without an enumerator to be
// held and cast back unchanged.
enum class UnitValue : std::int32_t {
    kNone = 0,
    kPercent = 1,
    kCentimeters = 2,
    kInches = 3,
    kMillimeters = 4,
    kPicas = 5,
    kPoints = 6,
    kEm = 7,
    kPixels = 8,
    kLines = 9,
};

// The first two values are not keywords: nothing set, and a position not given by one of the nine
// pairs.
enum class BackgroundPositionValue : std::int32_t {
    kUnset = 0,
    kExplicit = 1,
    kLeftTop = 2,
    kLeftCenter = 3,
    kLeftBottom = 4,
    kRightTop = 5,
    kRightCenter = 6,
    kRightBottom = 7,
    kCenterTop = 8,
    kCenterCenter = 9,
    kCenterBottom = 10,
};

enum class BackgroundSizeValue : std::int32_t { kUnset = 0, kExplicit = 1, kAuto = 2, kContain = 3, kCover = 4 };

enum class BackgroundRepeatValue : std::int32_t { kUnset = 0, kRepeat = 1, kSpace = 2, kRound = 3, kNoRepeat = 4 };

enum class BackgroundBoxValue : std::int32_t { kUnset = 0, kBorderBox = 1, kPaddingBox = 2, kContentBox = 3 };

enum class BorderImageRepeatValue : std::int32_t { kStretch = 0, kRepeat = 1, kRound = 2, kSpace = 3 };

// Has no unset value: 0 already means the baseline.
enum class VerticalAlignValue : std::int32_t {
    kBaseline = 0,
    kSub = 1,
    kSuper = 2,
    kTop = 3,
    kTextTop = 4,
    kMiddle = 5,
    kBottom = 6,
    kTextBottom = 7,
    // The one value here without a keyword.
    kLength = 8,
};

enum class GradientType : std::int32_t { kNone = 0, kLinear = 1, kRadial = 2 };

// Starts at 1, so a zero-initialised value is none of these and differs from `kNone`.
enum class BorderStyleValue : std::int32_t {
    kNone = 1,
    kHidden = 2,
    kDotted = 3,
    kDashed = 4,
    kSolid = 5,
    kDouble = 6,
    kGroove = 7,
    kRidge = 8,
    kInset = 9,
    kOutset = 10,
};

// The numbers are positions in the list, not weights: weight 400 is stored as 6, and 4 means
// weight 200.
enum class FontWeightValue : std::int32_t {
    kNormal = 1,
    kBold = 2,
    k100 = 3,
    k200 = 4,
    k300 = 5,
    k400 = 6,
    k500 = 7,
    k600 = 8,
    k700 = 9,
    k800 = 10,
    k900 = 11,
};

// As with weights, 0 is not an enumerator, and "normal" is 1.
enum class FontStretchValue : std::int32_t {
    kNormal = 1,
    kWider = 2,
    kNarrower = 3,
    kUltraCondensed = 4,
    kExtraCondensed = 5,
    kCondensed = 6,
    kSemiCondensed = 7,
    kSemiExpanded = 8,
    kExpanded = 9,
    kExtraExpanded = 10,
    kUltraExpanded = 11,
};

enum class FontStyleValue : std::int32_t { kNormal = 1, kItalic = 2 };

enum class FontVariantValue : std::int32_t { kNormal = 1, kSmallCaps = 2 };

// Left to right is 1 here but 2 in the block progression below, so the two must not be cast into
// each other.
enum class DirectionValue : std::int32_t { kUnset = 0, kLeftToRight = 1, kRightToLeft = 2 };

enum class BlockProgressionValue : std::int32_t { kTopToBottom = 0, kRightToLeft = 1, kLeftToRight = 2 };

enum class TextAlignValue : std::int32_t { kUnset = 0, kLeft = 1, kCenter = 2, kRight = 3, kJustify = 4 };

enum class TextTransformValue : std::int32_t { kNone = 1, kCapitalize = 2, kUppercase = 3, kLowercase = 4 };

// `kNone` is 3 here and in `FloatValue`, but 1 in `ClearValue` and `TextTransformValue`. Code that
// compares raw numbers has to know the type.
enum class DisplayValue : std::int32_t { kInline = 1, kBlock = 2, kNone = 3 };

enum class FloatValue : std::int32_t { kLeft = 1, kRight = 2, kNone = 3 };

enum class ClearValue : std::int32_t { kNone = 1, kLeft = 2, kRight = 3, kBoth = 4 };

enum class OverflowValue : std::int32_t {
    kVisible = 1,
    kHidden = 2,
    kScroll = 3,
    kAuto = 4,
    kNoDisplay = 5,
    kNoContent = 6,
};

enum class OverflowStyleValue : std::int32_t { kAuto = 1, kScrollbar = 2, kPanner = 3, kMove = 4, kMarquee = 5 };

enum class VisibilityValue : std::int32_t { kVisible = 1, kHidden = 2, kCollapse = 3 };

enum class PositionValue : std::int32_t { kStatic = 1, kRelative = 2, kAbsolute = 3, kFixed = 4 };

enum class DigitSetValue : std::int32_t { kRoman = 0, kNative = 1 };

enum class CharUnderlineValue : std::int32_t { kNone = 0, kUnderline = 1, kWordUnderline = 2, kDoubleUnderline = 3 };

// Tells "nothing set", 0, from an explicit "none", 1. `CharUnderlineValue` makes no such
// difference, and its `kNone` is 0.
enum class GlyphVariantValue : std::int32_t { kUnset = 0, kNone = 1, kSuperscript = 2, kSubscript = 3 };

enum class BoxSizingValue : std::int32_t { kContentBox = 0, kBorderBox = 1 };

enum class IconType : std::int32_t {
    kNone = 0,
    kUpArrow = 1,
    kDownArrow = 2,
    kCalendar = 3,
    kClassicCheck = 4,
    kRadio = 5,
    kModernCheck = 6,
    kCheckmark = 7,
};

// Zero is a real value, so a default-initialised alignment means top.
enum class TextVerticalAlignValue : std::int32_t { kTop = 0, kCenter = 1, kBottom = 2 };

// The numbers skip 3, so a loop over consecutive values would meet one without an enumerator.
enum class FillEffectValue : std::int32_t { kNone = 0, kEmbossed = 1, kEngraved = 2, kDropShadow = 4 };

/// The keywords of each enumeration; the argument only selects the table.
KeywordTable KeywordsOf(UnitValue);
KeywordTable KeywordsOf(BackgroundPositionValue);
KeywordTable KeywordsOf(BackgroundSizeValue);
KeywordTable KeywordsOf(BackgroundRepeatValue);
KeywordTable KeywordsOf(BackgroundBoxValue);
KeywordTable KeywordsOf(BorderImageRepeatValue);
KeywordTable KeywordsOf(VerticalAlignValue);
KeywordTable KeywordsOf(GradientType);
KeywordTable KeywordsOf(BorderStyleValue);
KeywordTable KeywordsOf(FontWeightValue);
KeywordTable KeywordsOf(FontStretchValue);
KeywordTable KeywordsOf(FontStyleValue);
KeywordTable KeywordsOf(FontVariantValue);
KeywordTable KeywordsOf(DirectionValue);
KeywordTable KeywordsOf(BlockProgressionValue);
KeywordTable KeywordsOf(TextAlignValue);
KeywordTable KeywordsOf(TextTransformValue);
KeywordTable KeywordsOf(DisplayValue);
KeywordTable KeywordsOf(FloatValue);
KeywordTable KeywordsOf(ClearValue);
KeywordTable KeywordsOf(OverflowValue);
KeywordTable KeywordsOf(OverflowStyleValue);
KeywordTable KeywordsOf(VisibilityValue);
KeywordTable KeywordsOf(PositionValue);
KeywordTable KeywordsOf(DigitSetValue);
KeywordTable KeywordsOf(CharUnderlineValue);
KeywordTable KeywordsOf(GlyphVariantValue);
KeywordTable KeywordsOf(BoxSizingValue);
KeywordTable KeywordsOf(IconType);
KeywordTable KeywordsOf(TextVerticalAlignValue);
KeywordTable KeywordsOf(FillEffectValue);

// The text is a view into the table, so it lives as long as the table's characters do.
std::string_view FindKeyword(KeywordTable table, int code);
// Gives no value when the text is absent, which keeps a failure apart from a valid code 0.
std::optional<int> FindCode(KeywordTable table, std::string_view text);

/// The keyword of a value; empty when it has none.
template <class Enum>
std::string_view KeywordOf(Enum value) {
    // The value is passed on only for its type, so a number without an enumerator is fine here and
    // gives the empty text.
    return FindKeyword(KeywordsOf(value), static_cast<int>(value));
}

/// The value whose keyword is exactly `text`.
template <class Enum>
std::optional<Enum> ParseKeyword(std::string_view text) {
    // `Enum{}` is 0, which several enumerations don't define; that does no harm, as it merely
    // selects the overload.
    const std::optional<int> code = FindCode(KeywordsOf(Enum{}), text);
    // The cast can't yield an unknown value, because the code was taken from that type's own
    // table.
    return code ? std::optional(static_cast<Enum>(*code)) : std::nullopt;
}

}  // namespace TFStyle
