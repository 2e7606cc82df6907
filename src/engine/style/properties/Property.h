#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"
#include "engine/style/properties/PropertyValue.h"
#include "engine/style/values/CSSText.h"
#include "engine/style/vocabulary/Term.h"

namespace Zelto {
class CSSParsingContext;
class DBFileUser;
}  // namespace Zelto

namespace TFStyle {

class ObjectType;

/// What a change of theme does to an item's own value of a property.
enum class ThemeSwitch : bool { kDrop, kKeep };

/// One style property. It converts its values between memory, the stored message and CSS, and keeps no state, so any
/// thread may use it. The instances are listed in PropertyTable.h.
///
/// A reader always replaces `value`, and leaves it empty when it can make nothing of its input. A writer gives an empty
/// text for a value that has no CSS. `file` holds the fonts and pictures that values refer to, and may be null.
class Property : public Term<Property> {
public:
    /// Every property of the table has one, which holds a value.
    const Zelto::PropertyValue& GetDefaultValue() const { return m_defaultValue; }
    bool KeepOnThemeSwitch() const { return m_keepOnThemeSwitch; }

    /// The name in the browser client's CSS; the lookup answers an empty text for an unknown id.
    const std::string& GetXWPName() const;
    static std::string LookupXWPName(int id);

    virtual void DeserializeValue(const TFLayoutPB::Property& message, Zelto::PropertyValue& value) const;
    /// Leaves `propertyId` to the caller. False for a value that cannot be stored whole.
    virtual bool SerializeValue(const Zelto::PropertyValue& value, TFLayoutPB::Property& message) const = 0;

    /// Reads the value text of one declaration of theme CSS.
    virtual void DeserializeFromCSS(std::string_view text, const Zelto::CSSParsingContext& context,
                                    Zelto::PropertyValue& value) const;

    /// The value as theme CSS, which can be read back.
    virtual std::string SerializeToCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file) const;
    /// The value as plain CSS, with points written as "px".
    virtual std::string SerializeToWebCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file) const;
    /// Whole declarations for the browser client, each "name:value;". `objectType` may be null.
    virtual std::string SerializeToXWPCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file,
                                          const ObjectType* objectType, XWPClientType client,
                                          bool relativeLineHeight) const;
    /// The value as theme CSS that names pictures as files beside it.
    virtual std::string SerializeToOrigCSS(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file) const;

    /// "[name: value]".
    virtual std::string DebugStr(const Zelto::PropertyValue& value, const Zelto::DBFileUser* file) const;

    virtual ~Property();

protected:
    /// An empty `xwpName` stands for the CSS name.
    Property(int id, std::string name, Zelto::PropertyValue defaultValue = {}, ThemeSwitch keep = ThemeSwitch::kDrop,
             std::string xwpName = {});

    /// Marks the message when the value is inherited, and answers whether it is.
    static bool SerializeInherited(const Zelto::PropertyValue& value, TFLayoutPB::Property& message);

    /// The field in which integers, flags, font ids and keywords are stored. Writing always succeeds.
    static std::optional<int> ReadInt(const TFLayoutPB::Property& message);
    static bool WriteInt(int number, TFLayoutPB::Property& message);

    /// The browser client's declaration of this property with `text`; empty for an empty text.
    std::string Declaration(std::string_view text) const;

private:
    Zelto::PropertyValue m_defaultValue;
    bool m_keepOnThemeSwitch;
    std::string m_xwpName;
};

extern template class Term<Property>;

}  // namespace TFStyle
