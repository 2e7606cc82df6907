/*
 * Makes the members and typed iterators for external data sources, and asks less of an account
 * that adds one than of one that changes one.
 */
#include "datacore/schema/sources/DBFileRefCatalog.h"

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/MemberData.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/security/Privilege.h"

namespace Zelto {

std::unique_ptr<DBMemberTypedIterator<DBFileReference>> DBFileRefCatalog::MakeFileRefIterator(OrderingID ordering) {
    return std::make_unique<DBMemberTypedIterator<DBFileReference>>(*this, ordering);
}

std::unique_ptr<DBCatalogMember> DBFileRefCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBFileReference>(*this, key);
}

Error DBFileRefCatalog::CheckChangeAccess(const HBAbstractKey& memberKey) const {
    using namespace Privilege;
    // An unknown key stands for a source that is yet to be added. Any one of these privileges is
    // enough for that.
    constexpr uint32_t kMayAdd = kManageDatabase | kCreateScripts | kCreateLayouts | kCreateValueLists;
    return MemberData::Require(GetFileUser().HasAccess(memberKey == KUnknown ? kMayAdd : uint32_t{kManageDatabase}));
}

}  // namespace Zelto
