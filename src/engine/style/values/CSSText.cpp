#include "engine/style/values/CSSText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "basekit/text/unistring.h"

namespace TFStyle {
namespace {

constexpr int kSignificantDigits = 6;

/// Takes white space and a sign off the front of `text`; true for a minus.
bool TakeSign(std::string_view& text) {
    text.remove_prefix(std::min(text.find_first_not_of(kCSSWhiteSpace), text.size()));
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    return negative;
}

}  // namespace

std::string FormatCSSNumber(double number) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, std::end(buffer), number, std::chars_format::general, kSignificantDigits).ptr;
    return {buffer, end};
}

std::optional<double> ReadCSSNumber(std::string_view text) {
    const bool negative = TakeSign(text);
    // Also keeps out "inf", "nan" and a second sign.
    if (text.find_first_of("0123456789.") != 0) return std::nullopt;

    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc::invalid_argument) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        const bool tiny = std::find(text.data(), end, '-') != end;
        number = tiny ? 0 : std::numeric_limits<double>::max();
    }
    return negative ? -number : number;
}

int ReadCSSInteger(std::string_view text, int base) {
    using Limits = std::numeric_limits<int>;
    const bool negative = TakeSign(text);
    unsigned magnitude = 0;
    const auto error = std::from_chars(text.data(), text.data() + text.size(), magnitude, base).ec;
    if (error == std::errc::result_out_of_range || magnitude > unsigned{Limits::max()}) {
        return negative ? Limits::min() : Limits::max();
    }
    return negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
}

std::vector<std::string_view> SplitCSS(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> pieces;
    for (;;) {
        const std::size_t end = text.find_first_of(separators);
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return pieces;
        text.remove_prefix(end + 1);
    }
}

std::string_view GetNextItem(std::string_view& rest) {
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    std::size_t length = 0;
    for (std::ptrdiff_t depth = 0; length < rest.size() && (depth != 0 || rest[length] != ','); ++length) {
        if (rest[length] == '(') ++depth;
        if (rest[length] == ')') --depth;
    }
    const std::string_view item = rest.substr(0, length);
    rest.remove_prefix(length);
    return item;
}

std::vector<std::string_view> SplitCSSList(std::string_view text) {
    std::vector<std::string_view> items{GetNextItem(text)};
    while (!text.empty()) {
        text.remove_prefix(1);
        items.push_back(GetNextItem(text));
    }
    return items;
}

std::string_view TrimCSS(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kCSSWhiteSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kCSSWhiteSpace) - first + 1);
}

std::optional<CSSFunction> CSSFunction::Parse(std::string_view text) {
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos || open > close) return std::nullopt;
    return CSSFunction{text.substr(0, open), text.substr(open + 1, close - open - 1)};
}

namespace {

/// A CSS escape of a code point: a backslash, its hexadecimal number and the blank that ends it.
void AppendEscape(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += '\\';
    if (byte >= 0x10) out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
    out += ' ';
}

bool IsASCIIAlphanumeric(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
}

}  // namespace

std::string EscapeCSSIdentifier(std::string_view name) {
    std::string escaped;
    for (const char character : name) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7F) {
            AppendEscape(escaped, byte);
        } else if (byte >= 0x80 || byte == '-' || byte == '_' || IsASCIIAlphanumeric(byte)) {
            // Multi-byte characters stand for themselves in identifiers.
            escaped += static_cast<char>(byte);
        } else {
            (escaped += '\\') += static_cast<char>(byte);
        }
    }
    return escaped;
}

std::string QuoteCSSString(std::string_view text) {
    std::string quoted = "\"";
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7F) {
            AppendEscape(quoted, byte);
        } else {
            if (character == '"' || character == '\\') quoted += '\\';
            quoted += character;
        }
    }
    return quoted + '"';
}

std::string EscapeCSSArgument(std::string_view text) {
    std::string escaped;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char character = text[at];
        const auto byte = static_cast<unsigned char>(character);
        // A reader trims the blanks around an argument.
        const bool inner = at != 0 && at + 1 != text.size();
        const bool plain = byte >= 0x80 || IsASCIIAlphanumeric(byte) || (character == ' ' && inner) ||
                           std::string_view("-_.,;").find(character) != std::string_view::npos;
        if (plain) {
            escaped += character;
        } else {
            AppendEscape(escaped, byte);
        }
    }
    return escaped;
}

std::string UnescapeCSS(std::string_view text) {
    static constexpr char32_t kReplacement = 0xFFFD;
    std::string plain;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] != '\\' || at + 1 == text.size()) {
            plain += text[at++];
            continue;
        }
        ++at;
        std::size_t digits = 0;
        char32_t code = 0;
        while (digits < 6 && at + digits < text.size() &&
               std::isxdigit(static_cast<unsigned char>(text[at + digits]))) {
            code = code * 16 + static_cast<char32_t>(ReadCSSInteger(text.substr(at + digits, 1), 16));
            ++digits;
        }
        if (digits == 0) {
            plain += text[at++];
            continue;
        }
        at += digits;
        if (at < text.size() && std::string_view(" \t\n\r\f").find(text[at]) != std::string_view::npos) ++at;
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = kReplacement;
        plain += Zelto::unistring::FromCodePoint(code).ToUTF8();
    }
    return plain;
}

}  // namespace TFStyle
