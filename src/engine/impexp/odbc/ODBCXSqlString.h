#pragma once

#include "engine/impexp/odbc/ODBCXString.h"

namespace Zelto {

class TFSimpleODBC;
class unistring;

/// A SELECT statement that a query builder adds columns, tables and conditions to; or one token or operator of it.
class ODBCXSqlString : public ODBCXString {
public:
    /// `quote` is what the data source quotes identifiers with.
    explicit ODBCXSqlString(char16_t quote, View text = {}) : ODBCXString(text), mQuote(quote) {}
    using ODBCXString::operator=;

    static bool IsWhiteSpace(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r'; }
    static bool IsTokenChar(char16_t unit) { return unit != 0 && unit != u',' && !IsWhiteSpace(unit); }

    /// Leaves `position` after the token. A quoted name is one token, and so are ORDER BY and GROUP BY.
    bool ParseNextToken(uint32_t& position, ODBCXString& token) const;
    /// The end of the token before the next keyword; the length plus one when there is none.
    uint32_t ScanToNextKeyword(uint32_t position, bool withOperators) const;
    bool IsWhereClauseEmpty() const;
    bool IsTableListEmpty() const;

    // Of a string that is one token

    /// A word that starts a clause, or the star; `withOperators`, also AND and OR.
    bool IsSqlKeyword(bool withOperators) const;
    bool IsOrderToken() const;
    bool IsSqlOtherKeyWord() const;
    /// Whether it is a column of the table, whose name `column` then receives.
    bool TableMatch(const ODBCXString& table, ODBCXString& column) const;
    /// Quotes each part of a dotted name.
    void AddBracketQuotes();

    // Of a statement

    void RemoveTrailingWhiteSpace();
    /// Also adds the table, and the clauses that are missing.
    void AddColumn(const ODBCXString& table, const ODBCXString& column);
    /// Does nothing when it is listed, or there is no FROM.
    void AddTable(const ODBCXString& table);
    void AddWhereExpression(const ODBCXString& expression, const ODBCXString& conjunction);

    // Of an operator's template, whose placeholders are "op", or "op1" and "op2". Without `keepQuotes` the quotes
    // around them go, except from a pattern.

    void ReplaceOp(const ODBCXString& value, bool keepQuotes, bool prefixN);
    void ReplaceOps(const ODBCXString& first, const ODBCXString& second, bool keepQuotes, bool prefixN);

private:
    std::u16string Quote(View name) const;
    /// The position after the keyword, as a token; the length plus one when it is missing.
    uint32_t ScanAfterKeyword(View keyword) const;
    bool HasKeyword(View keyword) const { return ScanAfterKeyword(keyword) <= GetLength(); }
    bool IsClauseEmpty(View keyword) const;
    /// Where the items that start at `position` end.
    uint32_t FindClauseEnd(uint32_t position, bool withOperators) const;

    char16_t mQuote;
};

// `type` is an ODBCType.

bool XSqlIsCharColumn(int type);
/// Whether the column's literals are to be marked as of national characters.
bool XSqlNeedPrefixN(const TFSimpleODBC& odbc, int type);
/// Appends the literal of a date, a time or a timestamp. False for other types.
bool XSqlConvertData(const TFSimpleODBC& odbc, int type, const unistring& value, unistring& literal);

}  // namespace Zelto
