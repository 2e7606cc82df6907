/*
 * Runs a single SQL statement over ODBC and works out the credentials for it. SolveODBCAuthCalc
 * can supply the user name and password that ExecuteSQL uses in place of the profile's own when
 * the profile is flagged for it. ProhibitedSQL looks at the text alone, and ExecuteSQL does not
 * call it.
 */
#include "engine/impexp/odbc/ExecuteSQL.h"

#include "engine/impexp/odbc/SQLWords.h"

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/impexp/odbc/TFSimpleODBC.h"
#include "engine/impexp/spec/TFODBCConnProfile.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

DBError ExecuteSQL(const TFODBCConnProfile& profile, const unistring& sql, const unistring& userName,
                   const unistring& password) {
    if (profile.GetDsn().empty() || sql.empty()) return Error::kCommandInvalid;
    const bool calculated = profile.HasFlag(TFODBCConnProfile::kHasODBCAuthCalc);
    TFSimpleODBC odbc;
    const DBError error = odbc.Connect(profile.GetConnectString(), calculated ? userName : profile.GetUserName(),
                                       calculated ? password : profile.GetPassword(), profile.IsFileDSN());
    // After a failed connection its error is returned and the statement is not tried.
    return error ? error : odbc.PrepareAndExecute(sql);
}

DBError SolveODBCAuthCalc(const TFFileUser* file, unistring& userName, unistring& password) {
    if (!file) return {};
    // Without a window both cursors are null, and the formulas are solved without a record.
    const TFWindowModel* window = file->GetTopWindow(false);
    const DBCursor* record = window ? &window->GetRecordCursor() : nullptr;
    const DBCursor* portalRow = window ? window->GetActive().GetPortalCursor() : nullptr;

    DBError error;
    for (const auto& [key, text] : {std::pair(KUserNameCalc, &userName), std::pair(KPasswordCalc, &password)}) {
        const auto formula = DBCalcFormula::Get(*file, file->GetMainFilePos(), KImportODBCAuthCalc + key);
        // Skipping leaves error as it is, so without a password formula the result of the user
        // name's stands.
        if (!formula) continue;
        DBData value;
        error = formula->Solve(value, record, portalRow);
        if (!error) *text = value.GetAsUnistring();
    }
    return error;
}

bool ProhibitedSQL(const unistring& sql) {
    // Trimmed first, so that "  delete from t" is recognized as well.
    const unistring statement = sql.Trimmed();
    return statement.CaseInsensitiveStartsWith(kSqlStrInsert) || statement.CaseInsensitiveStartsWith(kSqlStrUpdate) ||
           statement.CaseInsensitiveStartsWith(kSqlStrDelete);
}

}  // namespace Zelto
