/*
 * Holds a colour as four floating-point channels and turns it into and out of its CSS forms and
 * its stored message. Reading goes from the prefix of the text to a hex or an rgb parser, which
 * builds a separate colour that replaces the current one only on success. Writing has three forms,
 * which differ in how they treat alpha and in whether channels become percentages or bytes.
 * Comparison and byte conversion share one tolerance, so colours that count as equal also print
 * alike.
 */
#include "engine/style/values/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "basekit/geometry/Coord.h"
#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/values/CSSText.h"

namespace TFStyle {
namespace {

// This is far smaller than a byte step of 1/255, about 0.0039, so neighbouring byte values stay
// distinct.
constexpr double kTolerance = 0.000001;
constexpr int kByteMax = 255;
constexpr float kDarkening = 0.33f;
constexpr Color kDarkenedWhite(0.671f, 0.671f, 0.671f, 1);

// Both bounds are strict, and a NaN on either side is near nothing. Nearness doesn't carry over: a
// may be near b and b near c without a being near c.
bool Near(double a, double b) { return b > a - kTolerance && b < a + kTolerance; }

/// A channel in byte units, to be truncated. Channels equal under the comparison give the same byte: a colour read
/// back from its theme form, whose percentages are rounded, lies just below its byte as often as above it.
double Bytes(double channel) { return (channel + kTolerance) * kByteMax; }

// Text without a readable number counts as 0, and the clamp holds the rest in range: "300" out of
// 255 gives 1.
float Fraction(std::string_view text, double whole) {
    return static_cast<float>(std::clamp(ReadCSSNumber(text).value_or(0) / whole, 0.0, 1.0));
}

// Three digits are doubled, so "f80" reads as ff, 88 and 00, which gives 1, 136/255 and 0. Longer
// text is read in pairs, and digits after the sixth are ignored. Alpha is always 1.
std::optional<Color> ParseHex(std::string_view digits) {
    if (digits.size() < 3) return std::nullopt;
    const auto channel = [digits](std::size_t index) {
        const std::string pair = digits.size() == 3 ? std::string(2, digits[index])
                                                    : std::string(digits.substr(std::min(2 * index, digits.size()), 2));
        return static_cast<float>(ReadCSSInteger(pair, 16)) / kByteMax;
    };
    return Color(channel(0), channel(1), channel(2), 1);
}

std::optional<Color> ParseRGB(std::string_view text) {
    // Only the length of the opening is used, to skip four or five characters.
    const std::string_view opening = text.starts_with("rgba") ? "rgba(" : "rgb(";
    // Without a closing bracket the whole text is kept, so the bracket is optional.
    text = text.substr(0, text.find(')'));
    // Taking a substring that starts past the end would throw.
    if (text.size() < opening.size()) return std::nullopt;

    const std::vector<std::string_view> pieces = SplitCSS(text.substr(opening.size()), ",");
    if (pieces.size() < 3) return std::nullopt;
    // Alpha is read only when there are exactly four pieces, and it is a plain fraction of 1
    // rather than of 255.
    return Color(Color::ConvertChannelValueFromString(pieces[0]), Color::ConvertChannelValueFromString(pieces[1]),
                 Color::ConvertChannelValueFromString(pieces[2]), pieces.size() == 4 ? Fraction(pieces[3], 1) : 1);
}

}  // namespace

int Color::GetColorInt(float channel) {
    // Written as a negation so that NaN also gives 0 and never reaches the cast.
    if (!(channel > 0)) return 0;
    return channel >= 1 ? kByteMax : static_cast<int>(Bytes(channel));
}

float Color::ConvertChannelValueFromString(std::string_view text) {
    // "50%" gives 0.5, while "128" is divided by 255 and gives about 0.502.
    if (text.find('%') == std::string_view::npos) return Fraction(text, kByteMax);
    return Fraction(text.substr(0, text.size() - 1), 100);
}

bool Color::operator==(const Color& other) const {
    return Near(red, other.red) && Near(green, other.green) && Near(blue, other.blue) && Near(alpha, other.alpha);
}

// Alpha takes part in the comparison, so opaque black has a fill although its other channels are
// 0.
bool Color::HasColorFill() const { return *this != kNoColor; }

Color Color::Dark() const {
    // Alpha is compared too, so a half-transparent white takes the general path below.
    if (*this == kWhiteColor) return {kDarkenedWhite.red, kDarkenedWhite.green, kDarkenedWhite.blue, alpha};
    const float brightest = std::max({red, green, blue});
    // Takes 0.33 off the brightest channel and scales the others alike, which keeps their ratios:
    // (1, 0.5, 0) becomes (0.67, 0.335, 0). A colour whose brightest channel is 0.33 or less turns
    // black, and that branch also avoids dividing by 0.
    const float factor = brightest > kDarkening ? (brightest - kDarkening) / brightest : 0;
    return {red * factor, green * factor, blue * factor, alpha};
}

bool Color::InitFromCSS(std::string_view text) {
    std::optional<Color> read;
    if (text == "transparent") {
        read = kNoColor;
    } else if (text.starts_with('#')) {
        read = ParseHex(text.substr(1));
    } else if (text.starts_with("rgb")) {
        read = ParseRGB(text);
    }
    if (read) *this = *read;
    return read.has_value();
}

std::string Color::GetCSS() const {
    return "rgba(" + FormatCSSNumber(red * 100) + "%," + FormatCSSNumber(green * 100) + "%," +
           FormatCSSNumber(blue * 100) + "%," + FormatCSSNumber(alpha) + ')';
}

std::string Color::GetXWPCSS() const {
    // The hex form has no place for alpha, so anything not exactly opaque is written with
    // percentages.
    if (alpha != 1) return GetCSS();
    char text[32];
    // Each channel is held to 0 to 255, so it fills exactly two digits: 0.5 gives 127, written 7F.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetColorInt(red), GetColorInt(green), GetColorInt(blue));
    return text;
}

std::string Color::GetCompatibleCSS() const {
    // Any other alpha is dropped from the result, because this form can't express it.
    if (alpha == 0) return "none";
    // Stored channels can be anything, so the cast to int is left to a conversion that saturates.
    const auto byte = [](float channel) { return std::to_string(Zelto::Coord(std::trunc(Bytes(channel))).AsInt()); };
    return "rgb(" + byte(red) + ',' + byte(green) + ',' + byte(blue) + ')';
}

void Color::Serialize(TFLayoutPB::ColorValue* message) const {
    message->set_red(red);
    message->set_green(green);
    message->set_blue(blue);
    message->set_alpha(alpha);
}

bool Color::Deserialize(const TFLayoutPB::ColorValue& message) {
    // An absent channel keeps its current value, so the result depends on what the colour held
    // before.
    if (message.has_red()) red = message.red();
    if (message.has_green()) green = message.green();
    if (message.has_blue()) blue = message.blue();
    if (message.has_alpha()) alpha = message.alpha();
    return true;
}

}  // namespace TFStyle
