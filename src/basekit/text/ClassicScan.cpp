/*
 * Matches text against a small scanf-like format without consulting the locale. Scan walks the
 * format one piece at a time while `at` marks the place in the text, and ReadInt moves that mark
 * only when it yields a number. Results stored before a mismatch stay, and later targets are left
 * untouched.
 */
#include "basekit/text/ClassicScan.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace Zelto::ClassicScan {
namespace {

/// White space of the classic locale.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipSpace(std::string_view text, size_t at) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at;
}

/// An int of at most `width` characters at `at`, which moves past it.
std::optional<int> ReadInt(std::string_view text, size_t& at, size_t width) {
    // Needs `at` within the text. The sign uses up width: two characters of "-123" give -1 and
    // leave "23".
    const size_t end = at + std::min(width, text.size() - at);
    size_t digits = at;
    const bool negative = digits < end && text[digits] == '-';
    if (digits < end && (text[digits] == '-' || text[digits] == '+')) ++digits;
    size_t stop = digits;
    while (stop < end && IsDigit(text[stop])) ++stop;
    // A sign without digits is no number.
    if (stop == digits) return std::nullopt;

    uint64_t magnitude = 0;
    if (std::from_chars(text.data() + digits, text.data() + stop, magnitude).ec != std::errc()) return std::nullopt;
    // A negative int reaches one further: -2147483648 is accepted, 2147483648 is not.
    const uint64_t limit = uint64_t{std::numeric_limits<int>::max()} + (negative ? 1 : 0);
    if (magnitude > limit) return std::nullopt;
    at = stop;
    return negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
}

}  // namespace

int Scan(std::string_view text, std::string_view format, std::initializer_list<int*> values) {
    // "%d" and "%n" draw on the same list. "12:34" read by "%d:%d%n" stores 12, 34 and 5 but
    // returns 2, so a caller that needs the last value should preset it to notice an early stop.
    auto next = values.begin();
    int stored = 0;
    size_t at = 0;
    for (size_t piece = 0; piece < format.size(); ++piece) {
        const char c = format[piece];
        if (IsSpace(c)) {
            at = SkipSpace(text, at);
            continue;
        }
        if (c != '%') {
            if (at >= text.size() || text[at] != c) return stored;
            ++at;
            continue;
        }
        size_t width = 0;
        while (piece + 1 < format.size() && IsDigit(format[piece + 1])) width = width * 10 + (format[++piece] - '0');
        const char conversion = piece + 1 < format.size() ? format[++piece] : '\0';
        // Tested before either conversion stores, so a format with more conversions than targets
        // stops here.
        if (next == values.end()) return stored;
        if (conversion == 'n') {
            **next++ = static_cast<int>(at);
            continue;
        }
        if (conversion != 'd') return stored;
        // Skipped before ReadInt measures the width, so the spaces do not count towards it.
        at = SkipSpace(text, at);
        const std::optional<int> value = ReadInt(text, at, width == 0 ? text.size() : width);
        if (!value) return stored;
        **next++ = *value;
        ++stored;
    }
    return stored;
}

}  // namespace Zelto::ClassicScan
