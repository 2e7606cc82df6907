/*
 * Moves list values between memory and the repeated fields of the stored message, in the same
 * order. Two templates do the work for items that serialize themselves, while boxes are stored as
 * plain numbers and tab stops field by field. The writers append, so entries already in the
 * message would stay in front of the new ones. Positions, sizes and shadows take their web text
 * from the list's `GetWebCSS`, and shadows also build their own browser output.
 */
#include "engine/style/properties/ListProperties.h"

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"

namespace TFStyle {
namespace {

using Zelto::DBFileUser;

template <class Item, class Entries>
std::optional<PropertyValueList<Item>> ReadItems(const Entries& entries) {
    // A repeated field has no presence of its own: an empty list and one that was never written
    // look the same, and both mean no value here.
    if (entries.empty()) return std::nullopt;
    PropertyValueList<Item> items;
    for (const auto& entry : entries) {
        // Of three entries whose second fails, the first and third remain, now side by side. If
        // every entry fails, the answer is an empty list and not `nullopt`.
        if (Item item; item.Deserialize(entry)) items.push_back(item);
    }
    return items;
}

template <class Item, class Entries>
bool WriteItems(const PropertyValueList<Item>& items, Entries* entries) {
    // `Add` appends an entry that the field owns, and the item fills it in place. An empty list
    // adds nothing, so `ReadItems` finds no value there.
    for (const Item& item : items) item.Serialize(entries->Add());
    return true;
}

}  // namespace

auto BackgroundPositionProperty::Read(const TFLayoutPB::Property& message) const -> std::optional<ValueType> {
    return ReadItems<BackgroundPosition>(message.backgroundpositionval());
}

bool BackgroundPositionProperty::Write(const ValueType& value, TFLayoutPB::Property& message) const {
    return WriteItems(value, message.mutable_backgroundpositionval());
}

std::string BackgroundPositionProperty::PrintWeb(const ValueType& value, const DBFileUser*) const {
    return value.GetWebCSS();
}

auto BackgroundSizeProperty::Read(const TFLayoutPB::Property& message) const -> std::optional<ValueType> {
    return ReadItems<BackgroundSize>(message.backgroundsizeval());
}

bool BackgroundSizeProperty::Write(const ValueType& value, TFLayoutPB::Property& message) const {
    return WriteItems(value, message.mutable_backgroundsizeval());
}

std::string BackgroundSizeProperty::PrintWeb(const ValueType& value, const DBFileUser*) const {
    return value.GetWebCSS();
}

auto BackgroundRepeatProperty::Read(const TFLayoutPB::Property& message) const -> std::optional<ValueType> {
    return ReadItems<BackgroundRepeat>(message.backgroundrepeatval());
}

bool BackgroundRepeatProperty::Write(const ValueType& value, TFLayoutPB::Property& message) const {
    return WriteItems(value, message.mutable_backgroundrepeatval());
}

auto BackgroundBoxProperty::Read(const TFLayoutPB::Property& message) const -> std::optional<ValueType> {
    if (message.backgroundboxval().empty()) return std::nullopt;
    ValueType boxes;
    // The entries are plain numbers with no `Deserialize`, so `ReadItems` cannot serve. None is
    // skipped, and the list keeps its stored length.
    for (int code : message.backgroundboxval()) boxes.push_back({BackgroundBoxValue{code}});
    return boxes;
}

bool BackgroundBoxProperty::Write(const ValueType& value, TFLayoutPB::Property& message) const {
    for (const BackgroundBox& box : value) message.add_backgroundboxval(static_cast<int>(box.value));
    return true;
}

auto BoxShadowProperty::Read(const TFLayoutPB::Property& message) const -> std::optional<ValueType> {
    return ReadItems<BoxShadow>(message.boxshadowval());
}

bool BoxShadowProperty::Write(const ValueType& value, TFLayoutPB::Property& message) const {
    return WriteItems(value, message.mutable_boxshadowval());
}

std::string BoxShadowProperty::PrintWeb(const ValueType& value, const DBFileUser*) const { return value.GetWebCSS(); }

std::string BoxShadowProperty::SerializeToXWPCSS(const Zelto::PropertyValue& value, const DBFileUser* file,
                                                 const ObjectType*, XWPClientType, bool) const {
    const std::string plain = Declaration(SerializeToCSS(value, file));
    // `plain` is a whole declaration, so a prefix can be set straight before it:
    // "box-shadow:none;" becomes "box-shadow:none;-webkit-box-shadow:none;-moz-box-shadow:none;".
    // Without the test for an empty text, the bare prefixes would remain as "-webkit--moz-".
    return plain.empty() ? plain : plain + "-webkit-" + plain + "-moz-" + plain;
}

std::optional<ParaStyleTabInfo> ParaStyleTabInfoProperty::Read(const TFLayoutPB::Property& message) const {
    ParaStyleTabInfo stops;
    for (const TFLayoutPB::ParagraphTabInfo& stored : message.paratabinfoval()) {
        // A stop counts only with its four fields present; the others are passed over. `Write`
        // therefore sets them all, whatever their values.
        if (!stored.has_position() || !stored.has_type() || !stored.has_fillchar() || !stored.has_alignchar()) continue;
        stops.push_back({stored.position(), Zelto::ParagraphStyle::TabType{stored.type()},
                         static_cast<char16_t>(stored.fillchar()), static_cast<char16_t>(stored.alignchar())});
    }
    return stops;
}

bool ParaStyleTabInfoProperty::Write(const ParaStyleTabInfo& value, TFLayoutPB::Property& message) const {
    for (const Zelto::ParagraphStyle::TabInfo& stop : value) {
        TFLayoutPB::ParagraphTabInfo* stored = message.add_paratabinfoval();
        // Stored as `float`, so a position with more digits may come back slightly rounded.
        stored->set_position(static_cast<float>(stop.position));
        stored->set_type(static_cast<int>(stop.type));
        stored->set_fillchar(stop.fillChar);
        stored->set_alignchar(stop.alignChar);
    }
    return true;
}

}  // namespace TFStyle
