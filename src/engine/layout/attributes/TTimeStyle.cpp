/*
 * Reads, writes and orders time styles. The reserved byte goes through the stream unchanged but
 * stays out of the key, and since equality is built on the ordering, two styles that differ only
 * in that byte are equal.
 */
#include "engine/layout/attributes/TTimeStyle.h"

#include <tuple>

namespace Zelto {

void TTimeStyle::Read(SwapIStream& in) {
    in >> flags >> charStyle >> hourStyle >> minsecStyle >> reserved >> separator >> amString >> pmString >> ampmString;
}

void TTimeStyle::Write(SwapOStream& out) const {
    out << flags << charStyle << hourStyle << minsecStyle << reserved << separator << amString << pmString
        << ampmString;
}

std::strong_ordering operator<=>(const TTimeStyle& a, const TTimeStyle& b) {
    const auto key = [](const TTimeStyle& style) {
        return std::tie(style.flags, style.charStyle, style.hourStyle, style.minsecStyle, style.separator,
                        style.amString, style.pmString, style.ampmString);
    };
    return key(a) <=> key(b);
}

}  // namespace Zelto
