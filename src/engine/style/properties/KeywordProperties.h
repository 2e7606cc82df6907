/*
 * Gives one class template to the properties whose value is a plain keyword, and subclasses to
 * those that need special browser output. The template stores a keyword as its enumerator's number
 * in the shared integer field, and goes to and from CSS text through `ParseKeyword` and
 * `KeywordOf`. The subclasses keep that storage and text and override only `SerializeToXWPCSS`.
 * The outline colour and the vertical alignment hold more than a keyword, so they build on
 * `CSSValueProperty` and bring their own storage.
 */
#pragma once

#include "engine/style/properties/TypedProperty.h"
#include "engine/style/values/Keywords.h"
#include "engine/style/values/OutlineColor.h"
#include "engine/style/values/VerticalAlign.h"

namespace TFStyle {

/// A property whose value is one of the keywords of `Enum`.
template <class Enum>
class KeywordProperty : public TypedProperty<Enum> {
public:
    using TypedProperty<Enum>::TypedProperty;

protected:
    std::optional<Enum> Read(const TFLayoutPB::Property& message) const override {
        const std::optional<int> code = Property::ReadInt(message);
        // The braces refuse a narrowing conversion, so the code compiles only for an enum whose
        // underlying type can hold any `int`. An absent field gives no value, while a stored 0
        // gives the enum value 0.
        return code ? std::optional(Enum{*code}) : std::nullopt;
    }
    bool Write(const Enum& value, TFLayoutPB::Property& message) const override {
        // The enumerator's number is what gets stored, so renumbering an enum changes the meaning
        // of values already saved.
        return Property::WriteInt(static_cast<int>(value), message);
    }
    std::optional<Enum> Parse(std::string_view text, const Zelto::CSSParsingContext&) const override {
        return ParseKeyword<Enum>(text);
    }
    std::string Print(const Enum& value, const Zelto::DBFileUser*) const override {
        // A value without a keyword prints as an empty text, for which `Declaration` writes
        // nothing.
        return std::string(KeywordOf(value));
    }
};

using BlockProgressionProperty = KeywordProperty<BlockProgressionValue>;
using BorderStyleProperty = KeywordProperty<BorderStyleValue>;
using BoxSizingProperty = KeywordProperty<BoxSizingValue>;
using CharacterUnderlineProperty = KeywordProperty<CharUnderlineValue>;
using ClearProperty = KeywordProperty<ClearValue>;
using DigitSetProperty = KeywordProperty<DigitSetValue>;
using DisplayProperty = KeywordProperty<DisplayValue>;
using FillEffectProperty = KeywordProperty<FillEffectValue>;
using FloatProperty = KeywordProperty<FloatValue>;
using FontStyleProperty = KeywordProperty<FontStyleValue>;
using FontVariantProperty = KeywordProperty<FontVariantValue>;
using FontWeightProperty = KeywordProperty<FontWeightValue>;
using GlyphVariantProperty = KeywordProperty<GlyphVariantValue>;
using IconProperty = KeywordProperty<IconType>;
using OverflowProperty = KeywordProperty<OverflowValue>;
using OverflowStyleProperty = KeywordProperty<OverflowStyleValue>;
using PositionProperty = KeywordProperty<PositionValue>;
using TextTransformProperty = KeywordProperty<TextTransformValue>;
using VisibilityProperty = KeywordProperty<VisibilityValue>;

/// The browser client gets "condensed" and "expanded" as letter spacing.
class FontStretchProperty final : public KeywordProperty<FontStretchValue> {
public:
    using KeywordProperty::KeywordProperty;

    // Other keywords keep the usual form, a declaration under the property's own name. The object
    // type and the browser family make no difference.
    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;
};

/// The direction of a paragraph, or the one forced on characters.
class DirectionProperty final : public KeywordProperty<DirectionValue> {
public:
    using KeywordProperty::KeywordProperty;

    // Written only for `kDirection` and `kCharacterDirection`; another instance of this class
    // would give an empty text, so a new table entry needs a branch of its own in the
    // implementation.
    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;
};

/// In the browser client, text objects and buttons align their text as a flexible box.
class TextAlignProperty final : public KeywordProperty<TextAlignValue> {
public:
    using KeywordProperty::KeywordProperty;

    // `kUnset` gives an empty text. The box declarations come before "text-align", which is
    // written for other objects too.
    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;
};

/// Reaches the browser client only for text objects, buttons and fields that show text.
class TextVerticalAlignProperty final : public KeywordProperty<TextVerticalAlignValue> {
public:
    using KeywordProperty::KeywordProperty;

    // `relativeLineHeight` decides whether a text area counts as such a field: with false it gets
    // an empty text, with true "vertical-align".
    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;
};

// The mode goes into the shared integer field and the colour into a field of its own.
class OutlineColorProperty final : public CSSValueProperty<OutlineColor> {
public:
    using CSSValueProperty::CSSValueProperty;

private:
    std::optional<OutlineColor> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const OutlineColor& value, TFLayoutPB::Property& message) const override;
};

// The keyword goes into the shared integer field; the length beside it matters only when the
// keyword is `kLength`.
class VerticalAlignProperty final : public CSSValueProperty<VerticalAlign> {
public:
    using CSSValueProperty::CSSValueProperty;

private:
    std::optional<VerticalAlign> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const VerticalAlign& value, TFLayoutPB::Property& message) const override;
};

}  // namespace TFStyle
