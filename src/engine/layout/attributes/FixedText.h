#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <string_view>

#include "basekit/stream/SwapIStream.h"
#include "basekit/stream/SwapOStream.h"

namespace Zelto {

/// A text in a fixed array of code units. It ends at the first zero or with the array; what lies beyond its end is
/// stored but never compared.
template <size_t N>
struct FixedText {
    /// Keeps as much of the text as fits.
    FixedText& operator=(std::u16string_view text) {
        units = {};
        text.copy(units.data(), N);
        return *this;
    }

    std::u16string_view view() const { return {units.begin(), std::ranges::find(units, u'\0')}; }
    operator std::u16string_view() const { return view(); }

    friend bool operator==(const FixedText& a, const FixedText& b) { return a.view() == b.view(); }
    friend std::strong_ordering operator<=>(const FixedText& a, const FixedText& b) { return a.view() <=> b.view(); }

    friend SwapOStream& operator<<(SwapOStream& out, const FixedText& text) {
        return out.WriteUnits({text.units.data(), N}, N);
    }
    friend SwapIStream& operator>>(SwapIStream& in, FixedText& text) {
        for (char16_t& unit : text.units) in >> unit;
        return in;
    }

    std::array<char16_t, N> units{};
};

}  // namespace Zelto
