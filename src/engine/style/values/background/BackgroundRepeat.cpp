/*
 * Reads, prints and stores the repetition of a background image as one keyword for each axis. The
 * shorthands exist only on input: "repeat-x" becomes `kRepeat` for x and `kNoRepeat` for y, and
 * `GetCSS` prints that as two words.
 */
#include "engine/style/values/background/BackgroundRepeat.h"

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/values/CSSText.h"

namespace TFStyle {

BackgroundRepeatValue BackgroundRepeat::ParseValue(std::string_view word) {
    return ParseKeyword<BackgroundRepeatValue>(word).value_or(BackgroundRepeatValue::kUnset);
}

std::string BackgroundRepeat::PrintValue(BackgroundRepeatValue value) { return std::string(KeywordOf(value)); }

bool BackgroundRepeat::InitFromCSS(std::string_view text) {
    using enum BackgroundRepeatValue;
    const std::vector<std::string_view> words = SplitCSS(text);
    if (words.size() > 2) return false;

    // The shorthands have to be tested first, because the last branch would hand "repeat-x" to
    // both axes. There a single word is both front and back, so it sets x and y alike.
    if (text == "repeat-x") {
        *this = {kRepeat, kNoRepeat};
    } else if (text == "repeat-y") {
        *this = {kNoRepeat, kRepeat};
    } else {
        *this = {ParseValue(words.front()), ParseValue(words.back())};
    }
    return true;
}

std::string BackgroundRepeat::GetCSS() const { return PrintValue(x) + ' ' + PrintValue(y); }

void BackgroundRepeat::Serialize(TFLayoutPB::BackgroundRepeat* message) const {
    message->set_x(static_cast<int>(x));
    message->set_y(static_cast<int>(y));
}

bool BackgroundRepeat::Deserialize(const TFLayoutPB::BackgroundRepeat& message) {
    *this = {BackgroundRepeatValue{message.x()}, BackgroundRepeatValue{message.y()}};
    return true;
}

}  // namespace TFStyle
