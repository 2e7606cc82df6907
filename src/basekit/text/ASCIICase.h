#pragma once

#include <cstddef>
#include <string_view>

/// The case of the letters A to Z alone, whatever the locale of the process. The C library's tolower, toupper and
/// strcasecmp follow that locale, which is the host's, and under a Turkish one leave I and i as they are.
namespace Zelto::ASCIICase {

/// A to Z in the other case; any other unit as it is.
template <class Unit>
constexpr Unit ToLower(Unit c) {
    return c >= 'A' && c <= 'Z' ? static_cast<Unit>(c + ('a' - 'A')) : c;
}
template <class Unit>
constexpr Unit ToUpper(Unit c) {
    return c >= 'a' && c <= 'z' ? static_cast<Unit>(c - ('a' - 'A')) : c;
}

/// Whether the texts are the same but for the case of the letters A to Z.
constexpr bool Equal(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (size_t i = 0; i < left.size(); ++i) {
        if (ToLower(left[i]) != ToLower(right[i])) return false;
    }
    return true;
}

}  // namespace Zelto::ASCIICase
