#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/resource/DBResource.h"
#include "datacore/security/DBPrivilegeExtensionsCatalog.h"

namespace Zelto {

/// An extended privilege: a keyword that some privilege sets hold. The setters need it open.
class DBPrivilegeExtensions : public DBCatalogMember {
public:
    static constexpr std::u16string_view kWebPublishing = u"tfweb";
    static constexpr std::u16string_view kDataAPI = u"tfdataapi";
    /// A number of minutes follows it.
    static constexpr std::u16string_view kReauthenticatePrefix = u"tfreauthenticate";

    /// The names and descriptions of the built-in ones, whose ids count from 1.
    static constexpr size_t kBuiltInCount = 9;
    static const std::array<std::u16string_view, kBuiltInCount> kBuiltInExtensionNames;
    static const std::array<ResourceId, kBuiltInCount> kBuiltInExtensionStrs;
    /// The user's own count up from here.
    static constexpr uint64_t kLastReservedId = 10;

    explicit DBPrivilegeExtensions(DBPrivilegeExtensionsCatalog& catalog, const HBAbstractKey& key = KUnknown)
        : DBCatalogMember(catalog, key) {}

    unistring GetDescription() const { return GetMemberText(KDescription); }
    Error SetDescription(const unistring& description) { return SetMemberData(KDescription, description); }

    /// In the order in which they were added.
    std::vector<HBAbstractKey> GetPrivilegeSetList() const;
    bool HasPrivilegeSet(const HBAbstractKey& set) const;
    /// One that is there already keeps its place.
    Error AddPrivilegeSet(const HBAbstractKey& set);
    Error RemovePrivilegeSet(const HBAbstractKey& set);
};

}  // namespace Zelto
