/*
 * Reads, writes and stores a pair of lengths by handing each half to `Length`, with the horizontal
 * one first.
 */
#include "engine/style/values/Coordinate.h"

#include "engine/Zelto/TFLayout/ProtoBuf/Style.pb.h"
#include "engine/style/values/CSSText.h"

namespace TFStyle {

bool Coordinate::InitFromCSS(std::string_view text) {
    const std::vector<std::string_view> words = SplitCSS(text);
    Coordinate read;
    // With one word, front and back are the same, so "50%" sets both halves. Reading into a
    // separate value keeps a bad second word from leaving a half-changed pair.
    if (words.size() > 2 || !read.x.InitFromCSS(words.front()) || !read.y.InitFromCSS(words.back())) return false;
    *this = read;
    return true;
}

std::string Coordinate::GetCSS() const { return x.GetCSS() + ' ' + y.GetCSS(); }
std::string Coordinate::GetWebCSS() const { return x.GetWebCSS() + ' ' + y.GetWebCSS(); }
std::string Coordinate::GetXWPCSS() const { return x.GetXWPCSS() + ' ' + y.GetXWPCSS(); }

void Coordinate::Serialize(TFLayoutPB::Coord* message) const {
    x.Serialize(message->mutable_x());
    y.Serialize(message->mutable_y());
}

bool Coordinate::Deserialize(const TFLayoutPB::Coord& message) {
    // This check has to come before the reset, which clears old values that absent fields would
    // otherwise keep.
    if (!message.has_x() || !message.has_y()) return false;
    *this = {};
    return x.Deserialize(message.x()) && y.Deserialize(message.y());
}

}  // namespace TFStyle
