/*
 * Converts integers, strings, bools, colours and lengths between stored protobuf messages, CSS
 * text and the text for the browser client. TypedProperty calls Read and Parse once it has ruled
 * out an inherited value, and puts what they return into the PropertyValue; on nullopt it sets
 * nothing. Write and Print are given a plain value that is really held. The SerializeToXWPCSS
 * overrides take the PropertyValue itself, so they have to deal with inherited and empty values on
 * their own.
 */
#include "engine/style/properties/ScalarProperties.h"

#include "datacore/resource/DBLogger.h"
#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/values/CSSParsingContext.h"
#include "strings/style.h"

namespace TFStyle {

using Zelto::CSSParsingContext;
using Zelto::DBFileUser;
using Zelto::PropertyValue;

std::optional<int> IntProperty::Read(const TFLayoutPB::Property& message) const { return ReadInt(message); }

bool IntProperty::Write(const int& value, TFLayoutPB::Property& message) const { return WriteInt(value, message); }

std::optional<int> IntProperty::Parse(std::string_view text, const CSSParsingContext&) const {
    return ReadCSSInteger(text);
}

std::string IntProperty::Print(const int& value, const DBFileUser*) const { return std::to_string(value); }

std::optional<std::string> StringProperty::Read(const TFLayoutPB::Property& message) const {
    // The has_stringval test keeps a stored empty string apart from an absent field, since
    // stringval() returns an empty string for both.
    return message.has_stringval() ? std::optional(message.stringval()) : std::nullopt;
}

bool StringProperty::Write(const std::string& value, TFLayoutPB::Property& message) const {
    message.set_stringval(value);
    return true;
}

std::optional<std::string> StringProperty::Parse(std::string_view text, const CSSParsingContext&) const {
    return std::string(text);
}

std::string StringProperty::Print(const std::string& value, const DBFileUser*) const { return value; }

std::optional<bool> BoolProperty::Read(const TFLayoutPB::Property& message) const {
    // Any nonzero integer counts as true: a stored 2 reads as true, and Write then passes it on as
    // 1.
    return message.has_intval() ? std::optional(message.intval() != 0) : std::nullopt;
}

bool BoolProperty::Write(const bool& value, TFLayoutPB::Property& message) const { return WriteInt(value, message); }

std::optional<bool> BoolProperty::Parse(std::string_view text, const CSSParsingContext&) const {
    // The match is exact, so "True" or "1" gives nullopt and not false.
    if (text != "true" && text != "false") return std::nullopt;
    return text == "true";
}

std::string BoolProperty::Print(const bool& value, const DBFileUser*) const { return value ? "true" : "false"; }

std::string BoolProperty::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser*, const ObjectType*,
                                            XWPClientType, bool) const {
    const bool* vertical = value.GetIf<bool>();
    if (!vertical || *this != kTategaki) return {};
    // False is spelled out too, because writing-mode is inherited in CSS and an empty string would
    // let a vertical ancestor decide.
    return *vertical ? "writing-mode:tb-rl;-webkit-writing-mode: vertical-rl;"
                     : "writing-mode:lr-tb;-webkit-writing-mode: horizontal-tb;";
}

std::optional<Color> ColorProperty::Read(const TFLayoutPB::Property& message) const {
    // Calling colorval() on an absent field is allowed, as protobuf then returns a default
    // message; Deserialized turns that case down by the has_colorval flag.
    return Deserialized(message.has_colorval(), message.colorval());
}

bool ColorProperty::Write(const Color& value, TFLayoutPB::Property& message) const {
    // mutable_colorval creates the submessage and marks the field as set, which is what Read tests
    // later.
    value.Serialize(message.mutable_colorval());
    return true;
}

std::string ColorProperty::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser*, const ObjectType*,
                                             XWPClientType, bool) const {
    const Color* color = value.GetIf<Color>();
    return color ? Declaration(color->GetXWPCSS()) : std::string();
}

std::optional<Length> LengthProperty::Read(const TFLayoutPB::Property& message) const {
    return Deserialized(message.has_lengthval(), message.lengthval());
}

bool LengthProperty::Write(const Length& value, TFLayoutPB::Property& message) const {
    value.Serialize(message.mutable_lengthval());
    return true;
}

std::optional<Length> LengthProperty::Parse(std::string_view text, const CSSParsingContext& context) const {
    const std::optional<Length> length = Parsed(text);
    // This only reports. A length such as 12px is returned all the same, and a context without a
    // logger just skips the message.
    if (length && length->unit == UnitValue::kPixels && context.GetLogger()) {
        context.GetLogger()->Log(Zelto::StringId::kCSSLengthInPixels, 0, Zelto::unistring(text));
    }
    return length;
}

std::string LengthProperty::PrintWeb(const Length& value, const DBFileUser*) const { return value.GetWebCSS(); }

std::string LengthProperty::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser*, const ObjectType*,
                                              XWPClientType, bool) const {
    const bool isBorderWidth = *this == kBorderTopWidth || *this == kBorderRightWidth || *this == kBorderBottomWidth ||
                               *this == kBorderLeftWidth;
    // The lambda gets its Length by value, so a raised width changes the printed copy and not the
    // held value. For an inherited value TextOf skips the lambda and Declaration receives
    // "inherit".
    return Declaration(TextOf(value, [isBorderWidth](Length length) {
        // A browser may not draw a border that is thinner than a pixel.
        const bool inPixels = length.unit == UnitValue::kPixels || length.unit == UnitValue::kPoints;
        // A width of 0 has to stay 0, or a border meant to be absent would show. 0.25pt becomes
        // 1pt and keeps its unit, while 1.5px and lengths in other units pass unchanged.
        if (isBorderWidth && inPixels && length.value > 0 && length.value < 1) length.value = 1;
        return length.GetXWPCSS();
    }));
}

}  // namespace TFStyle
