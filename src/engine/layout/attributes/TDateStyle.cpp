/*
 * Moves a date style to and from a stream as untagged values, so both methods must keep the same
 * order: the four elements first, then all five separators.
 */
#include "engine/layout/attributes/TDateStyle.h"

namespace Zelto {

void TDateStyle::Read(SwapIStream& in) {
    in >> format >> charStyle >> monthStyle >> dayStyle >> separator;
    for (auto& element : DateElement) element = International::DateElement{in.Read<uint8_t>()};
    for (auto& text : DateElementSep) in >> text;
}

void TDateStyle::Write(SwapOStream& out) const {
    out << format << charStyle << monthStyle << dayStyle << separator;
    for (auto element : DateElement) out << static_cast<uint8_t>(element);
    for (const auto& text : DateElementSep) out << text;
}

}  // namespace Zelto
