#pragma once

#include "basekit/text/Unicode.h"

namespace Zelto {

// The words of SQL that queries are built and read with, matched without regard to case.
inline constexpr std::u16string_view kSqlStrSelect = u"SELECT";
inline constexpr std::u16string_view kSqlStrFrom = u"FROM";
inline constexpr std::u16string_view kSqlStrWhere = u"WHERE";
inline constexpr std::u16string_view kSqlStrOrderBy = u"ORDER BY";
inline constexpr std::u16string_view kSqlStrGroupBy = u"GROUP BY";
inline constexpr std::u16string_view kSqlStrHaving = u"HAVING";
inline constexpr std::u16string_view kSqlStrOrder = u"ORDER";
inline constexpr std::u16string_view kSqlStrGroup = u"GROUP";
inline constexpr std::u16string_view kSqlStrBy = u"BY";
inline constexpr std::u16string_view kSqlStrStar = u"*";
inline constexpr std::u16string_view kSqlStrAnd = u"AND";
inline constexpr std::u16string_view kSqlStrOr = u"OR";
inline constexpr std::u16string_view kSqlStrAscending = u"ASC";
inline constexpr std::u16string_view kSqlStrDescending = u"DESC";
inline constexpr std::u16string_view kSqlStrDistinct = u"DISTINCT";
inline constexpr std::u16string_view kSqlStrSum = u"SUM";
inline constexpr std::u16string_view kSqlStrAvg = u"AVG";
inline constexpr std::u16string_view kSqlStrMin = u"MIN";
inline constexpr std::u16string_view kSqlStrMax = u"MAX";
inline constexpr std::u16string_view kSqlStrCount = u"COUNT";
inline constexpr std::u16string_view kSqlStrAs = u"AS";
inline constexpr std::u16string_view kSqlStrAll = u"ALL";
inline constexpr std::u16string_view kSqlStrInsert = u"INSERT";
inline constexpr std::u16string_view kSqlStrUpdate = u"UPDATE";
inline constexpr std::u16string_view kSqlStrDelete = u"DELETE";
inline constexpr std::u16string_view kSqlStrCountAll = u" COUNT (*) ";
inline constexpr std::u16string_view kSqlStrNewLine = u"\r";
inline constexpr std::u16string_view sString_CommaSpace = u", ";
inline constexpr std::u16string_view sString_Space = u" ";

/// The word from `position` on, which then lies after it; empty at the end. A word ends at white space or at a
/// parenthesis, which is a word by itself.
inline std::u16string_view NextSQLWord(const unistring& sql, size_t& position) {
    const auto isBracket = [&](size_t at) { return sql[at] == u'(' || sql[at] == u')'; };
    const size_t start = position = sql.SkipWhitespace(position);
    while (position < sql.size() && !Unicode::IsSpace(sql[position]) && !isBracket(position)) ++position;
    if (position == start && position < sql.size()) ++position;
    return sql.view().substr(start, position - start);
}

}  // namespace Zelto
