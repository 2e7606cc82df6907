#pragma once

#include "datacore/schema/DBNamedCatalog.h"
#include "datacore/security/Privilege.h"

namespace Zelto {

class DBPrivileges;

/// The value lists of a file, and what the privilege sets allow of them.
class DBValueListCatalog : public DBNamedCatalog {
public:
    explicit DBValueListCatalog(DBFileUser& file) : DBNamedCatalog(file, KValueLists) {}

    // The setters need the privilege set open.
    static DBAccessLevel GetPrivileges(const DBPrivileges& set, const HBAbstractKey& valueList);
    static Error SetPrivileges(DBPrivileges& set, const HBAbstractKey& valueList, DBAccessLevel level);
    static DBAccessLevel GetDefaultPrivileges(const DBPrivileges& set);
    static Error SetDefaultPrivileges(DBPrivileges& set, DBAccessLevel level);
    static bool AllPrivilegesDefaulted(const DBPrivileges& set);
    static Error ResetAllPrivileges(DBPrivileges& set);

    /// The level of the account that is signed in.
    DBAccessLevel GetAccessLevel(const HBAbstractKey& valueList) const;

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    bool HasAccessControl() const override { return true; }
    bool HasAccessToMember(const HBAbstractKey& key) const override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;
};

}  // namespace Zelto
