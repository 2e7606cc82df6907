#pragma once

// The source file of the catalog tests with a privilege set and an account, and the ways to edit members of the
// security catalogs, which need them open.

#include <functional>

#include "datacore/security/DBPrivileges.h"
#include "datacore/security/DBUserAccount.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "support/datacore/SchemaBuilder.h"

namespace Zelto::Test {

/// Opens the member, lets `edit` change it and commits it; throws when that fails.
template <class Member>
void Edit(Member member, const std::function<void(Member&)>& edit) {
    Must(member.Open());
    edit(member);
    Must(member.Commit());
}

struct SecurityTransferFixture : CatalogTransferFixture {
    /// "Clerks": print and change the password, at least six characters, every 30 days.
    HBAbstractKey AddClerks(DBFileUser& file) {
        return AddPrivilegeSet(file, u"Clerks", [](DBPrivileges& set) {
            Must(set.SetFileOptions(Privilege::kPrint | Privilege::kChangePassword));
            Must(set.SetMinPasswordLength(6));
            Must(set.SetPasswordExpiration(30));
            Must(set.SetDescription(u"Front desk"));
        });
    }
    /// The privilege sets of the source, pasted member by member into the destination.
    void CopySets(const std::vector<HBAbstractKey>& keys) {
        CopyMembers(kObjectTransferType_PrivilegeSets, File().GetPrivilegesCatalog(),
                    destination->GetPrivilegesCatalog(), keys, u"PrivilegeSetsCatalog");
        pasted.clear();
    }
    /// The destination's set of that name.
    HBAbstractKey DestinationSet(const unistring& name) const {
        for (const HBAbstractKey& key : destination->GetPrivilegesCatalog().GetMemberKeys()) {
            if (DBPrivileges(destination->GetPrivilegesCatalog(), key).GetName() == name) return key;
        }
        return KUnknown;
    }
};

}  // namespace Zelto::Test
