#pragma once

// Reading and printing the pieces of CSS values. Nothing here depends on the process's locale.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TFStyle {

/// The browser family for which web-client CSS is written.
enum class XWPClientType : int {
    kWebKit = 0,     ///< Takes the "-webkit-" forms.
    kMicrosoft = 1,  ///< Takes the "-ms-" forms.
    kOther = 2,      ///< Is given the image declarations of both.
};

inline constexpr std::string_view kCSSWhiteSpace = " \t\n\v\f\r";

/// A number with at most six significant digits, in exponent form when very large or small: "12.5", "1.23457e+06".
std::string FormatCSSNumber(double number);

/// The decimal number at the front of `text`, after any white space; the "e" of "1.5em" is no exponent.
std::optional<double> ReadCSSNumber(std::string_view text);

/// The integer at the front of `text`, after any white space: 0 when there is none, the nearest int when too large.
int ReadCSSInteger(std::string_view text, int base = 10);

/// The pieces between any of the `separators`, empty ones included; there is always at least one.
std::vector<std::string_view> SplitCSS(std::string_view text, std::string_view separators = " ");

/// Takes the next item of a comma-separated list off `rest`, leaving its comma: spaces before it are dropped, those
/// after it are not, and commas inside parentheses belong to it.
std::string_view GetNextItem(std::string_view& rest);

/// All items of such a list, empty ones included; there is always at least one.
std::vector<std::string_view> SplitCSSList(std::string_view text);

std::string_view TrimCSS(std::string_view text);

/// `name` as the rest of a CSS identifier that begins with a letter, matching exactly that name: whatever could end the
/// identifier, or the selector and rule around it, is escaped.
std::string EscapeCSSIdentifier(std::string_view name);

/// `text` in double quotes as a CSS string, which nothing in it can end.
std::string QuoteCSSString(std::string_view text);

/// `text` as an argument of a function, which nothing in it can end, open or quote: every character but letters,
/// digits, blanks between others, "-", "_", ".", ",", ";" and multi-byte characters is written as an escape.
std::string EscapeCSSArgument(std::string_view text);

/// The characters that the escapes of `text` stand for, as CSS reads them; a hexadecimal escape takes one blank after
/// it, and one of no character or past Unicode stands for U+FFFD.
std::string UnescapeCSS(std::string_view text);

/// The texts that `print` gives for the items, with `separator` between them.
template <class Items, class Print>
std::string JoinCSS(const Items& items, std::string_view separator, Print print) {
    std::string text;
    std::string_view before;
    for (const auto& item : items) {
        text.append(before).append(print(item));
        before = separator;
    }
    return text;
}

/// A text of the form name(argument), cut at its first "(" and its last ")".
struct CSSFunction {
    /// Nothing when either parenthesis is missing. The result views `text`.
    static std::optional<CSSFunction> Parse(std::string_view text);

    std::string_view name;
    std::string_view argument;
};

}  // namespace TFStyle
