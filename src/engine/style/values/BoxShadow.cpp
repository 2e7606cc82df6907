#include "engine/style/values/BoxShadow.h"

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/values/CSSText.h"

namespace TFStyle {
namespace {

/// In the order in which CSS gives them.
constexpr Length BoxShadow::*kLengths[] = {&BoxShadow::horzOffset, &BoxShadow::vertOffset, &BoxShadow::blurDistance,
                                           &BoxShadow::spreadDistance};

std::string Print(const BoxShadow& shadow, std::string (Length::*form)() const) {
    if (shadow.type == BoxShadowType::kNone) return "none";
    std::string text = shadow.inset ? "inset " : "";
    for (const auto length : kLengths) text += (shadow.*length.*form)() + ' ';
    return text + shadow.color.GetCSS();
}

}  // namespace

BoxShadow::ArgumentType BoxShadow::GetArgumentType(std::string_view word) {
    if (word == "inset") return ArgumentType::kInset;
    if (Length().InitFromCSS(word)) return ArgumentType::kLength;
    return Color().InitFromCSS(word) ? ArgumentType::kColor : ArgumentType::kInvalid;
}

bool BoxShadow::InitFromCSS(std::string_view text) {
    type = BoxShadowType::kNone;
    if (text == "none") return true;

    std::size_t lengthCount = 0;
    for (std::string_view word : SplitCSS(text)) {
        switch (GetArgumentType(word)) {
            case ArgumentType::kInvalid: return false;
            case ArgumentType::kColor: color.InitFromCSS(word); break;
            case ArgumentType::kInset: inset = true; break;
            case ArgumentType::kLength:
                if (lengthCount == std::size(kLengths)) break;
                Length& length = this->*kLengths[lengthCount++];
                length.InitFromCSS(word);
                if (&length == &blurDistance && length.value < 0) return false;
        }
    }
    if (lengthCount < 2) return false;
    type = BoxShadowType::kShadow;
    return true;
}

std::string BoxShadow::GetCSS() const { return Print(*this, &Length::GetCSS); }
std::string BoxShadow::GetWebCSS() const { return Print(*this, &Length::GetWebCSS); }

void BoxShadow::Serialize(TFLayoutPB::BoxShadow* message) const {
    message->set_type(static_cast<int>(type));
    message->set_inset(inset);
    color.Serialize(message->mutable_color());
    horzOffset.Serialize(message->mutable_horzoffset());
    vertOffset.Serialize(message->mutable_vertoffset());
    blurDistance.Serialize(message->mutable_blurdistance());
    spreadDistance.Serialize(message->mutable_spreaddistance());
}

bool BoxShadow::Deserialize(const TFLayoutPB::BoxShadow& message) {
    type = BoxShadowType{message.type()};
    inset = message.inset();
    color.Deserialize(message.color());
    horzOffset.Deserialize(message.horzoffset());
    vertOffset.Deserialize(message.vertoffset());
    blurDistance.Deserialize(message.blurdistance());
    spreadDistance.Deserialize(message.spreaddistance());
    return true;
}

}  // namespace TFStyle
