/*
 * Converts a gradient between its theme text, the angle-based forms for browsers and its stored
 * message. Parsing walks one shrinking view of the text: the type, then the two ends, then the
 * stops, with each helper taking its piece off the front. Parsed stops end up sorted by position,
 * and `GetWebKitIECSS` takes the first and last in the list as the ends of the range. `GetAngle`
 * and `CalculateStartAndEndPoints` supply the geometry for the browser forms.
 */
#include "engine/style/values/background/Gradient.h"

#include <algorithm>
#include <limits>

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"

namespace TFStyle {
namespace {

constexpr std::string_view kFunctionName = "-webkit-gradient";
// Percentages are rounded to this step, which keeps floating-point tails such as
// 30.000000000000004 out of the text.
constexpr double kPercentStep = 0.0000001;

// With nothing but separators left the search answers `npos`, and the minimum then empties the
// view instead of cutting past its end.
void SkipSeparators(std::string_view& rest) { rest.remove_prefix(std::min(rest.find_first_not_of(" ,"), rest.size())); }

/// Reads one end of the gradient: its point and, for a radial one, its radius.
bool ReadEnd(std::string_view& rest, GradientType type, BackgroundPosition& position, std::int32_t& radius) {
    const bool read = position.InitFromCSS(Gradient::getNextString(rest));
    // The radius follows its point as a piece of its own. A linear gradient has none, and reading
    // one there would swallow the next piece.
    if (type == GradientType::kRadial) radius = ReadCSSInteger(Gradient::getNextString(rest));
    return read;
}

/// False for a stop without a readable colour. A call that is no stop is passed over.
bool ReadStop(std::string_view call, std::vector<Gradient::ColorStop>& stops) {
    auto [name, color] = CSSFunction::Parse(call).value_or(CSSFunction());
    Gradient::ColorStop stop;
    if (name == "color-stop") {
        constexpr double kLimit = std::numeric_limits<float>::max();
        // A missing number gives 0. The limits matter because converting a double beyond the range
        // of float is undefined.
        stop.position = std::clamp(ReadCSSNumber(Gradient::getNextString(color)).value_or(0), -kLimit, kLimit);
        SkipSeparators(color);
    } else if (name == "to") {
        stop.position = 1;
    } else if (name != "from") {
        // An empty call, which `getNextFunction` answers when no call is left, ends up here too.
        return true;
    }
    if (!stop.color.InitFromCSS(color)) return false;
    stops.push_back(stop);
    return true;
}

std::string PrintStop(const Gradient::ColorStop& stop) {
    if (stop.position == 0) return "from(" + stop.color.GetCSS() + ')';
    if (stop.position == 1) return "to(" + stop.color.GetCSS() + ')';
    return "color-stop(" + FormatCSSNumber(stop.position) + ", " + stop.color.GetCSS() + ')';
}

/// An angle-based function up to its stops; `shape` is what follows the centre of a radial one.
std::string BrowserOpening(const Gradient& gradient, const std::string& prefix, const std::string& shape) {
    switch (gradient.type) {
        case GradientType::kLinear: return prefix + "linear-gradient(" + FormatCSSNumber(gradient.GetAngle()) + "deg";
        case GradientType::kRadial: return prefix + "radial-gradient(" + gradient.startPos.GetCSS() + ',' + shape;
        default: return {};
    }
}

std::string BrowserStop(const Color& color, double percent) {
    return ", " + color.GetXWPCSS() + ' ' + FormatCSSNumber(percent) + '%';
}

std::string Prefix(XWPClientType client) {
    switch (client) {
        case XWPClientType::kWebKit: return "-webkit-";
        case XWPClientType::kMicrosoft: return "-ms-";
        default: return {};
    }
}

}  // namespace

std::string_view Gradient::getNextString(std::string_view& rest) {
    // Without a comma the piece is the whole rest, and the minimum below stops the removal at the
    // end: "a,b" gives "a", then "b", then nothing.
    const std::string_view piece = rest.substr(0, rest.find(','));
    rest.remove_prefix(std::min(piece.size() + 1, rest.size()));
    return piece;
}

std::string_view Gradient::getNextFunction(std::string_view& rest) {
    std::size_t depth = 0;
    // Counting starts at the first opening parenthesis, so the depth is at least 1 at a closing
    // one. In "color-stop(0.5, rgba(0,0,0,1)), to(#fff)" it reaches 2 inside rgba, and the call
    // ends at the outer parenthesis, leaving ", to(#fff)".
    for (std::size_t index = rest.find('('); index < rest.size(); ++index) {
        if (rest[index] == '(') ++depth;
        if (rest[index] == ')' && --depth == 0) {
            const std::string_view call = rest.substr(0, index + 1);
            rest.remove_prefix(call.size());
            return call;
        }
    }
    rest = {};
    return {};
}

std::string_view Gradient::stripFunctionWrapper(std::string_view call, std::string_view name) {
    const std::optional<CSSFunction> function = CSSFunction::Parse(call);
    return function && function->name == name ? function->argument : std::string_view();
}

bool Gradient::InitFromCSS(std::string_view text) {
    std::string_view rest = stripFunctionWrapper(text, kFunctionName);
    const std::optional<GradientType> readType = ParseKeyword<GradientType>(getNextString(rest));
    if (!readType) return false;
    type = *readType;
    if (!ReadEnd(rest, type, startPos, startRadius) || !ReadEnd(rest, type, endPos, endRadius)) return false;

    // Each pass takes off a call or, when there is none, clears the rest, so the loop ends.
    // Separators go first because a call is cut from the very front and would otherwise begin with
    // them.
    while (!rest.empty()) {
        SkipSeparators(rest);
        if (!ReadStop(getNextFunction(rest), colorStops)) return false;
    }
    // Two stops at one position make a hard edge, so their order matters.
    std::stable_sort(colorStops.begin(), colorStops.end());
    return colorStops.size() >= 2;
}

std::string Gradient::GetCSS() const {
    if (type == GradientType::kNone) return {};
    const auto end = [this](const BackgroundPosition& position, std::int32_t radius) {
        return ',' + position.GetCSS() + (type == GradientType::kRadial ? ',' + std::to_string(radius) : "");
    };
    std::string text = std::string(kFunctionName).append("(").append(KeywordOf(type));
    text += end(startPos, startRadius) + end(endPos, endRadius);
    for (const ColorStop& stop : colorStops) text += ", " + PrintStop(stop);
    return text + ')';
}

std::string Gradient::GetXWPCSS(XWPClientType client) const {
    // `GetWebKitIECSS` itself accepts a client without a prefix and then prints the unprefixed
    // function, so the check is made here.
    return Prefix(client).empty() ? std::string() : GetWebKitIECSS(client);
}

std::string Gradient::GetWebKitIECSS(XWPClientType client) const {
    std::string text = BrowserOpening(*this, Prefix(client), endPos.GetCSS());
    if (text.empty()) return text;

    double start = 0;
    double end = 0;
    // On a copy, because the calculation overwrites keyword positions.
    const double span = Gradient(*this).CalculateStartAndEndPoints(start, end);
    const auto [low, high] = std::minmax(start, end);
    for (const ColorStop& stop : colorStops) {
        // The outer stops land on the ends of the range whatever their own positions, and the
        // inner ones are scaled into it. For a vertical gradient from 25% to 75% of the box the
        // span is 0.5, and stops at 0, 0.5 and 1 come out at 25%, 50% and 75%.
        const double fraction = &stop == &colorStops.front()  ? low
                                : &stop == &colorStops.back() ? high
                                                              : stop.position * span + low;
        text += BrowserStop(stop.color, Zelto::Coord(fraction * 100).RoundToMultiple(kPercentStep).AsDouble());
    }
    return text + ')';
}

std::string Gradient::GetFirefoxCSS() const {
    std::string text = BrowserOpening(*this, "-moz-", "circle");
    if (text.empty()) return text;
    for (const ColorStop& stop : colorStops) text += BrowserStop(stop.color, stop.position * 100);
    return text + ')';
}

void Gradient::Serialize(TFLayoutPB::Gradient* message) const {
    message->set_type(static_cast<int>(type));
    startPos.Serialize(message->mutable_startpos());
    endPos.Serialize(message->mutable_endpos());
    if (type == GradientType::kRadial) {
        message->set_startradius(startRadius);
        message->set_endradius(endRadius);
    }
    for (const ColorStop& stop : colorStops) {
        TFLayoutPB::ColorStop* stored = message->add_colorstops();
        stored->set_position(stop.position);
        stop.color.Serialize(stored->mutable_color());
    }
}

bool Gradient::Deserialize(const TFLayoutPB::Gradient& message) {
    if (message.has_type()) type = GradientType{message.type()};
    // The answers are ignored: a point missing from the message keeps its earlier value.
    startPos.Deserialize(message.startpos());
    endPos.Deserialize(message.endpos());
    if (message.has_startradius()) startRadius = message.startradius();
    if (message.has_endradius()) endRadius = message.endradius();
    for (const TFLayoutPB::ColorStop& stored : message.colorstops()) {
        // The stored order is kept, without the sorting that `InitFromCSS` does.
        colorStops.push_back({stored.position()});
        colorStops.back().color.Deserialize(stored.color());
    }
    return true;
}

}  // namespace TFStyle
