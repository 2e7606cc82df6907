#include "engine/mail/MailText.h"

#include <algorithm>

#include "basekit/crypto/ConversionUtils.h"

namespace Zelto::TFMail {
namespace {

constexpr size_t npos = std::string_view::npos;
constexpr const char* strEmailPrefix = "=?UTF-8?B?";
constexpr const char* strEmailSuffix = "?=";
constexpr std::string_view kSpecials = "\"(),/:;<>@[\\]";
constexpr size_t kMaxAddressLength = 320;

/// Beyond this a word, with the name of its header or an address beside it, might not fit on one line of at most 998
/// characters.
constexpr size_t kLongestWord = 600;
/// Beyond this two neighbouring words might not fit on one line together.
constexpr size_t kLongestWordPair = 900;
/// For the 75 characters that an encoded word may have where it has to be split.
constexpr size_t kMaxBytesPerWord = 45;

bool IsPrintableASCII(unsigned char c) { return c >= ' ' && c < 127; }
bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

/// Whether the mail library would break a word of the text where the line ends, so that a reader finds a blank in it
/// or loses the one before it. The library measures a word from where the word before it ended, even when it then
/// starts the word on a line of its own, so a word has to fit on a line beside the one before it too.
bool HasOverlongWord(std::string_view text) {
    size_t previous = 0;
    size_t run = 0;
    for (const char c : text) {
        if (c != ' ') {
            ++run;
            if (run > kLongestWord || previous + run > kLongestWordPair) return true;
        } else if (run != 0) {
            previous = run;
            run = 0;
        }
    }
    return false;
}

/// Quotes a name that would otherwise be read as part of the address, or as several.
std::string DisplayName(std::string_view name) {
    const std::string encoded = GenerateBase64StringIfNeeded(name);
    const bool isQuoted =
        name.starts_with('"') && name.find_first_of("\"\\", 1) == name.size() - 1 && name.ends_with('"');
    if (encoded != name || isQuoted || (name.find_first_of(kSpecials) == npos && name.find('.') == npos))
        return encoded;
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

std::string GenerateBase64String(std::string_view text) {
    return strEmailPrefix + ConversionUtils::ConvertToBase64(text) + strEmailSuffix;
}

std::string GenerateBase64StringIfNeeded(std::string_view text) {
    if (std::ranges::all_of(text, IsPrintableASCII) && !HasOverlongWord(text)) return std::string(text);
    std::string word = GenerateBase64String(text);
    if (word.size() <= kLongestWord) return word;

    // A header line that grows too long is broken wherever the limit falls, which would cut the word in two. Encoded
    // words that follow each other are read as one text, so a very long text is split between characters.
    std::string words;
    while (!text.empty()) {
        size_t length = std::min(text.size(), kMaxBytesPerWord);
        while (length < text.size() && length > 1 && IsContinuationByte(text[length])) --length;
        if (!words.empty()) words += ' ';
        words += GenerateBase64String(text.substr(0, length));
        text.remove_prefix(length);
    }
    return words;
}

std::string ConvertEmailAddress(std::string_view entry) {
    if (HasLineBreak(entry)) return std::string(entry);
    std::string converted;
    for (int bracket = 0; bracket < 2 && entry.find('<') != npos; ++bracket) {
        const size_t position = entry.find('<');
        converted += GenerateBase64StringIfNeeded(entry.substr(0, position)) + '<';
        entry.remove_prefix(position + 1);
    }
    return converted.append(entry);
}

std::string CombineEmail(std::string_view name, std::string_view address) {
    if (name.empty()) return ConvertEmailAddress(address);
    if (address.empty()) return GenerateBase64StringIfNeeded(name);
    return DisplayName(name) + '<' + ConvertEmailAddress(address) + '>';
}

bool ValidateString(std::string_view domain) {
    if (domain.empty() || domain.starts_with('.') || domain.ends_with('.') || domain.find("..") != npos) return false;
    return std::ranges::all_of(domain,
                               [](char c) { return IsPrintableASCII(c) && c != ' ' && kSpecials.find(c) == npos; });
}

std::optional<std::string> ExtractDomainInfo(std::string_view address) {
    const size_t at = address.find('@');
    if (at == npos || !ValidateString(address.substr(at + 1))) return std::nullopt;
    return std::string(address.substr(at + 1));
}

bool HasLineBreak(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != npos; }

std::optional<std::string> EnvelopeAddress(std::string_view entry) {
    if (HasLineBreak(entry)) return std::nullopt;
    if (const size_t open = entry.rfind('<'); open != npos) {
        entry = entry.substr(open + 1, entry.find('>', open) - open - 1);
    }
    entry.remove_prefix(std::min(entry.find_first_not_of(" \t"), entry.size()));
    entry = entry.substr(0, entry.find_last_not_of(" \t") + 1);

    const auto endsWord = [](unsigned char c) { return c <= ' ' || c == '>'; };
    if (entry.size() > kMaxAddressLength || std::ranges::any_of(entry, endsWord)) return std::nullopt;
    return std::string(entry);
}

}  // namespace Zelto::TFMail
