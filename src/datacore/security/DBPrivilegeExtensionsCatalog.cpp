#include "datacore/security/DBPrivilegeExtensionsCatalog.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"
#include "datacore/security/DBPrivilegeExtensions.h"
#include "datacore/security/Privilege.h"

namespace Zelto {

bool DBPrivilegeExtensionsCatalog::IsGranted(const unistring& name, const HBAbstractKey& privilegeSet) const {
    return DBPrivilegeExtensions(GetFileUser().GetPrivilegeExtensionsCatalog(), GetKeyByName(name))
        .HasPrivilegeSet(privilegeSet);
}

std::vector<unistring> DBPrivilegeExtensionsCatalog::GetGrantedNames(const HBAbstractKey& privilegeSet) const {
    std::vector<unistring> names;
    for (const HBAbstractKey& key : GetMemberKeys()) {
        const DBPrivilegeExtensions extension(GetFileUser().GetPrivilegeExtensionsCatalog(), key);
        if (extension.HasPrivilegeSet(privilegeSet)) names.push_back(extension.GetName());
    }
    return names;
}

std::optional<double> DBPrivilegeExtensionsCatalog::GetReauthenticateMinutes(const HBAbstractKey& privilegeSet) const {
    constexpr std::u16string_view kPrefix = DBPrivilegeExtensions::kReauthenticatePrefix;
    std::optional<double> shortest;
    for (const unistring& name : GetGrantedNames(privilegeSet)) {
        if (!name.CaseInsensitiveStartsWith(kPrefix)) continue;
        const double minutes = std::max(name.substr(kPrefix.size()).ToDouble().value_or(0), 0.0);
        shortest = std::min(minutes, shortest.value_or(minutes));
    }
    return shortest;
}

Error DBPrivilegeExtensionsCatalog::CreateBuiltInExtensions() {
    for (size_t i = 0; i < DBPrivilegeExtensions::kBuiltInCount; ++i) {
        const HBAbstractKey key(i + 1);
        if (MemberExists(key)) continue;
        const auto fill = [&](DBPrivilegeExtensions& extension) {
            extension.SetDescription(Localized(DBPrivilegeExtensions::kBuiltInExtensionStrs[i]));
            return extension.SetName(DBPrivilegeExtensions::kBuiltInExtensionNames[i]);
        };
        if (Error error = MemberData::CreateUnchecked<DBPrivilegeExtensions>(*this, key, fill)) return error;
    }
    return {};
}

std::unique_ptr<DBCatalogMember> DBPrivilegeExtensionsCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBPrivilegeExtensions>(*this, key);
}

uint64_t DBPrivilegeExtensionsCatalog::GetSerialBase() const { return DBPrivilegeExtensions::kLastReservedId; }

Error DBPrivilegeExtensionsCatalog::CheckChangeAccess(const HBAbstractKey&) const {
    return MemberData::Require(GetFileUser().HasAccess(Privilege::kManageExtendedPrivileges));
}

}  // namespace Zelto
