/*
 * Runs a small subset of SQL SELECT, as written by a model, against one table of a database file
 * and gives the rows back as the text of a JSON array. The SQL is cut into tokens first; the
 * parser then walks them once by recursive descent, resolving names against the file's catalogs
 * and building a condition tree for WHERE. Only after the whole statement has parsed does the run
 * walk the table's records, test each against the tree, and either gather values for aggregates or
 * collect rows to sort, deduplicate and cut. Whatever lies outside the subset comes back as an
 * error with a readable reason.
 */
#include "datacore/llm/LLMSQLQuery.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "basekit/core/ErrorString.h"
#include "basekit/locale/Locale.h"
#include "basekit/text/ASCIICase.h"
#include "basekit/text/ClassicScan.h"
#include "basekit/time/DateTime.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/llm/LLMProtocol.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"

namespace Zelto::TFLLM {
namespace {

using json = nlohmann::json;
using Protocol::Dump;

/// Deeper conditions than any model writes would only exhaust the stack.
constexpr int kMaxNesting = 64;

/// SQL's numbers, and JSON's, have a point and no grouping, whatever the machine's locale.
const Locale& NumberLocale() {
    // Built on the first call and shared from then on, for reading literals as well as for writing
    // numbers into the answer.
    static const Locale sCanonical(LocaleType::kCanonical);
    return sCanonical;
}

// Wraps a reason into the one error code used for refused SQL. The sentence's frame and final full
// stop are added here, so a reason is a bare clause in UTF-8 without its own punctuation at the
// end.
DBError Unsupported(const std::string& reason) {
    return ErrorString(Error::kCommandInvalid, unistring::FromUTF8("The SQL cannot be run here: " + reason + "."));
}

// One lexical unit. Only words and symbols fill `upper`; for quoted names, texts, numbers and the
// end it stays empty, so comparing `upper` with a keyword can never match something that was
// quoted.
struct Token {
    enum class Kind { kWord, kName, kText, kNumber, kSymbol, kEnd };
    Kind kind = Kind::kEnd;
    std::string text;  ///< As written; a word also in capitals in `upper`.
    std::string upper;
};

// Cuts the SQL into tokens in one pass, each branch moving `i` past what it took. On success the
// list ends with exactly one kEnd token, on which the parser's lookahead relies; on an unclosed
// quote the tokens so far are left in `tokens` and the error is returned.
DBError Tokenize(const std::string& sql, std::vector<Token>& tokens) {
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '"' || c == '\'' || c == '`') {
            // A doubled quote stands for itself.
            std::string text;
            // `j` looks for the closing quote of the same kind, so the other kinds may stand
            // inside. For 'it''s' the pair in the middle adds one quote and the scan goes on,
            // giving the text it's.
            size_t j = i + 1;
            for (; j < sql.size(); ++j) {
                if (sql[j] == c) {
                    if (j + 1 < sql.size() && sql[j + 1] == c) {
                        text += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                text += sql[j];
            }
            // The scan stops short of the end only at a closing quote; reaching the end means
            // there was none.
            if (j >= sql.size()) return Unsupported("a quote is not closed");
            // Single quotes make a text literal, double quotes and backticks a name. That
            // difference lets a field called "Order" be used when quoted, since keywords are
            // matched against words alone.
            tokens.push_back({c == '\'' ? Token::Kind::kText : Token::Kind::kName, text, {}});
            i = j + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            // Digits and points only: a sign is a symbol of its own, which ParseOperand joins to
            // the number, and an exponent is not part of the token.
            size_t j = i;
            while (j < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[j])) || sql[j] == '.')) ++j;
            tokens.push_back({Token::Kind::kNumber, sql.substr(i, j - i), {}});
            i = j;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
            // Bytes from 0x80 up count as letters, so a UTF-8 name with accents stays one word
            // without quotes. The capitals in `upper` change ASCII letters only, which is enough
            // for keywords.
            size_t j = i;
            while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_' ||
                                      static_cast<unsigned char>(sql[j]) >= 0x80)) {
                ++j;
            }
            std::string word = sql.substr(i, j - i), upper = word;
            std::ranges::transform(upper, upper.begin(), ASCIICase::ToUpper<char>);
            tokens.push_back({Token::Kind::kWord, word, upper});
            i = j;
        } else {
            // The two-character operators are tried before the single character is accepted,
            // otherwise <= would arrive as < followed by = and the comparison would fail to parse.
            static const char* kPairs[] = {"<>", "!=", "<=", ">="};
            std::string symbol(1, c);
            for (const char* pair : kPairs) {
                if (sql.compare(i, 2, pair) == 0) symbol = pair;
            }
            // Semicolons leave no token, so one that closes the statement does not trip the
            // parser's check that nothing follows.
            if (symbol == ";") {
                ++i;
                continue;
            }
            tokens.push_back({Token::Kind::kSymbol, symbol, symbol});
            i += symbol.size();
        }
    }
    // The default token is kEnd. It lets Peek read without a bounds check, and lets code that has
    // just recognised a word look one token further.
    tokens.push_back({});
    return {};
}

// A field of the table together with the name it was written with. KUnknown doubles as the mark
// for the record's ID, which is no field and is read from the cursor itself.
struct Column {
    HBAbstractKey field;  ///< KUnknown for ROWID.
    std::string label;
};

// kNone marks a plain column; one item with anything else turns the whole query into an aggregate
// query with a single result row.
enum class Aggregate { kNone, kCount, kSum, kAvg, kMin, kMax };

// One entry of the select list. `column.label` is the field name to look up, while `label` is the
// key in the JSON row, so AS can rename the output without touching the lookup.
struct Item {
    Aggregate aggregate = Aggregate::kNone;
    bool star = false;  ///< * in a list, or COUNT(*)
    Column column;
    std::string label;
};

/// A value of a row: a column, or a literal.
struct Operand {
    // When set, the literal is ignored. When unset, a literal that was never assigned stands for
    // NULL.
    std::optional<Column> column;
    DBData literal;
};

using Row = std::vector<DBData>;

/// Reads the value of a column of the cursor's record.
using Reader = std::function<DBData(const Column&)>;

// A node of the WHERE tree. AND and OR have two children, NOT has one, and these leave `operands`
// empty; the predicates have operands and no children. Operand 0 is the value tested; after it
// come the right side, the pattern, the list of IN, or the lower and upper bounds of BETWEEN, in
// that order.
struct Condition {
    enum class Kind { kAnd, kOr, kNot, kCompare, kLike, kIsNull, kIn, kBetween };
    Kind kind = Kind::kCompare;
    // Set for kCompare only, to one of the operators that ParsePredicate lets through.
    std::string op;
    // For the NOT inside a predicate, as in NOT LIKE, NOT IN, NOT BETWEEN or IS NOT NULL. A NOT in
    // front of a condition is a kNot node instead.
    bool negated = false;
    std::vector<std::unique_ptr<Condition>> children;
    std::vector<Operand> operands;
};

// The one ordering behind comparisons, IN, BETWEEN, ORDER BY, MIN and MAX, so that they agree with
// each other. Negative, zero or positive as `a` sorts before, with or after `b`. Two texts use the
// string's own comparison; every other pairing is left to DBData.
int CompareValues(const DBData& a, const DBData& b) {
    if (a.GetDataType() == DBDataType::kText && b.GetDataType() == DBDataType::kText) {
        return a.GetAsUnistring().compare(b.GetAsUnistring());
    }
    return a.Compare(b);
}

/// SQL's LIKE, with % and _, heeding case.
bool Like(std::u16string_view text, std::u16string_view pattern) {
    // Each call settles the first pattern character and recurses on the rest. For "abc" against
    // "a%c", the a matches, then % tries to swallow nothing ("bc" against "c", no) and next one
    // character ("c" against "c", yes). The whole text must be used up, so "ab" does not match
    // "a".
    if (pattern.empty()) return text.empty();
    if (pattern.front() == u'%') {
        // The bound is inclusive: with `i` at the text's size, % has swallowed everything, which
        // is how a trailing % matches and how "%" matches an empty text.
        for (size_t i = 0; i <= text.size(); ++i) {
            if (Like(text.substr(i), pattern.substr(1))) return true;
        }
        return false;
    }
    if (text.empty()) return false;
    if (pattern.front() != u'_' && pattern.front() != text.front()) return false;
    return Like(text.substr(1), pattern.substr(1));
}

// Literals were converted once during parsing; columns are read afresh for the record the cursor
// stands on.
DBData Value(const Operand& operand, const Reader& read) {
    return operand.column ? read(*operand.column) : operand.literal;
}

// Evaluates the tree for the current record. It trusts the shape that the parser builds, the
// number of children and operands for each kind, and checks none of it. AND and OR stop at the
// first side that decides, so the other side's fields are not read.
bool Holds(const Condition& condition, const Reader& read) {
    using enum Condition::Kind;
    bool result = false;
    switch (condition.kind) {
        case kAnd: result = Holds(*condition.children[0], read) && Holds(*condition.children[1], read); break;
        case kOr: result = Holds(*condition.children[0], read) || Holds(*condition.children[1], read); break;
        case kNot: result = !Holds(*condition.children[0], read); break;
        case kCompare: {
            const int order = CompareValues(Value(condition.operands[0], read), Value(condition.operands[1], read));
            const std::string& op = condition.op;
            // The last branch stands for >= without testing for it, so an operator added to the
            // parser's set needs a branch of its own here.
            result = op == "="                  ? order == 0
                     : op == "<>" || op == "!=" ? order != 0
                     : op == "<"                ? order < 0
                     : op == "<="               ? order <= 0
                     : op == ">"                ? order > 0
                                                : order >= 0;
            break;
        }
        case kLike: {
            const unistring text = Value(condition.operands[0], read).GetAsUnistring();
            result = Like(text.view(), Value(condition.operands[1], read).GetAsUnistring().view());
            break;
        }
        case kIsNull: result = Value(condition.operands[0], read).IsEmpty(); break;
        case kIn: {
            const DBData value = Value(condition.operands[0], read);
            // Starts after operand 0, which is the value looked for. The grammar demands at least
            // one entry in the list.
            result = std::any_of(condition.operands.begin() + 1, condition.operands.end(),
                                 [&](const Operand& o) { return CompareValues(value, Value(o, read)) == 0; });
            break;
        }
        case kBetween: {
            const DBData value = Value(condition.operands[0], read);
            // Both bounds are included: 1 and 5 both pass BETWEEN 1 AND 5.
            result = CompareValues(value, Value(condition.operands[1], read)) >= 0 &&
                     CompareValues(value, Value(condition.operands[2], read)) <= 0;
            break;
        }
    }
    // Applied after the predicate is decided, so the negated forms need no cases of their own.
    return condition.negated ? !result : result;
}

// Recursive descent over the tokens, then the run. Parse must succeed before Run is called,
// because Run uses the table, items, conditions and order that it fills in. The file is held by
// reference and has to outlive the parser.
class Parser {
public:
    Parser(const DBFileUser& file, std::vector<Token> tokens) : mFile(file), mTokens(std::move(tokens)) {}

    // Reads the clauses in their fixed order. Each Accept consumes a keyword only if it is there,
    // which makes the optional clauses plain ifs; the first error ends the parse.
    DBError Parse() {
        if (!Accept("SELECT")) return Unsupported("only SELECT statements are run");
        mDistinct = Accept("DISTINCT");
        if (DBError error = ParseItems()) return error;
        if (!Accept("FROM")) return Unsupported("FROM is missing");
        if (DBError error = ParseTable()) return error;
        // The select list comes before FROM, so its names can be looked up only now that the table
        // is known. WHERE and ORDER BY come later and resolve their names as they are read.
        for (const Item& item : mPendingItems) {
            if (DBError error = ResolveItem(item)) return error;
        }
        if (Accept("WHERE")) {
            if (DBError error = ParseOr(mWhere, 0)) return error;
        }
        // Named refusals for clauses that models often write, clearer than the general message at
        // the end.
        if (Peek().upper == "GROUP" || Peek().upper == "JOIN" || Peek().upper == "INNER" || Peek().upper == "LEFT") {
            return Unsupported(Peek().upper + " is not supported");
        }
        if (Accept("ORDER")) {
            if (!Accept("BY")) return Unsupported("BY is missing after ORDER");
            do {
                Column column;
                if (DBError error = ParseColumn(column)) return error;
                const bool descending = Accept("DESC");
                if (!descending) Accept("ASC");
                // ASC is the default and is consumed only so that it does not remain as an unknown
                // word.
                mOrder.emplace_back(column, descending);
            } while (AcceptSymbol(","));
        }
        if (Accept("FETCH")) {
            if (!Accept("FIRST") && !Accept("NEXT")) return Unsupported("FIRST is missing after FETCH");
            if (DBError error = ParseCount(mLimit)) return error;
            if (!Accept("ROW") && !Accept("ROWS")) return Unsupported("ROWS is missing");
            if (!Accept("ONLY")) return Unsupported("ONLY is missing");
        } else if (Accept("LIMIT")) {
            if (DBError error = ParseCount(mLimit)) return error;
        }
        // Anything left over refuses the query, rather than running it as though the rest had not
        // been written.
        if (Peek().kind != Token::Kind::kEnd) return Unsupported("\"" + Peek().text + "\" is not understood");
        return {};
    }

    // Walks the table once and writes `answer` only on success. Rows are kept until the walk ends,
    // since sorting and DISTINCT need them all before the limit can cut. Aggregates take a shorter
    // way out: one row, with no sorting, DISTINCT or limit.
    DBError Run(std::string& answer) const {
        Error error;
        const std::shared_ptr<DBResultSet> records = DBResultSet::Create(mFile, mTable, KNull, nullptr, true, &error);
        if (error) return error;
        DBRecordCursor cursor(records);
        // Captures the cursor by reference, so the same reader gives the values of whichever
        // record the loop has reached.
        const Reader read = [&](const Column& column) {
            DBData value;
            if (column.field == KUnknown) {
                value.SetAsNumber(FixPt(static_cast<int64_t>(cursor.GetRecordId())));
            } else {
                (void)cursor.GetData(value, DBFieldSpec(mTable, column.field, 1));
            }
            return value;
        };

        std::vector<std::pair<Row, Row>> rows;  // selected values, and those the order goes by
        const bool aggregates =
            std::ranges::any_of(mItems, [](const Item& item) { return item.aggregate != Aggregate::kNone; });
        // One list of values for each item, filled side by side in the order of the records; used
        // by aggregates only.
        std::vector<std::vector<DBData>> groups(mItems.size());
        for (bool more = cursor.Get(1); more; more = cursor.GetNext()) {
            // Comes before WHERE, so a record refused here adds neither to the rows nor to a
            // count.
            if (cursor.GetReadAccess()) continue;
            if (mWhere && !Holds(*mWhere, read)) continue;
            if (aggregates) {
                for (size_t i = 0; i < mItems.size(); ++i) {
                    if (!mItems[i].star)
                        groups[i].push_back(read(mItems[i].column));
                    else
                        groups[i].emplace_back();
                }
                continue;
            }
            Row selected, order;
            for (const Item& item : mItems) selected.push_back(read(item.column));
            // The sort values are read now, while the cursor is on the record. Keeping them apart
            // from the selected ones allows ordering by a field that is not in the select list.
            for (const auto& [column, descending] : mOrder) order.push_back(read(column));
            rows.emplace_back(std::move(selected), std::move(order));
        }

        json result = json::array();
        if (aggregates) {
            json row = json::object();
            // The label is the key, so of two items with the same label the later one's value
            // remains.
            for (size_t i = 0; i < mItems.size(); ++i) row[mItems[i].label] = Aggregated(mItems[i], groups[i]);
            result.push_back(row);
            answer = Dump(result);
            return {};
        }
        // Compares by the first ORDER BY column that differs, turned round for DESC. Being stable,
        // the sort leaves ties, and whole queries without ORDER BY, in the order of the walk.
        std::ranges::stable_sort(rows, [&](const auto& a, const auto& b) {
            for (size_t i = 0; i < mOrder.size(); ++i) {
                const int order = CompareValues(a.second[i], b.second[i]);
                if (order != 0) return mOrder[i].second ? order > 0 : order < 0;
            }
            return false;
        });
        std::set<std::string> seen;
        for (const auto& [selected, order] : rows) {
            // Tested before a row is added, so LIMIT 0 gives an empty array.
            if (result.size() >= std::min<size_t>(kMaxRows, mLimit)) break;
            json row = json::object();
            for (size_t i = 0; i < mItems.size(); ++i) row[mItems[i].label] = AsJSON(selected[i]);
            // Rows count as equal when their JSON text is. Duplicates are dropped before they
            // count towards the limit: A, A, B with LIMIT 2 gives A and B.
            if (mDistinct && !seen.insert(Dump(row)).second) continue;
            result.push_back(std::move(row));
        }
        answer = Dump(result);
        return {};
    }

private:
    const Token& Peek() const { return mTokens[mAt]; }
    // Returns the current token and steps on, but never past the kEnd token, so reading too far
    // keeps yielding the end instead of leaving the vector.
    const Token& Next() { return mTokens[mAt < mTokens.size() - 1 ? mAt++ : mAt]; }
    // Consumes the token only if it is that unquoted word, in whatever case it was written; `word`
    // must be given in capitals. On false the position is unchanged, so alternatives can be tried
    // in turn.
    bool Accept(const char* word) {
        if (Peek().kind != Token::Kind::kWord || Peek().upper != word) return false;
        ++mAt;
        return true;
    }
    // The kind is tested too, so a quoted "," or ")" is never taken for punctuation.
    bool AcceptSymbol(const char* symbol) {
        if (Peek().kind != Token::Kind::kSymbol || Peek().text != symbol) return false;
        ++mAt;
        return true;
    }

    // Empty becomes null, and numbers become JSON numbers rather than strings.
    static json AsJSON(const DBData& value) {
        if (value.IsEmpty()) return nullptr;
        if (value.GetDataType() == DBDataType::kNumber) {
            // Parsing the number's text keeps an integer such as 12 from turning into 12.0. The
            // parse is told not to throw: text that JSON does not take as a number, such as ".5",
            // is discarded and goes out as a string below.
            json parsed = json::parse(value.GetAsNumber().AsUnistring(NumberLocale()).ToUTF8(), nullptr, false);
            if (parsed.is_number()) return parsed;
        }
        return value.GetAsUTF8();
    }

    // Reduces the values of one item. Empty values are left out unless the item is starred: 10,
    // empty and 20 give COUNT 2, SUM 30 and AVG 15. With no values present, COUNT and SUM are
    // zero, while AVG, MIN and MAX are null.
    static json Aggregated(const Item& item, const std::vector<DBData>& values) {
        std::vector<const DBData*> present;
        for (const DBData& value : values) {
            if (item.star || !value.IsEmpty()) present.push_back(&value);
        }
        switch (item.aggregate) {
            case Aggregate::kCount: return present.size();
            case Aggregate::kSum:
            case Aggregate::kAvg: {
                double sum = 0;
                for (const DBData* value : present) sum += value->GetAsNumber().AsFloat();
                if (item.aggregate == Aggregate::kSum) return sum;
                return present.empty() ? json(nullptr) : json(sum / static_cast<double>(present.size()));
            }
            case Aggregate::kMin:
            case Aggregate::kMax: {
                const DBData* best = nullptr;
                for (const DBData* value : present) {
                    // The first value is taken as it comes; a later one replaces it only when
                    // strictly better, so the earliest of equals stays.
                    const int order = best ? CompareValues(*value, *best) : 0;
                    if (!best || (item.aggregate == Aggregate::kMin ? order < 0 : order > 0)) best = value;
                }
                return best ? AsJSON(*best) : json(nullptr);
            }
            case Aggregate::kNone: break;
        }
        return nullptr;
    }

    // Capping at kMaxRows means that a query can lower the number of rows but not raise it above
    // that ceiling.
    DBError ParseCount(size_t& count) {
        const Token& token = Next();
        if (token.kind != Token::Kind::kNumber) return Unsupported("a row count is missing");
        count = static_cast<size_t>(std::min(std::stoull(token.text), static_cast<unsigned long long>(kMaxRows)));
        return {};
    }

    // Reads the select list without looking up a single field, as the table is not yet known;
    // ResolveItem finishes the work.
    DBError ParseItems() {
        do {
            Item item;
            if (AcceptSymbol("*")) {
                item.star = true;
            } else {
                static const std::pair<const char*, Aggregate> kAggregates[] = {{"COUNT", Aggregate::kCount},
                                                                                {"SUM", Aggregate::kSum},
                                                                                {"AVG", Aggregate::kAvg},
                                                                                {"MIN", Aggregate::kMin},
                                                                                {"MAX", Aggregate::kMax}};
                for (const auto& [word, aggregate] : kAggregates) {
                    // An aggregate's name counts as one only with an opening parenthesis after it,
                    // so a field called Count remains usable. Looking one token ahead stays in
                    // range because the end token's `upper` is empty and cannot match.
                    if (Peek().upper == word && mTokens[mAt + 1].text == "(") {
                        item.aggregate = aggregate;
                        item.label = Peek().text;
                        mAt += 2;
                    }
                }
                if (item.aggregate != Aggregate::kNone && AcceptSymbol("*")) {
                    item.star = true;
                    item.label += "(*)";
                } else {
                    const Token& name = Next();
                    if (name.kind != Token::Kind::kName && name.kind != Token::Kind::kWord) {
                        return Unsupported("a column is missing");
                    }
                    item.column.label = name.text;
                    // A qualified name keeps its last part.
                    if (AcceptSymbol(".")) item.column.label = Next().text;
                    // The default key keeps the spelling of the query: max(p.Price) gives
                    // "max(Price)", and a plain p.Price gives "Price".
                    item.label = item.aggregate == Aggregate::kNone ? item.column.label
                                                                    : item.label + "(" + item.column.label + ")";
                }
                if (item.aggregate != Aggregate::kNone && !AcceptSymbol(")")) return Unsupported(") is missing");
            }
            // Read last so that it replaces the default label; the column to look up is not
            // affected.
            if (Accept("AS")) item.label = Next().text;
            mPendingItems.push_back(std::move(item));
        } while (AcceptSymbol(","));
        return {};
    }

    // Finds the table by name, then steps over an optional alias. Column qualifiers are dropped
    // wherever they occur, so the alias plays no part in resolving names.
    DBError ParseTable() {
        const Token& name = Next();
        if (name.kind != Token::Kind::kName && name.kind != Token::Kind::kWord)
            return Unsupported("the table is missing");
        mTableName = name.text;
        if (!mFile.GetTableAliasCatalog().GetKeyByName(unistring::FromUTF8(mTableName), mTable)) {
            return Unsupported("there is no table \"" + mTableName + "\"");
        }
        // An alias may follow without AS. The keyword test keeps a clause such as WHERE from being
        // swallowed as one, and lets JOIN reach its own refusal in Parse.
        if (Accept("AS") || Peek().kind == Token::Kind::kName ||
            (Peek().kind == Token::Kind::kWord && !IsKeyword(Peek().upper))) {
            mAlias = Next().text;
        }
        if (AcceptSymbol(",")) return Unsupported("several tables are not supported");
        return {};
    }

    static bool IsKeyword(const std::string& word) {
        static const std::set<std::string> kKeywords = {"WHERE", "ORDER", "FETCH", "LIMIT", "GROUP", "JOIN",
                                                        "INNER", "LEFT",  "RIGHT", "ON",    "AS"};
        return kKeywords.contains(word);
    }

    // Turns a name into a field key of the current table. ROWID, in any case, is taken before the
    // catalog is asked, so it always means the record's ID.
    DBError Resolve(const std::string& name, Column& column) const {
        column.label = name;
        std::string upper = name;
        std::ranges::transform(upper, upper.begin(), ASCIICase::ToUpper<char>);
        if (upper == "ROWID") {
            column.field = KUnknown;
            return {};
        }
        if (!mFile.GetFieldCatalog(mTable).GetKeyByName(unistring::FromUTF8(name), column.field)) {
            return Unsupported("there is no field \"" + name + "\" in \"" + mTableName + "\"");
        }
        return {};
    }

    // Moves a pending item into the final list. The item is taken by value because its column is
    // filled in here.
    DBError ResolveItem(Item item) {
        if (item.star && item.aggregate == Aggregate::kNone) {
            // A bare * becomes one plain item for each field, so Run never meets a star without an
            // aggregate. Summary fields are left out.
            for (const HBAbstractKey& key : mFile.GetFieldCatalog(mTable).GetMemberKeys()) {
                const DBField field(mFile, DBFieldSpec(mTable, key, 1));
                if (field.GetFieldType() == DBField::FieldType::kSummary) continue;
                mItems.push_back({Aggregate::kNone, false, {key, field.GetName().ToUTF8()}, field.GetName().ToUTF8()});
            }
            return {};
        }
        if (!item.star) {
            if (DBError error = Resolve(item.column.label, item.column)) return error;
        }
        mItems.push_back(std::move(item));
        return {};
    }

    // Reads a column of WHERE or ORDER BY and resolves it at once, keeping only the part after the
    // point: p.Price looks up Price.
    DBError ParseColumn(Column& column) {
        const Token& name = Next();
        if (name.kind != Token::Kind::kName && name.kind != Token::Kind::kWord)
            return Unsupported("a column is missing");
        std::string last = name.text;
        if (AcceptSymbol(".")) last = Next().text;
        return Resolve(last, column);
    }

    // Tries literals first and falls back to a column. `token` stays valid while the position
    // moves, because the token list does not change during the parse.
    DBError ParseOperand(Operand& operand) {
        const Token& token = Peek();
        if (token.kind == Token::Kind::kText) {
            operand.literal.SetAsText(unistring::FromUTF8(Next().text), mFile);
            return {};
        }
        if (token.kind == Token::Kind::kNumber) {
            operand.literal.SetAsNumber(FixPt(unistring::FromUTF8(Next().text).view(), NumberLocale()));
            return {};
        }
        // The tokenizer delivers the sign on its own; it is joined to the number's text before
        // conversion. A minus before anything but a number is refused, as there is no arithmetic
        // here.
        if (AcceptSymbol("-")) {
            if (Peek().kind != Token::Kind::kNumber) return Unsupported("a number is missing after -");
            operand.literal.SetAsNumber(FixPt(unistring::FromUTF8("-" + Next().text).view(), NumberLocale()));
            return {};
        }
        // These words introduce a literal only when a quoted text follows, as in DATE
        // '2024-05-01'. Otherwise they fall through and name a column.
        for (const char* kind : {"DATE", "TIME", "TIMESTAMP"}) {
            if (token.upper == kind && mTokens[mAt + 1].kind == Token::Kind::kText) {
                ++mAt;
                return ParseMoment(kind, Next().text, operand.literal);
            }
        }
        // Leaves the operand without a column and its literal empty.
        if (token.upper == "NULL") {
            ++mAt;
            return {};
        }
        Column column;
        if (DBError error = ParseColumn(column)) return error;
        operand.column = column;
        return {};
    }

    // Converts the text of a DATE, TIME or TIMESTAMP literal to a value of that type. Parts that
    // the text does not give stay zero.
    static DBError ParseMoment(const std::string& kind, const std::string& text, DBData& value) {
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        DateTime moment;
        if (kind == "TIME") {
            // Hours and minutes are required, seconds are not: '14:30' becomes 14:30:00.
            if (ClassicScan::Scan(text, "%d:%d:%d", {&hour, &minute, &second}) < 2)
                return Unsupported("a time is not valid");
            moment.SetTime(hour, minute, second);
            value.SetDateTime(moment, DBDataType::kTime);
            return {};
        }
        // Year, month and day are required. TIMESTAMP '2024-05-01' reads three parts and means
        // midnight; for DATE, a time that follows is read but not used.
        const int read = ClassicScan::Scan(text, "%d-%d-%d %d:%d:%d", {&year, &month, &day, &hour, &minute, &second});
        if (read < 3) return Unsupported("a date is not valid");
        moment.SetDate(month, day, year);
        if (kind == "TIMESTAMP") moment.SetTime(hour, minute, second);
        if (!moment.IsValid()) return Unsupported("a date is not valid");
        value.SetDateTime(moment, kind == "TIMESTAMP" ? DBDataType::kTimeStamp : DBDataType::kDate);
        return {};
    }

    // The lowest precedence: its operands are whole AND chains, so a OR b AND c groups as a OR (b
    // AND c). Repeated ORs nest to the left, the tree so far becoming the first child of the new
    // node.
    DBError ParseOr(std::unique_ptr<Condition>& result, int depth) {
        // `depth` grows with each parenthesis and each NOT, not with the length of a chain. The
        // outermost call has 0, so 64 nested parentheses pass and the 65th is refused.
        if (depth > kMaxNesting) return Unsupported("the conditions are nested too deeply");
        if (DBError error = ParseAnd(result, depth)) return error;
        while (Accept("OR")) {
            auto node = std::make_unique<Condition>(Condition{.kind = Condition::Kind::kOr});
            node->children.push_back(std::move(result));
            node->children.emplace_back();
            if (DBError error = ParseAnd(node->children.back(), depth)) return error;
            result = std::move(node);
        }
        return {};
    }

    // Built like ParseOr, one level tighter. The AND of a BETWEEN never gets here, because
    // ParsePredicate has already consumed it: x BETWEEN 1 AND 5 AND y = 2 becomes one AND of two
    // predicates.
    DBError ParseAnd(std::unique_ptr<Condition>& result, int depth) {
        if (DBError error = ParseNot(result, depth)) return error;
        while (Accept("AND")) {
            auto node = std::make_unique<Condition>(Condition{.kind = Condition::Kind::kAnd});
            node->children.push_back(std::move(result));
            node->children.emplace_back();
            if (DBError error = ParseNot(node->children.back(), depth)) return error;
            result = std::move(node);
        }
        return {};
    }

    // NOT binds tighter than AND, so NOT a AND b negates only a. A parenthesis starts again at
    // ParseOr, and its tree is used as it is, without a node of its own.
    DBError ParseNot(std::unique_ptr<Condition>& result, int depth) {
        if (Accept("NOT")) {
            result = std::make_unique<Condition>(Condition{.kind = Condition::Kind::kNot});
            result->children.emplace_back();
            return ParseNot(result->children.back(), depth + 1);
        }
        if (AcceptSymbol("(")) {
            if (DBError error = ParseOr(result, depth + 1)) return error;
            return AcceptSymbol(")") ? DBError() : Unsupported(") is missing");
        }
        return ParsePredicate(result);
    }

    // Reads one test: a first operand, then the operator that decides the kind. IS and IN return
    // by themselves; LIKE, BETWEEN and the plain comparisons share the last lines, which read
    // their final operand.
    DBError ParsePredicate(std::unique_ptr<Condition>& result) {
        result = std::make_unique<Condition>();
        result->operands.emplace_back();
        if (DBError error = ParseOperand(result->operands.back())) return error;
        if (Accept("IS")) {
            result->kind = Condition::Kind::kIsNull;
            result->negated = Accept("NOT");
            return Accept("NULL") ? DBError() : Unsupported("NULL is missing after IS");
        }
        // Read before the operator is known. LIKE, IN and BETWEEN accept it, while the comparison
        // branch refuses it, so x NOT = 1 is an error.
        result->negated = Accept("NOT");
        if (Accept("LIKE")) {
            result->kind = Condition::Kind::kLike;
        } else if (Accept("IN")) {
            result->kind = Condition::Kind::kIn;
            if (!AcceptSymbol("(")) return Unsupported("( is missing after IN");
            do {
                result->operands.emplace_back();
                if (DBError error = ParseOperand(result->operands.back())) return error;
            } while (AcceptSymbol(","));
            return AcceptSymbol(")") ? DBError() : Unsupported(") is missing");
        } else if (Accept("BETWEEN")) {
            result->kind = Condition::Kind::kBetween;
            result->operands.emplace_back();
            if (DBError error = ParseOperand(result->operands.back())) return error;
            if (!Accept("AND")) return Unsupported("AND is missing after BETWEEN");
        } else {
            static const std::set<std::string> kOperators = {"=", "<>", "!=", "<", "<=", ">", ">="};
            if (result->negated || Peek().kind != Token::Kind::kSymbol || !kOperators.contains(Peek().text)) {
                return Unsupported("a comparison is missing");
            }
            result->op = Next().text;
        }
        // The pattern of LIKE, the upper bound of BETWEEN or the right side of a comparison.
        result->operands.emplace_back();
        return ParseOperand(result->operands.back());
    }

    const DBFileUser& mFile;
    std::vector<Token> mTokens;
    // Index of the next token to read; it only moves forward, and every alternative is decided by
    // looking ahead rather than by going back.
    size_t mAt = 0;
    bool mDistinct = false;
    // The select list as written, with names not yet looked up; `mItems` holds it once resolved,
    // with * spread out into fields.
    std::vector<Item> mPendingItems;
    std::vector<Item> mItems;
    std::string mTableName;
    std::string mAlias;
    HBAbstractKey mTable;
    // Null without a WHERE clause, and then every readable record passes.
    std::unique_ptr<Condition> mWhere;
    // The ORDER BY columns, most significant first, each with true for descending.
    std::vector<std::pair<Column, bool>> mOrder;
    size_t mLimit = kMaxRows;
};

}  // namespace

// The entry point: tokens, parse, run, stopping at the first error. `rows` is written only when
// all three succeed, so after an error it still holds what the caller put there.
DBError RunModelSQL(const DBFileUser& file, const std::string& sql, std::string& rows) {
    std::vector<Token> tokens;
    if (DBError error = Tokenize(sql, tokens)) return error;
    Parser parser(file, std::move(tokens));
    if (DBError error = parser.Parse()) return error;
    return parser.Run(rows);
}

}  // namespace Zelto::TFLLM
