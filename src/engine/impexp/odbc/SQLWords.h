#pragma once

#include "basekit/text/Unicode.h"

namespace Zelto {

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
