/*
 * Reads, writes and orders number styles, and converts the negative colour between one number and
 * its four stored bytes.
 */
#include "engine/layout/attributes/TNumericStyle.h"

#include <bit>
#include <tuple>

namespace Zelto {

uint32_t TNumericStyle::GetNegativeColor() const {
    uint32_t color = 0;
    for (uint8_t byte : negativeColor) color = color << 8 | byte;
    return color;
}

void TNumericStyle::SetNegativeColor(uint32_t color) {
    // Each turn brings the top byte to the bottom, where the cast takes it: 0x11223344 becomes
    // 0x22334411 and gives 0x11 first, then 0x22.
    for (uint8_t& byte : negativeColor) byte = static_cast<uint8_t>(color = std::rotl(color, 8));
}

void TNumericStyle::Read(SwapIStream& in) {
    in >> flags >> charStyle >> negativeStyle >> currencySymbol >> thousandsSep >> decimalPoint;
    in.ReadBytes(negativeColor.data(), negativeColor.size());
    in >> decimalDigits >> trueString >> falseString;
}

void TNumericStyle::Write(SwapOStream& out) const {
    out << flags << charStyle << negativeStyle << currencySymbol << thousandsSep << decimalPoint;
    out.WriteBytes(negativeColor.data(), negativeColor.size());
    out << decimalDigits << trueString << falseString;
}

std::strong_ordering operator<=>(const TNumericStyle& a, const TNumericStyle& b) {
    const auto key = [](const TNumericStyle& style) {
        // A tuple of values, not of references, because the views and the converted colour are
        // temporaries. The flags weigh most and the texts least.
        return std::tuple(style.flags, style.charStyle, style.negativeStyle, style.thousandsSep, style.decimalPoint,
                          std::bit_cast<int32_t>(style.negativeColor), style.decimalDigits, style.currencySymbol.view(),
                          style.trueString.view(), style.falseString.view());
    };
    return key(a) <=> key(b);
}

}  // namespace Zelto
