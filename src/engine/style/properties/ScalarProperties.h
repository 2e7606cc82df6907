/*
 * Declares the property classes whose value is a single int, string, bool, Color or Length, as
 * sets of conversions that plug into TypedProperty. The private overrides run from the public
 * methods of that base, which sort out inherited and empty values first. ColorProperty and
 * LengthProperty take Print from CSSValueProperty, which leaves the text to the value type's own
 * GetCSS. The classes add no fields, so one const object can serve any number of values.
 */
#pragma once

#include "engine/style/properties/TypedProperty.h"
#include "engine/style/values/Color.h"
#include "engine/style/values/Length.h"

namespace TFStyle {

/// Reads any CSS text, as the integer at its front or as 0.
class IntProperty final : public TypedProperty<int> {
public:
    using TypedProperty::TypedProperty;

private:
    std::optional<int> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const int& value, TFLayoutPB::Property& message) const override;
    std::optional<int> Parse(std::string_view text, const Zelto::CSSParsingContext& context) const override;
    std::string Print(const int& value, const Zelto::DBFileUser* file) const override;
};

/// Keeps its CSS text byte for byte.
class StringProperty final : public TypedProperty<std::string> {
public:
    using TypedProperty::TypedProperty;

private:
    std::optional<std::string> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const std::string& value, TFLayoutPB::Property& message) const override;
    std::optional<std::string> Parse(std::string_view text, const Zelto::CSSParsingContext& context) const override;
    // The held text comes back with no quoting or escaping added, so quotes that the CSS needs
    // must be part of the value.
    std::string Print(const std::string& value, const Zelto::DBFileUser* file) const override;
};

/// Of these only vertical writing reaches the browser client.
class BoolProperty final : public TypedProperty<bool> {
public:
    using TypedProperty::TypedProperty;

    // The result is made of whole declarations, names included, whereas Print returns just the
    // text of the value.
    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;

private:
    std::optional<bool> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const bool& value, TFLayoutPB::Property& message) const override;
    std::optional<bool> Parse(std::string_view text, const Zelto::CSSParsingContext& context) const override;
    // Prints exactly the two words that Parse accepts, so printed text can be read back.
    std::string Print(const bool& value, const Zelto::DBFileUser* file) const override;
};

/// An inherited colour gives the browser client no declaration.
class ColorProperty final : public CSSValueProperty<Color> {
public:
    using CSSValueProperty::CSSValueProperty;

    // Uses Color::GetXWPCSS, a form of its own for the client, and not the GetCSS text that theme
    // CSS gets.
    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;

private:
    // An absent field and a message that Color rejects both give nullopt, and TypedProperty then
    // assigns no colour.
    std::optional<Color> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const Color& value, TFLayoutPB::Property& message) const override;
};

/// A length in "px" is accepted, with a warning in the log.
class LengthProperty final : public CSSValueProperty<Length> {
public:
    using CSSValueProperty::CSSValueProperty;

    // Goes through TextOf, so unlike a colour an inherited length does pass "inherit" on to
    // Declaration.
    std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                  const ObjectType* objectType, XWPClientType client,
                                  bool relativeLineHeight) const override;

private:
    std::optional<Length> Read(const TFLayoutPB::Property& message) const override;
    bool Write(const Length& value, TFLayoutPB::Property& message) const override;
    // Overridden to reach the logger in the context, which the version in CSSValueProperty
    // ignores; the reading itself is the same call to Parsed.
    std::optional<Length> Parse(std::string_view text, const Zelto::CSSParsingContext& context) const override;
    // Without this override web CSS would repeat the theme text from GetCSS, as PrintWeb falls
    // back on Print; Length has a separate web form.
    std::string PrintWeb(const Length& value, const Zelto::DBFileUser* file) const override;
};

}  // namespace TFStyle
