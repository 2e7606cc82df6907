#include "datacore/security/DBPrivilegeExtensions.h"

#include <algorithm>

#include "datacore/schema/MemberData.h"
#include "strings/schema.h"

namespace Zelto {

constexpr std::array<std::u16string_view, DBPrivilegeExtensions::kBuiltInCount>
    DBPrivilegeExtensions::kBuiltInExtensionNames = {
        kWebPublishing, u"tfodbc",       u"tfnetwork", u"tfreauthenticate10", u"tfxmlapi", u"tfwebapi",
        u"tfurl",       u"tfautomation", kDataAPI,
};

constexpr std::array<ResourceId, DBPrivilegeExtensions::kBuiltInCount> DBPrivilegeExtensions::kBuiltInExtensionStrs = {
    StringId::kExtensionWeb,     StringId::kExtensionOdbc,
    StringId::kExtensionNetwork, StringId::kExtensionReauthenticate,
    StringId::kExtensionXmlApi,  StringId::kExtensionWebApi,
    StringId::kExtensionUrl,     StringId::kExtensionAutomation,
    StringId::kExtensionDataApi,
};

std::vector<HBAbstractKey> DBPrivilegeExtensions::GetPrivilegeSetList() const {
    return MemberData::ReadList<HBAbstractKey>(*this, KList);
}

bool DBPrivilegeExtensions::HasPrivilegeSet(const HBAbstractKey& set) const {
    return std::ranges::count(GetPrivilegeSetList(), set) != 0;
}

Error DBPrivilegeExtensions::AddPrivilegeSet(const HBAbstractKey& set) {
    if (!set.IsRealSerialKey()) return Error::kPrivilegeSetMissing;
    std::vector<HBAbstractKey> sets = GetPrivilegeSetList();
    if (!HasPrivilegeSet(set)) sets.push_back(set);
    return MemberData::WriteList(*this, KList, sets);
}

Error DBPrivilegeExtensions::RemovePrivilegeSet(const HBAbstractKey& set) {
    std::vector<HBAbstractKey> sets = GetPrivilegeSetList();
    std::erase(sets, set);
    return MemberData::WriteList(*this, KList, sets);
}

}  // namespace Zelto
