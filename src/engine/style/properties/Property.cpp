/*
 * Supplies what the properties share: names, the default value, the inherited state and the
 * forming of declarations. The base conversions know only the inherited state and treat other
 * input as empty, so subclasses must add the rest. Web, theme-file and debug texts start from
 * `SerializeToCSS`, and the browser output wraps it with `Declaration`; overriding that one method
 * therefore changes them too, unless they have overrides of their own.
 */
#include "engine/style/properties/Property.h"

#include <utility>

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/vocabulary/TermRegistry.h"

namespace TFStyle {

using Zelto::DBFileUser;
using Zelto::PropertyValue;

template class Term<Property>;

// Reading and writing share this constant, so an inherited value survives a round trip through
// CSS.
constexpr std::string_view kInheritKeyword = "inherit";

Property::Property(int id, std::string name, PropertyValue defaultValue, ThemeSwitch keep, std::string xwpName)
    : Term(id, std::move(name)),
      m_defaultValue(std::move(defaultValue)),
      m_keepOnThemeSwitch(keep == ThemeSwitch::kKeep),
      m_xwpName(std::move(xwpName)) {}

Property::~Property() = default;

const std::string& Property::GetXWPName() const { return m_xwpName.empty() ? GetName() : m_xwpName; }

std::string Property::LookupXWPName(int id) {
    const Property* property = LookupInstance(id);
    return property ? property->GetXWPName() : std::string();
}

void Property::DeserializeValue(const TFLayoutPB::Property& message, PropertyValue& value) const {
    message.inherited() ? value.SetInherited() : value.SetEmpty();
}

void Property::DeserializeFromCSS(std::string_view text, const Zelto::CSSParsingContext&, PropertyValue& value) const {
    // The match is exact: "Inherit", or the word with a space beside it, leaves the value empty.
    text == kInheritKeyword ? value.SetInherited() : value.SetEmpty();
}

std::string Property::SerializeToCSS(const PropertyValue& value, const DBFileUser*) const {
    return std::string(value.IsInherited() ? kInheritKeyword : "");
}

std::string Property::SerializeToWebCSS(const PropertyValue& value, const DBFileUser* file) const {
    return SerializeToCSS(value, file);
}

std::string Property::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser* file, const ObjectType*,
                                        XWPClientType, bool) const {
    return Declaration(SerializeToCSS(value, file));
}

std::string Property::SerializeToOrigCSS(const PropertyValue& value, const DBFileUser* file) const {
    return SerializeToCSS(value, file);
}

std::string Property::DebugStr(const PropertyValue& value, const DBFileUser* file) const {
    return '[' + GetName() + ": " + SerializeToCSS(value, file) + ']';
}

bool Property::SerializeInherited(const PropertyValue& value, TFLayoutPB::Property& message) {
    // A value that is not inherited leaves the message untouched.
    if (value.IsInherited()) message.set_inherited(true);
    return value.IsInherited();
}

std::optional<int> Property::ReadInt(const TFLayoutPB::Property& message) {
    // Tests presence and not the number, so a stored 0 is still a value.
    return message.has_intval() ? std::optional(message.intval()) : std::nullopt;
}

bool Property::WriteInt(int number, TFLayoutPB::Property& message) {
    message.set_intval(number);
    return true;
}

std::string Property::Declaration(std::string_view text) const {
    // The text "3pt" for `kParagraphMarginLeft` gives "margin-left:3pt;", with the browser name
    // and not the CSS one.
    return text.empty() ? std::string() : (GetXWPName() + ':').append(text) + ';';
}

}  // namespace TFStyle
