/*
 * Reads and prints either "invert" or a colour, with the mode telling which one counts.
 */
#include "engine/style/values/OutlineColor.h"

namespace TFStyle {

bool OutlineColor::InitFromCSS(std::string_view text) {
    if (text == "invert") {
        *this = {kNoColor, Mode::kInvert};
        return true;
    }
    // A failed read leaves both colour and mode unchanged.
    if (!color.InitFromCSS(text)) return false;
    mode = Mode::kColor;
    return true;
}

std::string OutlineColor::GetCSS() const {
    if (mode == Mode::kInvert) return "invert";
    return mode == Mode::kColor ? color.GetCSS() : std::string();
}

}  // namespace TFStyle
