#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"
#include "engine/style/values/Keywords.h"

namespace TFStyle {

enum class AutoValue : std::int32_t { kNone = 0, kAuto = 3 };

/// A distance in a style: a number with its unit, or "auto". An automatic length keeps and stores its number and unit.
struct Length {
    static constexpr Length Points(double points) { return {points, UnitValue::kPoints}; }
    static constexpr Length Percent(double percent) { return {percent, UnitValue::kPercent}; }

    /// The unit that `text` names exactly; the empty text names `UnitValue::kNone`.
    static std::optional<UnitValue> ParseUnit(std::string_view text);

    bool IsAuto() const { return autoValue == AutoValue::kAuto; }

    /// Reads the theme form, whose number must be written the way `GetCSS` prints it: "0.5pt", not ".5pt" or "0.50pt".
    /// A failure leaves the length as it was.
    bool InitFromCSS(std::string_view text);

    std::string GetCSS() const;
    /// With points written as "px".
    std::string GetWebCSS() const;
    /// With points written as "px", and lines as a bare number.
    std::string GetXWPCSS() const;

    /// Turns em into whole points when `fontSize` is in points; changes nothing otherwise.
    void ConvertEmToPt(const Length& fontSize);

    void Serialize(TFLayoutPB::LengthValue* message) const;
    /// Takes the fields that are present. Always true.
    bool Deserialize(const TFLayoutPB::LengthValue& message);

    bool operator==(const Length&) const = default;

    double value = 0;
    UnitValue unit = UnitValue::kNone;
    AutoValue autoValue = AutoValue::kNone;
};

inline constexpr Length kDefaultLength = Length::Points(0);
inline constexpr Length kDefaultLengthLines{0, UnitValue::kLines};
inline constexpr Length kDefaultLengthAuto{0, UnitValue::kPoints, AutoValue::kAuto};
inline constexpr Length kBorderLength = Length::Points(0);
inline constexpr Length kZeroPercentLength = Length::Percent(0);

}  // namespace TFStyle
