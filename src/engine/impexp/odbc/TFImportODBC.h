#pragma once

#include "basekit/text/unistringSecure.h"
#include "engine/impexp/import/TFImportTranslator.h"
#include "engine/impexp/odbc/TFSimpleODBC.h"

namespace Zelto {

class TFODBCConnProfile;

/// Reads the rows that a query finds in an ODBC data source. It runs the profile's query itself in a script step,
/// without dialogs, or under kSuppressDialog; otherwise it leaves that to the application's query builder.
class TFImportODBC : public TFImportTranslator {
public:
    explicit TFImportODBC(TFODBCConnProfile* profile);

    using TFImportTranslator::OpenTranslator;
    /// Connects and runs the query; kSQLNotAllowed for one that ProhibitedSQL refuses, under kForImport.
    bool OpenTranslator(UniversalPath& path) override;
    void CloseTranslator() override { ForgetCredentials(); }
    bool EditOptions(UniversalPathList& paths, const DBFileUser& file) override;
    /// kWrongFileType for a statement without columns.
    bool RestartFile(bool loadNames) override;
    void RestartData() override;

    bool GetNextRecord() override;
    bool GetNextField(DBData* value) override;

    QuadChar GetFileType() const override;
    void GetDataSourceName(unistring& name) const override;

    /// With `execute`, runs the profile's query for its columns. Otherwise has the user edit it.
    bool OpenQueryBuilder(bool execute, bool forScript);

protected:
    struct Credentials {
        /// Whether they are, or are to be, kept in the profile.
        bool useStored = false;
        bool isCalculation = false;
        unistringSecure userName;
        unistringSecure password;
    };

    /// Connects, asking for what is missing; after a refusal it asks for the password twice more.
    DBError GetDSNPwdwithConnection(const TFFileUser* file, UniversalPath& path);
    virtual bool TranslateHeader();
    /// Asks the data source, for a query of the form SELECT ... FROM.
    bool GetRowCount(int64_t& count);

    // The application's dialogs. False cancels.

    virtual bool SpecifyImportSource(unistring& /*dsn*/, TFSimpleODBC&) { return true; }
    virtual bool SpecifyPassword(const TFFileUser* /*file*/, const UniversalPath* /*sourcePath*/,
                                 const unistring& /*dsn*/, const TFODBCConnProfile&, Credentials&, bool /*inScript*/) {
        return true;
    }
    virtual bool SpecifyDesignTimeQuery(const DBFileUser&, DBError&) { return true; }
    virtual bool SpecifyExecutionTimeQuery(DBError&) { return true; }
    /// With `execute` it must also run the query on `odbc`, whose rows are then imported.
    virtual bool BuildExecutionTimeQuery(const unistring& /*dsn*/, unistring& /*query*/, TFSimpleODBC& /*odbc*/,
                                         bool /*execute*/) {
        return true;
    }

private:
    bool MayAsk() const { return !mSwitches.noDialog && !StepSuppressesDialogs(); }
    bool AskForSource(UniversalPath& path);
    /// kODBCConnectionFailed with the driver's words of a connection that it refused, which the runtime is given too.
    Error ConnectionFailure(const Error& refused) const;
    Credentials GetKnownCredentials() const;
    Error Connect(const TFFileUser* file, const Credentials& credentials, bool wasAsked);
    void KeepCredentials(const Credentials& credentials);
    void ForgetCredentials();

    Error Open(UniversalPath& path);
    Error RunQuery();
    bool EditQuery(bool execute);
    /// Gives the runtime the error's detail.
    void NoteError(const Error& error) const;

    TFODBCConnProfile& mSource;
    TFODBC::ODBCConnection mConnection;
    TFODBC::ODBCQuery mQuery{&mConnection};
    /// Those that were entered for this run alone.
    unistringSecure mUserName;
    unistringSecure mPassword;
};

}  // namespace Zelto
