/*
 * Maps each style enumeration to its table of CSS keywords and searches such a table in both
 * directions. The type of the argument picks the table by overload, and the two searches work on
 * plain integer codes, so one pair of functions serves all the enumerations. A search walks the
 * table from its start, so the earlier of two entries with the same code wins. The tables are
 * static because the returned span only points at them and must stay valid after the call.
 */
#include "engine/style/values/Keywords.h"

namespace TFStyle {

// A code without an entry gives the empty text. In the unit table the empty text is also the
// keyword of code 0, so there the result alone doesn't tell a bare number from an unknown unit.
std::string_view FindKeyword(KeywordTable table, int code) {
    for (const Keyword& keyword : table) {
        if (keyword.code == code) return keyword.text;
    }
    return {};
}

// The match is exact, with no trimming and no case folding: "Bold" isn't found where "bold" is.
// The empty text is found in the unit table and in no other table here.
std::optional<int> FindCode(KeywordTable table, std::string_view text) {
    for (const Keyword& keyword : table) {
        if (keyword.text == text) return keyword.code;
    }
    return std::nullopt;
}

// The empty entry is what lets a bare number such as "12" parse as a length. Picas and lines are
// spelled "pica" and "line", so "pc" is not recognised.
KeywordTable KeywordsOf(UnitValue) {
    using enum UnitValue;
    static constexpr Keyword kTable[] = {
        {"", kNone},      {"%", kPercent}, {"cm", kCentimeters}, {"in", kInches}, {"mm", kMillimeters},
        {"pica", kPicas}, {"pt", kPoints}, {"em", kEm},          {"px", kPixels}, {"line", kLines},
    };
    return kTable;
}

// Each entry is a whole pair, horizontal word first with one space between: "left top" gives 2,
// while "top left" or "left" alone gives nothing. The unset and explicit values have no entry, so
// their keyword is empty.
KeywordTable KeywordsOf(BackgroundPositionValue) {
    using enum BackgroundPositionValue;
    static constexpr Keyword kTable[] = {
        {"left top", kLeftTop},     {"left center", kLeftCenter},     {"left bottom", kLeftBottom},
        {"right top", kRightTop},   {"right center", kRightCenter},   {"right bottom", kRightBottom},
        {"center top", kCenterTop}, {"center center", kCenterCenter}, {"center bottom", kCenterBottom},
    };
    return kTable;
}

// The explicit value has no keyword, because it stands for no single word; it and the unset value
// come back as empty text.
KeywordTable KeywordsOf(BackgroundSizeValue) {
    using enum BackgroundSizeValue;
    static constexpr Keyword kTable[] = {{"auto", kAuto}, {"contain", kContain}, {"cover", kCover}};
    return kTable;
}

KeywordTable KeywordsOf(BackgroundRepeatValue) {
    using enum BackgroundRepeatValue;
    static constexpr Keyword kTable[] = {
        {"repeat", kRepeat},
        {"space", kSpace},
        {"round", kRound},
        {"no-repeat", kNoRepeat},
    };
    return kTable;
}

// The unset value, 0, is left out and can't be reached by parsing.
KeywordTable KeywordsOf(BackgroundBoxValue) {
    using enum BackgroundBoxValue;
    static constexpr Keyword kTable[] = {
        {"border-box", kBorderBox}, {"padding-box", kPaddingBox}, {"content-box", kContentBox}};
    return kTable;
}

// Shares its four-word style with the background repeat table but not its codes: "round" is 2 and
// "space" is 3 here, the other way round there.
KeywordTable KeywordsOf(BorderImageRepeatValue) {
    using enum BorderImageRepeatValue;
    static constexpr Keyword kTable[] = {
        {"stretch", kStretch},
        {"repeat", kRepeat},
        {"round", kRound},
        {"space", kSpace},
    };
    return kTable;
}

// `kLength` is missing on purpose of lookup: code 8 gives the empty text, and no keyword parses to
// it.
KeywordTable KeywordsOf(VerticalAlignValue) {
    using enum VerticalAlignValue;
    static constexpr Keyword kTable[] = {
        {"baseline", kBaseline}, {"sub", kSub},       {"super", kSuper},   {"top", kTop},
        {"text-top", kTextTop},  {"middle", kMiddle}, {"bottom", kBottom}, {"text-bottom", kTextBottom},
    };
    return kTable;
}

// There is no entry for `kNone`, so "none" does not parse as a gradient type.
KeywordTable KeywordsOf(GradientType) {
    using enum GradientType;
    static constexpr Keyword kTable[] = {{"linear", kLinear}, {"radial", kRadial}};
    return kTable;
}

// Codes start at 1, so a stored 0 has no keyword, whereas "none" is a real value with code 1.
KeywordTable KeywordsOf(BorderStyleValue) {
    using enum BorderStyleValue;
    static constexpr Keyword kTable[] = {
        {"none", kNone},     {"hidden", kHidden}, {"dotted", kDotted}, {"dashed", kDashed}, {"solid", kSolid},
        {"double", kDouble}, {"groove", kGroove}, {"ridge", kRidge},   {"inset", kInset},   {"outset", kOutset},
    };
    return kTable;
}

// The numeric weights are matched as text. "normal" and "400" have separate codes, 1 and 6, as do
// "bold" and "700", 2 and 9, so each is written back the way it was read.
KeywordTable KeywordsOf(FontWeightValue) {
    using enum FontWeightValue;
    static constexpr Keyword kTable[] = {
        {"normal", kNormal}, {"bold", kBold}, {"100", k100}, {"200", k200}, {"300", k300}, {"400", k400},
        {"500", k500},       {"600", k600},   {"700", k700}, {"800", k800}, {"900", k900},
    };
    return kTable;
}

KeywordTable KeywordsOf(FontStretchValue) {
    using enum FontStretchValue;
    static constexpr Keyword kTable[] = {
        {"normal", kNormal},
        {"wider", kWider},
        {"narrower", kNarrower},
        {"ultra-condensed", kUltraCondensed},
        {"extra-condensed", kExtraCondensed},
        {"condensed", kCondensed},
        {"semi-condensed", kSemiCondensed},
        {"semi-expanded", kSemiExpanded},
        {"expanded", kExpanded},
        {"extra-expanded", kExtraExpanded},
        {"ultra-expanded", kUltraExpanded},
    };
    return kTable;
}

// Both "italic" and "oblique" parse to `kItalic`. The order matters: the first match is the one
// written, so "oblique" comes back as "italic", and swapping the entries would change the output
// for every italic style.
KeywordTable KeywordsOf(FontStyleValue) {
    using enum FontStyleValue;
    static constexpr Keyword kTable[] = {{"normal", kNormal}, {"italic", kItalic}, {"oblique", kItalic}};
    return kTable;
}

KeywordTable KeywordsOf(FontVariantValue) {
    using enum FontVariantValue;
    static constexpr Keyword kTable[] = {{"normal", kNormal}, {"small-caps", kSmallCaps}};
    return kTable;
}

KeywordTable KeywordsOf(DirectionValue) {
    using enum DirectionValue;
    static constexpr Keyword kTable[] = {{"ltr", kLeftToRight}, {"rtl", kRightToLeft}};
    return kTable;
}

// The two-letter words are unrelated to those of the direction table, and so are the codes: "rl"
// is 1 here, "rtl" is 2 there.
KeywordTable KeywordsOf(BlockProgressionValue) {
    using enum BlockProgressionValue;
    static constexpr Keyword kTable[] = {{"tb", kTopToBottom}, {"rl", kRightToLeft}, {"lr", kLeftToRight}};
    return kTable;
}

// An unset alignment has no entry and so yields the empty text, which differs from "left".
KeywordTable KeywordsOf(TextAlignValue) {
    using enum TextAlignValue;
    static constexpr Keyword kTable[] = {
        {"left", kLeft},
        {"center", kCenter},
        {"right", kRight},
        {"justify", kJustify},
    };
    return kTable;
}

KeywordTable KeywordsOf(TextTransformValue) {
    using enum TextTransformValue;
    static constexpr Keyword kTable[] = {
        {"none", kNone},
        {"capitalize", kCapitalize},
        {"uppercase", kUppercase},
        {"lowercase", kLowercase},
    };
    return kTable;
}

KeywordTable KeywordsOf(DisplayValue) {
    using enum DisplayValue;
    static constexpr Keyword kTable[] = {{"inline", kInline}, {"block", kBlock}, {"none", kNone}};
    return kTable;
}

// "none" is the last code here, 3, but the first, 1, in the table for clearing.
KeywordTable KeywordsOf(FloatValue) {
    using enum FloatValue;
    static constexpr Keyword kTable[] = {{"left", kLeft}, {"right", kRight}, {"none", kNone}};
    return kTable;
}

KeywordTable KeywordsOf(ClearValue) {
    using enum ClearValue;
    static constexpr Keyword kTable[] = {
        {"none", kNone},
        {"left", kLeft},
        {"right", kRight},
        {"both", kBoth},
    };
    return kTable;
}

// "no-display" and "no-content" are single hyphenated words and must match as such.
KeywordTable KeywordsOf(OverflowValue) {
    using enum OverflowValue;
    static constexpr Keyword kTable[] = {
        {"visible", kVisible}, {"hidden", kHidden},        {"scroll", kScroll},
        {"auto", kAuto},       {"no-display", kNoDisplay}, {"no-content", kNoContent},
    };
    return kTable;
}

// "auto" is 1 here and 4 in the overflow table, so codes of the two can't be exchanged.
KeywordTable KeywordsOf(OverflowStyleValue) {
    using enum OverflowStyleValue;
    static constexpr Keyword kTable[] = {
        {"auto", kAuto}, {"scrollbar", kScrollbar}, {"panner", kPanner}, {"move", kMove}, {"marquee", kMarquee},
    };
    return kTable;
}

KeywordTable KeywordsOf(VisibilityValue) {
    using enum VisibilityValue;
    static constexpr Keyword kTable[] = {{"visible", kVisible}, {"hidden", kHidden}, {"collapse", kCollapse}};
    return kTable;
}

KeywordTable KeywordsOf(PositionValue) {
    using enum PositionValue;
    static constexpr Keyword kTable[] = {
        {"static", kStatic},
        {"relative", kRelative},
        {"absolute", kAbsolute},
        {"fixed", kFixed},
    };
    return kTable;
}

KeywordTable KeywordsOf(DigitSetValue) {
    using enum DigitSetValue;
    static constexpr Keyword kTable[] = {{"roman", kRoman}, {"native", kNative}};
    return kTable;
}

KeywordTable KeywordsOf(CharUnderlineValue) {
    using enum CharUnderlineValue;
    static constexpr Keyword kTable[] = {
        {"none", kNone},
        {"underline", kUnderline},
        {"word-underline", kWordUnderline},
        {"double-underline", kDoubleUnderline},
    };
    return kTable;
}

// "none" is a value of its own with code 1; the unset value 0 has no keyword.
KeywordTable KeywordsOf(GlyphVariantValue) {
    using enum GlyphVariantValue;
    static constexpr Keyword kTable[] = {{"none", kNone}, {"superscript", kSuperscript}, {"subscript", kSubscript}};
    return kTable;
}

// The same words appear in the background box table with other codes: "content-box" is 0 here and
// 3 there.
KeywordTable KeywordsOf(BoxSizingValue) {
    using enum BoxSizingValue;
    static constexpr Keyword kTable[] = {{"content-box", kContentBox}, {"border-box", kBorderBox}};
    return kTable;
}

KeywordTable KeywordsOf(IconType) {
    using enum IconType;
    static constexpr Keyword kTable[] = {
        {"none", kNone},
        {"up-arrow", kUpArrow},
        {"down-arrow", kDownArrow},
        {"calendar", kCalendar},
        {"classic-check", kClassicCheck},
        {"radio", kRadio},
        {"modern-check", kModernCheck},
        {"checkmark", kCheckmark},
    };
    return kTable;
}

// "top" is 0 and "bottom" 2, against 3 and 6 in the table for vertical alignment.
KeywordTable KeywordsOf(TextVerticalAlignValue) {
    using enum TextVerticalAlignValue;
    static constexpr Keyword kTable[] = {{"top", kTop}, {"center", kCenter}, {"bottom", kBottom}};
    return kTable;
}

// The keywords are digits that repeat the stored codes. There is no 3, so "3" doesn't parse, and a
// stored 3 has no keyword.
KeywordTable KeywordsOf(FillEffectValue) {
    using enum FillEffectValue;
    static constexpr Keyword kTable[] = {
        {"0", kNone},
        {"1", kEmbossed},
        {"2", kEngraved},
        {"4", kDropShadow},
    };
    return kTable;
}

}  // namespace TFStyle
