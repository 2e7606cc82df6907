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

/// The name without the quotes around it and the backslashes that escape its characters, when it is one quoted
/// string; else none.
std::optional<std::string> Unquoted(std::string_view name) {
    if (!name.starts_with('"')) return std::nullopt;
    std::string bare;
    for (size_t i = 1; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 1 < name.size()) {
            bare += name[++i];
        } else if (name[i] == '"') {
            return i + 1 == name.size() ? std::optional(bare) : std::nullopt;
        } else {
            bare += name[i];
        }
    }
    return std::nullopt;
}

/// A name in words that need encoding as the words of its text alone, the quotes around it left out; none for a name
/// that can stand as it is written.
std::optional<std::string> EncodedName(std::string_view name) {
    const std::optional<std::string> bare = Unquoted(name);
    const std::string_view text = bare ? std::string_view(*bare) : name;
    std::string encoded = GenerateBase64StringIfNeeded(text);
    if (encoded == text) return std::nullopt;
    return encoded;
}

/// Quotes a name that would otherwise be read as part of the address, or as several.
std::string DisplayName(std::string_view name) {
    if (std::optional<std::string> encoded = EncodedName(name)) return *std::move(encoded);
    if (Unquoted(name) || (name.find_first_of(kSpecials) == npos && name.find('.') == npos)) return std::string(name);
    std::string quoted = "\"";
    for (char c : name) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

/// The text of a name of words and quoted strings as a reader shows it, without the quotes and the backslashes that
/// escape characters inside them; none when a quote is left open.
std::optional<std::string> PhraseText(std::string_view phrase) {
    std::string text;
    bool quoted = false;
    for (size_t i = 0; i < phrase.size(); ++i) {
        if (phrase[i] == '"') {
            quoted = !quoted;
        } else if (quoted && phrase[i] == '\\' && i + 1 < phrase.size()) {
            text += phrase[++i];
        } else {
            text += phrase[i];
        }
    }
    if (quoted) return std::nullopt;
    return text;
}

/// The display name that stands before the address of an entry, with the blanks that follow it. A name that needs
/// encoding is encoded as its reader would show it, so that quotes in part of it, as in "Jöhn" Smith, are not read as
/// part of the name.
std::string NameBeforeAddress(std::string_view name) {
    const size_t end = name.find_last_not_of(" \t");
    if (end == npos) return std::string(name);
    const std::optional<std::string> text = PhraseText(name.substr(0, end + 1));
    const std::string_view shown = text ? std::string_view(*text) : name.substr(0, end + 1);
    const std::string encoded = GenerateBase64StringIfNeeded(shown);
    return encoded == shown ? std::string(name) : encoded + ' ';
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

size_t FindOutsideQuotes(std::string_view text, std::string_view characters, size_t from) {
    bool quoted = false;
    for (size_t i = from; i < text.size(); ++i) {
        if (quoted && text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && characters.find(text[i]) != npos) {
            return i;
        }
    }
    return npos;
}

std::string ConvertEmailAddress(std::string_view entry) {
    if (HasLineBreak(entry)) return std::string(entry);
    const size_t open = FindOutsideQuotes(entry, "<");
    if (open == npos) return std::string(entry);
    std::string converted = NameBeforeAddress(entry.substr(0, open)) + '<';
    entry.remove_prefix(open + 1);
    if (const size_t second = entry.find('<'); second != npos) {
        converted += GenerateBase64StringIfNeeded(entry.substr(0, second)) + '<';
        entry.remove_prefix(second + 1);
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
