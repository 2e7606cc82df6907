/*
 * Reads, prints, stores and compares a background size, with `sizeValue` telling whether a keyword
 * or the coordinate counts. Keywords are tried first, so only other text reaches the length
 * parser.
 */
#include "engine/style/values/background/BackgroundSize.h"

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"

namespace TFStyle {

bool BackgroundSize::InitFromCSS(std::string_view text) {
    // A keyword also resets the coordinate, so that earlier lengths do not linger and affect a
    // later comparison.
    if (const auto keyword = ParseKeyword<BackgroundSizeValue>(text)) {
        *this = {{}, *keyword};
        return true;
    }
    if (!coord.InitFromCSS(text)) return false;
    sizeValue = BackgroundSizeValue::kExplicit;
    return true;
}

std::string BackgroundSize::GetCSS() const {
    return sizeValue == BackgroundSizeValue::kExplicit ? coord.GetCSS() : std::string(KeywordOf(sizeValue));
}

std::string BackgroundSize::GetWebCSS() const {
    return sizeValue == BackgroundSizeValue::kExplicit ? coord.GetWebCSS() : GetCSS();
}

void BackgroundSize::Serialize(TFLayoutPB::BackgroundSize* message) const {
    coord.Serialize(message->mutable_coord());
    message->set_sizevalue(static_cast<int>(sizeValue));
}

bool BackgroundSize::Deserialize(const TFLayoutPB::BackgroundSize& message) {
    if (!message.has_sizevalue() || !coord.Deserialize(message.coord())) return false;
    sizeValue = BackgroundSizeValue{message.sizevalue()};
    return true;
}

bool BackgroundSize::operator==(const BackgroundSize& other) const {
    if (sizeValue != other.sizeValue) return false;
    // Numbers behind a keyword other than "auto" still count here, and `Deserialize` can bring
    // such numbers in.
    return sizeValue == BackgroundSizeValue::kAuto ||
           (coord.x.value == other.coord.x.value && coord.y.value == other.coord.y.value);
}

}  // namespace TFStyle
