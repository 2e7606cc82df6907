/*
 * Measures, matches and unescapes pieces of formula text by looking only at the start of the view
 * it is given, so a caller advances by the length returned. Two tables, searched in order, give
 * punctuation and keywords their opcodes; word boundaries are derived from the same punctuation
 * table, so a new mark there also ends words. Names are built from words and spaces, and
 * `SpellName` uses that measure to decide whether a name can stand without brackets. The readers
 * for closed constructs return 0 when the end is missing.
 */
#include "datacore/calc/syntax/DBCalcSyntax.h"

#include <algorithm>

#include "basekit/text/Unicode.h"
#include "datacore/calc/DBCalcNames.h"

namespace Zelto::DBCalcSyntax {

namespace {

struct Spelling {
    View text;
    DBOpcode opcode;
};

/// The longer marks come first.
constexpr Spelling kPunctuation[] = {
    {lessEqual, DBOpcode::kLessEqual},
    {notEqual, DBOpcode::kNotEqual},
    {greaterEqual, DBOpcode::kGreaterEqual},
    {u";", DBOpcode::kSeparator},
    {u"(", DBOpcode::kOpenParenthesis},
    {u")", DBOpcode::kCloseParenthesis},
    {u"[", DBOpcode::kOpenBracket},
    {u"]", DBOpcode::kCloseBracket},
    {u"+", DBOpcode::kAdd},
    {u"-", DBOpcode::kSubtract},
    {u"*", DBOpcode::kMultiply},
    {u"/", DBOpcode::kDivide},
    {u"^", DBOpcode::kPower},
    {u"&", DBOpcode::kJoin},
    {u"¶", DBOpcode::kPilcrow},
    {u"<", DBOpcode::kLess},
    {u"=", DBOpcode::kEqual},
    {u">", DBOpcode::kGreater},
    {u"≤", DBOpcode::kLessEqualSign},
    {u"≠", DBOpcode::kNotEqualSign},
    {u"≥", DBOpcode::kGreaterEqualSign},
    {u",", DBOpcode::kComma},
};

constexpr Spelling kKeywords[] = {
    {u"and", DBOpcode::kAnd},
    {u"or", DBOpcode::kOr},
    {u"xor", DBOpcode::kXor},
    {u"not", DBOpcode::kNot},
};

// Letters and digits are settled first because the other test searches the whole punctuation
// table. The quote, colon and braces are listed here since that table lacks them; the colon has to
// end a word so that the qualifier is not swallowed by a name.
bool IsWordUnit(char16_t unit) {
    if (Unicode::IsASCIILetter(unit) || Unicode::IsASCIIDigit(unit)) return true;
    return unit > u' ' && !Unicode::IsSpace(unit) && View(u"\":{}").find(unit) == View::npos &&
           MatchPunctuation({&unit, 1}) == DBOpcode::kNone;
}

// `end` moves only after a whole word, so trailing spaces are not counted: "Total and Tax " gives
// 13, or 5 when stopping at a keyword. Text that begins with a space gives 0.
size_t Measure(View text, bool stopAtKeyword) {
    size_t end = 0;
    for (size_t start = 0; start < text.size(); start = text.find_first_not_of(u' ', end)) {
        const size_t length = MeasureWord(text.substr(start));
        if (length == 0 || (stopAtKeyword && MatchKeyword(text.substr(start, length)) != DBOpcode::kNone)) break;
        end = start + length;
    }
    return end;
}

/// Reads from `start` up to `closing`; a backslash takes the meaning from the `escaped` characters.
size_t ReadEscaped(View text, size_t start, char16_t closing, View escaped, unistring& value) {
    value.clear();
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] == closing) return i + 1;
        // A backslash before a character outside `escaped` stays in the value as it is. Stepping
        // over the escaped character here keeps an escaped `closing` from ending the text.
        if (text[i] == u'\\' && i + 1 < text.size() && escaped.find(text[i + 1]) != View::npos) {
            value += text[++i];
        } else {
            // A bare pilcrow becomes a return only where it can be escaped, thus in literals but
            // not in bracketed names.
            value += text[i] == Unicode::kPilcrow && escaped.find(text[i]) != View::npos ? Unicode::kReturn : text[i];
        }
    }
    return 0;
}

}  // namespace

DBOpcode MatchPunctuation(View text) {
    // The first match wins, so with "<" ahead of a longer mark that begins with it, the longer one
    // would never be found.
    const auto found =
        std::ranges::find_if(kPunctuation, [text](const auto& mark) { return text.starts_with(mark.text); });
    return found == std::end(kPunctuation) ? DBOpcode::kNone : found->opcode;
}

View GetPunctuation(DBOpcode opcode) {
    const auto found = std::ranges::find(kPunctuation, opcode, &Spelling::opcode);
    return found == std::end(kPunctuation) ? View() : found->text;
}

DBOpcode MatchKeyword(View word) {
    const auto found = std::ranges::find_if(
        kKeywords, [word](const auto& keyword) { return Unicode::CaseInsensitiveEqual(keyword.text, word); });
    return found == std::end(kKeywords) ? DBOpcode::kNone : found->opcode;
}

size_t MeasureWord(View text) { return std::ranges::find_if_not(text, IsWordUnit) - text.begin(); }

size_t MeasureWords(View text) { return Measure(text, false); }

size_t MeasureName(View text) { return Measure(text, true); }

unistring SpellName(View name, bool bare) {
    // A name that holds a keyword or ends in a space measures shorter than itself and gets
    // brackets: "Tax and Fee" measures 3.
    const bool plain = !name.empty() && MeasureName(name) == name.size() && !Unicode::IsASCIIDigit(name[0]) &&
                       name[0] != u'.' && name[0] != u'$' && !(bare && gZeroArgFunctionNames.GetCode(name));
    if (plain) return name;
    unistring spelled = fieldOpenBracket;
    for (const char16_t unit : name) {
        // `ReadBracketedName` takes these backslashes out again. A name that ends in a backslash
        // would otherwise hide its closing bracket.
        if (unit == u'\\' || unit == fieldCloseBracket[0]) spelled += u'\\';
        spelled += unit;
    }
    return spelled + fieldCloseBracket;
}

size_t ReadBracketedName(View text, unistring& name) {
    return ReadEscaped(text, fieldOpenBracket.size(), fieldCloseBracket[0], u"\\}", name);
}

size_t ReadLiteral(View text, unistring& value) { return ReadEscaped(text, 1, u'"', u"\\\"¶", value); }

size_t MeasureBlockComment(View text) {
    size_t depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i).starts_with(openCComment)) {
            ++depth;
            ++i;
        } else if (text.substr(i).starts_with(closeCComment)) {
            if (--depth == 0) return i + closeCComment.size();
            ++i;
        }
    }
    return 0;
}

}  // namespace Zelto::DBCalcSyntax
