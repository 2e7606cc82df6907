#pragma once

#include "datacore/schema/DBNamedCatalog.h"

namespace Zelto {

class DBFileReference;
template <class Member>
class DBMemberTypedIterator;

/// The external data sources of a file. Whoever may design the database, scripts, layouts or value lists may add one;
/// changing one takes the privilege to manage the database.
class DBFileRefCatalog : public DBNamedCatalog {
public:
    explicit DBFileRefCatalog(DBFileUser& file) : DBNamedCatalog(file, KFileReferences) {}

    std::unique_ptr<DBMemberTypedIterator<DBFileReference>> MakeFileRefIterator(OrderingID ordering = OrderingID::kKey);

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;
};

}  // namespace Zelto
