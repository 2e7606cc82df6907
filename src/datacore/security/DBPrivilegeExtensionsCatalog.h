#pragma once

#include <optional>
#include <vector>

#include "datacore/schema/DBNamedCatalog.h"

namespace Zelto {

/// The extended privileges of a file. Changing them takes the privilege to manage them.
class DBPrivilegeExtensionsCatalog : public DBNamedCatalog {
public:
    explicit DBPrivilegeExtensionsCatalog(DBFileUser& file) : DBNamedCatalog(file, KPrivilegeExtensionDefs) {}

    /// Whether a privilege set holds the extended privilege. Not even full access holds one that it was not given.
    bool IsGranted(const unistring& name, const HBAbstractKey& privilegeSet) const;
    /// The names of all that it holds, in key order.
    std::vector<unistring> GetGrantedNames(const HBAbstractKey& privilegeSet) const;
    /// The minutes away after which its accounts must sign in again, if it has such a limit.
    std::optional<double> GetReauthenticateMinutes(const HBAbstractKey& privilegeSet) const;

    /// Makes the built-in ones that are missing, held by no set.
    Error CreateBuiltInExtensions();

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    uint64_t GetSerialBase() const override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;
};

}  // namespace Zelto
