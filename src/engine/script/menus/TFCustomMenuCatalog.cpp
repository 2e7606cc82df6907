/*
 * Gives access to a file's custom menus by key, by ordering or by what they contain, and runs
 * passes over them. MakeIterator hands over to MakeCustomMenuIterator, so the title ordering is
 * handled in one place. The orderings are base parts of the catalog object itself, which is why
 * both constructors have to register them through AddOrderings.
 */
#include "engine/script/menus/TFCustomMenuCatalog.h"

#include "datacore/calc/DBData.h"
#include "engine/script/CatalogPasses.h"
#include "engine/script/menus/MenuRights.h"
#include "engine/script/menus/TFCustomMenu.h"

namespace Zelto {

/// Walks the menus by their titles, without the mnemonic markers.
class TFCustomMenuCatalog::ByTitle : public DBPropertyOrderIterator<TFCustomMenuCatalog, TFCustomMenu> {
public:
    using DBPropertyOrderIterator::DBPropertyOrderIterator;

protected:
    unistring GetPropertyString(TFCustomMenu& menu) const override {
        DBData title;
        menu.GetTitle(nullptr, title);
        return title.GetAsUnistring().CleanupString(unistring::Cleanup::kMnemonics);
    }
};

TFCustomMenuCatalog::TFCustomMenuCatalog(DBFileUser& file) : DBCatalog(file, KCustomMenus, kNameOptional) {
    AddOrderings();
}

TFCustomMenuCatalog::TFCustomMenuCatalog(const TFCustomMenuCatalog& other)
    : DBCatalog(other), M_DBNameList(other), M_DBCustomList(other) {
    // Registers this object's own base parts, not those of `other`.
    AddOrderings();
}

void TFCustomMenuCatalog::AddOrderings() {
    AddMemberOrdering(static_cast<M_DBNameList&>(*this));
    AddMemberOrdering(static_cast<M_DBCustomList&>(*this));
}

std::unique_ptr<DBCatalogMember> TFCustomMenuCatalog::MakeMember(const HBAbstractKey& key) {
    return std::make_unique<TFCustomMenu>(*this, key);
}

std::unique_ptr<DBMemberIterator> TFCustomMenuCatalog::MakeIterator(OrderingID ordering) {
    return MakeCustomMenuIterator(ordering);
}

std::unique_ptr<DBMemberTypedIterator<TFCustomMenu>> TFCustomMenuCatalog::MakeCustomMenuIterator(OrderingID ordering) {
    // The title is worked out menu by menu, so this ordering needs the iterator that asks each
    // menu for its string.
    if (ordering == OrderingID::kTitle) return std::make_unique<ByTitle>(*this);
    return MakeTypedIterator<TFCustomMenu>(*this, ordering);
}

Error TFCustomMenuCatalog::CheckChangeAccess(const HBAbstractKey& /*memberKey*/) const {
    return CheckMayManageMenus(GetFileUser());
}

HBAbstractKey TFCustomMenuCatalog::GetKeyByBaseMenuID(int32_t id) {
    for (const HBAbstractKey& key : GetMemberKeys()) {
        // Builds a temporary menu for each key until one matches, so the cost grows with the
        // catalog. Where two menus share a base, the one earlier in the key list wins. An id of 0
        // finds a menu without a base.
        if (TFCustomMenu(*this, key).GetMenuDef().baseMenuID == id) return key;
    }
    return KUnknown;
}

Error TFCustomMenuCatalog::StripAllCalculationText() {
    return EditEachMember<TFCustomMenu>(*this, [](TFCustomMenu& menu) { menu.StripAllCalculationText(); });
}

HBAbstractKey TFCustomMenuCatalog::FindFieldReference(std::span<const HBAbstractKey> tables, const HBAbstractKey& field,
                                                      Task& task) {
    // Without tables the answer is known, and the pass over the menus is spared.
    if (tables.empty()) return KUnknown;
    return FindMember<TFCustomMenu>(*this, task,
                                    [&](TFCustomMenu& menu) { return menu.FindFieldReference(tables, field); });
}

}  // namespace Zelto
