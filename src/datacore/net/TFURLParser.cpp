/*
 * Splits a URL into scheme, host, port, path and query in one pass of the constructor, and
 * converts percent escapes. It is lenient: text without a scheme is read as starting with the
 * host, and a malformed escape is kept as plain text.
 */
#include "datacore/net/TFURLParser.h"

#include "basekit/crypto/ConversionUtils.h"

namespace Zelto {
namespace {

constexpr std::u16string_view kAuthorityEnd = u"/?#";

// Setting bit 0x20 turns an ASCII capital into its small letter, so one range covers both.
bool IsLetterOrDigit(char32_t c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

/// The position of the colon that ends the scheme, or `npos`.
size_t SchemeEnd(const unistring& url) {
    size_t end = 0;
    while (end < url.size() && IsLetterOrDigit(url[end])) ++end;
    // The slash is required so that "host:80/x" is not read as having the scheme "host".
    return end > 0 && url.view().substr(end).starts_with(u":/") ? end : unistring::npos;
}

size_t AuthorityStart(const unistring& url) {
    const size_t colon = SchemeEnd(url);
    if (colon == unistring::npos) return 0;
    // "file:/x" has no authority: the start falls on the slash, which leaves the host empty.
    return colon + (url.view().substr(colon).starts_with(u"://") ? 3 : 1);
}

/// Whether `text` begins with a percent sign and two digits, whose byte goes to `byte`.
bool ReadEscape(std::string_view text, std::string& byte) {
    return text.size() >= 3 && text[0] == '%' && ConversionUtils::ConvertFromHex(text.substr(1, 2), byte);
}

}  // namespace

TFURLParser::TFURLParser(const unistring& url) {
    if (const size_t colon = SchemeEnd(url); colon != unistring::npos) mScheme = url.substr(0, colon).Lowercased();

    const size_t start = AuthorityStart(url);
    const size_t end = std::min(url.find_first_of(kAuthorityEnd, start), url.size());
    mHost = url.substr(start, end - start);
    // The last '@' ends the login, so a password may contain one. Without any, npos + 1 wraps to 0
    // and nothing is erased.
    mHost.erase(0, mHost.rfind(u'@') + 1);
    // In "[::1]" the last colon belongs to the address; in "[::1]:80" it starts the port.
    if (const size_t colon = mHost.rfind(u':'); colon != unistring::npos && !mHost.ends_with(u']')) {
        mPort = mHost.substr(colon + 1);
        mHost.erase(colon);
    }

    mPath = url.substr(end, url.find(u'#', end) - end);
    if (const size_t mark = mPath.find(u'?'); mark != unistring::npos) {
        mQuery = mPath.substr(mark + 1);
        mPath.erase(mark);
    }
}

unistring TFURLParser::GetFileName() const {
    return unistring(PercentDecode(mPath.substr(mPath.rfind(u'/') + 1).ToUTF8()));
}

std::string TFURLParser::PercentEncode(std::string_view bytes, std::string_view keep) {
    constexpr std::string_view kUnreserved = "-._~";
    std::string text;
    for (const char& byte : bytes) {
        const bool kept = IsLetterOrDigit(static_cast<unsigned char>(byte)) ||
                          kUnreserved.find(byte) != std::string_view::npos || keep.find(byte) != std::string_view::npos;
        text += kept ? std::string(1, byte) : '%' + ConversionUtils::ConvertToHex({&byte, 1});
    }
    return text;
}

std::string TFURLParser::PercentDecode(std::string_view text) {
    std::string bytes, byte;
    while (!text.empty()) {
        const bool escaped = ReadEscape(text, byte);
        // "%41%" gives "A%": a percent sign without two hex digits after it stands for itself.
        bytes += escaped ? byte[0] : text[0];
        text.remove_prefix(escaped ? 3 : 1);
    }
    return bytes;
}

unistring TFURLParser::EncodeURL(const unistring& url) {
    constexpr std::string_view kReserved = ":/?#[]@!$&'()*+,;=";
    const size_t end = std::min(url.find_first_of(kAuthorityEnd, AuthorityStart(url)), url.size());
    const std::string rest = url.substr(end).ToUTF8();
    std::string encoded, byte;
    for (std::string_view text = rest; !text.empty(); text.remove_prefix(1)) {
        // A valid escape keeps its percent sign and its digits follow unchanged, so "%20" is not
        // encoded twice, while a lone "%" becomes "%25".
        encoded += ReadEscape(text, byte) ? "%" : PercentEncode(text.substr(0, 1), kReserved);
    }
    return url.substr(0, end) + unistring(encoded);
}

}  // namespace Zelto
