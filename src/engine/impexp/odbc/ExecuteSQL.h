#pragma once

// What the Execute SQL step and ODBC imports share.

#include "datacore/store/DBError.h"

namespace Zelto {

class TFFileUser;
class TFODBCConnProfile;

/// Runs one statement on the profile's data source, over a connection of its own. The credentials that are given count
/// only when the profile says that its own are calculations. kCommandInvalid without a source or a statement.
DBError ExecuteSQL(const TFODBCConnProfile& profile, const unistring& sql, const unistring& userName,
                   const unistring& password);

/// Solves the calculations that the file keeps for ODBC credentials, on the record of its front window. A text whose
/// calculation is missing or fails is left alone; the result is that of the last one solved.
DBError SolveODBCAuthCalc(const TFFileUser* file, unistring& userName, unistring& password);

/// Whether the statement begins with INSERT, UPDATE or DELETE.
bool ProhibitedSQL(const unistring& sql);

}  // namespace Zelto
