#pragma once

// The text forms of addresses and header values. All texts are UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace Zelto {

inline constexpr std::string_view strTFName = "Tessaform";

namespace TFMail {

inline constexpr std::string_view SEPARATORS = ";,\r";
inline constexpr const char* DEST_CHARSET = "UTF-8";

/// The text as one RFC 2047 encoded word.
std::string GenerateBase64String(std::string_view text);
/// The text unless it is printable ASCII in words that fit on a line, each beside the one before it too, else as one
/// encoded word, or several separated by blanks for a text too long for one line.
std::string GenerateBase64StringIfNeeded(std::string_view text);

/// Where the first of the characters stands outside the quoted strings of the text, from `from` on; npos for nowhere.
size_t FindOutsideQuotes(std::string_view text, std::string_view characters, size_t from = 0);

/// Encodes the display name of "Name <address>" if it needs that: the words of the name alone, without the quotes
/// around it, followed by a blank. A name of plain ASCII stays as it is written, and so does an entry with a line
/// break, to be refused later.
std::string ConvertEmailAddress(std::string_view entry);
/// The header form of a sender, of whom either text may be empty.
std::string CombineEmail(std::string_view name, std::string_view address);

/// Whether a domain is fit for a message id.
bool ValidateString(std::string_view domain);
/// What follows the first "@", when that is such a domain.
std::optional<std::string> ExtractDomainInfo(std::string_view address);

/// Whether the text could end a header or a command early.
bool HasLineBreak(std::string_view text);
/// The bare address of an entry, for the SMTP envelope; none when that would not be one safe word.
std::optional<std::string> EnvelopeAddress(std::string_view entry);

}  // namespace TFMail
}  // namespace Zelto
