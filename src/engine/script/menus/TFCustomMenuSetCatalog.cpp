/*
 * Creates and orders a file's menu sets, and keeps the key of the default set in the catalog's own
 * data. WriteDefaults stores the standard set's key where none is stored, and GetDefaultMenuSetKey
 * falls back on that same key, so readers get one answer before and after the defaults are
 * written.
 */
#include "engine/script/menus/TFCustomMenuSetCatalog.h"

#include "engine/script/CatalogPasses.h"
#include "engine/script/menus/MenuRights.h"
#include "engine/script/menus/TFCustomMenuSet.h"

namespace Zelto {

TFCustomMenuSetCatalog::TFCustomMenuSetCatalog(DBFileUser& file) : DBCatalog(file, KCustomMenuSets, kNameOptional) {
    AddOrderings();
}

TFCustomMenuSetCatalog::TFCustomMenuSetCatalog(const TFCustomMenuSetCatalog& other)
    : DBCatalog(other), M_DBNameList(other), M_DBCustomList(other) {
    AddOrderings();
}

void TFCustomMenuSetCatalog::AddOrderings() {
    AddMemberOrdering(static_cast<M_DBNameList&>(*this));
    AddMemberOrdering(static_cast<M_DBCustomList&>(*this));
}

HBAbstractKey TFCustomMenuSetCatalog::GetDefaultMenuSetKey() const {
    // Preset as the answer for when nothing is stored; the result of GetMemberData is not looked
    // at.
    HBAbstractKey key = KStandardMenuSet;
    GetMemberData(KDefaults, key);
    return key;
}

bool TFCustomMenuSetCatalog::WriteDefaults() {
    const bool changed = DBCatalog::WriteDefaults();
    // A default that is already stored is left alone, whichever set it names.
    if (HasMemberData(KDefaults)) return changed;
    // Whoever opens the file first writes them, whatever their rights.
    return Open(true).IsOK() && SetDefaultMenuSetKey(KStandardMenuSet).IsOK();
}

std::unique_ptr<DBCatalogMember> TFCustomMenuSetCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<TFCustomMenuSet>(*this, key);
}

std::unique_ptr<DBMemberTypedIterator<TFCustomMenuSet>> TFCustomMenuSetCatalog::MakeMenuSetIterator(
    OrderingID ordering) {
    return MakeTypedIterator<TFCustomMenuSet>(*this, ordering);
}

// The check concerns the file's user and is the same for each set, so the key plays no part.
Error TFCustomMenuSetCatalog::CheckChangeAccess(const HBAbstractKey& /*memberKey*/) const {
    return CheckMayManageMenus(GetFileUser());
}

}  // namespace Zelto
