#include "basekit/text/Unicode.h"

#include <unicode/casemap.h>
#include <unicode/stringoptions.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>

namespace Zelto::Unicode {
namespace {

constexpr unichar kASCIICaseBit = 0x20;

/// Normalization takes a text a stretch of about this many units at a time.
constexpr size_t kStretchLength = size_t{1} << 16;

int32_t ICULength(size_t length) { return static_cast<int32_t>(std::min<size_t>(length, INT32_MAX)); }

/// Where the stretch from `start` ends: at the first character from kStretchLength on before which the form starts
/// afresh, so that the stretches normalized one by one make the text normalized whole; else at the end of the text.
size_t StretchEnd(const UNormalizer2* form, View text, size_t start) {
    for (size_t end = start + kStretchLength; end < text.size(); ++end) {
        if (U16_IS_TRAIL(text[end])) continue;
        const bool pair = U16_IS_LEAD(text[end]) && end + 1 < text.size() && U16_IS_TRAIL(text[end + 1]);
        const char32_t c = pair ? U16_GET_SUPPLEMENTARY(text[end], text[end + 1]) : text[end];
        if (unorm2_hasBoundaryBefore(form, static_cast<UChar32>(c))) return end;
    }
    return text.size();
}

/// Writes the form of text[from...] into `result` from `written` on, a stretch at a time, while each fits; answers
/// false at the first that does not, or when ICU fails, which `status` then tells.
bool WriteStretches(const UNormalizer2* form, View text, size_t from, unistring& result, size_t& written,
                    UErrorCode& status) {
    for (size_t start = from; start < text.size();) {
        const size_t end = StretchEnd(form, text, start);
        written += unorm2_normalize(form, text.data() + start, ICULength(end - start), result.data() + written,
                                    ICULength(result.size() - written), &status);
        if (U_FAILURE(status)) return false;
        start = end;
    }
    return true;
}

/// The text in the form, or as it is where the form is not to be had or fails. What is in the form already is copied,
/// and the rest written a stretch at a time into room of the text's length; a form that needs more room is measured a
/// stretch at a time and written again into room of its exact length. So a long text is held as itself and its form,
/// and ICU holds no more than a stretch.
unistring Normalize(View text, const UNormalizer2* (*getForm)(UErrorCode*)) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* form = getForm(&status);
    if (U_FAILURE(status) || text.empty()) return text;
    const size_t settled = unorm2_spanQuickCheckYes(form, text.data(), ICULength(text.size()), &status);
    if (U_FAILURE(status) || settled >= text.size()) return text;
    unistring result(text);
    size_t written = settled;
    if (!WriteStretches(form, text, settled, result, written, status)) {
        if (status != U_BUFFER_OVERFLOW_ERROR) return text;
        size_t length = settled;
        for (size_t start = settled; start < text.size();) {
            const size_t end = StretchEnd(form, text, start);
            UErrorCode measured = U_ZERO_ERROR;
            length += unorm2_normalize(form, text.data() + start, ICULength(end - start), nullptr, 0, &measured);
            if (measured != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(measured)) return text;
            start = end;
        }
        unistring().swap(result);
        result.resize(length);
        std::ranges::copy(text.substr(0, settled), result.data());
        written = settled;
        status = U_ZERO_ERROR;
        if (!WriteStretches(form, text, settled, result, written, status)) return text;
    }
    result.resize(written);
    return result;
}

}  // namespace

bool IsSpace(char32_t c) { return c < 0x80 ? c == U' ' || (c >= kTab && c <= kReturn) : u_isUWhiteSpace(c); }

bool IsLetter(char32_t c) { return c < 0x80 ? IsASCIILetter(c) : u_isalpha(c); }

bool IsDigit(char32_t c) { return DigitValue(c) >= 0; }

bool IsAlphanumeric(char32_t c) { return IsLetter(c) || IsDigit(c); }

bool IsPunctuation(char32_t c) { return u_ispunct(c); }

bool IsCombiningMark(char32_t c) {
    // No mark comes before the combining diacritical marks, which covers most text without a look-up.
    constexpr char32_t kFirstMark = 0x300;
    return c >= kFirstMark && (U_GET_GC_MASK(c) & U_GC_M_MASK);
}

bool IsIdeograph(char32_t c) { return u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC); }

int DigitValue(char32_t c) {
    if (c < 0x80) return IsASCIIDigit(c) ? static_cast<int>(c - U'0') : -1;
    return u_isdigit(c) ? u_charDigitValue(c) : -1;
}

int HexToNybble(char32_t c) { return c < 0x80 ? u_digit(c, 16) : -1; }

unichar FoldCase(unichar c) { return c < 0x80 ? ToLower(c) : static_cast<unichar>(u_foldCase(c, U_FOLD_CASE_DEFAULT)); }

unichar ToUpper(unichar c) {
    if (c < 0x80) return IsASCIILetter(c) ? c & ~kASCIICaseBit : c;
    return static_cast<unichar>(u_toupper(c));
}

unichar ToLower(unichar c) {
    if (c < 0x80) return IsASCIILetter(c) ? c | kASCIICaseBit : c;
    return static_cast<unichar>(u_tolower(c));
}

unistring ToTitle(char32_t c) {
    const unistring character = unistring::FromCodePoint(c);
    // A full mapping is at most three code points.
    char16_t mapped[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = icu::CaseMap::toTitle("", U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_BREAK_ADJUSTMENT,
                                                 nullptr, character.data(), static_cast<int32_t>(character.size()),
                                                 mapped, static_cast<int32_t>(std::size(mapped)), nullptr, status);
    return U_SUCCESS(status) ? unistring(View(mapped, length)) : character;
}

unichar GetAsKanjiNumeral(unichar digit) { return IsASCIIDigit(digit) ? u"〇一二三四五六七八九"[digit - u'0'] : digit; }

unichar GetAsOldKanjiNumeral(unichar digit) {
    return IsASCIIDigit(digit) ? u"零壱弐参四伍六七八九"[digit - u'0'] : digit;
}

char32_t NextCodePoint(View text, size_t& position) {
    const unichar first = text[position++];
    if (!IsLeadSurrogate(first) || position == text.size() || !IsTrailSurrogate(text[position])) return first;
    const unichar second = text[position++];
    return U16_GET_SUPPLEMENTARY(first, second);
}

size_t CountCodePoints(View text) {
    size_t count = 0;
    for (size_t position = 0; position < text.size(); ++count) NextCodePoint(text, position);
    return count;
}

bool CaseInsensitiveEqual(View a, View b) { return a.size() == b.size() && CaseInsensitiveCompare(a, b) == 0; }

int CaseInsensitiveCompare(View a, View b) {
    const unichar* x = a.data();
    const unichar* y = b.data();
    for (const unichar* end = x + std::min(a.size(), b.size()); x != end; ++x, ++y) {
        if (*x == *y) continue;
        if (const int difference = FoldCase(*x) - FoldCase(*y)) return difference < 0 ? -1 : 1;
    }
    return (a.size() > b.size()) - (a.size() < b.size());
}

unistring FoldCodePoints(View text) {
    unistring folded(text);
    for (size_t position = 0; position < text.size();) {
        const size_t start = position;
        const char32_t c = NextCodePoint(text, position);
        if (position - start == 1) {
            folded[start] = FoldCase(static_cast<unichar>(c));
            continue;
        }
        // Simple folding never leaves the planes beyond the first.
        const char32_t fold = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
        folded[start] = U16_LEAD(fold);
        folded[start + 1] = U16_TRAIL(fold);
    }
    return folded;
}

View Trim(View text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

unistring Compose(View text) { return Normalize(text, unorm2_getNFCInstance); }

unistring Decompose(View text) { return Normalize(text, unorm2_getNFDInstance); }

bool IsComposed(View text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* form = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status) || text.empty()) return true;
    const size_t settled = unorm2_spanQuickCheckYes(form, text.data(), ICULength(text.size()), &status);
    return U_FAILURE(status) || settled >= text.size() || Compose(text) == text;
}

unistring FoldCompatibly(View text) { return Normalize(text, unorm2_getNFKCCasefoldInstance); }

uint64_t StringToNumber(View text) {
    text = Trim(text);
    if (text.starts_with(u'+')) text.remove_prefix(1);
    uint64_t value = 0;
    for (unichar unit : text) {
        if (!IsASCIIDigit(unit)) break;
        const unsigned digit = unit - u'0';
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

unistring ParamText(View pattern, View first, View second, View third, View fourth) {
    const View parameters[] = {first, second, third, fourth};
    unistring text;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'^' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'4') {
            text += parameters[pattern[++i] - u'1'];
        } else {
            text += pattern[i];
        }
    }
    return text;
}

unistring MakeLiteral(View text) {
    unistring literal;
    literal.reserve(text.size());
    for (unichar unit : text) {
        if (unit == u'\\' || unit == u'"' || unit == kPilcrow) literal += u'\\';
        literal += unit;
    }
    literal.ReplaceAllNewLines(kPilcrow);
    return literal;
}

unistring StripQuotations(View text) {
    if (text.size() < 2 || text.front() != u'"' || text.back() != u'"') return text;
    text = text.substr(1, text.size() - 2);
    unistring plain;
    for (size_t i = 0; i < text.size(); ++i) {
        const unichar next = i + 1 < text.size() ? text[i + 1] : u'\0';
        if (text[i] == u'\\' && (next == u'\\' || next == u'"' || next == kPilcrow)) {
            plain += text[++i];
        } else {
            plain += text[i] == kPilcrow ? kReturn : text[i];
        }
    }
    return plain;
}

bool MayBeJson(std::string_view text, bool arraysOnly) {
    // The length counts the white space around the brackets too.
    constexpr size_t kShortest = 3;
    constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
    if (text.size() < kShortest) return false;
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == text.npos) return false;
    const char last = text[text.find_last_not_of(kWhiteSpace)];
    return (text[first] == '[' && last == ']') || (!arraysOnly && text[first] == '{' && last == '}');
}

}  // namespace Zelto::Unicode
