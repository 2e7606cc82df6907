/*
 * Moves border radii and border image settings between their value types, the stored message and
 * CSS text. The three properties made of lengths share one reader, writer, parser and printer, and
 * differ in two hooks: `Accepts` filters lengths during parsing, and `HasFill` decides whether the
 * fill flag takes part. Reading from the message does not call `Accepts`, so stored lengths bypass
 * that filter.
 */
#include "engine/style/properties/BorderProperties.h"

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"

namespace TFStyle {

using Zelto::DBFileUser;
using Zelto::PropertyValue;

// An unset message field yields its default instance, so `coordval()` can be passed along even
// when the presence flag is false.
std::optional<Coordinate> BorderRadiusProperty::Read(const TFLayoutPB::Property& message) const {
    return Deserialized(message.has_coordval(), message.coordval());
}

bool BorderRadiusProperty::Write(const Coordinate& value, TFLayoutPB::Property& message) const {
    value.Serialize(message.mutable_coordval());
    return true;
}

std::string BorderRadiusProperty::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser*, const ObjectType*,
                                                    XWPClientType, bool) const {
    return Declaration(TextOf(value, [](const Coordinate& radii) { return radii.GetXWPCSS(); }));
}

std::optional<BorderImageInfo> BorderImageLengthsProperty::Read(const TFLayoutPB::Property& message) const {
    if (!message.has_borderimageinfoval()) return std::nullopt;
    const TFLayoutPB::BorderImageInfo& stored = message.borderimageinfoval();
    BorderImageInfo info;
    // Any flag other than 0 means filled, while `Write` stores 1 or 0. A property without fill
    // ignores a stored flag.
    info.fill = HasFill() && stored.flags() != 0;
    for (const TFLayoutPB::LengthValue& length : stored.lengths()) info.lengths.emplace_back().Deserialize(length);
    return info;
}

bool BorderImageLengthsProperty::Write(const BorderImageInfo& value, TFLayoutPB::Property& message) const {
    TFLayoutPB::BorderImageInfo* stored = message.mutable_borderimageinfoval();
    if (HasFill()) stored->set_flags(value.fill);
    for (const Length& length : value.lengths) length.Serialize(stored->add_lengths());
    return true;
}

// One word that is neither an accepted length nor an allowed "fill" rejects the whole value. For a
// slice, "10 fill 20" gives the lengths 10 and 20 with fill set, in whatever place the word
// stands, while "10px" fails in `Accepts` and then matches nothing else. The list is completed
// after the loop, when the number of lengths given is known.
std::optional<BorderImageInfo> BorderImageLengthsProperty::Parse(std::string_view text,
                                                                 const Zelto::CSSParsingContext&) const {
    BorderImageInfo info;
    for (std::string_view word : SplitCSS(text)) {
        if (Length length; length.InitFromCSS(word) && Accepts(length)) {
            info.lengths.push_back(length);
        } else if (HasFill() && word == "fill") {
            info.fill = true;
        } else {
            return std::nullopt;
        }
    }
    FullyPopulateLengthVector(info.lengths);
    return info;
}

std::string BorderImageLengthsProperty::Print(const BorderImageInfo& value, const DBFileUser*) const {
    return value.GetCSS();
}

std::string BorderImageLengthsProperty::PrintWeb(const BorderImageInfo& value, const DBFileUser*) const {
    return value.GetWebCSS();
}

std::string BorderImageLengthsProperty::SerializeToXWPCSS(const PropertyValue& value, const DBFileUser*,
                                                          const ObjectType*, XWPClientType, bool) const {
    // The value is taken as a copy, so that setting the fill for the browser leaves the style's
    // own value alone.
    return Declaration(TextOf(value, [this](BorderImageInfo info) {
        if (HasFill()) info.fill = true;
        return info.GetXWPCSS();
    }));
}

bool BorderImageSliceProperty::Accepts(const Length& length) const {
    return length.unit == UnitValue::kNone || length.unit == UnitValue::kPercent;
}

// Just the number is tested, not the unit: 0 and percentages pass, "-1px" does not.
bool BorderImageWidthProperty::Accepts(const Length& length) const { return length.value >= 0; }

bool BorderImageOutsetProperty::Accepts(const Length& length) const {
    return length.unit != UnitValue::kPercent && !length.IsAuto();
}

std::optional<BorderImageRepeat> BorderImageRepeatProperty::Read(const TFLayoutPB::Property& message) const {
    if (!message.has_borderimagerepeatinfoval()) return std::nullopt;
    const TFLayoutPB::BorderImageRepeatInfo& stored = message.borderimagerepeatinfoval();
    // The stored numbers are the enum's own values, taken over without a range check. Renumbering
    // the enum would change the meaning of styles already stored.
    return BorderImageRepeat{BorderImageRepeatValue{stored.sides()}, BorderImageRepeatValue{stored.middle()}};
}

bool BorderImageRepeatProperty::Write(const BorderImageRepeat& value, TFLayoutPB::Property& message) const {
    TFLayoutPB::BorderImageRepeatInfo* stored = message.mutable_borderimagerepeatinfoval();
    stored->set_sides(static_cast<int>(value.sides));
    stored->set_middle(static_cast<int>(value.middle));
    return true;
}

}  // namespace TFStyle
