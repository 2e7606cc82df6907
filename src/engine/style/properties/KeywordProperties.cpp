/*
 * Turns keyword properties into browser declarations, and stores and restores the two values that
 * pair a number with a colour or a length. The browser writers share one path: take the typed
 * value out, answer an empty text if there is none, map the keyword to CSS, then join the result
 * into declarations. The two alignment writers also look at the object type, since some objects
 * are laid out as flexible boxes and need the alignment on a box axis. For WebKit clients the box
 * helper adds the old prefixed form.
 */
#include "engine/style/properties/KeywordProperties.h"

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/properties/PropertyTable.h"
#include "engine/style/vocabulary/ObjectType.h"

namespace TFStyle {
namespace {

using Zelto::DBFileUser;
using Zelto::PropertyValue;

// Both alignment properties ask this, so a type added here changes its horizontal and its vertical
// output together.
bool IsTextLike(const ObjectType& type) {
    return type == kTextBox || type == kLabel || type == kTextObject || type == kButton || type == kButtonBarSegment;
}

// The text area counts only when the caller asks for it; `TextVerticalAlignProperty` passes its
// `relativeLineHeight` flag here.
bool IsTextField(const ObjectType& type, bool includeTextArea) {
    return type == kFieldEditBox || type == kFieldDropDownList || type == kFieldPopUpMenu ||
           type == kFieldDropDownCalendar || (includeTextArea && type == kFieldTextArea);
}

/// A property of the flexible box, or a value of it, in the old prefixed form and in the standard one.
struct FlexWords {
    std::string_view prefixed;
    std::string_view standard;
};

constexpr FlexWords kMainAxis{"-webkit-box-pack", "justify-content"};
constexpr FlexWords kCrossAxis{"-webkit-box-align", "align-items"};
constexpr FlexWords kFlexStart{"start", "flex-start"};
constexpr FlexWords kFlexCenter{"center", "center"};
constexpr FlexWords kFlexEnd{"end", "flex-end"};
constexpr FlexWords kFlexJustify{"justify", ""};

// Unlike `Property::Declaration`, this writes a declaration even for an empty text, so a caller
// whose text may be empty must test it first.
std::string Declare(std::string_view name, std::string_view text) {
    return std::string(name).append(":").append(text).append(";");
}

std::string FlexBox(FlexWords axis, FlexWords place, XWPClientType client) {
    std::string css = "display:flex;";
    // The prefixed display follows the standard one, so a browser that knows both uses
    // `-webkit-box`. With `kMainAxis` and `kFlexEnd`, a WebKit client gets
    // "display:flex;display:-webkit-box;-webkit-box-pack:end;justify-content:flex-end;", another
    // client "display:flex;justify-content:flex-end;".
    if (client == XWPClientType::kWebKit) css += "display:-webkit-box;" + Declare(axis.prefixed, place.prefixed);
    if (!place.standard.empty()) css += Declare(axis.standard, place.standard);
    return css;
}

/// An alignment as a place in a flexible box, and as the keyword of the plain CSS property.
struct Alignment {
    FlexWords place;
    std::string_view keyword;
};

// A value without a case of its own counts as left. `TextAlignProperty` turns `kUnset` away
// beforehand, so that one does not end up as left.
Alignment AlignmentOf(TextAlignValue value) {
    switch (value) {
        case TextAlignValue::kCenter: return {kFlexCenter, "center"};
        case TextAlignValue::kRight: return {kFlexEnd, "right"};
        case TextAlignValue::kJustify: return {kFlexJustify, "justify"};
        default: return {kFlexStart, "left"};
    }
}

Alignment AlignmentOf(TextVerticalAlignValue value) {
    switch (value) {
        case TextVerticalAlignValue::kCenter: return {kFlexCenter, "middle"};
        case TextVerticalAlignValue::kBottom: return {kFlexEnd, "bottom"};
        default: return {kFlexStart, "top"};
    }
}

}  // namespace

std::string FontStretchProperty::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser*, const ObjectType*,
                                                   XWPClientType, bool) const {
    const auto* stretch = value.GetIf<FontStretchValue>();
    if (!stretch) return {};
    // These two set another CSS property, so they cannot go through `Declaration`, which would put
    // this property's own name in front.
    if (*stretch == FontStretchValue::kCondensed) return "letter-spacing:-2px;";
    if (*stretch == FontStretchValue::kExpanded) return "letter-spacing:2px;";
    return Declaration(KeywordOf(*stretch));
}

std::string DirectionProperty::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser*, const ObjectType*,
                                                 XWPClientType, bool) const {
    const auto* direction = value.GetIf<DirectionValue>();
    if (!direction || KeywordOf(*direction).empty()) return {};
    const std::string css = Declare("direction", KeywordOf(*direction));
    // The class serves two table entries, told apart by comparing the instance. CSS `direction`
    // alone leaves letters in their natural order; only with `bidi-override` are the characters
    // themselves forced into it.
    if (*this == kCharacterDirection) return "unicode-bidi:bidi-override;" + css;
    return *this == kDirection ? css : std::string();
}

std::string TextAlignProperty::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser*,
                                                 const ObjectType* objectType, XWPClientType client, bool) const {
    const auto* align = value.GetIf<TextAlignValue>();
    if (!align || *align == TextAlignValue::kUnset) return {};
    const Alignment alignment = AlignmentOf(*align);
    // A null or other object type gets "text-align" alone. A centred `kButton` in a client that is
    // not WebKit gets "display:flex;justify-content:center;text-align:center;".
    const std::string box = objectType && IsTextLike(*objectType) ? FlexBox(kMainAxis, alignment.place, client) : "";
    return box + Declare("text-align", alignment.keyword);
}

std::string TextVerticalAlignProperty::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser*,
                                                         const ObjectType* objectType, XWPClientType client,
                                                         bool relativeLineHeight) const {
    const auto* align = value.GetIf<TextVerticalAlignValue>();
    // Without an object type nothing is written, whereas `TextAlignProperty` still writes
    // "text-align".
    if (!align || !objectType) return {};
    const Alignment alignment = AlignmentOf(*align);
    if (IsTextLike(*objectType)) return FlexBox(kCrossAxis, alignment.place, client);
    return IsTextField(*objectType, relativeLineHeight) ? Declare("vertical-align", alignment.keyword) : std::string();
}

std::optional<OutlineColor> OutlineColorProperty::Read(const TFLayoutPB::Property& message) const {
    // Mode and colour count only together; a message with one of them is no value.
    if (!message.has_colorval() || !message.has_intval()) return std::nullopt;
    OutlineColor outline{.mode = OutlineColor::Mode{message.intval()}};
    outline.color.Deserialize(message.colorval());
    return outline;
}

bool OutlineColorProperty::Write(const OutlineColor& value, TFLayoutPB::Property& message) const {
    // The colour is stored whatever the mode is, because `Read` refuses a message without it.
    value.color.Serialize(message.mutable_colorval());
    return WriteInt(static_cast<int>(value.mode), message);
}

std::optional<VerticalAlign> VerticalAlignProperty::Read(const TFLayoutPB::Property& message) const {
    if (!message.has_intval()) return std::nullopt;
    VerticalAlign align{.value = VerticalAlignValue{message.intval()}};
    // Only `kLength` needs the stored length. For other keywords it is neither required nor read,
    // even though `Write` stores it for them too.
    if (align.value == VerticalAlignValue::kLength) {
        if (!message.has_lengthval()) return std::nullopt;
        align.length.Deserialize(message.lengthval());
    }
    return align;
}

bool VerticalAlignProperty::Write(const VerticalAlign& value, TFLayoutPB::Property& message) const {
    value.length.Serialize(message.mutable_lengthval());
    return WriteInt(static_cast<int>(value.value), message);
}

}  // namespace TFStyle
