/*
 * Runs SQL text on a connection and a query that are either owned or borrowed. PrepareAndExecute
 * picks the way by length and database: short statements go out directly, longer ones after
 * raising the connection's limit. On Oracle, long INSERT and UPDATE statements are first rewritten
 * so that their long literals become bound parameters. Where the rewriting gives up or finds
 * nothing to bind, the original text is run unchanged.
 */
#include "engine/impexp/odbc/TFSimpleODBC.h"

#include "datacore/security/DBAuthenticationInfo.h"
#include "engine/impexp/odbc/SQLWords.h"

namespace Zelto {
namespace {

// 262,144 units; a longer statement is refused before anything is sent.
constexpr size_t kLongestStatement = 0x40000;
constexpr size_t kLongestShortStatement = 1024;
constexpr size_t kQueryLengthMargin = 20;
// With their quotes.
constexpr size_t kShortestBoundInsertLiteral = 65;
constexpr size_t kShortestBoundUpdateLiteral = 66;
// Every equals sign outside a literal counts, those of a WHERE clause too. What follows the last
// one counted is copied as it stands.
constexpr int kMostAssignments = 255;
constexpr char16_t kQuote = u'\'';

/// The position after the literal that opens at `start`; npos when it is not closed.
size_t SkipLiteral(const unistring& sql, size_t start) {
    // A doubled quote belongs to the literal: in 'it''s' the quote at 3 is followed by another, so
    // the search goes on from 5, finds the one at 6 and answers 7.
    for (size_t at = start; (at = sql.find(kQuote, at + 1)) != unistring::npos;) {
        if (++at == sql.size() || sql[at] != kQuote) return at;
    }
    return unistring::npos;
}

unistring Unquote(const unistring& literal) {
    // A bound parameter is sent as a value, not as SQL, so the enclosing quotes must go.
    unistring content = literal.substr(1, literal.size() - 2);
    TFSimpleODBC::Trim2Quotes(content);
    return content;
}

}  // namespace

// mConnection has to be initialized before mOwnQuery, which is built from it.
TFSimpleODBC::TFSimpleODBC()
    : mOwnConnection(std::make_unique<TFODBC::ODBCConnection>()),
      mConnection(mOwnConnection.get()),
      mOwnQuery(std::make_unique<TFODBC::ODBCQuery>(mConnection)),
      mQuery(mOwnQuery.get()) {}

// The connection, and the query if given, stay the caller's and have to outlive this object.
TFSimpleODBC::TFSimpleODBC(TFODBC::ODBCConnection* connection, TFODBC::ODBCQuery* query)
    : mConnection(connection),
      mOwnQuery(query ? nullptr : std::make_unique<TFODBC::ODBCQuery>(connection)),
      mQuery(query ? query : mOwnQuery.get()) {}

TFSimpleODBC& TFSimpleODBC::operator=(const TFSimpleODBC& other) {
    if (this == &other) return *this;
    // Takes over the connection but not the query, which is made anew. Replacing the old query
    // first destroys it while its connection still exists. The connection remains the property of
    // whoever owns it for `other`.
    mOwnQuery = std::make_unique<TFODBC::ODBCQuery>(other.mConnection);
    mQuery = mOwnQuery.get();
    if (mConnection != other.mConnection) mOwnConnection.reset();
    mConnection = other.mConnection;
    return *this;
}

DBError TFSimpleODBC::Connect(const unistring& source, const unistring& userName, const unistring& password,
                              bool isFileDSN) {
    return mConnection->Connect(source, DBAuthenticationInfo(userName, password), isFileDSN);
}

TFSimpleODBC::DatabaseKind TFSimpleODBC::GetDatabaseKind() const {
    return mConnection ? mConnection->GetDatabaseKind() : DatabaseKind::kUnknown;
}

DBError TFSimpleODBC::PrepareAndExecute(const unistring& sql, int64_t maxRows) try {
    if (sql.size() > kLongestStatement) return Error::kODBCError;
    if (sql.size() <= kLongestShortStatement) return ExecuteDirect(sql, maxRows);
    if (!IsOracle()) {
        // For 2,000 units this allows 4,020.
        mConnection->SetMaxQueryLength(2 * sql.size() + kQueryLengthMargin);
        return ExecuteDirect(sql, maxRows);
    }
    size_t position = 0;
    const unistring verb = NextSQLWord(sql, position);
    BoundStatement bound;
    const bool rewritten = (verb.CaseInsensitiveEqual(kSqlStrInsert) && ProcessInsert(sql, position, bound)) ||
                           (verb.CaseInsensitiveEqual(kSqlStrUpdate) && ProcessUpdate(sql, position, bound));
    // `maxRows` isn't needed for a bound statement, since just INSERT and UPDATE are rewritten and
    // they are run for their effect.
    return rewritten ? DBError(mQuery->PrepareAndExecute(bound.sql, bound.parameters)) : ExecuteDirect(sql, maxRows);
} catch (const std::exception&) {
    return Error::kODBCError;
}

bool TFSimpleODBC::ProcessInsert(const unistring& sql, size_t start, BoundStatement& bound) {
    size_t open = 0, end = 0;
    const auto readList = [&](size_t from) -> std::optional<std::vector<unistring>> {
        // Both variables outlive the call: after the last one they mark the list of values, which
        // is replaced below.
        open = sql.find(u'(', from);
        end = open + 1;
        return open == unistring::npos ? std::nullopt : sql.GetTokens(end);
    };
    auto values = readList(start);
    // What is followed by more is the list of columns.
    if (values && sql.SkipWhitespace(end) < sql.size()) values = readList(end);
    if (!values) return false;

    bound = {};
    for (unistring& value : *values) {
        // The literal has to span the whole value: 'a' || 'b' starts with a quote too, but is an
        // expression and stays as it is.
        const bool isLiteral = value.starts_with(kQuote) && SkipLiteral(value, 0) == value.size();
        if (!isLiteral || value.size() < kShortestBoundInsertLiteral) continue;
        bound.parameters.push_back(Unquote(value));
        value = u"?";
    }
    bound.sql = sql.substr(0, open + 1) + unistring::Join(*values, u", ") + u')' + sql.substr(end);
    return !bound.parameters.empty();
}

bool TFSimpleODBC::ProcessUpdate(const unistring& sql, size_t start, BoundStatement& bound) {
    bound = {};
    // Everything before `copied` is already in bound.sql, as text or as a parameter's mark.
    size_t copied = 0;
    size_t position = start;
    for (int assignments = 0; assignments < kMostAssignments;) {
        position = sql.find_first_of(u"='", position);
        if (position == unistring::npos) break;
        // An equals sign inside a literal is no assignment.
        if (sql[position] == kQuote) {
            position = SkipLiteral(sql, position);
            if (position == unistring::npos) return false;
            continue;
        }
        ++assignments;
        bound.sql += sql.substr(copied, position + 1 - copied);
        // White space after the equals sign is left out: a = 1 becomes a =1.
        copied = position = sql.SkipWhitespace(position + 1);
        if (position == sql.size()) return false;
        if (sql[position] != kQuote) continue;

        position = SkipLiteral(sql, position);
        if (position == unistring::npos) return false;
        // `copied` still points at the opening quote, so a short literal goes out with the next
        // piece of text.
        if (position - copied < kShortestBoundUpdateLiteral) continue;
        bound.parameters.push_back(Unquote(sql.substr(copied, position - copied)));
        bound.sql += u'?';
        copied = position;
    }
    bound.sql += sql.substr(copied);
    return !bound.parameters.empty();
}

}  // namespace Zelto
