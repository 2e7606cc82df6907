#pragma once

#include "datacore/schema/DBNamedCatalog.h"

namespace Zelto {

/// The privilege sets of a file, whose names are compared as those of accounts. Changing them takes full access.
class DBPrivilegesCatalog : public DBNamedCatalog {
public:
    explicit DBPrivilegesCatalog(DBFileUser& file) : DBNamedCatalog(file, KPrivilegeDefs, kNamesAsSignIn) {}

    /// Makes those of the three predefined sets that are missing.
    Error CreatePredefinedSets();

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;
};

}  // namespace Zelto
