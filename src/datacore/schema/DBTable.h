#pragma once

#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/DBTableIdentity.h"

namespace Zelto {

/// A base table. Deleting it takes its fields, its records and its library along, in the same commit; its occurrences
/// stay.
class DBTable : public DBCatalogMember {
public:
    explicit DBTable(DBTableCatalog& catalog, const HBAbstractKey& key = KUnknown) : DBCatalogMember(catalog, key) {}
    DBTable(const DBFileUser& file, const HBAbstractKey& key);

    DBTableCatalog& GetCatalog() const { return static_cast<DBTableCatalog&>(DBCatalogMember::GetCatalog()); }
    DBFieldCatalog& GetFieldCatalog() const { return GetCatalog().GetFieldCatalog(GetKey()); }

    unistring GetDescription() const { return GetMemberText(KDescription); }
    Error SetDescription(const unistring& description) { return SetMemberData(KDescription, description); }

    /// A shadow table stands for a table of the foreign data source that its file reference names.
    bool IsShadowTable() const { return GetFileRefKey().IsRealSerialKey(); }
    /// `KUnknown` for none.
    HBAbstractKey GetFileRefKey() const;
    Error SetFileRefKey(const HBAbstractKey& fileReference);
    /// Null for none.
    RefCountedObjPtr<const DBTableIdentity> GetTableIdentity() const;
    /// Also sets the file reference.
    Error SetTableIdentity(const DBTableIdentity& identity);

    /// The field that most looks like the table's key, by its tags, options and name, if the confidence in it (up to
    /// 100) reaches `minimumConfidence`. Otherwise `KUnknown`.
    HBAbstractKey GetMostLikelyPrimaryKeyField(int minimumConfidence) const;

    /// Also kUnknown for a key outside the range of base tables.
    Error Create(const HBAbstractKey& key = KNull) override;
    /// Also kNameAwkwardInFormulas.
    Error ValidateName(const unistring& name) const override;
};

}  // namespace Zelto
