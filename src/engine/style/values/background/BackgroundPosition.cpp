/*
 * Reads, prints and stores a position that is either a pair of keywords or an explicit coordinate,
 * with `positionValue` telling which one counts. Printing follows that code, and the conversion to
 * `Coordinate` turns keywords into percentages. Storing writes the coordinate next to the code, so
 * numbers left behind a keyword are stored too.
 */
#include "engine/style/values/background/BackgroundPosition.h"

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/values/CSSText.h"

namespace TFStyle {

bool BackgroundPosition::InitFromCSS(std::string_view text) {
    if (const auto keywords = ParseKeyword<BackgroundPositionValue>(text)) {
        positionValue = *keywords;
        return true;
    }
    const std::vector<std::string_view> words = SplitCSS(text);
    // The lengths are read straight into `coord`, so a bad second word leaves the new x behind;
    // the code changes only once both have been read.
    if (words.size() != 2 || !coord.x.InitFromCSS(words[0]) || !coord.y.InitFromCSS(words[1])) return false;
    positionValue = BackgroundPositionValue::kExplicit;
    return true;
}

std::string BackgroundPosition::GetCSS() const {
    return positionValue == BackgroundPositionValue::kExplicit ? coord.GetCSS() : std::string(KeywordOf(positionValue));
}

std::string BackgroundPosition::GetWebCSS() const {
    return positionValue == BackgroundPositionValue::kExplicit ? coord.GetWebCSS() : GetCSS();
}

BackgroundPosition::operator Coordinate() const {
    using enum BackgroundPositionValue;
    switch (positionValue) {
        // An unset position counts as the top left corner.
        case kUnset:
        case kLeftTop: return Coordinate::Percent(0, 0);
        case kLeftCenter: return Coordinate::Percent(0, 50);
        case kLeftBottom: return Coordinate::Percent(0, 100);
        case kRightTop: return Coordinate::Percent(100, 0);
        case kRightCenter: return Coordinate::Percent(100, 50);
        case kRightBottom: return Coordinate::Percent(100, 100);
        case kCenterTop: return Coordinate::Percent(50, 0);
        case kCenterCenter: return Coordinate::Percent(50, 50);
        case kCenterBottom: return Coordinate::Percent(50, 100);
        // Reached by `kExplicit`, whose coordinate goes out with its own units.
        default: return coord;
    }
}

void BackgroundPosition::Serialize(TFLayoutPB::BackgroundPosition* message) const {
    coord.Serialize(message->mutable_coord());
    message->set_positionvalue(static_cast<int>(positionValue));
}

bool BackgroundPosition::Deserialize(const TFLayoutPB::BackgroundPosition& message) {
    if (!message.has_positionvalue() || !coord.Deserialize(message.coord())) return false;
    positionValue = BackgroundPositionValue{message.positionvalue()};
    return true;
}

}  // namespace TFStyle
