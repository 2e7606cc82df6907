/*
 * Serves the fields of one base table: shadow state, serial lookup, access checks, members and
 * iterators. Field properties are not kept here; a query builds a short-lived DBField on a key and
 * decodes its definition from the file. SetShadow passes CheckChangeAccess before it writes.
 */
#include "datacore/schema/DBFieldCatalog.h"

#include <algorithm>

#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTable.h"

namespace Zelto {
namespace {

class FieldsByType : public DBKeyIterator<DBFieldCatalog, DBField> {
public:
    using DBOrderedListIterator::DBOrderedListIterator;

protected:
    std::vector<HBAbstractKey> CollectKeys() const override {
        std::vector<HBAbstractKey> keys = GetCatalog().GetMemberKeys();
        // The projection decodes a definition for both sides of each comparison, so sorting costs
        // far more reads than there are fields. Being stable, it leaves fields of equal types in
        // the order of GetMemberKeys.
        std::ranges::stable_sort(keys, {}, [this](const HBAbstractKey& key) {
            const DBFieldDefinition definition = DBField(GetCatalog(), key).GetFieldDefinition();
            return std::pair(definition.fieldType, definition.dataType);
        });
        return keys;
    }
};

}  // namespace

bool DBFieldCatalog::IsShadow() const {
    // Either source suffices, so clearing the mark does not make a shadow table's fields ordinary.
    return GetMemberDataSwapped<bool>(KFlags) || DBTable(GetTableCatalog(), mTable).IsShadowTable();
}

Error DBFieldCatalog::SetShadow(bool shadow) {
    if (Error error = CheckChangeAccess(KNull)) return error;
    return SetMemberDataSwapped(KFlags, shadow);
}

bool DBFieldCatalog::HasAutoEnterSerialField() const {
    return std::ranges::any_of(GetMemberKeys(), [this](const HBAbstractKey& key) {
        const DBFieldDefinition definition = DBField(GetFieldCatalog(mTable), key).GetFieldDefinition();
        // Has accepts either bit of kAnySerial, so a serial entered on commit counts too.
        return definition.IsNormal() && definition.Has(DBField::kAnySerial);
    });
}

std::unique_ptr<DBMemberTypedIterator<DBField>> DBFieldCatalog::MakeFieldIterator(OrderingID ordering) {
    if (ordering == OrderingID::kType) return std::make_unique<FieldsByType>(*this);
    // An ordering not handled here falls back to key order.
    const bool isKnown = ordering == OrderingID::kName || ordering == OrderingID::kCustom;
    return std::make_unique<DBMemberTypedIterator<DBField>>(*this, isKnown ? ordering : OrderingID::kKey);
}

std::unique_ptr<DBCatalogMember> DBFieldCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<DBField>(*this, key);
}

std::unique_ptr<DBMemberIterator> DBFieldCatalog::MakeIterator(OrderingID ordering) {
    if (ordering == OrderingID::kType) return MakeFieldIterator(ordering);
    return DBSchemaCatalog::MakeIterator(ordering);
}

bool DBFieldCatalog::HasAccessToMember(const HBAbstractKey& key) const {
    return GetFileUser().HasGlobalAccess() ||
           DBField(GetFieldCatalog(mTable), key).GetAccessLevel() >= DBAccessLevel::kReadOnly;
}

Error DBFieldCatalog::CheckChangeAccess(const HBAbstractKey& memberKey) const {
    // Tested first, so that a catalog without a table reports kTableMissing rather than a matter
    // of privileges.
    return mTable == KUnknown ? Error::kTableMissing : DBSchemaCatalog::CheckChangeAccess(memberKey);
}

}  // namespace Zelto
