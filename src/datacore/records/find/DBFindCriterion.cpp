#include "datacore/records/find/DBFindCriterion.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "basekit/text/TextIterator.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/file/DBFileUser.h"

namespace Zelto {
namespace {

using View = std::u16string_view;

enum class Operator { kWords, kWord, kWhole, kLess, kLessOrEqual, kGreater, kGreaterOrEqual, kRange };

struct OperatorSpelling {
    View text;
    Operator meaning;
};

/// The longer ones first.
constexpr OperatorSpelling kLeadingOperators[] = {
    {u"==", Operator::kWhole},      {u"<=", Operator::kLessOrEqual},   {u">=", Operator::kGreaterOrEqual},
    {u"≤", Operator::kLessOrEqual}, {u"≥", Operator::kGreaterOrEqual}, {u"<", Operator::kLess},
    {u">", Operator::kGreater},     {u"=", Operator::kWord},
};
constexpr View kRangeMarks[] = {u"...", u"…"};

/// Calls `visit` with the position of each character that is no quote or backslash, and whether one of those makes it
/// stand for itself, until it answers false.
template <class Visitor>
void ForEachCharacter(View text, Visitor visit) {
    bool quoted = false;
    for (size_t position = 0; position < text.size(); ++position) {
        const bool escaped = text[position] == u'\\' && position + 1 < text.size();
        if (escaped) ++position;
        if (!escaped && text[position] == u'"') {
            quoted = !quoted;
        } else if (!visit(position, escaped || quoted)) {
            return;
        }
    }
}

/// A criterion taken apart: `mark first`, or `first mark second` for a range.
struct Expression {
    explicit Expression(View criterion) : first(Unicode::Trim(criterion)) {
        for (const OperatorSpelling& spelling : kLeadingOperators) {
            if (!first.starts_with(spelling.text)) continue;
            meaning = spelling.meaning;
            mark = spelling.text;
            first = Unicode::Trim(first.substr(mark.size()));
            return;
        }
        const View text = first;
        ForEachCharacter(text, [&](size_t position, bool literal) {
            for (const View range : kRangeMarks) {
                if (literal || !text.substr(position).starts_with(range)) continue;
                meaning = Operator::kRange;
                mark = range;
                first = Unicode::Trim(text.substr(0, position));
                second = Unicode::Trim(text.substr(position + range.size()));
            }
            return meaning != Operator::kRange;
        });
    }

    bool Compares() const { return meaning >= Operator::kLess; }

    Operator meaning = Operator::kWords;
    View mark;
    View first;
    View second;
};

/// Whether folding leaves the text as it is, which is known at once for ASCII without capitals.
bool IsFolded(View text) {
    return std::ranges::all_of(text, [](unichar unit) { return unit < 0x80 && !(unit >= u'A' && unit <= u'Z'); });
}

/// The literal stretches of an operand, between which "*" allows any characters. A long criterion costs about its own
/// size: each stretch is sized before it is filled, and one that folding leaves alone is kept once.
class Pattern {
public:
    explicit Pattern(View operand) : mPieces(1) {
        std::vector<size_t> lengths(1);
        ForEachCharacter(operand, [&](size_t position, bool literal) {
            literal || operand[position] != u'*' ? void(++lengths.back()) : lengths.push_back(0);
            return true;
        });
        mPieces.resize(lengths.size());
        for (size_t piece = 0; piece < lengths.size(); ++piece) mPieces[piece].reserve(lengths[piece]);
        size_t piece = 0;
        ForEachCharacter(operand, [&](size_t position, bool literal) {
            literal || operand[position] != u'*' ? mPieces[piece].push_back(operand[position]) : void(++piece);
            return true;
        });
        mFolded.reserve(mPieces.size());
        for (const unistring& text : mPieces) {
            mFolded.push_back(IsFolded(text) ? std::nullopt : std::optional(Collator::Fold(text)));
        }
    }

    bool HasWildcard() const { return mPieces.size() > 1; }
    bool IsOnlyWildcards() const { return HasWildcard() && std::ranges::all_of(mPieces, &unistring::empty); }
    /// All of it when there is no wildcard.
    const unistring& GetStart() const { return mPieces.front(); }
    /// Whether it could match one word.
    bool IsWithinWord() const {
        return std::ranges::all_of(mPieces, [](const unistring& piece) {
            const auto words = TextIterator::GetWords(piece);
            return piece.empty() || (words.size() == 1 && words[0].size() == piece.size());
        });
    }

    /// `text` is folded. With `openEnd`, anything may follow.
    bool Matches(View text, bool openEnd = false) const {
        if (!text.starts_with(Folded(0))) return false;
        text.remove_prefix(Folded(0).size());
        if (!HasWildcard()) return openEnd || text.empty();
        for (size_t piece = 1; piece < mPieces.size() - (openEnd ? 0 : 1); ++piece) {
            const size_t found = text.find(Folded(piece));
            if (found == View::npos) return false;
            text.remove_prefix(found + Folded(piece).size());
        }
        return openEnd || text.ends_with(Folded(mPieces.size() - 1));
    }

    /// Whether it matches from some place in `text` that is not in the middle of a word; with `wholeWords`, a pattern
    /// without wildcards must end at such a place too.
    bool IsFoundIn(View text, bool wholeWords) const {
        const auto isBoundary = [&](size_t position) {
            return position == 0 || position == text.size() || !Unicode::IsAlphanumeric(text[position - 1]) ||
                   !Unicode::IsAlphanumeric(text[position]) || text[position] >= kFirstUnspacedScript;
        };
        const View start = Folded(0);
        if (start.empty()) return Matches(text, true);
        for (size_t at = text.find(start); at != View::npos; at = text.find(start, at + 1)) {
            if (!isBoundary(at) || !Matches(text.substr(at), true)) continue;
            if (!wholeWords || HasWildcard() || isBoundary(at + start.size())) return true;
        }
        return false;
    }

private:
    /// Thai, from which on scripts may be written without spaces.
    static constexpr char16_t kFirstUnspacedScript = 0x0E00;

    /// The folded form of a piece.
    View Folded(size_t piece) const { return mFolded[piece] ? *mFolded[piece] : mPieces[piece]; }

    std::vector<unistring> mPieces;
    /// None where the piece is its own folded form.
    std::vector<std::optional<unistring>> mFolded;
};

/// What an operand holds, told without taking it apart: whether it has a wildcard, and a character besides.
struct Shape {
    explicit Shape(View operand) {
        ForEachCharacter(operand, [&](size_t position, bool literal) {
            (literal || operand[position] != u'*' ? characters : wildcard) = true;
            return !(characters && wildcard);
        });
    }

    bool wildcard = false;
    bool characters = false;
};

/// The characters of an operand without wildcards, its quotes and backslashes taken out.
unistring LiteralText(View operand) {
    size_t length = 0;
    ForEachCharacter(operand, [&](size_t, bool) {
        ++length;
        return true;
    });
    unistring text;
    text.reserve(length);
    ForEachCharacter(operand, [&](size_t position, bool) {
        text.push_back(operand[position]);
        return true;
    });
    return text;
}

KeyRange StartingWith(View word) {
    KeyRange range{DBMetaTree::MakeWordKey(word), {}};
    // No byte of UTF-8 is as high.
    range.high.reserve(range.low.size() + 1);
    range.high.append(range.low).push_back('\xFF');
    return range;
}

FindTerm MatchWholeText(Pattern pattern) {
    FindTerm term;
    term.test = [pattern = std::make_shared<const Pattern>(std::move(pattern))](const DBData& value) {
        return pattern->Matches(Collator::Fold(Unicode::Trim(value.GetAsView())));
    };
    return term;
}

/// One word, phrase or pattern of a criterion for text. A test shares the pattern; a term without one lets it go.
FindTerm MatchToken(View token) {
    const bool whole = token.starts_with(u'=') && token.size() > 1;
    FindTerm term{IndexKind::kWords, {}, {}, false};
    // A plain word, with nothing in it that a pattern would take out, is looked up as it stands.
    if (const View word = token.substr(whole); !whole && word.find_first_of(u"*\"\\") == View::npos) {
        const auto words = TextIterator::GetWords(word);
        if (words.size() == 1 && words[0].data() == word.data() && words[0].size() == word.size()) {
            term.ranges.push_back(StartingWith(word));
            return term;
        }
    }
    auto pattern = std::make_shared<const Pattern>(token.substr(whole));
    if (pattern->IsOnlyWildcards()) return term;
    const unistring& start = pattern->GetStart();
    const auto words = TextIterator::GetWords(start);
    if (!words.empty() && words[0].data() == start.data()) term.ranges.push_back(StartingWith(words[0]));

    if (!pattern->IsWithinWord()) {
        term.test = [pattern, whole](const DBData& value) {
            return pattern->IsFoundIn(Collator::Fold(value.GetAsView()), whole);
        };
    } else if (pattern->HasWildcard()) {
        term.test = [pattern](const DBData& value) {
            const auto matches = [&](View word) { return pattern->Matches(Collator::Fold(word)); };
            return std::ranges::any_of(TextIterator::GetWords(value.GetAsView()), matches);
        };
    } else if (whole) {
        term.ranges.clear();
        term.ranges.push_back(KeyRange::Exactly(DBMetaTree::MakeWordKey(start)));
    }
    return term;
}

/// Whether a token is more than blanks: a wildcard or a character that stands for itself.
bool HasContent(View token) {
    bool content = false;
    ForEachCharacter(token, [&](size_t, bool) {
        content = true;
        return false;
    });
    return content;
}

void ParseWords(View criterion, std::vector<FindTerm>& terms) {
    size_t start = 0;
    const auto endToken = [&](size_t end) {
        const View token = criterion.substr(start, end - start);
        if (HasContent(token)) terms.push_back(MatchToken(token));
        start = end + 1;
    };
    ForEachCharacter(criterion, [&](size_t position, bool literal) {
        if (!literal && Unicode::IsSpace(criterion[position])) endToken(position);
        return true;
    });
    endToken(criterion.size());
}

/// The keys of the values that an operand stands for: one, or for a date in a timestamp's place, a whole day.
std::optional<KeyRange> GetKeys(View operand, const DBMetaTree& keys, const Locale& locale) {
    const Pattern pattern(operand);
    if (pattern.HasWildcard()) return std::nullopt;
    DBData value = DBData::FromText(pattern.GetStart(), locale);
    const std::string key = keys.MakeIndexKey(value);
    if (key.empty()) return std::nullopt;
    DateTime day;
    if (keys.GetType() != DBDataType::kTimeStamp || !day.SetDateFromText(pattern.GetStart(), locale)) {
        return KeyRange::Exactly(key);
    }
    KeyRange range{key, {}};
    value.ConvertData(DBDataType::kTimeStamp);
    (value.GetAsNumber() + DateTime::kSecondsPerDay).AppendSortKey(range.high);
    return range;
}

Error ParseComparison(const Expression& expression, const DBMetaTree& keys, const Locale& locale, KeyRange& range) {
    const bool isRange = expression.meaning == Operator::kRange;
    if (expression.first.empty() && expression.second.empty()) return Error::kFindValueInvalid;
    // An end that a range leaves out is open.
    const auto read = [&](View operand) { return operand.empty() ? KeyRange() : GetKeys(operand, keys, locale); };
    const std::optional<KeyRange> first = read(expression.first);
    const std::optional<KeyRange> second = isRange ? read(expression.second) : first;
    if (!first || !second) return Error::kFindValueInvalid;
    switch (expression.meaning) {
        case Operator::kLess: range = {{}, first->low}; break;
        case Operator::kLessOrEqual: range = {{}, first->high}; break;
        case Operator::kGreater: range = {first->high, {}}; break;
        case Operator::kGreaterOrEqual: range = {first->low, {}}; break;
        default: range = {first->low, second->high};
    }
    return {};
}

unistring TranslateOperand(View operand, DBDataType type, const Locale& from, const Locale& to) {
    if (operand.find_first_of(u"*$\"\\") != View::npos) return operand;
    DateTime day;
    const bool isDay = type == DBDataType::kTimeStamp && day.SetDateFromText(operand, from);
    DBData value;
    value.SetAsText(operand, from, isDay ? DBDataType::kDate : type);
    value.Translate(value.GetDataType(), to);
    return value.GetAsView();
}

/// The length of the variable at the start of `text`, with its repetition; 0 when there is none.
size_t MeasureVariable(View text) {
    const auto isAt = [&](size_t position, auto test) { return position < text.size() && test(text[position]); };
    const auto isNameUnit = [](char16_t unit) { return Unicode::IsAlphanumeric(unit) || unit == u'_'; };
    size_t end = text.starts_with(u"$$") ? 2 : 1;
    if (!isAt(end, [](char16_t unit) { return Unicode::IsLetter(unit) || unit == u'_'; })) return 0;
    // A period belongs to the name only before more of it: "$low...$high" is a range.
    while (isAt(end, isNameUnit) || (text.substr(end).starts_with(u'.') && isAt(end + 1, isNameUnit))) ++end;
    const size_t close =
        text.substr(end).starts_with(u'[') ? text.find_first_not_of(u"0123456789", end + 1) : View::npos;
    return close != View::npos && close > end + 1 && text[close] == u']' ? close + 1 : end;
}

}  // namespace

Error DBFindCriterion::Parse(View criterion, const DBMetaTree& keys, const Locale& locale,
                             std::vector<FindTerm>& terms) {
    const Expression expression(criterion);
    if (expression.Compares()) {
        KeyRange range;
        if (Error error = ParseComparison(expression, keys, locale, range)) return error;
        terms.push_back({IndexKind::kValues, {range}, {}, false});
        return {};
    }
    // A pattern is made only where one is kept: words make patterns of their own.
    const Shape shape(expression.first);
    const bool isQuantity = DBMetaTree::IsQuantity(keys.GetType());
    if (!shape.wildcard && !shape.characters) {
        if (expression.meaning != Operator::kWords) terms.push_back(MatchValue({}, keys));
    } else if (!shape.characters) {
        terms.emplace_back();
    } else if (shape.wildcard && (isQuantity || expression.meaning == Operator::kWhole)) {
        terms.push_back(MatchWholeText(Pattern(expression.first)));
    } else if (const auto range = isQuantity ? GetKeys(expression.first, keys, locale) : std::nullopt) {
        terms.push_back({IndexKind::kValues, {*range}, {}, false});
    } else if (IsDateOrTimeType(keys.GetType())) {
        return Error::kFindValueInvalid;
    } else if (expression.meaning == Operator::kWhole) {
        terms.push_back(MatchValue(DBData::FromText(LiteralText(expression.first), locale), keys));
    } else {
        // Also for the letters that a number field may hold.
        if (expression.mark.empty()) {
            ParseWords(expression.first, terms);
        } else {
            ParseWords(unistring(expression.mark).append(expression.first), terms);
        }
    }
    return {};
}

FindTerm DBFindCriterion::MatchValue(const DBData& value, const DBMetaTree& keys) {
    FindTerm term;
    term.negated = value.IsEmpty();
    if (term.negated) return term;
    if (const std::string key = keys.MakeIndexKey(value); !key.empty()) term.ranges = {KeyRange::Exactly(key)};
    if (value.HasBinaryData() && keys.GetType() == DBDataType::kContainer) {
        term.ranges.clear();
        term.test = [binary = value](const DBData& other) {
            return other.HasBinaryData() && binary.Compare(other) == 0;
        };
    } else if (term.ranges.empty() || !DBMetaTree::IsQuantity(keys.GetType())) {
        term.test = [text = unistring(Unicode::Trim(value.GetAsView())), collator = keys.GetCollator()](
                        const DBData& other) { return collator.Equal(text, Unicode::Trim(other.GetAsView())); };
    }
    return term;
}

bool DBFindCriterion::Translates(DBDataType type, const Locale& from, const Locale& to) {
    return DBMetaTree::IsQuantity(type) && !from.IsEquivalent(to);
}

unistring DBFindCriterion::Translate(View criterion, DBDataType type, const Locale& from, const Locale& to) {
    if (!Translates(type, from, to)) return criterion;
    const Expression expression(criterion);
    const unistring first = TranslateOperand(expression.first, type, from, to);
    if (expression.meaning != Operator::kRange) return unistring(expression.mark).append(first);
    return unistring(first).append(expression.mark).append(TranslateOperand(expression.second, type, from, to));
}

unistring DBFindCriterion::ExpandVariables(View criterion, const DBFileUser& file) {
    unistring expanded;
    size_t copied = 0;
    ForEachCharacter(criterion, [&](size_t position, bool literal) {
        const bool startsOne = !literal && position >= copied && criterion[position] == u'$';
        const View name = criterion.substr(position, startsOne ? MeasureVariable(criterion.substr(position)) : 0);
        if (name.empty()) return true;
        DBData value;
        const DBVarMap& variables = DBVarMap::IsGlobalName(name) ? file.GetGlobalVars() : file.GetScopedVars();
        variables.GetVariableValue(DBVarMap::Key(name), value);
        value.Translate(value.GetDataType(), file.GetLocale());
        expanded.append(criterion.substr(copied, position - copied)).append(value.GetAsView());
        copied = position + name.size();
        return true;
    });
    return expanded.append(criterion.substr(copied));
}

}  // namespace Zelto
