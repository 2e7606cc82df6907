/*
 * Puts each question about value list access to DBPrivileges under `KValueLists`. The static
 * methods work on the set they are given, while GetAccessLevel builds one from the catalog's file
 * user, and the checks for seeing and changing a list rest on it.
 */
#include "datacore/schema/valuelists/DBValueListCatalog.h"

#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/security/DBPrivileges.h"

namespace Zelto {

DBAccessLevel DBValueListCatalog::GetPrivileges(const DBPrivileges& set, const HBAbstractKey& valueList) {
    return set.GetApplicationAccess(KValueLists, valueList).level;
}

Error DBValueListCatalog::SetPrivileges(DBPrivileges& set, const HBAbstractKey& valueList, DBAccessLevel level) {
    return set.SetApplicationAccess(KValueLists, valueList, {level});
}

DBAccessLevel DBValueListCatalog::GetDefaultPrivileges(const DBPrivileges& set) {
    return set.GetDefaultApplicationAccess(KValueLists).level;
}

Error DBValueListCatalog::SetDefaultPrivileges(DBPrivileges& set, DBAccessLevel level) {
    return set.SetDefaultApplicationAccess(KValueLists, {level});
}

bool DBValueListCatalog::AllPrivilegesDefaulted(const DBPrivileges& set) {
    return set.AllApplicationAccessDefaulted(KValueLists);
}

Error DBValueListCatalog::ResetAllPrivileges(DBPrivileges& set) { return set.ResetAllApplicationAccess(KValueLists); }

DBAccessLevel DBValueListCatalog::GetAccessLevel(const HBAbstractKey& valueList) const {
    return GetPrivileges(DBPrivileges(GetFileUser()), valueList);
}

// DBValueList::GetCatalog casts its catalog to this class unchecked, so the member must get this
// one.
std::unique_ptr<DBCatalogMember> DBValueListCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBValueList>(*this, key);
}

bool DBValueListCatalog::HasAccessToMember(const HBAbstractKey& key) const {
    // Relies on the levels being declared in order of rising access.
    return GetAccessLevel(key) >= DBAccessLevel::kReadOnly;
}

Error DBValueListCatalog::CheckChangeAccess(const HBAbstractKey& memberKey) const {
    const bool mayCreate = GetFileUser().HasAccess(Privilege::kCreateValueLists);
    // A list without a key has no level yet, so the privilege to create alone decides.
    if (memberKey == KUnknown) return MemberData::Require(mayCreate);
    // That privilege does not help here: an account with it but kReadOnly for this list is
    // refused.
    if (memberKey != KNull) return MemberData::Require(GetAccessLevel(memberKey) == DBAccessLevel::kReadWrite);
    // `KNull` names no list: either right is enough.
    return MemberData::Require(mayCreate || DBPrivileges(GetFileUser()).GetMaxApplicationAccess(KValueLists) ==
                                                DBAccessLevel::kReadWrite);
}

}  // namespace Zelto
