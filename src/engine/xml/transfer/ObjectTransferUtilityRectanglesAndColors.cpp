// Rectangles and colours.

#include <charconv>

#include "basekit/geometry/CoordRect.h"
#include "basekit/text/CharacterStyle.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"

namespace Zelto::ObjectTransferUtility {

namespace {

/// Alpha is written as a fraction with this many characters, "1.00" for opaque.
constexpr size_t kAlphaTextLength = 4;
// More decimals than are kept, so that cutting the text truncates the fraction. 127 / 255 is
// "0.498039" and becomes "0.49". Formatted with two decimals it would round to "0.50", the text of
// 128, and AlphaFromFraction relies on the truncated form.
constexpr int kAlphaDecimals = 6;
constexpr float kChannelMaximum = 255.0F;

// Writers and readers both resolve the element name here, so a caller that leaves `name` empty on
// both sides gets the same default tag.
std::u16string_view OrDefault(std::u16string_view name, std::u16string_view fallback) {
    return name.empty() ? fallback : name;
}

/// A coordinate as documents carry it: through single precision, truncated to a whole number.
unistring CoordinateText(double value) {
    // The cast drops the fraction towards zero: 10.75 gives "10" and -10.75 gives "-10". Single
    // precision holds whole numbers exactly only up to 16777216, so 16777217 is written as
    // 16777216. The value must fit in 32 bits.
    return unistring::NumToString(static_cast<int32_t>(static_cast<float>(value)));
}

int64_t ReadCoordinate(const TF_XML_Results& xml, std::u16string_view name, const TF_XML_Result* element) {
    return xml.GetAttribute(name, element).StringToNum();
}

// The text is at least "0.000000", so there are always four characters to keep. Several alphas
// share one text, as 128 and 129 both give "0.50", so what survives a round trip is the text and
// not every alpha.
unistring AlphaText(uint8_t alpha) {
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<float>(alpha) / kChannelMaximum,
                                       std::chars_format::fixed, kAlphaDecimals);
    // to_chars does not end the text with a null character, so its length has to come from the
    // returned pointer.
    const std::string_view text(digits, written.ptr - digits);
    return unistring(text.substr(0, kAlphaTextLength));
}

/// The alpha that an "alpha" fraction stands for: the fraction times 255, truncated; but when that alpha is written
/// as a smaller fraction than the one read, the next one, the smallest that writes it. Without that step "0.50", the
/// text of 128, would read as 127, written "0.49", and every copy of a copy would fade.
uint8_t AlphaFromFraction(double fraction) {
    const auto truncated =
        static_cast<uint8_t>(static_cast<int64_t>(static_cast<float>(fraction) * kChannelMaximum) & 0xFF);
    // 255 has no successor in eight bits: `next` would wrap to 0. "1.00" leaves here.
    if (truncated == BaseCharacterStyle::kColorChannel_ON) return truncated;
    const auto writtenAs = [](uint8_t alpha) { return AlphaText(alpha).ToDouble().value_or(0); };
    const auto next = static_cast<uint8_t>(truncated + 1);
    if (writtenAs(truncated) < fraction && writtenAs(next) == fraction) return next;
    return truncated;
}

/// Sets `channel` from an attribute that is a whole number; leaves it otherwise.
void ReadChannel(const TF_XML_Results& xml, std::u16string_view name, const TF_XML_Result* element, uint8_t& channel) {
    const unistring text = xml.GetAttribute(name, element);
    // Only the low eight bits are kept, so 300 becomes 44.
    if (!text.empty() && text.IsAnInteger(10)) channel = static_cast<uint8_t>(text.StringToNum() & 0xFF);
}

}  // namespace

// Stores edges, not a size. Each edge is added up in full precision and truncated only then: left
// 10.6 with width 20.6 gives left "10" and right "31", whereas truncating both first would give
// 30. The width read back from this element is therefore 21.
TF_XML_Result* EmbedCoordRect(IObjectTransfer*, TF_XML_Results& xml, TF_XML_Result* parent, const CoordRect& rect,
                              std::u16string_view name) {
    if (!parent) return nullptr;
    TF_XML_Result* element = xml.AddChild(OrDefault(name, kXMLEngine_CoordRect_Tag), {}, parent);
    xml.SetAttribute(kXMLEngine_right_Attribute, CoordinateText(rect.left.AsDouble() + rect.width.AsDouble()), element);
    xml.SetAttribute(kXMLEngine_bottom_Attribute, CoordinateText(rect.top.AsDouble() + rect.height.AsDouble()),
                     element);
    xml.SetAttribute(kXMLEngine_left_Attribute, CoordinateText(rect.left.AsDouble()), element);
    xml.SetAttribute(kXMLEngine_top_Attribute, CoordinateText(rect.top.AsDouble()), element);
    return element;
}

// Returns a default rectangle when the element is missing, which a caller cannot tell from a
// stored one of the same value. The edges are whole numbers, since CoordinateText wrote them so.
CoordRect ExtractCoordRect(IObjectTransfer*, const TF_XML_Results& xml, const TF_XML_Result* parent,
                           std::u16string_view name) {
    const TF_XML_Result* element = xml.GetNextChildByName(OrDefault(name, kXMLEngine_CoordRect_Tag), parent);
    if (!element) return {};
    const int64_t top = ReadCoordinate(xml, kXMLEngine_top_Attribute, element);
    const int64_t left = ReadCoordinate(xml, kXMLEngine_left_Attribute, element);
    const int64_t bottom = ReadCoordinate(xml, kXMLEngine_bottom_Attribute, element);
    const int64_t right = ReadCoordinate(xml, kXMLEngine_right_Attribute, element);
    return CoordRect::FromEdges(static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                                static_cast<double>(bottom));
}

// Alpha is written as a fraction, while the three colour channels are whole numbers from 0 to 255.
// ExtractColor depends on that difference.
TF_XML_Result* EmbedColor(IObjectTransfer*, TF_XML_Results& xml, TF_XML_Result* parent,
                          const BaseCharacterStyle::Color& color, std::u16string_view name) {
    if (!parent) return nullptr;
    TF_XML_Result* element = xml.AddChild(OrDefault(name, kXMLEngine_Color_Tag), {}, parent);
    xml.SetAttribute(kXMLEngine_alpha_Attribute, AlphaText(color.Alpha()), element);
    xml.SetAttribute(kXMLEngine_blue_Attribute, unistring::NumToString(color.Blue()), element);
    xml.SetAttribute(kXMLEngine_green_Attribute, unistring::NumToString(color.Green()), element);
    xml.SetAttribute(kXMLEngine_red_Attribute, unistring::NumToString(color.Red()), element);
    return element;
}

// Starts from opaque black and lets each attribute that can be read replace its own channel. A
// missing element thus gives opaque black, and one with only red="200" gives an opaque colour of
// 200, 0, 0.
BaseCharacterStyle::Color ExtractColor(IObjectTransfer*, const TF_XML_Results& xml, const TF_XML_Result* parent,
                                       std::u16string_view name) {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = BaseCharacterStyle::kColorChannel_ON;
    const TF_XML_Result* element = xml.GetNextChildByName(OrDefault(name, kXMLEngine_Color_Tag), parent);
    if (!element) return BaseCharacterStyle::Color::FromRGB(red, green, blue, alpha);

    ReadChannel(xml, kXMLEngine_red_Attribute, element, red);
    ReadChannel(xml, kXMLEngine_green_Attribute, element, green);
    ReadChannel(xml, kXMLEngine_blue_Attribute, element, blue);
    // A missing or unreadable alpha leaves the colour opaque, not transparent.
    if (const auto fraction = xml.GetAttribute(kXMLEngine_alpha_Attribute, element).ToDouble()) {
        alpha = AlphaFromFraction(*fraction);
    }
    return BaseCharacterStyle::Color::FromRGB(red, green, blue, alpha);
}

}  // namespace Zelto::ObjectTransferUtility
