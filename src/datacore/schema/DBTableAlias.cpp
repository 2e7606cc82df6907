/*
 * Resolves a table occurrence to its data source and base table, and keeps its graph appearance,
 * its add-on entries and its deletion in step with the relationships. Most questions about the
 * source start from GetDefinition, which may have to look the table up by name in another file.
 * The source then decides whether this file, another file or a foreign source answers. Add-ons are
 * numbered records below one key, each with its icon bytes beneath it.
 */
#include "datacore/schema/DBTableAlias.h"

#include "basekit/media/Image2D.h"
#include "datacore/catalog/M_DBNameList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBRelation.h"
#include "datacore/schema/DBTable.h"
#include "datacore/schema/DBTableCatalog.h"
#include "datacore/schema/MemberData.h"
#include "datacore/schema/sources/DBFileReference.h"

namespace Zelto {
namespace {

constexpr HBAbstractKey kAddonsKey{4};
constexpr HBAbstractKey kBaseTableNameKey{5};

/// The entry lies under this key, and the bytes of its icon below that.
HBAbstractKey AddonKey(uint32_t id) { return kAddonsKey + HBInt32Key(id); }

// Keys that are not 32-bit integers are passed over. The ids keep the order in which the records
// are stored.
std::vector<uint32_t> ListAddons(const DBTableAlias& occurrence) {
    std::vector<uint32_t> ids;
    for (HBPosition addons = occurrence.GetDataPos().At(kAddonsKey); addons.GetNext();) {
        if (addons.GetKey().IsInt32Key()) ids.push_back(HBInt32Key(addons.GetKey()).GetValue());
    }
    return ids;
}

// The values must stay in the order in which StoreAddonEntry writes them. False means there is no
// entry to use.
bool ReadAddon(const DBTableAlias& occurrence, uint32_t id, DBTableAlias::InstalledAddonEntry& entry) {
    return MemberData::Read(occurrence, AddonKey(id), entry.instanceId, entry.identifier, entry.name, entry.category,
                            entry.iconSize, entry.bounds, entry.requiresRelationships);
}

DBFileReference GetDataSource(const DBTableAlias& occurrence) {
    return {occurrence.GetFileUser(), occurrence.GetDefinition().dataSource};
}

}  // namespace

DBTableAlias::DBTableAlias(const DBFileUser& file, const HBAbstractKey& key)
    : DBTableAlias(file.GetTableAliasCatalog(), key) {}

DBTableAlias::Definition DBTableAlias::GetDefinition() const {
    // The key of a base table acts as an occurrence of itself in this file, and no stored
    // definition is read.
    if (IsBaseTable(GetKey())) return {KLocalToFile, GetKey()};
    Definition definition;
    MemberData::Read(*this, KType, definition.dataSource, definition.baseTable);
    // An occurrence made while its other file was away knows its table there by name alone: once the file is at
    // hand, the name leads to the table, as a save and a creation from it would lead.
    if (definition.dataSource != KLocalToFile && definition.dataSource != KUnknown &&
        !definition.baseTable.IsRealSerialKey()) {
        if (const unistring name = GetBaseTableName(); !name.empty()) {
            const DBFileReference reference(GetFileUser(), definition.dataSource);
            // A foreign source is not searched by name. A failure to resolve the file is not
            // reported: the definition is returned with the table key as it was stored.
            DBFileUser* other = reference.IsForeignReference() ? nullptr : reference.ResolveFile(nullptr);
            const M_DBNameList* names = other ? other->GetTableCatalog().GetNameList() : nullptr;
            const HBAbstractKey found = names ? names->GetKeyHoldingName(name, KNull) : KUnknown;
            // Changes just the returned value. Nothing is stored, so the lookup is repeated on
            // each call until a real key is written.
            if (found.IsRealSerialKey()) definition.baseTable = found;
        }
    }
    return definition;
}

Error DBTableAlias::SetBaseTableKey(const HBAbstractKey& baseTable) {
    // Data source and table share one record, so the source has to be read and written back along
    // with the new table.
    return MemberData::Write(*this, KType, GetDefinition().dataSource, baseTable);
}

Error DBTableAlias::SetBaseTableFile(const HBAbstractKey& dataSource) {
    return MemberData::Write(*this, KType, dataSource, GetDefinition().baseTable);
}

unistring DBTableAlias::GetBaseTableName() const {
    unistring name;
    GetMemberData(kBaseTableNameKey, name);
    return name;
}

Error DBTableAlias::SetBaseTableName(const unistring& name) {
    if (!name.empty()) return SetMemberData(kBaseTableNameKey, name);
    unistring kept;
    // An empty name removes the record. Without a record there is nothing to remove, and that
    // counts as success.
    return GetMemberData(kBaseTableNameKey, kept) ? DeleteMemberData(kBaseTableNameKey) : Error::kNone;
}

DBFileUser* DBTableAlias::GetBaseTableFile(Error* error) const {
    // Cleared first, so that the early returns for local and foreign tables leave no earlier error
    // in the caller's variable.
    if (error) error->Clear();
    const HBAbstractKey dataSource = GetDefinition().dataSource;
    if (dataSource == KLocalToFile) return &GetFileUser();
    const DBFileReference reference(GetFileUser(), dataSource);
    // For a foreign source the answer is this file, which holds the shadow table. Otherwise the
    // result can be null, and `error` is passed on to the resolving call.
    return reference.IsForeignReference() ? &GetFileUser() : reference.ResolveFile(error);
}

bool DBTableAlias::IsForeignTable() const { return GetDataSource(*this).IsForeignReference(); }

bool DBTableAlias::IsODBCTable() const { return GetDataSource(*this).IsOdbcReference(); }

bool DBTableAlias::IsOrvandelTable() const { return GetDataSource(*this).IsOrvandelReference(); }

RefCountedObjPtr<const DBTableIdentity> DBTableAlias::GetTableIdentity() const {
    // The identity is stored with the table in this file's catalog, so a table of another file has
    // none here. Local tables and shadow tables go on to the lookup.
    if (GetDefinition().dataSource != KLocalToFile && !IsForeignTable()) return nullptr;
    return DBTable(GetCatalog().GetTableCatalog(), GetBaseTableKey()).GetTableIdentity();
}

DBTableAlias::ViewAttributes DBTableAlias::GetViewAttributes() const {
    ViewAttributes view;
    MemberData::Read(*this, KFormat, view.bounds, view.height, view.state, view.color);
    return view;
}

Error DBTableAlias::SetViewAttributes(const ViewAttributes& view) {
    return MemberData::Write(*this, KFormat, view.bounds, view.height, view.state, view.color);
}

std::vector<DBTableAlias::InstalledAddonEntry> DBTableAlias::FetchAddonsList() const {
    std::vector<InstalledAddonEntry> entries;
    for (const uint32_t id : ListAddons(*this)) {
        InstalledAddonEntry entry;
        if (!ReadAddon(*this, id, entry)) continue;
        // An entry without stored icon bytes is still listed, with its `icon` left as it was
        // constructed.
        if (ByteBuffer icon; GetMemberData(AddonKey(id) + KBlob, icon))
            entry.icon = Image2D::LoadImage(BlobProxy(icon));
        entries.push_back(std::move(entry));
    }
    return entries;
}

uint32_t DBTableAlias::KeyForAddonEntry(const unistring& instanceId) const {
    for (const uint32_t id : ListAddons(*this)) {
        if (InstalledAddonEntry entry; ReadAddon(*this, id, entry) && entry.instanceId == instanceId) return id;
    }
    // StoreAddonEntry takes this value as a request for a new entry, so passing the result on to
    // it replaces an entry with the same instance id or else adds one.
    return kNoAddonEntry;
}

Error DBTableAlias::StoreAddonEntry(const InstalledAddonEntry& entry, uint32_t key) {
    if (key == kNoAddonEntry) {
        const std::vector<uint32_t> ids = ListAddons(*this);
        // One past the last id listed: 0, 1 and 4 give 5. Gaps are not filled.
        key = ids.empty() ? 0 : ids.back() + 1;
    }
    // Deleting first takes the old icon along, since it lies below the entry. Otherwise an entry
    // stored again without an icon would still show the previous one.
    if (Error error = DeleteMemberData(AddonKey(key))) return error;
    if (entry.icon) SetMemberData(AddonKey(key) + KBlob, BlobProxy(entry.icon->GetBytes()));
    return MemberData::Write(*this, AddonKey(key), entry.instanceId, entry.identifier, entry.name, entry.category,
                             entry.iconSize, entry.bounds, entry.requiresRelationships);
}

Error DBTableAlias::DeleteAddonEntry(uint32_t key) {
    return HasMemberData(AddonKey(key)) ? DeleteMemberData(AddonKey(key)) : Error::kDataMissing;
}

Error DBTableAlias::Create(const HBAbstractKey& key) {
    // Under a base table's key GetDefinition would answer with the table itself and never read
    // what was stored.
    return IsBaseTable(key) ? Error::kUnknown : DBCatalogMember::Create(key);
}

Error DBTableAlias::ValidateName(const unistring& name) const {
    return MemberData::WarnIfAwkward(DBCatalogMember::ValidateName(name), name);
}

Error DBTableAlias::DoDeleteProcessing(InteractiveErrorHandler* handler) {
    DBRelationCatalog& relations = GetCatalog().GetRelationCatalog();
    for (const HBAbstractKey& key : relations.GetMemberKeys()) {
        DBRelation relation(relations, key);
        // A relationship is kept only if neither side is this occurrence. One that joins the
        // occurrence to itself is deleted once, like the others.
        if (relation.GetLeftTable() != GetKey() && relation.GetRightTable() != GetKey()) continue;
        // Each relationship is deleted under the access mode of this occurrence, not under its own
        // default.
        relation.SetAccessMode(GetAccessMode());
        // The first failure ends the loop, and the base class's processing for the occurrence does
        // not run.
        if (Error error = relation.Delete(handler)) return error;
    }
    return DBCatalogMember::DoDeleteProcessing(handler);
}

}  // namespace Zelto
