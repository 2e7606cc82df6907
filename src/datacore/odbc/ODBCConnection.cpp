#include "datacore/odbc/ODBCConnection.h"

#include "datacore/odbc/ODBCHandle.h"
#include "datacore/security/DBAuthenticationInfo.h"

namespace Zelto::TFODBC {
namespace {

using DatabaseKind = ODBCConnection::DatabaseKind;

constexpr SQLULEN kLoginTimeoutSeconds = 60;
constexpr SQLSMALLINT kTextSize = 512;

/// By a part of the name that the driver gives its database system.
constexpr std::pair<const char16_t*, DatabaseKind> kDatabaseKinds[] = {
    {u"access", DatabaseKind::kAccess},
    {u"oracle", DatabaseKind::kOracle},
    {u"sql server", DatabaseKind::kSQLServer},
    {u"mysql", DatabaseKind::kMySQL},
};

/// Appends "key=value;" so that the value cannot add attributes of its own.
void AppendAttribute(unistring& text, const char16_t* key, unistring value) {
    if (value.empty()) return;
    if (value.find_first_of(u";{}=") != unistring::npos || value != value.Trimmed()) {
        value.ReplaceAll(u"}", u"}}");
        value = u'{' + value + u'}';
    }
    if (!text.empty() && !text.ends_with(u';')) text += u';';
    text += key + (u'=' + value) + u';';
}

SQLRETURN Open(SQLHDBC connection, const unistring& source, const DBAuthenticationInfo& credentials, bool isFileDSN) {
    if (!isFileDSN) {
        return SQLConnect(connection, InputText(source.ToUTF8()), SQL_NTS,
                          InputText(credentials.GetUserName().ToUTF8()), SQL_NTS,
                          InputText(credentials.GetPassword().ToUTF8()), SQL_NTS);
    }
    unistringSecure text;
    if (source.contains(u'=')) {
        text = source;
    } else {
        AppendAttribute(text, u"FILEDSN", source);
    }
    AppendAttribute(text, u"UID", credentials.GetUserName());
    AppendAttribute(text, u"PWD", credentials.GetPassword());
    return SQLDriverConnect(connection, nullptr, InputText(text.ToUTF8()), SQL_NTS, nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT);
}

unistring InfoText(SQLHDBC connection, SQLUSMALLINT item) {
    SQLCHAR text[kTextSize] = {};
    SQLGetInfo(connection, item, text, kTextSize - 1, nullptr);
    return OutputText(text);
}

}  // namespace

Error GetDSNList(DSNList& list) {
    list.clear();
    const ODBCHandle environment(SQL_HANDLE_ENV);
    if (!environment) return Error::kODBCEnvironmentFailed;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;; direction = SQL_FETCH_NEXT) {
        SQLCHAR name[kTextSize] = {}, description[kTextSize] = {};
        const SQLRETURN result =
            SQLDataSources(environment, direction, name, kTextSize - 1, nullptr, description, kTextSize - 1, nullptr);
        if (result == SQL_NO_DATA) return {};
        if (!SQL_SUCCEEDED(result)) return environment.Failure();
        list.push_back({OutputText(name), OutputText(description)});
    }
}

Error ODBCConnection::Connect(const unistring& source, const DBAuthenticationInfo& credentials, bool isFileDSN) {
    Disconnect();
    auto link = std::make_shared<ODBCLink>();
    if (!link->environment) return Error::kODBCEnvironmentFailed;
    if (!link->connection) return Error::kODBCConnectionFailed;
    link->password = credentials.GetPassword();
    SQLSetConnectAttr(link->connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
    if (!SQL_SUCCEEDED(Open(link->connection, source, credentials, isFileDSN))) {
        return link->connection.Failure(link->password);
    }

    const unistring system = InfoText(link->connection, SQL_DBMS_NAME);
    for (const auto& [name, kind] : kDatabaseKinds) {
        if (system.CaseInsensitiveContains(name)) mKind = kind;
    }
    mMajorVersion = InfoText(link->connection, SQL_DBMS_VER).StringToNum();
    const unistring quote = InfoText(link->connection, SQL_IDENTIFIER_QUOTE_CHAR);
    mQuote = quote.empty() ? u' ' : quote.front();
    mLink = std::move(link);
    return {};
}

void ODBCConnection::Disconnect() {
    mLink.reset();
    mKind = DatabaseKind::kUnknown;
    mMajorVersion = 0;
}

}  // namespace Zelto::TFODBC
