/*
 * Implements the UTF-16 string class and its helpers for numbers, letter case, searching and
 * splitting. The units sit in one std::u16string, mUnits, which the editing members change in
 * place and return by reference for chaining. Positions beyond the end are mostly moved to the end
 * instead of throwing. Number parsing shares ReadInteger, and the case-insensitive members and
 * functors lean on the Unicode functions.
 */
#include "basekit/text/unistring.h"

#include "basekit/text/Unicode.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

namespace Zelto {
namespace {

using View = std::u16string_view;

// Gives -1 for anything that is no digit in the base: F is 15 in base 16, while 9 in base 8 is
// refused. Setting bit 0x20 turns a capital letter into a small one, and other characters take the
// value of the base, which always fails the test.
int DigitInBase(unichar unit, int base) {
    const int value = Unicode::IsASCIIDigit(unit)    ? unit - u'0'
                      : Unicode::IsASCIILetter(unit) ? (unit | 0x20) - u'a' + 10
                                                     : base;
    return value < base ? value : -1;
}

// What stands at the start of a text, so that strict and lenient callers can judge the same
// result. On overflow the value is the nearest limit of int64_t.
struct LeadingInteger {
    int64_t value = 0;
    bool overflowed = false;
    bool isWholeText = false;
};

LeadingInteger ReadInteger(View text, int base) {
    const bool negative = text.starts_with(u'-');
    if (negative || text.starts_with(u'+')) text.remove_prefix(1);
    // A negative number may be larger by one, as the magnitude of INT64_MIN is INT64_MAX + 1.
    const uint64_t limit = uint64_t{INT64_MAX} + negative;
    LeadingInteger result;
    uint64_t magnitude = 0;
    size_t length = 0;
    for (int digit; length < text.size() && (digit = DigitInBase(text[length], base)) >= 0; ++length) {
        // Tests before multiplying, so the product cannot wrap. With 922337203685477580 read and
        // an 8 to come, the bound is ...579 for a positive number, which overflows, but ...580 for
        // a negative one, which still fits. The loop goes on after an overflow to learn whether
        // the rest is digits.
        result.overflowed |= magnitude > (limit - digit) / base;
        magnitude = result.overflowed ? limit : magnitude * base + digit;
    }
    // Subtracting in unsigned arithmetic also works for the magnitude of INT64_MIN, which has no
    // positive int64_t.
    result.value = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    result.isWholeText = length > 0 && length == text.size();
    return result;
}

// For a double, to_chars gives the shortest digits that read back as the same value, with a point
// whatever the locale. A 64-bit integer needs at most 20 characters and such a double 24, so the
// array is large enough.
template <class Number>
void AppendDigits(std::u16string& out, Number number) {
    char digits[32];
    unichar units[std::size(digits)];
    char* end = std::to_chars(digits, std::end(digits), number).ptr;
    out.append(units, std::copy(digits, end, units) - units);
}

// Pure ASCII is mapped unit by unit in place. Other text goes through ICU's full mapping, which
// may change the length: a sharp s becomes SS in capitals. The empty locale name stands for the
// root locale, so the result does not depend on the user's language.
template <class Mapping>
void MapCase(std::u16string& units, unichar (*mapUnit)(unichar), Mapping mapString) {
    if (std::ranges::all_of(units, [](unichar unit) { return unit < 0x80; })) {
        std::ranges::transform(units, units.begin(), mapUnit);
        return;
    }
    std::u16string mapped(units.size(), u'\0');
    UErrorCode status;
    do {
        // When the room is too small, ICU still returns the length it needs, so the resize makes
        // the second turn fit.
        status = U_ZERO_ERROR;
        mapped.resize(mapString(mapped.data(), static_cast<int32_t>(mapped.size()), units.data(),
                                static_cast<int32_t>(units.size()), "", &status));
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    // On failure the text stays as it was.
    if (U_SUCCESS(status)) units = std::move(mapped);
}

unistring WithoutMnemonics(View text) {
    unistring plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // The marker is dropped and the unit after it copied unseen, so && leaves one &. An
        // ampersand before a space or at the end is ordinary text: A & B stays as it is.
        const bool isMarker = text[i] == u'&' && i + 1 < text.size() && !Unicode::IsSpace(text[i + 1]);
        plain += text[isMarker ? ++i : i];
    }
    return plain;
}

}  // namespace

unistring::unistring(std::string_view bytes, Encoding encoding) { ConvertFromStdString(bytes, encoding); }

unistring unistring::FromCodePoint(char32_t codePoint) { return unistring().AppendCodePoint(codePoint); }

unistring unistring::Concat(View a, View b) {
    unistring joined;
    joined.reserve(a.size() + b.size());
    joined.append(a).append(b);
    return joined;
}

unistring& unistring::assign(View text) {
    // Appending to the emptied units copies at once; assigning allows for text that lies in the units themselves.
    const std::less_equal<const char16_t*> notAfter;
    // The standard functor orders any two pointers, which the built-in comparison does not promise
    // for unrelated ones. Assigning a text's own substr view takes this branch, because clearing
    // first would destroy the source.
    if (notAfter(mUnits.data(), text.data()) && notAfter(text.data(), mUnits.data() + mUnits.size())) {
        mUnits.assign(text);
    } else {
        mUnits.clear();
        mUnits.append(text);
    }
    return *this;
}

unistring& unistring::append(View text) {
    mUnits.append(text);
    return *this;
}

unistring& unistring::append(size_t count, char16_t unit) {
    mUnits.append(count, unit);
    return *this;
}

// A position past the end inserts at the end, where std::u16string would throw.
unistring& unistring::insert(size_t position, size_t count, char16_t unit) {
    mUnits.insert(std::min(position, size()), count, unit);
    return *this;
}

unistring& unistring::replace(size_t position, size_t count, View text) {
    mUnits.replace(std::min(position, size()), count, text);
    return *this;
}

unistring unistring::substr(size_t position, size_t count) const {
    return view().substr(std::min(position, size()), count);
}

// Values above U+10FFFF become the replacement character, and those beyond U+FFFF two units:
// U+1F600 gives D83D DE00.
unistring& unistring::AppendCodePoint(char32_t codePoint) {
    if (codePoint > UCHAR_MAX_VALUE) return *this += Unicode::kReplacementCharacter;
    if (U_IS_BMP(codePoint)) return *this += static_cast<unichar>(codePoint);
    return (*this += U16_LEAD(codePoint)) += U16_TRAIL(codePoint);
}

// Matches are taken from the left without overlap, and inserted text is not searched again: aaa
// with aa replaced by b gives ba and a count of 1. The result is built aside, so both arguments
// may point into this string. An empty search text replaces nothing.
size_t unistring::ReplaceAll(View from, View to) {
    size_t found = from.empty() ? npos : find(from);
    if (found == npos) return 0;
    std::u16string result;
    result.reserve(size());
    size_t count = 0;
    size_t copied = 0;
    for (; found != npos; found = find(from, copied), ++count) {
        result.append(mUnits, copied, found - copied).append(to);
        copied = found + from.size();
    }
    mUnits = std::move(result.append(mUnits, copied));
    return count;
}

size_t unistring::ReplaceAll(char16_t from, char16_t to) {
    const size_t count = std::ranges::count(mUnits, from);
    std::ranges::replace(mUnits, from, to);
    return count;
}

void unistring::ReplaceAllNewLines(View replacement) {
    if (std::ranges::none_of(mUnits, Unicode::IsLineBreak)) return;
    std::u16string result;
    result.reserve(size());
    unichar previous = 0;
    for (unichar unit : mUnits) {
        if (!Unicode::IsLineBreak(unit)) {
            // A line feed right after a return belongs to the same line break, for which the
            // replacement was already added. Return, line feed, line feed thus gives two
            // replacements.
            result += unit;
        } else if (unit != Unicode::kLineFeed || previous != Unicode::kReturn) {
            result += replacement;
        }
        previous = unit;
    }
    mUnits = std::move(result);
}

void unistring::DeleteChar(char16_t unit) { std::erase(mUnits, unit); }

unistring& unistring::RemoveLeadingSpaces() { return erase(0, SkipWhitespace(0)); }

unistring& unistring::RemoveTrailingSpaces() {
    while (!empty() && Unicode::IsSpace(back())) pop_back();
    return *this;
}

unistring unistring::Trimmed() const { return Unicode::Trim(*this); }

bool unistring::ContainsNonSpace() const { return SkipWhitespace(0) < size(); }

// Gives the size when only spaces follow, so the result is valid as a position or count for the
// callers.
size_t unistring::SkipWhitespace(size_t position) const {
    while (position < size() && Unicode::IsSpace(mUnits[position])) ++position;
    return std::min(position, size());
}

// Tidies a menu or button label. The bracketed shortcut goes in both modes; after that, one mode
// removes the & markers and the other an ellipsis at the end. Open(&O)... becomes Open... in the
// first and Open in the second.
unistring& unistring::CleanupString(Cleanup mode) {
    unistring cleaned = *this;
    constexpr size_t kBracketedLength = 4;  // "(&O)"
    const size_t bracket = find(u"(&");
    // The closing bracket must be the fourth character, so a longer bracket that happens to begin
    // with & is kept.
    if (bracket != npos && find(u')', bracket) == bracket + kBracketedLength - 1) {
        cleaned.erase(bracket, kBracketedLength);
    }
    if (mode == Cleanup::kMnemonics) {
        cleaned = WithoutMnemonics(cleaned);
    } else {
        for (View ellipsis : {u"...", u"\u2026"}) {
            if (cleaned.ends_with(ellipsis)) cleaned.resize(cleaned.size() - ellipsis.size());
        }
    }
    // A label that consists of nothing else, such as (&O), is kept whole rather than left blank.
    if (cleaned.ContainsNonSpace()) swap(cleaned);
    return *this;
}

bool unistring::CaseInsensitiveEqual(View other) const { return Unicode::CaseInsensitiveEqual(*this, other); }

int unistring::CaseInsensitiveCompare(View other) const { return Unicode::CaseInsensitiveCompare(*this, other); }

size_t unistring::CaseInsensitiveFind(View text, size_t from) const {
    // The first test keeps the subtraction from wrapping when the start lies beyond the end.
    for (; from <= size() && text.size() <= size() - from; ++from) {
        if (Unicode::CaseInsensitiveEqual(view().substr(from, text.size()), text)) return from;
    }
    return npos;
}

bool unistring::CaseInsensitiveStartsWith(View text) const {
    return Unicode::CaseInsensitiveEqual(view().substr(0, text.size()), text);
}

bool unistring::CaseInsensitiveEndsWith(View text) const {
    // The length must be checked first, since the subtraction would wrap for a longer text.
    return text.size() <= size() && Unicode::CaseInsensitiveEqual(view().substr(size() - text.size()), text);
}

unistring& unistring::Lowercase() {
    MapCase(mUnits, Unicode::ToLower, u_strToLower);
    return *this;
}

unistring& unistring::Uppercase() {
    MapCase(mUnits, Unicode::ToUpper, u_strToUpper);
    return *this;
}

unistring unistring::Lowercased() const { return std::move(unistring(*this).Lowercase()); }

unistring unistring::Uppercased() const { return std::move(unistring(*this).Uppercase()); }

// Folds unit by unit, so the length and all offsets stay the same as in the original.
unistring unistring::Folded() const {
    unistring folded = *this;
    std::ranges::transform(folded, folded.begin(), Unicode::FoldCase);
    return folded;
}

// Empty pieces are kept: a,,b gives three pieces and a trailing separator gives an empty last one.
// Empty text gives no pieces, and an empty separator gives the whole text as one.
std::vector<unistring> unistring::Split(View separator) const {
    std::vector<unistring> pieces;
    if (empty()) return pieces;
    size_t start = 0;
    for (size_t end; !separator.empty() && (end = find(separator, start)) != npos; start = end + separator.size()) {
        pieces.push_back(substr(start, end - start));
    }
    pieces.push_back(substr(start));
    return pieces;
}

// Any unit of the separators ends a token, and runs of them count as one, so unlike Split this
// gives no empty tokens. After the last token the end may be npos, from which the next search
// finds nothing.
std::vector<unistring> unistring::Tokenize(View separators) const {
    std::vector<unistring> tokens;
    for (size_t end = 0, start; (start = find_first_not_of(separators, end)) != npos;) {
        end = find_first_of(separators, start);
        tokens.push_back(substr(start, end - start));
    }
    return tokens;
}

unistring unistring::Join(std::span<const unistring> pieces, View separator) {
    unistring joined;
    for (const unistring& piece : pieces) {
        // Comparing addresses finds the first piece, so an empty first piece is still followed by
        // a separator.
        if (&piece != pieces.data()) joined += separator;
        joined += piece;
    }
    return joined;
}

// Reads up to a separator or closing unit outside quotes and nesting, and leaves the position on
// it, or at the end of the text. From 0 in f(a,b),c with a comma as separator, the token is f(a,b)
// and the position 6. Quote marks stay in the token.
unistring unistring::GetToken(size_t& position, char16_t separator, char16_t closing, char16_t nesting,
                              char16_t quote) const {
    const size_t start = position = std::min(position, size());
    bool quoted = false;
    for (size_t depth = 0; position < size(); ++position) {
        const unichar unit = mUnits[position];
        if (unit == quote) quoted = !quoted;
        if (quoted) continue;
        // Comes before the depth is changed, so a closing unit at depth 0 ends the token and the
        // depth cannot fall below zero.
        if (depth == 0 && (unit == separator || unit == closing)) break;
        if (unit == nesting) ++depth;
        if (unit == closing) --depth;
    }
    return Unicode::Trim(view().substr(start, position - start));
}

// Reads a bracketed list whose opening unit is at the position or just before it. On success the
// position moves behind the closing unit; when the text ends first, the result is empty and the
// position is unchanged.
std::optional<std::vector<unistring>> unistring::GetTokens(size_t& position, char16_t separator, char16_t closing,
                                                           char16_t nesting, char16_t quote) const {
    std::vector<unistring> tokens;
    // Just behind an opening unit, another one belongs to the first token: in ((a),b) from
    // position 1 the tokens are (a) and b.
    const bool justOpened = position > 0 && position <= size() && mUnits[position - 1] == nesting;
    size_t at = position;
    if (!justOpened && at < size() && mUnits[at] == nesting) ++at;
    do {
        tokens.push_back(GetToken(at, separator, closing, nesting, quote));
        if (at == size()) return std::nullopt;
    } while (mUnits[at++] != closing);
    // Nothing between the brackets means no tokens, while a lone separator there still gives two
    // empty ones.
    if (tokens.size() == 1 && tokens.front().empty()) tokens.clear();
    position = at;
    return tokens;
}

unistring unistring::NumToString(double number) {
    unistring text;
    AppendDigits(text.mUnits, number);
    return text;
}

unistring& unistring::AppendSigned(int64_t number) {
    AppendDigits(mUnits, number);
    return *this;
}

unistring& unistring::AppendUnsigned(uint64_t number) {
    AppendDigits(mUnits, number);
    return *this;
}

// Lenient: skips leading spaces, ignores what follows the digits and clamps on overflow. 12ab
// gives 12, and a text without digits gives 0.
int64_t unistring::StringToNum(int base) const { return ReadInteger(view().substr(SkipWhitespace(0)), base).value; }

// Strict: spaces, trailing characters, a lone sign or an overflow give no value.
std::optional<int64_t> unistring::ToInteger(int base) const {
    const LeadingInteger integer = ReadInteger(*this, base);
    return integer.isWholeText && !integer.overflowed ? std::optional(integer.value) : std::nullopt;
}

std::optional<double> unistring::ToDouble() const {
    const std::string text = Unicode::ToUTF8(Unicode::Trim(*this));
    const char* end = text.data() + text.size();
    // from_chars does not accept a plus sign, so it is stepped over, but not before a minus, or
    // +-5 would pass as -5.
    const bool hasPlus = text.starts_with('+') && !text.starts_with("+-");
    double value = 0;
    const auto [stop, failure] = std::from_chars(text.data() + hasPlus, end, value);
    // from_chars also reads inf and nan, which the last test turns away; stopping before the end
    // means that other characters follow.
    return failure == std::errc() && stop == end && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// Looks only at the form, so a number too large for int64_t also counts.
bool unistring::IsAnInteger(int base) const { return ReadInteger(*this, base).isWholeText; }

// A single other character in the tail makes the result 0. From 4 in item12 the tail is 12.
uint64_t unistring::ExtractTrailingNumber(size_t position) const {
    const View tail = view().substr(std::min(position, size()));
    return std::ranges::all_of(tail, Unicode::IsASCIIDigit) ? Unicode::StringToNumber(tail) : 0;
}

std::ostream& operator<<(std::ostream& out, const unistring& text) { return out << text.ToUTF8(); }

void PrintTo(const unistring& text, std::ostream* out) {
    unistring visible = text;
    visible.ReplaceAll(u"\r", u"\\r");
    visible.ReplaceAll(u"\n", u"\\n");
    visible.ReplaceAll(u"\t", u"\\t");
    *out << '"' << visible << '"';
}

bool CaseInsensitiveLess::operator()(View a, View b) const { return Unicode::CaseInsensitiveCompare(a, b) < 0; }

// An FNV-1a hash taken over whole units, where the product is meant to wrap. Texts that
// CaseInsensitiveEqualTo finds equal must have equal hashes, so each unit is folded before it is
// mixed in.
size_t CaseInsensitiveHash::operator()(View text) const {
    constexpr uint64_t kFNVBasis = 0xCBF29CE484222325;
    constexpr uint64_t kFNVPrime = 0x100000001B3;
    uint64_t hash = kFNVBasis;
    for (unichar unit : text) hash = (hash ^ Unicode::FoldCase(unit)) * kFNVPrime;
    return hash;
}

bool CaseInsensitiveEqualTo::operator()(View a, View b) const { return Unicode::CaseInsensitiveEqual(a, b); }

}  // namespace Zelto
