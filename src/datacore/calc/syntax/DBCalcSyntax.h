#pragma once

#include <cstddef>
#include <string_view>

#include "basekit/text/unistring.h"
#include "datacore/calc/DBOpcode.h"

/// The spelling of names, operators and literals in a formula.
namespace Zelto::DBCalcSyntax {

using View = std::u16string_view;

inline constexpr View kQualifier = u"::";

/// The operator or punctuation mark at the start of `text`; `kNone` when there is none.
DBOpcode MatchPunctuation(View text);
/// Empty for an opcode that is no such mark.
View GetPunctuation(DBOpcode opcode);
/// The opcode of "and", "or", "xor" or "not" in any case, else `kNone`.
DBOpcode MatchKeyword(View word);

/// The length of the word at the start of `text`: up to white space, a quote or punctuation.
size_t MeasureWord(View text);
/// The length of the words, with the spaces between them, at the start of `text`.
size_t MeasureWords(View text);
/// The same up to the first keyword: the name that the text spells when no longer one is known.
size_t MeasureName(View text);

/// A table's or a field's name as a formula has to write it: in brackets when it would be read as something else.
/// `bare` is for a field without its table, which also competes with the constants.
unistring SpellName(View name, bool bare);

/// Reads the name in brackets at the start of `text` and returns their length with it; 0 when they are not closed.
size_t ReadBracketedName(View text, unistring& name);
/// The same for a literal in quotes.
size_t ReadLiteral(View text, unistring& value);
/// The length of the block comment at the start of `text`, markers included; 0 when it is not closed.
size_t MeasureBlockComment(View text);

}  // namespace Zelto::DBCalcSyntax
