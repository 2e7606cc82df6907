#include "engine/impexp/spreadsheet/xmlparse/LexicalCast.h"

#include <charconv>
#include <limits>

namespace Zelto::tools {

// These read and write as a standard stream in the classic locale does, without the cost of making one for every
// cell: the reader converts millions of values.
namespace {

bool IsStreamSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// Where the text begins once leading white space is skipped.
const char* SkipSpace(const char* begin, const char* end) {
    while (begin < end && IsStreamSpace(*begin)) ++begin;
    return begin;
}

/// A whole number with an optional sign. A stream reads a negative number into an unsigned type by wrapping it
/// round, and fails (giving 0 here) on a number that does not fit.
template <typename Integer>
Integer ReadInteger(const std::string& text) {
    const char* begin = SkipSpace(text.data(), text.data() + text.size());
    const char* end = text.data() + text.size();
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-')) negative = *begin++ == '-';
    using Magnitude = std::make_unsigned_t<Integer>;
    Magnitude magnitude = 0;
    const auto [stop, error] = std::from_chars(begin, end, magnitude);
    if (error != std::errc() || stop == begin) return 0;
    if constexpr (std::is_unsigned_v<Integer>) {
        return negative ? static_cast<Integer>(-magnitude) : magnitude;
    } else {
        const Magnitude limit = static_cast<Magnitude>(std::numeric_limits<Integer>::max()) + (negative ? 1 : 0);
        if (magnitude > limit) return 0;
        return negative ? static_cast<Integer>(-static_cast<int64_t>(magnitude)) : static_cast<Integer>(magnitude);
    }
}

/// The span of digits, point and exponent that a stream takes for a floating-point number; empty when what it takes
/// cannot be converted whole (a lone point, an exponent without digits).
std::string_view FloatSpan(const char* begin, const char* end) {
    const char* p = begin;
    bool digits = false;
    while (p < end && IsDigit(*p)) digits = ++p;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && IsDigit(*p)) digits = ++p;
    }
    if (!digits) return {};
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        bool exponent = false;
        while (p < end && IsDigit(*p)) exponent = ++p;
        if (!exponent) return {};
    }
    return {begin, static_cast<size_t>(p - begin)};
}

/// As printf's "%g" in the classic locale, with its six significant digits.
std::string WriteGeneral(double value) {
    constexpr int kStreamPrecision = 6;
    char text[32];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, kStreamPrecision);
    return std::string(text, error == std::errc() ? end : text);
}

}  // namespace

template <>
uint64_t lexical_cast<uint64_t, std::string>(const std::string& source) {
    return ReadInteger<uint64_t>(source);
}

template <>
uint64_t lexical_cast<uint64_t, const char*>(const char* const& source) {
    return source ? ReadInteger<uint64_t>(source) : 0;
}

template <>
int32_t lexical_cast<int32_t, std::string>(const std::string& source) {
    return ReadInteger<int32_t>(source);
}

template <>
float lexical_cast<float, std::string>(const std::string& source) {
    const char* end = source.data() + source.size();
    const char* begin = SkipSpace(source.data(), end);
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-')) negative = *begin++ == '-';
    const std::string_view span = FloatSpan(begin, end);
    if (span.empty()) return 0;
    float value = 0;
    const auto [stop, error] = std::from_chars(span.data(), span.data() + span.size(), value);
    if (error != std::errc() || stop != span.data() + span.size()) return 0;
    return negative ? -value : value;
}

template <>
std::string lexical_cast<std::string, float>(const float& source) {
    return WriteGeneral(source);
}

template <>
std::string lexical_cast<std::string, double>(const double& source) {
    return WriteGeneral(source);
}

template <>
std::string lexical_cast<std::string, uint64_t>(const uint64_t& source) {
    return std::to_string(source);
}

template <>
std::string lexical_cast<std::string, uint32_t>(const uint32_t& source) {
    return std::to_string(source);
}

}  // namespace Zelto::tools
