/*
 * Reads and prints a length as a number followed directly by a unit keyword, and copies it to and
 * from its message. The web forms reuse the theme form: each swaps one unit in a copy and passes
 * it on.
 */
#include "engine/style/values/Length.h"

#include <cmath>

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/values/CSSText.h"

namespace TFStyle {

std::optional<UnitValue> Length::ParseUnit(std::string_view text) { return ParseKeyword<UnitValue>(text); }

bool Length::InitFromCSS(std::string_view text) {
    // Sets only the mark, while a successful number below replaces all three fields and so clears
    // it.
    if (text == "auto") {
        autoValue = AutoValue::kAuto;
        return true;
    }
    const std::optional<double> number = ReadCSSNumber(text);
    if (!number) return false;

    // The printed number tells where the unit starts: "0.5pt" prints as "0.5", so the unit is read
    // from offset 3. For ".5pt" the same offset leaves "t", which is no unit.
    const std::size_t unitStart = FormatCSSNumber(*number).size();
    // ".5" prints longer than it was written, and the substring below would throw.
    if (unitStart > text.size()) return false;
    const std::optional<UnitValue> parsedUnit = ParseUnit(text.substr(unitStart));
    if (!parsedUnit) return false;

    *this = {*number, *parsedUnit};
    return true;
}

std::string Length::GetCSS() const { return IsAuto() ? "auto" : FormatCSSNumber(value).append(KeywordOf(unit)); }

std::string Length::GetWebCSS() const {
    // The number is not scaled: 12pt becomes "12px".
    return Length{value, unit == UnitValue::kPoints ? UnitValue::kPixels : unit, autoValue}.GetCSS();
}

std::string Length::GetXWPCSS() const {
    return Length{value, unit == UnitValue::kLines ? UnitValue::kNone : unit, autoValue}.GetWebCSS();
}

void Length::ConvertEmToPt(const Length& fontSize) {
    if (unit != UnitValue::kEm || fontSize.unit != UnitValue::kPoints) return;
    // 1.5em at 11pt is 16.5, which rounds away from zero to 17pt.
    value = std::round(value * fontSize.value);
    unit = UnitValue::kPoints;
}

void Length::Serialize(TFLayoutPB::LengthValue* message) const {
    message->set_value(value);
    message->set_unit(static_cast<int>(unit));
    message->set_autovalue(static_cast<int>(autoValue));
}

bool Length::Deserialize(const TFLayoutPB::LengthValue& message) {
    if (message.has_value()) value = message.value();
    if (message.has_unit()) unit = UnitValue{message.unit()};
    if (message.has_autovalue()) autoValue = AutoValue{message.autovalue()};
    return true;
}

}  // namespace TFStyle
