/*
 * Decides what text XML and URLs can carry, and rewrites text to fit. The XML functions walk the
 * text by code point and share one test of what XML 1.0 allows, so escaping, filtering and CDATA
 * wrapping agree on it. A section made by the wrapping passes through the entity conversion
 * unchanged, because both rest on the same CDATA check. The functions keep no state between calls
 * and return new strings, leaving their input as it is.
 */
#include "basekit/text/unistringMarkup.h"

#include "basekit/text/Unicode.h"
#include "basekit/text/unistring.h"

#include <algorithm>

namespace Zelto {
namespace {

using View = std::u16string_view;

bool IsAllowedInXML(char32_t c) {
    if (c < U' ') return c == Unicode::kTab || c == Unicode::kLineFeed || c == Unicode::kReturn;
    // A surrogate that arrives here as a code point of its own had no partner, since a valid pair
    // is decoded to one value above U+FFFF.
    return !Unicode::IsLeadSurrogate(c) && !Unicode::IsTrailSurrogate(c) && c != 0xFFFE && c != 0xFFFF;
}

// An empty result means that the character has no reference, and EscapeXML relies on that to go on
// to the other cases.
View ReferenceFor(char32_t c) {
    switch (c) {
        case U'&': return Unicode::kTFXML_amp;
        case U'<': return Unicode::kTFXML_lt;
        case U'>': return Unicode::kTFXML_gt;
        case U'"': return Unicode::kTFXML_quot;
        case U'\'': return Unicode::kTFXML_apos;
        // XML allows these three raw, but a parser turns them into spaces in an attribute and
        // normalises returns; references survive both.
        case U'\t': return u"&#9;";
        case U'\n': return u"&#10;";
        case U'\r': return u"&#13;";
        default: return {};
    }
}

bool FitsInCDATA(View text) {
    // An end marker inside the text would close the section early and leave the remainder as
    // markup.
    return unistring::CanStandInXML(text) && text.find(Unicode::kTFXML_EndCDATA) == View::npos;
}

/// "localhost:8080/x" has a port, not a scheme.
bool HasScheme(View address) {
    const size_t colon = address.find(u':');
    if (colon == View::npos || !Unicode::IsASCIILetter(address.front())) return false;
    const auto inScheme = [](unichar c) {
        return Unicode::IsASCIILetter(c) || Unicode::IsASCIIDigit(c) || c == u'+' || c == u'-' || c == u'.';
    };
    const View scheme = address.substr(0, colon);
    const View rest = address.substr(colon + 1);
    const View port = rest.substr(0, rest.find_first_of(u"/?#"));
    // The test for empty is needed because all_of holds for an empty range. Numbers after "tel"
    // and "sms" are the address itself, so "tel:123" keeps its scheme.
    const bool isPort = !port.empty() && std::ranges::all_of(port, Unicode::IsASCIIDigit) &&
                        !Unicode::CaseInsensitiveEqual(scheme, u"tel") &&
                        !Unicode::CaseInsensitiveEqual(scheme, u"sms");
    return std::ranges::all_of(scheme, inScheme) && !isPort;
}

}  // namespace

bool XMLMarkup::IsCDATASection(View text) {
    // The start marker ends in "[" and the end marker begins with "]", so they cannot overlap and
    // both can be cut off below.
    if (!text.starts_with(Unicode::kTFXML_BeginCDATA) || !text.ends_with(Unicode::kTFXML_EndCDATA)) return false;
    text.remove_prefix(Unicode::kTFXML_BeginCDATA.size());
    text.remove_suffix(Unicode::kTFXML_EndCDATA.size());
    // Looking for a further end marker rejects two sections with text between them, which also
    // begin and end with the right markers.
    return FitsInCDATA(text);
}

unistring unistring::ShowingControls(View text) {
    constexpr char16_t kLastC0 = 0x1F, kFirstOther = 0x7F, kLastC1 = 0x9F;
    constexpr char kHexDigits[] = "0123456789ABCDEF";
    const auto isControl = [](char16_t unit) {
        return unit != u'\n' && (unit <= kLastC0 || (unit >= kFirstOther && unit <= kLastC1));
    };
    if (std::ranges::none_of(text, isControl)) return unistring(text);
    unistring shown;
    shown.reserve(text.size() + 8);
    for (const char16_t unit : text) {
        if (!isControl(unit)) {
            shown += unit;
        } else if (unit == u'\t') {
            shown += u"\\t";
        } else if (unit == u'\r') {
            shown += u"\\r";
        } else {
            shown += u"\\x";
            // Two digits suffice, as no control character here exceeds 0x9F: 0x1B gives 1 and 11,
            // shown as "\x1B".
            shown += static_cast<char16_t>(kHexDigits[unit >> 4]);
            shown += static_cast<char16_t>(kHexDigits[unit & 0xF]);
        }
    }
    return shown;
}

unistring unistring::EscapeXML(View text) {
    bool leftOut = false;
    return EscapeXML(text, leftOut);
}

unistring unistring::EscapeXML(View text, bool& leftOut) {
    leftOut = false;
    unistring escaped;
    escaped.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        // Moves the position past the character it reads, which is why the loop has no step of its
        // own.
        const char32_t c = Unicode::NextCodePoint(text, position);
        // References come first: tab and line breaks would also pass the next test and be copied
        // raw.
        if (const View reference = ReferenceFor(c); !reference.empty()) {
            escaped += reference;
        } else if (IsAllowedInXML(c)) {
            escaped.AppendCodePoint(c);
        } else {
            leftOut = true;
        }
    }
    return escaped;
}

bool unistring::CanStandInXML(View text) {
    for (size_t position = 0; position < text.size();) {
        if (!IsAllowedInXML(Unicode::NextCodePoint(text, position))) return false;
    }
    return true;
}

// Only filters: markup characters stay as they are, so the result still needs escaping or a CDATA
// section.
unistring unistring::WithoutWhatXMLCannotCarry(View text) {
    unistring kept;
    kept.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        if (const char32_t c = Unicode::NextCodePoint(text, position); IsAllowedInXML(c)) kept.AppendCodePoint(c);
    }
    return kept;
}

unistring unistring::ConvertToXMLEntities(View text) {
    return XMLMarkup::IsCDATASection(text) ? unistring(text) : EscapeXML(text);
}

unistring unistring::WrapWithCDATAIfSafe(View text, bool allowReturns) {
    // Text that already is a section contains the end marker and so comes back as it is, not
    // wrapped twice. Empty text fits and becomes an empty section.
    if (!FitsInCDATA(text) || (!allowReturns && text.find(Unicode::kReturn) != View::npos)) return text;
    unistring wrapped;
    wrapped.reserve(Unicode::kTFXML_BeginCDATA.size() + text.size() + Unicode::kTFXML_EndCDATA.size());
    wrapped.append(Unicode::kTFXML_BeginCDATA).append(text).append(Unicode::kTFXML_EndCDATA);
    return wrapped;
}

unistring unistring::GetAsWebViewerURL() const {
    const View address = Unicode::Trim(*this);
    if (address.empty()) return {};
    unistring url = HasScheme(address) ? u"" : address.starts_with(u'/') ? u"file://" : u"http://";
    for (uint8_t byte : Unicode::ToUTF8(address)) {
        // A percent sign passes, so escapes already in the address are not encoded again. Bytes
        // outside ASCII are escaped one by one: "é" is two bytes in UTF-8 and takes two escapes.
        if (byte > ' ' && byte < 0x7F && std::string_view("\"<>\\^`{|}").find(byte) == npos) {
            url += static_cast<unichar>(byte);
        } else {
            url += u'%';
            url += Unicode::NybbleToHex(byte >> 4);
            url += Unicode::NybbleToHex(byte);
        }
    }
    return url;
}

}  // namespace Zelto
