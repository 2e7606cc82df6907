/*
 * Stores what a base table knows of its source, guesses which field is its key, and guards its
 * creation. A table's identity is split over two records, the file reference and the names, which
 * are written together and joined again on reading. The guess scores each field from its options,
 * tags and name.
 */
#include "datacore/schema/DBTable.h"

#include "basekit/text/DBObjectTags.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/MemberData.h"

namespace Zelto {
namespace {

constexpr HBAbstractKey kIdentityKey{4};

// Only the ending "ID" is case-sensitive: "CustomerID" matches while "Paid" does not. The ending
// "key" matches in any case, so "Monkey" counts too.
bool LooksLikeKeyName(const unistring& name) {
    return name.CaseInsensitiveEqual(u"id") || name.ends_with(u"ID") || name.CaseInsensitiveEndsWith(u"_id") ||
           name.CaseInsensitiveEndsWith(u"key") || name.CaseInsensitiveContains(u"pk_");
}

/// From 0 to 100.
int ConfidenceAsKey(const DBField& field) {
    const DBFieldDefinition definition = field.GetFieldDefinition();
    if (!definition.IsStored() || definition.IsContainer() || definition.repetitions > 1) return 0;
    if (field.HasTag(DBObjectTags::kPrimaryTag)) return 100;

    // A calculated value that users may not modify counts like a serial number, and a field with
    // both still gets that weight once.
    const bool generated = definition.Has(DBField::kEnterCalculation) && definition.Has(DBField::kProhibitModification);
    const std::pair<bool, int> signs[] = {
        {definition.Has(DBField::kAnySerial) || generated, 35},
        {definition.Has(DBField::kUnique), 25},
        {LooksLikeKeyName(field.GetName()), 25},
        {definition.Has(DBField::kNotEmpty), 10},
    };
    // The weights add up to 95, so only the primary tag reaches 100. A unique serial field called
    // "id" gets 35 + 25 + 25 = 85.
    int confidence = 0;
    for (const auto& [present, weight] : signs) confidence += present ? weight : 0;
    return confidence;
}

}  // namespace

std::unique_ptr<DBCatalogMember> DBTableCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBTable>(*this, key);
}

DBTable::DBTable(const DBFileUser& file, const HBAbstractKey& key) : DBTable(file.GetTableCatalog(), key) {}

HBAbstractKey DBTable::GetFileRefKey() const { return MemberData::ReadKey(*this, KFileReferences); }

Error DBTable::SetFileRefKey(const HBAbstractKey& fileReference) {
    return SetMemberData(KFileReferences, fileReference);
}

RefCountedObjPtr<const DBTableIdentity> DBTable::GetTableIdentity() const {
    bool isOdbc = false;
    unistring catalog, schema, table;
    if (!MemberData::Read(*this, kIdentityKey, isOdbc, catalog, schema, table)) return nullptr;
    return isOdbc ? new ODBCTableIdentity(GetFileRefKey(), catalog, schema, table)
                  : new DBTableIdentity(GetFileRefKey(), table);
}

// The flag written first records the kind of identity, and GetTableIdentity creates the matching
// class from it. A plain identity stores empty catalog and schema names to keep the four values in
// their places.
Error DBTable::SetTableIdentity(const DBTableIdentity& identity) {
    if (Error error = SetFileRefKey(identity.GetFileRefKey())) return error;
    const auto* odbc = dynamic_cast<const ODBCTableIdentity*>(&identity);
    return MemberData::Write(*this, kIdentityKey, odbc != nullptr, odbc ? odbc->GetCatalogName() : unistring(),
                             odbc ? odbc->GetSchemaName() : unistring(), identity.GetTableName());
}

HBAbstractKey DBTable::GetMostLikelyPrimaryKeyField(int minimumConfidence) const {
    DBFieldCatalog& fields = GetFieldCatalog();
    HBAbstractKey best = KUnknown;
    // The comparison below is strict, so a minimum of 60 becomes 59 to beat and a score of 60
    // qualifies. The floor of 0 keeps out fields that score nothing, even for a minimum of 0. On a
    // tie the earlier field stays.
    int toBeat = std::max(minimumConfidence - 1, 0);
    for (const HBAbstractKey& key : fields.GetMemberKeys()) {
        if (const int confidence = ConfidenceAsKey(DBField(fields, key)); confidence > toBeat) {
            best = key;
            toBeat = confidence;
        }
    }
    return best;
}

Error DBTable::Create(const HBAbstractKey& key) {
    const uint64_t serial = key.GetSerialKeyValue();
    // Both bounds are excluded. A serial value of 0, as for a key without a number, skips the
    // range test.
    if (serial != 0 && (serial <= kTableSerialBase || serial >= kTableAliasSerialBase)) return Error::kUnknown;
    if (Error error = DBCatalogMember::Create(key)) return error;

    HBPosition fields;
    // Looks for fields already stored under the new key, and so must follow the creation above,
    // after which GetKey() names this table. Without such fields the work is done.
    if (!GetFieldCatalog().SetupNodePos(fields) || !fields.HasChildren(KItems)) return {};
    // The key is not free until the deletion of its last table is committed, which takes that table's fields along.
    if (GetFileUser().GetTableCatalog().TableExists(GetKey())) {
        Abort();
        return Error::kInUse;
    }
    // These were made for a table that was never committed.
    return fields.Delete(KNull);
}

Error DBTable::ValidateName(const unistring& name) const {
    return MemberData::WarnIfAwkward(DBCatalogMember::ValidateName(name), name);
}

}  // namespace Zelto
