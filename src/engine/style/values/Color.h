#pragma once

#include <string>
#include <string_view>

#include "engine/Zelto/TFLayout/ProtoBuf/MessagesFwd.h"

namespace TFStyle {

/// A colour whose channels run from 0 to 1; alpha 1 is opaque. Only the CSS reader clamps them.
struct Color {
    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a) : red(r), green(g), blue(b), alpha(a) {}

    /// The byte value, 0 to 255, of one channel.
    static int GetColorInt(float channel);
    /// One channel of the "rgb(" forms, given as a byte value or a percentage.
    static float ConvertChannelValueFromString(std::string_view text);

    /// Equal when every channel differs by less than a millionth.
    bool operator==(const Color& other) const;

    /// False only for `kNoColor`: a fully transparent red has a fill.
    bool HasColorFill() const;

    /// A darker variant with the same alpha.
    Color Dark() const;

    /// Reads "transparent", "#rgb", "#rrggbb", "rgb(...)" or "rgba(...)". A failure leaves the colour as it was.
    bool InitFromCSS(std::string_view text);

    /// "rgba(100%,50%,0%,1)".
    std::string GetCSS() const;
    /// "#FF7F00" when opaque, else as `GetCSS`.
    std::string GetXWPCSS() const;
    /// "rgb(255,127,0)", or "none" when fully transparent.
    std::string GetCompatibleCSS() const;

    void Serialize(TFLayoutPB::ColorValue* message) const;
    /// Takes the channels that are present. Always true.
    bool Deserialize(const TFLayoutPB::ColorValue& message);

    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
};

inline constexpr Color kDefaultColor;
inline constexpr Color kNoColor;
inline constexpr Color kBlackColor(0, 0, 0, 1);
inline constexpr Color kWhiteColor(1, 1, 1, 1);
inline constexpr Color kHighlightYellowColor(1, 1, 0, 1);

}  // namespace TFStyle
