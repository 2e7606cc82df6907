/*
 * Edits the text of a SELECT statement in place: finds clauses by their keywords, adds columns,
 * tables and conditions, and fills values into operators. The scans build on ParseNextToken;
 * ScanAfterKeyword gives a clause's start and FindClauseEnd its end, and AddColumn, AddTable and
 * AddWhereExpression insert there. An insertion shifts what lies behind it, so positions are
 * looked up again or taken from what Insert returns. The XSql functions decide how a value is
 * written for a column type and a data source.
 */
#include "engine/impexp/odbc/ODBCXSqlString.h"

#include <algorithm>

#include "basekit/text/Unicode.h"
#include "basekit/time/DateTime.h"
#include "engine/impexp/odbc/ODBCType.h"
#include "engine/impexp/odbc/SQLWords.h"
#include "engine/impexp/odbc/TFSimpleODBC.h"

namespace Zelto {
namespace {

using View = ODBCXString::View;

// ORDER BY and GROUP BY can be matched as single words because ParseNextToken joins them.
constexpr View kClauseWords[] = {kSqlStrSelect,  kSqlStrFrom,   kSqlStrWhere, kSqlStrOrderBy,
                                 kSqlStrGroupBy, kSqlStrHaving, kSqlStrStar};
constexpr View kWordsBeforeBy[] = {kSqlStrOrder, kSqlStrGroup};
// These end a clause only where the caller asks for it, since in a WHERE they join conditions.
constexpr View kOperatorWords[] = {kSqlStrAnd, kSqlStrOr};
constexpr View kOrderWords[] = {kSqlStrAscending, kSqlStrDescending};
constexpr View kOtherWords[] = {kSqlStrDistinct, kSqlStrSum,   kSqlStrAvg, kSqlStrMin,
                                kSqlStrMax,      kSqlStrCount, kSqlStrAs,  kSqlStrAll};

constexpr View kSqlOperandStr = u"op";
constexpr View kSqlOperand1Str = u"op1";
constexpr View kSqlOperand2Str = u"op2";

std::u16string Join(std::initializer_list<View> pieces) {
    std::u16string text;
    for (const View piece : pieces) text += piece;
    return text;
}

View ListSeparator(bool afterOthers) { return afterOthers ? sString_CommaSpace : sString_Space; }

bool IsAnyOf(View token, std::span<const View> words) {
    return std::ranges::any_of(words, [token](View word) { return Unicode::CaseInsensitiveEqual(token, word); });
}

}  // namespace

// Tokens

bool ODBCXSqlString::ParseNextToken(uint32_t& position, ODBCXString& token) const {
    const View text = GetText();
    while (position < text.size() && !IsTokenChar(text[position])) ++position;
    // The scans give GetLength() + 1 for what they do not find. Held to the length, such a
    // position yields an empty token; substr would throw on a start beyond the end.
    const uint32_t start = std::min(position, GetLength());
    // Blanks inside quotes belong to the token, so "my table" stays whole. A doubled quote
    // switches off and on again, and so does not end the name.
    for (bool quoted = false; position < text.size() && (quoted || IsTokenChar(text[position])); ++position) {
        if (text[position] == mQuote) quoted = !quoted;
    }
    token = text.substr(start, position - start);
    if (token.GetLength() == 0) return false;

    // "ORDER BY" and "GROUP BY" are one token, with a single blank between their words.
    const std::u16string spacedBy = std::u16string(sString_Space) + std::u16string(kSqlStrBy);
    if (IsAnyOf(token.GetText(), kWordsBeforeBy) &&
        Unicode::CaseInsensitiveEqual(text.substr(position, spacedBy.size()), spacedBy)) {
        token += spacedBy;
        position += static_cast<uint32_t>(spacedBy.size());
    }
    return true;
}

bool ODBCXSqlString::IsSqlKeyword(bool withOperators) const {
    return IsAnyOf(GetText(), kClauseWords) || (withOperators && IsAnyOf(GetText(), kOperatorWords));
}

bool ODBCXSqlString::IsOrderToken() const { return IsAnyOf(GetText(), kOrderWords); }

bool ODBCXSqlString::IsSqlOtherKeyWord() const { return IsAnyOf(GetText(), kOtherWords); }

uint32_t ODBCXSqlString::ScanToNextKeyword(uint32_t position, bool withOperators) const {
    ODBCXSqlString token(mQuote);
    for (uint32_t before = position; ParseNextToken(position, token); before = position) {
        // The position before the keyword's token is where the previous token ended: from 6 in
        // "SELECT a FROM t" this gives 8, just after the a.
        if (token.IsSqlKeyword(withOperators)) return before;
    }
    return GetLength() + 1;
}

uint32_t ODBCXSqlString::ScanAfterKeyword(View keyword) const {
    ODBCXString token;
    for (uint32_t position = 0; ParseNextToken(position, token);) {
        if (Unicode::CaseInsensitiveEqual(token.GetText(), keyword)) return position;
    }
    // One past the length, because a keyword that ends the text gives the length itself: in
    // "SELECT" the scan for SELECT gives 6, the one for FROM 7.
    return GetLength() + 1;
}

uint32_t ODBCXSqlString::FindClauseEnd(uint32_t position, bool withOperators) const {
    uint32_t end = std::min(ScanToNextKeyword(position, withOperators), GetLength());
    while (end > 0 && IsWhiteSpace(GetText()[end - 1])) --end;
    return end;
}

bool ODBCXSqlString::IsClauseEmpty(View keyword) const {
    const uint32_t start = ScanAfterKeyword(keyword);
    // A missing keyword puts start beyond the end of the text, so its clause counts as empty too.
    return FindClauseEnd(start, true) <= start;
}

bool ODBCXSqlString::IsWhereClauseEmpty() const { return IsClauseEmpty(kSqlStrWhere); }

bool ODBCXSqlString::IsTableListEmpty() const { return IsClauseEmpty(kSqlStrFrom); }

// Names

std::u16string ODBCXSqlString::Quote(View name) const {
    // A blank says that the data source has no quotes.
    const unistring quote(1, mQuote);
    unistring quoted = name;
    // An embedded quote is doubled: a"b becomes "a""b". With a blank as the mark, this would
    // double the blanks within the name.
    if (mQuote != u' ') quoted.ReplaceAll(quote, quote + quote);
    return (quote + quoted + quote).str();
}

void ODBCXSqlString::AddBracketQuotes() {
    unistring quoted = Quote(GetText());
    // Each dot is taken to separate two names: owner.table becomes "owner"."table".
    quoted.ReplaceAll(u".", std::u16string{mQuote, u'.', mQuote});
    *this = quoted.view();
}

bool ODBCXSqlString::TableMatch(const ODBCXString& table, ODBCXString& column) const {
    if (!GetText().starts_with(std::u16string(table.GetText()) + u'.')) return false;
    const View rest = GetText().substr(table.GetLength() + 1);
    const View name(rest.begin(), std::ranges::find_if_not(rest, IsTokenChar));
    // For the table t, "t.c = 1" gives c. When no name follows the dot, column keeps what it held.
    if (!name.empty()) column = name;
    return !name.empty();
}

// Clauses

void ODBCXSqlString::RemoveTrailingWhiteSpace() {
    while (GetLength() > 0 && IsWhiteSpace(GetText().back())) SetLength(GetLength() - 1);
}

void ODBCXSqlString::AddColumn(const ODBCXString& table, const ODBCXString& column) {
    ODBCXString alias = table;
    // The name cut at its dot serves as the alias: orders.csv is listed as "orders.csv" "orders",
    // and its column id as "orders"."id".
    alias.TruncateAt(u'.');
    const std::u16string reference = Quote(alias.GetText()) + u'.' + Quote(column.GetText());
    RemoveTrailingWhiteSpace();

    const bool hasFrom = HasKeyword(kSqlStrFrom);
    uint32_t end = 0;
    if (HasKeyword(kSqlStrSelect)) {
        const uint32_t start = ScanAfterKeyword(kSqlStrSelect);
        end = FindClauseEnd(start, true);
        // end moves past the new column, which is where a missing FROM is inserted below.
        end = Insert(Join({ListSeparator(end > start), reference}), end);
    } else {
        const bool needsBreak = hasFrom && !GetText().starts_with(kSqlStrNewLine);
        end = Insert(Join({kSqlStrSelect, sString_Space, reference, needsBreak ? kSqlStrNewLine : View()}), 0);
    }
    if (hasFrom) return AddTable(alias);
    std::u16string clause = Join({kSqlStrNewLine, kSqlStrFrom, sString_Space, Quote(table.GetText())});
    if (alias != table) clause += Join({sString_Space, Quote(alias.GetText())});
    // Text that follows directly, such as a WHERE, would otherwise run into the new clause.
    if (end < GetLength() && !IsWhiteSpace(GetText()[end])) clause += kSqlStrNewLine;
    Insert(clause, end);
}

void ODBCXSqlString::AddTable(const ODBCXString& table) {
    const uint32_t start = ScanAfterKeyword(kSqlStrFrom);
    // Without a FROM there is no list to extend, and the text stays as it is.
    if (start > GetLength()) return;
    const std::u16string quoted = Quote(table.GetText());
    const uint32_t end = FindClauseEnd(start, true);
    ODBCXString token;
    for (uint32_t position = start; position < end && ParseNextToken(position, token);) {
        // The end of a token is enough, so that "dbo"."t" counts as "t" and the table is not
        // listed twice.
        if (token == table || token.GetText().ends_with(quoted)) return;
    }
    Insert(Join({ListSeparator(end > start), quoted}), end);
}

void ODBCXSqlString::AddWhereExpression(const ODBCXString& expression, const ODBCXString& conjunction) {
    uint32_t position = ScanAfterKeyword(kSqlStrWhere);
    std::u16string piece(sString_Space);
    if (position > GetLength()) {
        // When FROM is missing as well, this comes to the end of the text, less its trailing white
        // space.
        position = FindClauseEnd(ScanAfterKeyword(kSqlStrFrom), true);
        piece = Join({kSqlStrNewLine, kSqlStrWhere, sString_Space});
    } else if (!IsWhereClauseEmpty()) {
        // AND and OR must not end the clause here: in "WHERE a = 1 AND b = 2 ORDER BY c" the new
        // condition goes after b = 2, not after a = 1.
        position = FindClauseEnd(position, false);
        // A further condition goes on a line of its own, indented below the first.
        piece = Join({kSqlStrNewLine, u"    ", conjunction.GetText(), sString_Space});
    }
    Insert(piece.append(expression.GetText()), position);
    RemoveTrailingWhiteSpace();
}

// Operators

void ODBCXSqlString::ReplaceOp(const ODBCXString& value, bool keepQuotes, bool prefixN) {
    // A text with % is a pattern and has to stay a quoted literal. Otherwise "= 'op'" with the
    // value 5 becomes "= 5".
    if (!keepQuotes && Find(u'%') == kNotFound) Strip(u'\'');
    Replace(kSqlOperandStr, value.GetText(), 0, prefixN);
}

void ODBCXSqlString::ReplaceOps(const ODBCXString& first, const ODBCXString& second, bool keepQuotes, bool prefixN) {
    if (!keepQuotes) Strip(u'\'');
    uint32_t firstAt = 0, secondAt = 0;
    if (!Search(kSqlOperand1Str, firstAt, 0, true) || !Search(kSqlOperand2Str, secondAt, 0, true)) return;
    // Both places are found before either changes, and the second is replaced first. In "BETWEEN
    // op1 AND op2" they are 8 and 16; putting 1000 for op1 first would move op2 to 17.
    Replace(secondAt, kSqlOperand2Str.size(), second.GetText(), prefixN);
    Replace(firstAt, kSqlOperand1Str.size(), first.GetText(), prefixN);
}

// Values

bool XSqlIsCharColumn(int type) {
    using namespace ODBCType;
    constexpr int kCharacterTypes[] = {kChar,        kVarChar,         kLongVarChar, kWideChar,
                                       kWideVarChar, kWideLongVarChar, kOther};
    return std::ranges::count(kCharacterTypes, type) > 0;
}

// SQL Server reads a literal as Unicode text when an N stands before it.
bool XSqlNeedPrefixN(const TFSimpleODBC& odbc, int type) { return XSqlIsCharColumn(type) && odbc.IsMSSQLServer(); }

bool XSqlConvertData(const TFSimpleODBC& odbc, int type, const unistring& value, unistring& literal) {
    using namespace ODBCType;
    const bool isDate = type == kDate || type == kTypeDate;
    const bool isTime = type == kTime || type == kTypeTime || type == kPreciseTime;
    const bool isTimestamp = type == kTimestamp || type == kTypeTimestamp;
    // For other types literal is left untouched, and false tells the caller that the value is
    // still to be written.
    if (!isDate && !isTime && !isTimestamp) return false;
    if (odbc.IsMSAccess()) {
        unistring text = value;
        // It would end the literal.
        text.DeleteChar(u'#');
        literal += u'#' + text + u'#';
        return true;
    }
    const Locale iso(LocaleType::kUnicode);
    DateTime moment;
    moment.Set(value, iso);
    // A date or time column takes just its part of the value: of a date with a time, a date column
    // gets the date.
    if (!isTimestamp) moment = isDate ? moment.GetDatePart() : moment.GetTimePart();
    moment.SetTimeStyle(DateTime::TimeStyle::kTwentyFourHour);
    const unistring text = u'\'' + moment.GetText(iso) + u'\'';
    // Oracle gets its timestamps through a conversion function instead of as a bare string. Like
    // the other branches, this appends to what literal already holds.
    literal += isTimestamp && odbc.IsOracle() ? u"to_timestamp(" + text + u')' : text;
    return true;
}

}  // namespace Zelto
