// Passes the storage layer's notices on to the windows that they concern.

#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBDataChange.h"
#include "datacore/records/table/DBTableMgr.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/menus/TFCustomMenuCatalog.h"
#include "engine/script/menus/TFCustomMenuSet.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "engine/theme/TFTheme.h"

#include <algorithm>

namespace Zelto {
namespace {

/// Calls `visit` with each window that shows the table, each occurrence through which it does, and the field as that
/// occurrence names it, or null.
template <class Visit>
void ForEachViewer(DBTableProxy& table, const DBField* field, Visit visit) {
    table.GetTableReferenceList().ForEach([&](void* viewer, const HBAbstractKey& occurrence) {
        auto& window = *static_cast<TFWindowModel*>(viewer);
        const DBFieldSpec spec(occurrence, field ? field->GetKey() : KUnknown, DBFieldSpec::kAnyRepetition);
        if (window.GetFoundSet()) visit(window, occurrence, field ? &spec : nullptr);
    });
}

WindowForEachFunctor DispatchCatalogChange(const HBAbstractKey& catalogKey, const HBAbstractKey& memberKey) {
    return [&catalogKey, &memberKey](TFWindowModel& window) {
        TFLayout& layout = window.GetLayout();
        if (catalogKey == KLayoutDefs) {
            if (memberKey.empty()) window.OnLayoutCatalogChange();
            if (layout.IsTouched(catalogKey, memberKey) || !layout.Exists()) window.SetLayoutReload(true, true);
        } else if (catalogKey == KThemeDefs) {
            const TFTheme* theme = layout.GetTheme();
            if (theme && theme->IsTouched(catalogKey, memberKey)) window.OnThemeChange();
        } else if (catalogKey == KTableAliasDefs || catalogKey == KTableDefs || catalogKey == KPrivilegeDefs) {
            // The layout may now show another table, or none, or be out of bounds.
            window.SetLayoutReload(true, false);
        }
    };
}

/// Tells in `hadCommands` whether any window had commands cached.
WindowForEachFunctor ClearCachedCommands(bool& hadCommands) {
    return [&hadCommands](TFWindowModel& window) {
        TFCustomMenuSet* menus = window.GetCustomMenuSet();
        if (!menus) return;
        menus->ClearCommandCache();
        hadCommands = true;
    };
}

bool SortsOn(const DBRowSet& rows, const HBAbstractKey& table) {
    return rows.IsSorted() && std::ranges::any_of(rows.GetSortSpec(), [&](const DBSortSpec::Entry& entry) {
               return entry.field.GetTableKey() == table;
           });
}

/// `records` are those of `fromTable` whose related records have changed; null stands for all.
void TellOfRelationChange(TFWindowModel& window, const HBAbstractKey& fromTable, const HBAbstractKey& toTable,
                          const DBRidList* records, const HBAbstractKey* requestSet) {
    if (!window.GetFoundSet()) return;
    const auto standsOnOne = [&](const DBCursor* cursor) {
        return cursor && cursor->IsSameTableAlias(fromTable) && records->IsSet(cursor->GetRecordId());
    };
    const bool concerned =
        requestSet ? window.IsInMode(UserMode::kFind) && window.GetFindRequests()->GetListKey() == *requestSet
                   : window.IsInMode(UserMode::kBrowse);
    if (concerned &&
        (!records || standsOnOne(&window.GetCursor()) || standsOnOne(window.GetActive().GetPortalCursor()))) {
        window.OnDataChange(kDBAttnModify, toTable, nullptr, nullptr);
        if (const std::shared_ptr<DBRowSet> rows = window.GetRowSet(); SortsOn(*rows, toTable)) {
            rows->AdjustOrder(kDBAttnModify, window.GetFileUser().GetTableProxy(toTable), nullptr, nullptr);
        }
    }
    window.GetActive().OnRelationChange(fromTable, toTable);
}

}  // namespace

void TFFileUser::AddTableReference(TFWindowModel& window, const HBAbstractKey& occurrence) {
    DBTableProxy& table = GetTableProxy(occurrence);
    if (table.GetTableKey() == KUnknown || !table.GetFileUser().HasOption(kReceivesNotices)) return;
    table.GetTableReferenceList().Add(&window, occurrence);
}

void TFFileUser::RemoveTableReferences(const TFWindowModel& window) {
    for (const auto& table : DBTableMgr::Of(*this).GetTableProxies()) table->GetTableReferenceList().Remove(&window);
}

void TFFileUser::RemoveAllTableReferences(const TFWindowModel& window) {
    window.GetSession().RemoveTableReferences([&](const std::weak_ptr<DBFileUser>& file) {
        if (const auto alive = file.lock()) static_cast<TFFileUser&>(*alive).RemoveTableReferences(window);
    });
}

DBError TFFileUser::OnDataRequest(const DBCursor& cursor, const DBField& field, int16_t repetition, DBData& value) {
    const TFSession* session = GetEngineSession();
    return session && session->GetEditedValue(cursor, field, repetition, value) ? Error::kNone : Error::kDataMissing;
}

void TFFileUser::OnDataChange(uint32_t change, DBTableProxy& table, const HBAbstractKey* record, const DBField* field) {
    DBFileUser::OnDataChange(change, table, record, field);
    ForEachViewer(table, field, [&](TFWindowModel& window, const HBAbstractKey& occurrence, const DBFieldSpec* spec) {
        window.GetFoundSet()->AdjustOrder(change, table, record, field);
        if (!record || window.IsInMode(UserMode::kBrowse)) window.OnDataChange(change, occurrence, record, spec);
    });
}

void TFFileUser::OnDataChange(uint32_t change, DBTableProxy& table, const DBRidList& records, const DBField* field) {
    DBFileUser::OnDataChange(change, table, records, field);
    ForEachViewer(table, field, [&](TFWindowModel& window, const HBAbstractKey& occurrence, const DBFieldSpec* spec) {
        window.GetFoundSet()->AdjustOrder(change, table, records, field);
        if (window.IsInMode(UserMode::kBrowse)) window.OnDataChange(change, occurrence, records, spec);
    });
}

void TFFileUser::OnFindRequestChange(uint32_t change, DBTableProxy& table, const DBRequestSet& requests,
                                     const HBAbstractKey* request, const DBField* field) {
    ForEachViewer(table, field, [&](TFWindowModel& window, const HBAbstractKey& occurrence, const DBFieldSpec* spec) {
        if (window.IsInMode(UserMode::kFind) && window.GetFindRequests().get() == &requests) {
            window.OnDataChange(change, occurrence, request, spec);
        }
    });
}

void TFFileUser::OnRelationChange(const HBAbstractKey& fromTable, const HBAbstractKey& toTable,
                                  const HBAbstractKey* record, const HBAbstractKey* requestSet) {
    if (record) return OnRelationChange(fromTable, toTable, DBRidList{ToRecordId(*record)}, requestSet);
    ForEachWindowDo(
        [&](TFWindowModel& window) { TellOfRelationChange(window, fromTable, toTable, nullptr, requestSet); });
}

void TFFileUser::OnRelationChange(const HBAbstractKey& fromTable, const HBAbstractKey& toTable,
                                  const DBRidList& records, const HBAbstractKey* requestSet) {
    ForEachWindowDo(
        [&](TFWindowModel& window) { TellOfRelationChange(window, fromTable, toTable, &records, requestSet); });
}

void TFFileUser::OnCatalogChange(const HBAbstractKey& catalogKey, const HBAbstractKey& memberKey) {
    // The catalog forgets what it had cached first, so that the windows read what is new.
    DBFileUser::OnCatalogChange(catalogKey, memberKey);
    if (catalogKey == KCustomMenus || catalogKey == KCustomMenuSets) {
        bool hadCommands = false;
        ForEachWindowDo(ClearCachedCommands(hadCommands));
        if (hadCommands) {
            GetMenuSetCatalog().ClearCachedData();
            GetMenuCatalog().ClearCachedData();
        }
    } else {
        ForEachWindowDo(DispatchCatalogChange(catalogKey, memberKey));
    }
}

}  // namespace Zelto
