#pragma once

#include <memory>

#include "basekit/io/UniversalPath.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/sources/DBFileRefCatalog.h"

namespace Zelto {

/// An external data source: another database file, or a foreign source. The setters need it open, and those of a
/// foreign kind make it one of that kind.
class DBFileReference : public DBCatalogMember {
public:
    enum class Kind : uint8_t { kFile = 0, kOdbc = 1, kOrvandel = 2 };

    struct OdbcAuthProperties {
        /// The texts of two calculations.
        unistring userName;
        unistring password;
        unistring servicePrincipalName;
        bool promptForLogin = false;
        bool singleSignOn = false;

        bool operator==(const OdbcAuthProperties&) const = default;
    };

    /// Which tables of the source are offered.
    struct OdbcFilterProperties {
        unistring catalogName;
        unistring schemaName;
        unistring tableName;
        bool filterByType = false;
        bool tables = false;
        bool views = false;
        bool systemTables = false;

        bool operator==(const OdbcFilterProperties&) const = default;
    };

    explicit DBFileReference(DBFileRefCatalog& catalog, const HBAbstractKey& key = KUnknown)
        : DBCatalogMember(catalog, key) {}
    DBFileReference(const DBFileUser& file, const HBAbstractKey& key);

    Kind GetKind() const { return GetMemberDataSwapped<Kind>(KType); }
    bool IsForeignReference() const { return GetKind() != Kind::kFile; }
    /// A reference to a database file of the application's own kind.
    bool IsTessaformReference() const { return GetKind() == Kind::kFile; }
    bool IsOdbcReference() const { return GetKind() == Kind::kOdbc; }
    bool IsOrvandelReference() const { return GetKind() == Kind::kOrvandel; }

    // Another database file

    /// The candidates, which may be relative and hold variables.
    UniversalPathList GetUniversalPathList() const;
    Error SetUniversalPathList(const UniversalPathList& paths);
    unistring GetUniversalPathListAsString(char16_t separator = u'\r') const;
    Error SetUniversalPathListFromString(const unistring& paths, char16_t separator = u'\r');
    /// The stored form of such a list, anywhere. A missing one is kDataMissing, and empty.
    static Error ReadUniversalPathList(const HBPosition& position, const HBAbstractKey& key, UniversalPathList& paths);
    static Error WriteUniversalPathList(HBPosition& position, const HBAbstractKey& key, const UniversalPathList& paths);

    /// Finds the file among the session's or, with `open`, opens it and leaves it open. `KLocalToFile` is the own file.
    /// A foreign source, and a closed file without `open`, give null and no error. Fails with kFileReferenceMissing,
    /// kFileNotAuthorized or the error of opening. It holds no lock while the file opens.
    Error GetReferencedFileUser(std::shared_ptr<DBFileUser>& file, bool open = true) const;
    /// The same for a caller that looks often: the file stays a valid object until the own one closes, and a sign-in
    /// that was refused is not tried again.
    DBFileUser* ResolveFile(Error* error = nullptr) const;

    // ODBC

    unistring GetDsn() const;
    Error SetDsn(const unistring& dsn);
    OdbcAuthProperties GetOdbcAuthProperties() const;
    Error SetOdbcAuthProperties(const OdbcAuthProperties& properties);
    OdbcFilterProperties GetOdbcFilterProperties() const;
    Error SetOdbcFilterProperties(const OdbcFilterProperties& properties);

    // The tables of an organisation's studio

    unistring GetOrvandelOrgID() const;
    Error SetOrvandelOrgID(const unistring& organisation);
    unistring GetOrvandelStaticToken() const;
    Error SetOrvandelStaticToken(const unistring& token);
    unistring GetTokenInformation() const;
    Error StoreTokenInformation(const unistring& information);

private:
    Error SetForeignData(Kind kind, const HBAbstractKey& key, BlobProxy bytes);
};

}  // namespace Zelto
