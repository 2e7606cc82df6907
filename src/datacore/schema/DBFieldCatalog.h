#pragma once

#include "datacore/schema/DBSchemaCatalog.h"

namespace Zelto {

class DBField;
template <class Member>
class DBMemberTypedIterator;

/// The fields of one base table. That of the table `KUnknown` is empty and takes no fields.
class DBFieldCatalog : public DBSchemaCatalog {
public:
    /// Supplemental fields count up from here, above the columns of a foreign table.
    static constexpr uint64_t kSupplementalSerialBase = 8320;

    DBFieldCatalog(DBFileUser& file, const HBAbstractKey& baseTable)
        : DBSchemaCatalog(file, KFieldDefs + baseTable), mTable(baseTable) {}
    DBFieldCatalog(DBSchema& schema, const HBAbstractKey& baseTable)
        : DBSchemaCatalog(schema, KFieldDefs + baseTable), mTable(baseTable) {}

    const HBAbstractKey& GetTableKey() const { return mTable; }

    /// Whether the fields are those of a shadow table, or were marked so ahead of their table.
    bool IsShadow() const;
    Error SetShadow(bool shadow);
    bool HasAutoEnterSerialField() const;
    /// A shadow table's own fields are its data source's columns, so what a file adds to it is a calculated or a
    /// summary field.
    bool AcceptsOnlyCalculations() const { return IsShadow(); }

    /// `kKey` is the order of creation; `kType` goes by field type and data type.
    std::unique_ptr<DBMemberTypedIterator<DBField>> MakeFieldIterator(OrderingID ordering = OrderingID::kKey);

    std::unique_ptr<DBCatalogMember> MakeMember(const HBAbstractKey& key) override;
    std::unique_ptr<DBMemberIterator> MakeIterator(OrderingID ordering) override;
    bool HasAccessControl() const override { return true; }
    bool HasAccessToMember(const HBAbstractKey& key) const override;
    Error CheckChangeAccess(const HBAbstractKey& memberKey) const override;

private:
    HBAbstractKey mTable;
};

}  // namespace Zelto
