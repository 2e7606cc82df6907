#pragma once

#include "datacore/catalog/DBCatalog.h"

namespace Zelto {

/// Which other files may refer to this one, and the tokens by which this one proves itself to others. The catalog's
/// UUID is the identity of the file. Changing it takes full access.
class DBAuthFileCatalog : public DBCatalog {
public:
    enum class AuthLevel : uint8_t { kNotRequired = 0, kRequired = 1, kRequiredOnSameHost = 3 };

    explicit DBAuthFileCatalog(DBFileUser& file) : DBCatalog(file, KAuthFileDefs, kNameOptional | kDuplicateNames) {}

    AuthLevel GetRequiresAuthorization() const { return GetMemberDataSwapped<AuthLevel>(KFlags); }
    /// Needs no Open.
    Error SetRequiresAuthorization(AuthLevel level);

    /// Whether `referrer` may use this file as a data source.
    bool IsAuthorized(const DBFileUser& referrer) const;
    /// Lets it, by committing an entry to each of the two files. Takes full access to both.
    Error Authorize(const DBFileUser& referrer);

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;
};

}  // namespace Zelto
