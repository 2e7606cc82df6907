// A style's text properties, and their conversion to and from the character and paragraph styles of styled text.

#include <algorithm>
#include <cmath>

#include "engine/style/properties/PropertyTable.h"
#include "engine/style/store/BaseStyle.h"

namespace Zelto {

using namespace TFStyle;

namespace {

using Face = CharacterStyle::Face;
using SpaceUnits = ParagraphStyle::SpaceUnits;

// GetCharacterStyle caps sizes here because it casts to a 16-bit number, and a double beyond that
// range has no defined conversion: 70000 becomes 65535.
constexpr double kMaxFontSize = 65535;
// A float, so that dividing a channel by it keeps the fraction: 51 becomes 0.2 and 255 becomes 1.
constexpr float kMaxChannel = 255;

/// Stored with the sizes and spacings that come from styled text; it does not mean "auto".
constexpr AutoValue kFromText{1};

/// Calls `visit` with each of the nine face properties and its plain value.
template <class Visit>
void ForEachPlainFace(Visit visit) {
    // ClearFontFace writes these values, and IgnoreStyle and IsFontFaceCleared compare with them.
    // Each property that ForEachFace sets must be listed here too, or an old face would survive
    // when a new character style is applied.
    visit(kFontWeight, FontWeightValue::kNormal);
    visit(kFontStyle, FontStyleValue::kNormal);
    visit(kCharStyleUnderline, CharUnderlineValue::kNone);
    visit(kCharStyleStrikethrough, false);
    visit(kHighlightColor, kDefaultColor);
    visit(kFontStretch, FontStretchValue::kNormal);
    visit(kFontVariant, FontVariantValue::kNormal);
    visit(kGlyphVariant, GlyphVariantValue::kUnset);
    visit(kTextTransform, TextTransformValue::kNone);
}

/// Calls `visit` with each face and the value that stands for it. Of the faces of one property a later one wins.
template <class Visit>
void ForEachFace(Visit visit) {
    // The order decides between faces that share a property, as SetFromCharacterStyle writes them
    // one after another: a style with both kDoubleUnderline and kWordUnderline ends up with
    // kWordUnderline, and kTitleCase beats kUppercase.
    visit(Face::kBold, kFontWeight, FontWeightValue::kBold);
    visit(Face::kItalic, kFontStyle, FontStyleValue::kItalic);
    visit(Face::kDoubleUnderline, kCharStyleUnderline, CharUnderlineValue::kDoubleUnderline);
    visit(Face::kWordUnderline, kCharStyleUnderline, CharUnderlineValue::kWordUnderline);
    visit(Face::kUnderline, kCharStyleUnderline, CharUnderlineValue::kUnderline);
    visit(Face::kStrikethrough, kCharStyleStrikethrough, true);
    visit(Face::kExtend, kFontStretch, FontStretchValue::kExpanded);
    visit(Face::kCondense, kFontStretch, FontStretchValue::kCondensed);
    visit(Face::kSmallCaps, kFontVariant, FontVariantValue::kSmallCaps);
    visit(Face::kSubscript, kGlyphVariant, GlyphVariantValue::kSubscript);
    visit(Face::kSuperscript, kGlyphVariant, GlyphVariantValue::kSuperscript);
    visit(Face::kLowercase, kTextTransform, TextTransformValue::kLowercase);
    visit(Face::kUppercase, kTextTransform, TextTransformValue::kUppercase);
    visit(Face::kTitleCase, kTextTransform, TextTransformValue::kCapitalize);
    visit(Face::kHighlight, kHighlightColor, kHighlightYellowColor);
}

/// The nearest value that a face stands for; styled text knows fewer weights and widths than a style.
template <class T>
T ToFaceValue(T value) {
    // Chosen for value types without an overload below; their faces need an exact match.
    return value;
}

// An ordinary function is preferred to the template when both fit equally, so weights come here.
// Whatever stands at or after k700 in the enum counts as bold, and the rest is returned unchanged.
FontWeightValue ToFaceValue(FontWeightValue weight) {
    return weight >= FontWeightValue::k700 ? FontWeightValue::kBold : weight;
}

// The range test relies on the enumerators from kNarrower to kSemiCondensed standing together. A
// width in neither group is returned as it is.
FontStretchValue ToFaceValue(FontStretchValue stretch) {
    using enum FontStretchValue;
    if (stretch >= kNarrower && stretch <= kSemiCondensed) return kCondensed;
    if (stretch == kWider || stretch == kExtraExpanded || stretch == kUltraExpanded) return kExpanded;
    return stretch;
}

// Ties a mask bit and a style property to a field of ParagraphStyle. Both conversions walk the
// same table, so a new margin needs one entry and no new code.
struct Margin {
    std::uint16_t maskBit;
    const LengthProperty& property;
    Coord ParagraphStyle::*amount;
};

constexpr Margin kMargins[] = {
    {ParagraphStyle::Mask::kLeftMargin, kParagraphMarginLeft, &ParagraphStyle::leftMargin},
    {ParagraphStyle::Mask::kRightMargin, kParagraphMarginRight, &ParagraphStyle::rightMargin},
    {ParagraphStyle::Mask::kIndent, kTextIndent, &ParagraphStyle::indent},
};

// Like Margin, but with a unit beside the amount, since a spacing may also be in lines,
// centimeters or inches.
struct Spacing {
    std::uint16_t maskBit;
    const LengthProperty& property;
    Coord ParagraphStyle::*amount;
    SpaceUnits ParagraphStyle::*units;
};

constexpr Spacing kSpacings[] = {
    {ParagraphStyle::Mask::kLineSpacing, kLineHeight, &ParagraphStyle::lineSpacing, &ParagraphStyle::lineSpacingUnits},
    {ParagraphStyle::Mask::kSpaceBefore, kSpaceBefore, &ParagraphStyle::spaceBefore, &ParagraphStyle::spaceBeforeUnits},
    {ParagraphStyle::Mask::kSpaceAfter, kSpaceAfter, &ParagraphStyle::spaceAfter, &ParagraphStyle::spaceAfterUnits},
};

// Points are not listed because both look-ups fall back to them. Each unit stands once on either
// side, so a listed one survives the way there and back.
constexpr std::pair<UnitValue, SpaceUnits> kSpaceUnits[] = {
    {UnitValue::kLines, SpaceUnits::kLines},
    {UnitValue::kCentimeters, SpaceUnits::kCentimeters},
    {UnitValue::kInches, SpaceUnits::kInches},
};

// The identity type keeps `value` out of template deduction: T comes from the property alone, and
// callers may pass a braced colour or another convertible value.
template <class T>
void SetIfDifferent(IStyle& style, const Component& component, const State& state, const TypedProperty<T>& property,
                    const std::type_identity_t<T>& value) {
    if (style.GetValue(component, state, property) != value) style.SetValue(component, state, property, value);
}

}  // namespace

// Leaves out kGridContent in any case, and a face property when its value on kSelf in kNormal is
// plain. The mask can only add to that, for colour, background colour, font family and font size.
bool BaseStyle::IgnoreStyle(const Property& property, const std::uint16_t* ignoreMask) const {
    bool ignore = property == kGridContent;
    ForEachPlainFace([&](const auto& face, const auto& plain) {
        if (property == face) ignore = GetValue(kSelf, kNormal, face) == plain;
    });
    // Without a mask the answer is final. The lambda below dereferences the pointer, so this test
    // has to come first.
    if (ignore || !ignoreMask) return ignore;

    // A set bit admits the property: with only kAdmitColor set, kFontSize is left out and kColor
    // is not.
    const auto excluded = [&](const Property& masked, IgnoreMaskBit bit) {
        return property == masked && !(*ignoreMask & bit);
    };
    return excluded(kColor, kAdmitColor) || excluded(kBackgroundColor, kAdmitBackgroundColor) ||
           excluded(kFontFamily, kAdmitFontFamily) || excluded(kFontSize, kAdmitFontSize);
}

bool BaseStyle::IsFontFaceCleared(const Component& component, const State& state) const {
    // Of all highlight colours only yellow is a face.
    bool cleared = GetValue(component, state, kHighlightColor) != kHighlightYellowColor;
    ForEachPlainFace([&](const auto& face, const auto& plain) {
        // Values are compared as stored, without ToFaceValue, so a weight or width that no face
        // stands for still counts as not cleared.
        if (face != kHighlightColor && GetValue(component, state, face) != plain) cleared = false;
    });
    return cleared;
}

// Writes the plain values instead of removing the properties. A highlight of any colour is reset,
// even one that IsFontFaceCleared lets pass.
void BaseStyle::ClearFontFace(const Component& component, const State& state) {
    ForEachPlainFace([&](const auto& face, const auto& plain) { SetValue(component, state, face, plain); });
}

CharacterStyle BaseStyle::GetCharacterStyle(const Component& component, const State& state) const {
    CharacterStyle style;
    style.SetFont(GetValue(component, state, kFontFamily).GetFontId());
    // Start from no faces, as the loop below only adds them.
    style.SetFaces(Face::kPlain);
    ForEachFace([&](Face face, const auto& property, const auto& value) {
        // Rounding first lets a width such as kUltraExpanded come out as kExtend.
        if (ToFaceValue(GetValue(component, state, property)) == value) style.AddFace(face);
    });

    // The sign is dropped and the fraction cut off, so -12.7 gives 12. A size below 1 would be cut
    // to 0 and is not set at all.
    const double size = std::abs(GetValue(component, state, kFontSize).value);
    if (size >= 1) style.SetSize(static_cast<std::uint16_t>(std::min(size, kMaxFontSize)));
    style.SetDirection(static_cast<std::uint32_t>(GetValue(component, state, kCharacterDirection)));
    const Color& color = GetValue(component, state, kColor);
    style.SetColor(CharacterStyle::Color::CreateFromFloats(color.red, color.green, color.blue, color.alpha));
    return style;
}

// Font, size, direction and colour are taken only if their mask bit is set, but the faces are
// replaced as a whole whatever the mask says.
void BaseStyle::SetFromCharacterStyle(const CharacterStyle& style, const Component& component, const State& state,
                                      bool alwaysSetSize) {
    using Mask = CharacterStyle::Mask;
    if (style.mask.Has(Mask::kFont)) SetIfDifferent(*this, component, state, kFontFamily, FontFamily(style.fontID));

    // Faces that the new style lacks must go first, because the loop below writes only those it
    // has.
    ClearFontFace(component, state);
    ForEachFace([&](Face face, const auto& property, const auto& value) {
        if (style.HasFace(face)) SetValue(component, state, property, value);
    });

    // Only the number is compared. With `alwaysSetSize` an equal number is written too, which
    // makes the unit points and the auto value kFromText.
    if (style.mask.Has(Mask::kSize) && (alwaysSetSize || GetValue(component, state, kFontSize).value != style.size)) {
        SetValue(component, state, kFontSize, {static_cast<double>(style.size), UnitValue::kPoints, kFromText});
    }
    if (style.mask.Has(Mask::kDirection)) {
        SetIfDifferent(*this, component, state, kCharacterDirection, static_cast<DirectionValue>(style.direction));
    }
    if (style.mask.Has(Mask::kColor)) {
        SetIfDifferent(*this, component, state, kColor,
                       {style.color.Red() / kMaxChannel, style.color.Green() / kMaxChannel,
                        style.color.Blue() / kMaxChannel, style.color.Alpha() / kMaxChannel});
    }
}

ParagraphStyle BaseStyle::GetParagraphStyle(const Component& component, const State& state) const {
    ParagraphStyle style;
    // Only the number is carried over; SetFromParagraphStyle writes it back as points.
    for (const Margin& margin : kMargins) style.*margin.amount = GetValue(component, state, margin.property).value;
    for (const Spacing& spacing : kSpacings) {
        const Length& length = GetValue(component, state, spacing.property);
        style.*spacing.amount = length.value;
        // A unit outside kSpaceUnits turns into points while the number stays the same.
        style.*spacing.units = ConvertUnitValueToSpaceUnit(length.unit);
    }
    style.justification = static_cast<ParagraphStyle::Justification>(GetValue(component, state, kTextAlign));
    style.direction = static_cast<std::uint32_t>(GetValue(component, state, kDirection));
    style.digitSet = static_cast<std::uint32_t>(GetValue(component, state, kDigitSet));
    style.tabs = GetValue(component, state, kParaStyleTabInfo);
    // With the full mask, SetFromParagraphStyle takes over each property it handles when it is
    // given this result.
    style.mask = ParagraphStyle::Mask::kAll;
    return style;
}

void BaseStyle::SetFromParagraphStyle(const ParagraphStyle& style, const Component& component, const State& state) {
    for (const Margin& margin : kMargins) {
        const double amount = (style.*margin.amount).AsDouble();
        if (style.Has(margin.maskBit) && GetValue(component, state, margin.property).value != amount) {
            SetValue(component, state, margin.property, Length::Points(amount));
        }
    }
    for (const Spacing& spacing : kSpacings) {
        if (!style.Has(spacing.maskBit)) continue;
        const Length& current = GetValue(component, state, spacing.property);
        const Length wanted{(style.*spacing.amount).AsDouble(), ConvertSpaceUnitToUnitValue(style.*spacing.units),
                            kFromText};
        // The auto value is left out of the comparison, so a length that differs from the wanted
        // one only there is not written again.
        if (current.value != wanted.value || current.unit != wanted.unit) {
            SetValue(component, state, spacing.property, wanted);
        }
    }

    using Mask = ParagraphStyle::Mask;
    // Callers build the value before the bit is tested; the bit decides only whether it is stored.
    const auto take = [&](std::uint16_t maskBit, const auto& property, const auto& value) {
        if (style.Has(maskBit)) SetIfDifferent(*this, component, state, property, value);
    };
    take(Mask::kJustification, kTextAlign, static_cast<TextAlignValue>(style.justification));
    take(Mask::kDirection, kDirection, static_cast<DirectionValue>(style.direction));
    take(Mask::kDigitSet, kDigitSet, static_cast<DigitSetValue>(style.digitSet));
    take(Mask::kTabs, kParaStyleTabInfo, ParaStyleTabInfo(style.tabs.begin(), style.tabs.end()));
}

SpaceUnits BaseStyle::ConvertUnitValueToSpaceUnit(UnitValue unit) {
    for (const auto& [lengthUnit, spaceUnits] : kSpaceUnits) {
        if (lengthUnit == unit) return spaceUnits;
    }
    return SpaceUnits::kPoints;
}

// Searches the same table from its other side, so a new unit needs a single entry for both
// directions.
UnitValue BaseStyle::ConvertSpaceUnitToUnitValue(SpaceUnits units) {
    for (const auto& [lengthUnit, spaceUnits] : kSpaceUnits) {
        if (spaceUnits == units) return lengthUnit;
    }
    return UnitValue::kPoints;
}

}  // namespace Zelto
