/*
 * Connects to an ODBC data source, has its query run and hands the rows to the import one field at
 * a time. Opening first settles the query's text, then the source and the credentials, and then
 * runs the query; RestartFile reads the columns from the result, and GetNextRecord and
 * GetNextField walk it. The profile is shared state that is edited in place: dialogs, solved
 * calculations and successful logins write to it, and later steps read the query and the
 * credentials back from it. mQuery holds the open result, so dialogs that run the query have to do
 * so on it.
 */
#include "engine/impexp/odbc/TFImportODBC.h"

#include "basekit/core/ErrorString.h"
#include "datacore/security/DBAuthenticationInfo.h"
#include "engine/impexp/odbc/ExecuteSQL.h"
#include "engine/impexp/odbc/SQLWords.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFFileUser.h"
#include "strings/import.h"

namespace Zelto {

using enum TFTranslationProfile::FlagValues;
using DatabaseKind = TFSimpleODBC::DatabaseKind;

namespace {

constexpr int kMostLoginAttempts = 3;

/// Empty unless the query has the form SELECT ... FROM.
unistring MakeCountQuery(const unistring& query) {
    // SELECT a, b FROM t becomes SELECT COUNT (*) FROM t: `listStart` is 6, just after SELECT, and
    // FROM starts at 16 - 4 = 12.
    size_t position = 0;
    if (!Unicode::CaseInsensitiveEqual(NextSQLWord(query, position), kSqlStrSelect)) return {};
    const size_t listStart = position;
    for (std::u16string_view word; !(word = NextSQLWord(query, position)).empty();) {
        if (!Unicode::CaseInsensitiveEqual(word, kSqlStrFrom)) continue;
        return query.substr(0, listStart) + kSqlStrCountAll + query.substr(position - word.size());
    }
    return {};
}

}  // namespace

// `profile` is dereferenced at once and mSource refers to it from then on, so it can't be null and
// has to outlive this object.
TFImportODBC::TFImportODBC(TFODBCConnProfile* profile) : TFImportTranslator(profile), mSource(*profile) {
    mNamesRowChoice = false;
}

QuadChar TFImportODBC::GetFileType() const { return TFTranslationData::FTODBC; }

void TFImportODBC::GetDataSourceName(unistring& name) const { name = mSource.GetDsn(); }

void TFImportODBC::NoteError(const Error& error) const {
    if (!GetSession()) return;
    const bool hasText = error.GetExtendedError<ErrorString>() != nullptr;
    // An error without text of its own keeps its code and gets a general message, so that the
    // script has something to show.
    GetScriptRuntime()->SetLastODBCError(
        hasText ? error : Error(ErrorString(error.GetCode(), Localized(StringId::kODBCGeneralFailure))));
}

// Connecting

DBError TFImportODBC::GetDSNPwdwithConnection(const TFFileUser* file, UniversalPath& path) {
    const bool choosesSource = mSwitches.respecify || (MayAsk() && !mSource.IsFileDSN());
    if (choosesSource && !AskForSource(path)) return Error::kUserCanceled;

    // Only refused logins count as failures. Canceling the password goes back to the choice of
    // source, if there was one, and costs no attempt.
    for (int failures = 0;;) {
        // Read anew on each pass, because Connect sets kSaveCredentials from the last answer even
        // when the login is refused.
        Credentials credentials = GetKnownCredentials();
        // Without stored credentials SpecifyPassword is called even when no dialog may appear, so
        // an override has to cope with that through its last argument or the switches.
        const bool asks = MayAsk() || !credentials.useStored;
        if (asks && !SpecifyPassword(file, mTargetPath, mSource.GetDsn(), mSource, credentials, IsStepRunning())) {
            if (!choosesSource || mSource.IsFileDSN() || !AskForSource(path)) return Error::kUserCanceled;
            continue;
        }
        const Error refused = Connect(file, credentials, asks);
        if (!refused) return {};
        // Nobody is asked again, and the driver's words say why: an unknown source, a driver that is missing.
        if (!MayAsk()) return ConnectionFailure(refused);
        // The first and second refusals are reported and asked about again; the third ends the
        // loop.
        if (++failures == kMostLoginAttempts) break;
        Report(Error::kInvalidAccountOrPassword);
    }
    Report(Error::kSourceLoginFailed);
    NoteError(Error::kOperationAbandoned);
    return Error::kOperationAbandoned;
}

Error TFImportODBC::ConnectionFailure(const Error& refused) const {
    // The code changes but the driver's words are carried over. Without any, NoteError supplies
    // the general message.
    const auto* words = refused.GetExtendedError<ErrorString>();
    const Error error = words ? Error(ErrorString(Error::kODBCConnectionFailed, words->GetText()))
                              : Error(Error::kODBCConnectionFailed);
    NoteError(error);
    return error;
}

bool TFImportODBC::AskForSource(UniversalPath& path) {
    // Has a query of its own on the shared connection, so mQuery isn't touched while a source is
    // chosen. On cancel the profile and `path` stay as they were.
    TFSimpleODBC odbc(&mConnection);
    unistring source = mSource.GetConnectString();
    if (!SpecifyImportSource(source, odbc)) return false;
    mSource.SetDsn(source);
    path.SetName(mSource.GetDsn());
    return true;
}

TFImportODBC::Credentials TFImportODBC::GetKnownCredentials() const {
    if (!mSource.HasFlag(kSaveCredentials)) return {};
    Credentials credentials{true, mSource.HasFlag(kHasODBCAuthCalc), mSource.GetUserName(), mSource.GetPassword()};
    // Outside a running step a calculation stays unsolved here; Connect solves it against the
    // file.
    if (!credentials.isCalculation || !IsStepRunning()) return credentials;

    const auto solve = [this](int16_t slot, unistringSecure& text) {
        DBData value;
        // A calculation that fails leaves the stored text in place.
        if (!GetScriptRuntime()->SolveCalculation(value, slot, 1, true)) text = value.GetAsView();
    };
    solve(TFODBCConnProfile::kUserNameSlot, credentials.userName);
    solve(TFODBCConnProfile::kPasswordSlot, credentials.password);
    return credentials;
}

Error TFImportODBC::Connect(const TFFileUser* file, const Credentials& credentials, bool wasAsked) {
    mSource.SetFlag(kSaveCredentials, credentials.useStored);
    const bool fromFile = credentials.isCalculation && !IsStepRunning() && wasAsked;
    unistringSecure userName = fromFile ? mSource.GetUserName() : credentials.userName;
    unistringSecure password = fromFile ? mSource.GetPassword() : credentials.password;
    // The result is dropped, so the login is tried with whatever the two hold, and its refusal is
    // what gets reported. The solved values stay in these locals: KeepCredentials is given
    // `credentials` instead.
    if (fromFile) static_cast<void>(SolveODBCAuthCalc(file, userName, password));

    const Error error =
        mConnection.Connect(mSource.GetConnectString(), DBAuthenticationInfo(userName, password), mSource.IsFileDSN());
    if (!error) KeepCredentials(credentials);
    return error;
}

// Called only after a successful login, so refused entries never replace what the profile holds.
// With neither storing nor kForgetCredentials, the profile is emptied and the entries move to the
// members, from which GetRowCount can log in again. With kForgetCredentials alone nothing moves,
// and ForgetCredentials empties the profile later.
void TFImportODBC::KeepCredentials(const Credentials& credentials) {
    if (credentials.useStored) {
        mSource.SetUserName(credentials.userName);
        mSource.SetPassword(credentials.password);
        mSource.SetFlag(kHasODBCAuthCalc, credentials.isCalculation);
    } else if (!mSource.HasFlag(kForgetCredentials)) {
        mSource.SetUserName({});
        mSource.SetPassword({});
        mSource.SetFlag(kHasODBCAuthCalc, false);
        mUserName = credentials.userName;
        mPassword = credentials.password;
    }
}

void TFImportODBC::ForgetCredentials() {
    if (!mSource.HasFlag(kForgetCredentials) || mSource.HasFlag(kSaveCredentials)) return;
    mSource.SetUserName({});
    mSource.SetPassword({});
}

// The query

bool TFImportODBC::EditOptions(UniversalPathList&, const DBFileUser& file) {
    if (HasFailed()) return false;
    UniversalPath path;
    // The cast gives null for another kind of file user, and that null is passed on to the
    // password dialog and to the solving of credentials.
    DBError error = GetDSNPwdwithConnection(dynamic_cast<const TFFileUser*>(&file), path);
    if (!error && !mSource.HasFlag(kSpecifyDSN) && !SpecifyDesignTimeQuery(file, error)) {
        error.KeepFirst(Error::kUserCanceled);
    }
    // Closing drops credentials that are marked to be forgotten; after success they stay for the
    // steps that follow.
    if (error) CloseTranslator();
    return !error || Fail(error);
}

bool TFImportODBC::OpenTranslator(UniversalPath& path) {
    if (HasFailed()) return false;
    const Error error = Open(path);
    if (error) NoteError(error);
    return !error || Fail(error);
}

Error TFImportODBC::Open(UniversalPath& path) {
    const bool fromStep = mSource.IsCalculationLoaded();
    const bool calculated = fromStep && mSource.GetQueryType() == TFODBCConnProfile::QueryType::kCalculation;
    // A calculated query has no text until its step runs. Until then only the connection is made,
    // no query is run and RestartFile answers false.
    mDeferred = calculated && !IsStepRunning();
    if (calculated && !mDeferred) {
        DBData query;
        // Solved before connecting, so a failing calculation ends the import before any dialog
        // appears. The result is then stored as plain text, and the profile no longer counts as
        // calculated.
        if (Error error = GetScriptRuntime()->SolveCalculation(query, TFODBCConnProfile::kQuerySlot)) return error;
        mSource.SetQuery(query.GetAsUnistring());
        mSource.SetQueryType(TFODBCConnProfile::QueryType::kText);
    }
    if (Error error = GetDSNPwdwithConnection(mTargetFile, path)) return error;
    // The step asks for the source alone, so being connected is enough.
    if (mSource.HasFlag(kSpecifyDSN)) return {};

    if (mSwitches.respecify || (MayAsk() && fromStep)) {
        DBError error;
        if (!SpecifyExecutionTimeQuery(error)) return Error::kUserCanceled;
        if (error) return error;
    }
    return mDeferred ? Error() : RunQuery();
}

Error TFImportODBC::RunQuery() {
    // Exactly one branch applies: the dialog runs the query itself, a forbidden statement is
    // refused unrun, or the condition of the last branch runs it. The check for forbidden
    // statements is made here only under kForImport.
    if (!IsStepRunning() && !mSource.HasFlag(kSuppressDialog) && !mSwitches.noDialog) {
        if (!EditQuery(true)) return Error::kUserCanceled;
    } else if (mSource.HasFlag(kForImport) && ProhibitedSQL(mSource.GetRuntimeQuery())) {
        return Error::kSQLNotAllowed;
    } else if (Error error = mQuery.ExecuteDirect(mSource.GetRuntimeQuery())) {
        return error;
    }
    // Before the profile is remembered.
    ForgetCredentials();
    return {};
}

bool TFImportODBC::EditQuery(bool execute) {
    // Wraps mQuery, unlike in AskForSource, so that the rows of a query run by the dialog are the
    // ones imported.
    TFSimpleODBC odbc(&mConnection, &mQuery);
    unistring query = mSource.GetQueryForDialog();
    if (!BuildExecutionTimeQuery(mSource.GetDsn(), query, odbc, execute)) return false;
    mSource.SetQuery(query);
    return true;
}

bool TFImportODBC::OpenQueryBuilder(bool execute, bool forScript) {
    if (!execute) {
        mSource.SetFlag(kSuppressDialog, forScript);
        mSource.SetFlag(kSpecifyDSN, false);
        mSource.SetFlag(kForImport, true);
        // The flags are set before the dialog, and stay set if it is canceled.
        return EditQuery(forScript && IsStepRunning());
    }
    if (ProhibitedSQL(mSource.GetQuery())) return false;
    // On SQL Server, FMTONLY makes the statement return its columns without any rows, which is all
    // that is wanted here.
    const bool describesOnly = mConnection.GetDatabaseKind() == DatabaseKind::kSQLServer;
    const Error error = mQuery.ExecuteDirect(unistring(describesOnly ? u"SET FMTONLY ON; " : u"") + mSource.GetQuery());
    if (!error) return true;
    NoteError(error);
    Report(error);
    return false;
}

// The header

bool TFImportODBC::RestartFile(bool loadNames) {
    TFImportTranslator::RestartFile(loadNames);
    // A deferred query has no result whose header could be read.
    if (mDeferred || !TranslateHeader()) return false;
    for (int column = 0; loadNames && column < mColumnCount; ++column) {
        mColumnNames.push_back(mQuery.GetColumnName(column));
        mColumnTypes.push_back(mQuery.GetColumnDBDataType(column));
    }
    return true;
}

bool TFImportODBC::TranslateHeader() {
    mRecordCount = 0;
    mColumnCount = mQuery.GetColumnCount();
    if (mColumnCount == 0) return Fail(Error::kWrongFileType);
    mRecordCount = mQuery.GetNumberOfRows();
    // ODBC drivers may answer -1 when they don't know the number of rows. If counting fails too,
    // the negative number stays.
    if (mRecordCount < 0) GetRowCount(mRecordCount);
    return true;
}

bool TFImportODBC::GetRowCount(int64_t& count) {
    const unistring sql = MakeCountQuery(mSource.GetQuery());
    if (sql.empty()) return false;

    // That server runs one statement at a time on a connection.
    TFODBC::ODBCConnection second;
    const bool needsSecond =
        mConnection.GetDatabaseKind() == DatabaseKind::kSQLServer && mConnection.GreaterOrEqualVersion10();
    if (needsSecond) {
        const unistring& userName = mUserName.empty() ? mSource.GetUserName() : mUserName;
        const unistring& password = mPassword.empty() ? mSource.GetPassword() : mPassword;
        // Nothing to log in with: `count` stays as it was, as after every false answer.
        if (userName.empty() && password.empty()) return false;
        if (second.Connect(mSource.GetConnectString(), {userName, password}, mSource.IsFileDSN())) return false;
    }
    // Declared after `second`, so it is destroyed before the connection it runs on. Being separate
    // from mQuery, it leaves the open result alone.
    TFODBC::ODBCQuery query(needsSecond ? &second : &mConnection);
    DBData value;
    if (query.ExecuteDirect(sql) || !query.NextRow() || query.GetColumnData(0, value)) return false;
    count = value.GetAsUnistring().StringToNum();
    return true;
}

// Rows

void TFImportODBC::RestartData() {
    TFImportTranslator::RestartData();
    // Runs the query again to get back to the first row; without columns or text there is nothing
    // to run.
    if (mColumnCount == 0 || mSource.GetQuery().empty()) return;
    if (const Error error = mQuery.Restart(mSource.GetQuery())) {
        NoteError(error);
        Fail(error);
    }
}

bool TFImportODBC::GetNextRecord() {
    if (HasFailed()) return false;
    if (!mQuery.NextRow()) return Fail(mQuery.GetFetchError());
    // The base class moves on only once a row has been fetched.
    TFImportTranslator::GetNextRecord();
    return true;
}

bool TFImportODBC::GetNextField(DBData* value) {
    // With 3 columns the last is index 2, so at mFieldIndex 2 the record is finished.
    if (HasFailed() || mFieldIndex + 1 >= mColumnCount) return false;
    TFImportTranslator::GetNextField(value);
    // Without `value` the field is skipped: the index has moved, but nothing is read from the
    // driver.
    if (!value) return true;
    value->Clear();
    value->SetLocale(GetValueLocale());
    const Error error = mQuery.GetColumnData(mFieldIndex, *value);
    return !error || Fail(error);
}

}  // namespace Zelto
