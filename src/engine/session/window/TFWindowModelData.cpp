// A window's found sets, its transaction, and the values that it reads.

#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/cursor/DBRecordCursor.h"
#include "datacore/records/cursor/DBRequestCursor.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBDataChange.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/DocumentPrefs.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/layout/tableview/SelectedFieldList.h"
#include "engine/session/DataAccessFilter.h"
#include "engine/session/TriggerScripts.h"
#include "engine/session/webviewer/WebViewerManager.h"
#include "engine/session/window/TFTempTransaction.h"

namespace Zelto {
namespace {

constexpr const char16_t* kDefaultTransactionFieldName = u"OnWindowTransaction";

/// Opens the set of a stored list, or starts a list, and has it written back when the set goes.
template <class Set>
std::shared_ptr<Set> OpenKept(const DBFileUser& file, const HBAbstractKey& table, HBAbstractKey& list) {
    std::shared_ptr<Set> set = Set::Create(file, table, list);
    set->SetKeep();
    // The key goes back into the caller's cache entry, so that the next opening finds the same
    // list instead of starting another.
    list = set->GetListKey();
    return set;
}

/// Makes a row, by its number, the one at which a window comes back to the set.
DBError SetDefaultRow(DBRowSet& rows, int64_t number) {
    // A cursor made for the purpose finds the row, so no cursor of the window moves. If the row is
    // missing, the default row stays as it was.
    const std::unique_ptr<DBCursor> cursor = rows.MakeCursor();
    if (!cursor->Get(number)) return Error::kRecordMissing;
    rows.SetDefaultRowKey(cursor->GetRowKey());
    return {};
}

}  // namespace

// Sets and cursors

DBCursor& TFWindowModel::GetCursor() const { return mDataEntryModel->GetCursor(); }

DBRecordCursor& TFWindowModel::GetRecordCursor() const { return mDataEntryModel->GetRecordCursor(); }

DBRequestCursor& TFWindowModel::GetRequestCursor() const { return mDataEntryModel->GetRequestCursor(); }

std::shared_ptr<DBRowSet> TFWindowModel::GetRowSet() const { return GetCursor().GetRowSet(); }

void TFWindowModel::RememberCurrentRows() {
    // Both sets are assigned together, so testing one of them covers the requests too.
    if (!mFoundSet) return;
    mFoundSet->SetDefaultRowKey(GetRecordCursor().GetRowKey());
    mFindRequests->SetDefaultRowKey(GetRequestCursor().GetRowKey());
}

// Switches the window to the sets of a table and returns false if it already shows them. The sets
// it leaves behind keep their current rows as default rows, which is how the window finds its
// place again when it comes back.
bool TFWindowModel::SetupDataAccess(const HBAbstractKey& table) {
    if (mFoundSet && mFoundSet->GetTableKey() == table) {
        // The same key is no proof of the same table, so the proxies are compared by address.
        if (&mFoundSet->GetTableProxy() == &mFile->GetTableProxy(table)) return false;
        // The occurrence leads to another table now, whose records the lists do not describe.
        mFoundSet->SetKeep(false);
        // Neither old list may be written back, and the cache entry goes with them; otherwise the
        // stored keys would reopen lists of the former table below.
        mFindRequests->SetKeep(false);
        mTableCaches.erase(table);
    }
    // Has to run while the members still point to the sets being left.
    RememberCurrentRows();
    DataAccessCache& cache = GetTableCache(table);
    mFoundSet = OpenKept<DBResultSet>(*mFile, table, cache.recordList);
    mFindRequests = OpenKept<DBRequestSet>(*mFile, table, cache.requestList);
    ClearTopCursor();
    mDataEntryModel->Reset(mFoundSet, mFoundSet->GetDefaultRowKey(), mFindRequests, mFindRequests->GetDefaultRowKey());
    return true;
}

void TFWindowModel::CopyDataAccess(const TFWindowModel& source) {
    // The mode is set even when the source has no sets, so that the model agrees with the mode
    // copied by the constructor.
    mDataEntryModel->SetMode(IsInMode(UserMode::kFind));
    if (!source.mFoundSet) return;
    const HBAbstractKey& table = source.mFoundSet->GetTableKey();
    DataAccessCache& cache = GetTableCache(table);
    // The window opens lists of its own and copies the rows into them, so a later find here leaves
    // the source window's set alone.
    mFoundSet = OpenKept<DBResultSet>(*mFile, table, cache.recordList);
    mFoundSet->Copy(source.mFoundSet);
    mFindRequests = OpenKept<DBRequestSet>(*mFile, table, cache.requestList);
    mFindRequests->Copy(source.mFindRequests);
    // The current rows come from the source's cursors, because the default rows of its sets are
    // brought up to date only when it switches tables.
    mDataEntryModel->Reset(mFoundSet, source.GetRecordCursor().GetRowKey(), mFindRequests,
                           source.GetRequestCursor().GetRowKey());
}

// Returns the live set if the table is the current one, so changes show at once; for another table
// it opens the stored list. The row follows the same split: the cursor knows it for the live set,
// the default row for a stored one.
std::shared_ptr<DBResultSet> TFWindowModel::GetResultSet(const HBAbstractKey& table, HBAbstractKey* row) {
    const bool isCurrent = mFoundSet && mFoundSet->GetTableKey() == table;
    auto set = isCurrent ? mFoundSet : OpenKept<DBResultSet>(*mFile, table, GetTableCache(table).recordList);
    if (row) *row = isCurrent ? GetRecordCursor().GetRowKey() : set->GetDefaultRowKey();
    return set;
}

std::shared_ptr<DBRequestSet> TFWindowModel::GetRequestSet(const HBAbstractKey& table, HBAbstractKey* row) {
    const bool isCurrent = mFindRequests && mFindRequests->GetTableKey() == table;
    auto set = isCurrent ? mFindRequests : OpenKept<DBRequestSet>(*mFile, table, GetTableCache(table).requestList);
    if (row) *row = isCurrent ? GetRequestCursor().GetRowKey() : set->GetDefaultRowKey();
    return set;
}

// Goes to a record by its row number. If its table is on show in Browse mode the window moves
// there; otherwise only the default row is changed, and takes effect when the window next switches
// to that table.
DBError TFWindowModel::SelectRecord(const HBAbstractKey& table, int64_t row, bool flag, bool findAll) {
    const bool isShown = IsInMode(UserMode::kBrowse) && GetRecordCursor().IsSameBaseTable(table);
    const std::shared_ptr<DBResultSet> records = isShown ? mFoundSet : GetResultSet(table);
    const auto select = [&]() -> DBError {
        return isShown ? mDataEntryModel->SelectRow(row, flag) : SetDefaultRow(*records, row);
    };
    const DBError error = select();
    // The second attempt is made only for a missing row in a set that is not complete. With 20 of
    // 200 records found, row 50 fails at first, all records are brought in, and row 50 is selected
    // then. Any other error is returned as it is.
    if (error != Error::kRecordMissing || !findAll || records->IsWholeTable()) return error;
    if (DBError failure = isShown ? Error(mDataEntryModel->FindAllRecords()) : records->IncludeAll(true))
        return failure;
    return select();
}

DBError TFWindowModel::SelectRequest(const HBAbstractKey& table, int64_t row, bool flag) {
    if (IsInMode(UserMode::kFind) && GetRequestCursor().IsSameBaseTable(table)) {
        return mDataEntryModel->SelectRow(row, flag);
    }
    // Outside Find mode, or for another table, only the place to return to is recorded.
    return SetDefaultRow(*GetRequestSet(table), row);
}

void TFWindowModel::ClearAllRequestSets() {
    for (const auto& [table, cache] : mTableCaches) {
        // A table without a stored request list has nothing to clear, and opening one would only
        // create it. Requests for tables not on show are cleared as well.
        if (!cache.requestList.empty()) GetRequestSet(table)->ClearSet();
    }
    if (mWebViewers) mWebViewers->RemoveFindRequestRows();
}

// Starts from nothing, so tables used only by the previous layout are dropped. The table of the
// layout itself is added separately from those its objects refer to.
void TFWindowModel::SetupTableReferences() {
    mFile->RemoveAllTableReferences(*this);
    mFile->AddTableReference(*this, GetLayout().GetTableAliasKey());
    LayoutReferenceList references(GetLayout());
    for (HBAbstractKey table; references.GetNextTable(table);) mFile->AddTableReference(*this, table);
}

DBError TFWindowModel::SortBySelectedFields(DBSortSpec& spec, DBSortSpec::Entry::SortOrder order,
                                            SortSpecEditAction action, const HBAbstractKey& valueList) {
    // The old order is kept, both to carry entries over and to detect below that nothing has
    // changed.
    const DBSortSpec before = spec;
    if (action != SortSpecEditAction::kAdd) spec.GetEntries().clear();
    for (const DBFieldSpec& field : GetSelectedFields()) {
        const DBFieldDefinition definition = DBField(*mFile, field).GetFieldDefinition();
        // Summary and container fields are passed over, and so are fields the order already has;
        // when adding, those keep their place.
        if (definition.IsSummary() || definition.IsContainer() || spec.HasField(field)) continue;
        if (const uint16_t level = before.FindEntryLevel(field); level && action == SortSpecEditAction::kReorder) {
            // Levels run opposite to the index: of three entries, level 3 is at index 0 and level
            // 1 at index 2. Reordering reuses the old entry, so its direction and value list
            // survive.
            spec.AddEntry(before[before.size() - level]);
        } else {
            DBSortSpec::Entry entry(field, order);
            entry.valueList = valueList;
            spec.AddEntry(entry);
        }
    }
    // With no field to sort by, or with records already sorted in this very order, no sort is run.
    if (spec.empty() || (spec == before && mFoundSet->IsSorted())) return {};
    return mDataEntryModel->SortRecords(false, &spec);
}

// The transaction

DBTransaction& TFWindowModel::GetTransaction(bool ignoreTemporary) const {
    // The temporary transaction takes the place of the window's own, except when the caller looks
    // past it or a script has opened a transaction in this window.
    if (mTempTransaction && !ignoreTemporary && !GetScriptRuntime().IsTransactionOpenInWindow(*this)) {
        return *mTempTransaction;
    }
    // Made on first demand, even from const methods, so callers get a valid reference at any time.
    if (!mTransaction) {
        mTransaction = std::make_unique<DBTransaction>();
        // The callback is bound to a plain pointer to the window, so the transaction must not
        // report after the window has gone.
        mTransaction->SetNameCallback(std::bind_front(&TFWindowModel::OnTransactionReport, &GetWindow()));
    }
    return *mTransaction;
}

std::unique_ptr<TFTempTransaction> TFWindowModel::GetTempTransactionObject(bool temporary) {
    // The constructor is private and open only to this class, which rules out std::make_unique.
    // The caller owns the result, and destroying it ends the substitution.
    return std::unique_ptr<TFTempTransaction>(new TFTempTransaction(*this, temporary));
}

// Serves two purposes: a report that is not empty is passed to the script set in the file, while
// an empty one only asks for the field name. Without a script the answer is an empty name and
// nothing runs.
unistring TFWindowModel::OnTransactionReport(const unistring& report) {
    const DocumentPrefs prefs = mFile->GetPreferences();
    if (prefs.windowTransactionScript.empty()) return {};
    if (!report.empty()) {
        unistring text = report;
        // Done on a copy, because the report belongs to the caller.
        text.ReplaceAllNewLines();
        GetScriptRuntime().CallScript(
            *this, prefs.windowTransactionScript, std::make_unique<DBData>(DBData::FromText(text, mFile->GetLocale())),
            0, true, std::make_unique<TriggerState>(*this, TriggerEvent::kOnWindowTransaction, TriggerFlag::kNone));
    }
    return prefs.windowTransactionFieldName.empty() ? kDefaultTransactionFieldName : prefs.windowTransactionFieldName;
}

// Values

Locale TFWindowModel::GetLocale() const { return DBFileUser::GetLocale(GetDataDest()); }

const DBFileUser* TFWindowModel::GetDataDest() const {
    // Null stands for the system's formats; otherwise the formats of the file apply to the locale
    // and to translation alike.
    return HasFlag(WindowFlag::kUseSystemFormats) ? nullptr : mFile.get();
}

void TFWindowModel::Translate(DBData& value) const { value.Translate(GetDataDest(), value.GetDataType()); }

DBError TFWindowModel::GetData(DBData& value, const DBFieldSpec& field, bool translate) const {
    // The filter must live until the value has been read, so it is a named local and not a
    // temporary. The other reads below do the same.
    const DataAccessFilter filter(*this, true);
    const DBError error = GetActive().GetCursor(field.GetTableKey()).GetData(value, field);
    // Translation runs after a failed read too, so the value alone does not tell whether it
    // worked.
    if (translate) Translate(value);
    return error;
}

DBError TFWindowModel::GetData(DBData& value, int64_t row, const DBFieldSpec& field, const FieldLayoutObject& object,
                               bool translate) const {
    // The active object already has a cursor on this row, so the related set need not be set up
    // again.
    if (object.GetKey() == GetActive().GetObjectKey() && row == GetActive().GetPortalRow()) {
        return GetData(value, field, translate);
    }
    const DataAccessFilter filter(*this, true);
    std::unique_ptr<DBCursor> portalRow;
    const PortalLayoutObject* portal = object.GetOwningPortal();
    // A related row is needed only when the field belongs to another table than the layout's. In
    // Find mode, and for a portal on the current found set, the window's own cursor is used.
    if (portal && !portal->UseCurrentFoundSet() && !IsInMode(UserMode::kFind) &&
        field.GetTableKey() != GetLayout().GetTableAliasKey()) {
        std::shared_ptr<DBRelatedSet> related;
        portal->SetupRelatedSet(related, GetRecordCursor());
        if (related) {
            portalRow = related->MakeCursor();
            portalRow->Get(row);
        }
    }
    // Without a related row the second cursor is null, which leaves the window's cursor as the
    // source.
    const DBError error = DBCursor::Choose(GetCursor(), portalRow.get(), field).GetData(value, field);
    if (translate) Translate(value);
    return error;
}

DBError TFWindowModel::SolveCalculation(DBData& value, DBCalcFormula* formula, int16_t repetition, bool translate,
                                        const DBCursor* cursor, bool inPlace) const {
    // A formula always replaces the value.
    if (!formula) {
        value.Clear();
        return {};
    }
    const DataAccessFilter filter(*this, true);
    // The settings are written into the formula itself and stay there after the call, so each
    // solve has to set them again.
    formula->GetContext().repetition = repetition;
    formula->GetContext().inWindow = true;
    const DBCalcRecord* record = cursor ? cursor : &GetCursor();
    // A cursor from the caller stands alone: the active portal row is left out, since it belongs
    // to the window's current record and not to that cursor.
    const DBCalcRecord* portalRow = cursor ? nullptr : GetActive().GetPortalCursor();
    const DBError error =
        inPlace ? formula->SolveInPlace(value, record, portalRow) : formula->Solve(value, record, portalRow);
    if (translate) Translate(value);
    return error;
}

// Notices

void TFWindowModel::OnDataChange(uint32_t change, const HBAbstractKey& table, const HBAbstractKey* row,
                                 const DBFieldSpec* field) {
    OnRowsChange(
        change, table, [row](const DBCursor& cursor) { return !row || *row == cursor.GetRowKey(); }, field);
}

void TFWindowModel::OnDataChange(uint32_t change, const HBAbstractKey& table, const DBRidList& rows,
                                 const DBFieldSpec* field) {
    OnRowsChange(
        change, table, [&rows](const DBCursor& cursor) { return rows.IsSet(cursor.GetRecordId()); }, field);
}

void TFWindowModel::OnRowsChange(uint32_t change, const HBAbstractKey& table,
                                 const std::function<bool(const DBCursor&)>& concerns, const DBFieldSpec* field) {
    // For the window's own table a changed row count may move the cursor. For other tables the
    // related data is marked as outdated only if all bits of the mask are set, not just some of
    // them.
    if (GetCursor().IsSameTableAlias(table)) {
        if (change & kDBAttnRowCount) OnRowCountChange(GetRowSet());
    } else if ((change & kDBAttnRefreshRelated) == kDBAttnRefreshRelated) {
        GetActive().SetRefreshRelated(true);
    }
    const auto isAffected = [&](const DBCursor* cursor) {
        return cursor && cursor->IsSameTableAlias(table) && concerns(*cursor);
    };
    // Nothing is reloaded unless a field is active and the change touches the main record or the
    // active portal row.
    if (GetActive().GetField() && (isAffected(&GetCursor()) || isAffected(GetActive().GetPortalCursor()))) {
        UpdateActiveObject(table, field);
    }
}

void TFWindowModel::UpdateActiveObject(const HBAbstractKey& table, const DBFieldSpec* field) {
    ActiveObjectBase& active = GetActive();
    if (field) {
        const DBFieldSpec& entered = active.GetFieldSpec();
        const int16_t repetition = field->GetRepetition();
        // A notice about one field matters only if it is the very field entered. A notice for any
        // repetition matches all; one for repetition 2 leaves an active repetition 1 untouched.
        if (entered.GetTableKey() != table || entered.GetFieldKey() != field->GetFieldKey()) return;
        if (repetition != DBFieldSpec::kAnyRepetition && repetition != entered.GetRepetition()) return;
    } else {
        // A general notice does not reload a field that holds write access, since loading it again
        // would replace what is being entered.
        if (active.HasFlag(ActiveObjectBase::kHasWriteAccess)) return;
        active.RefreshRelated(false);
    }
    active.LoadField(true);
}

void TFWindowModel::OnRowCountChange(const std::shared_ptr<DBRowSet>& rows) {
    // The comparison tells the model which of its two cursors must look for the nearest row left.
    mDataEntryModel->GotoNearestRow(rows == mFindRequests);
}

void TFWindowModel::OnRowSetChange(const std::shared_ptr<DBRowSet>& rows, bool changed, bool replaced) {
    // The base class handles the change first, and the cursor moves only if the contents really
    // changed.
    DataEntryView::OnRowSetChange(rows, changed, replaced);
    if (changed) mDataEntryModel->GotoNearestRow(rows == mFindRequests);
}

void TFWindowModel::OnRowSelectionChange(const HBAbstractKey* previousRow) {
    // Applies to form view alone, and only if there was a row before; the web viewers then learn
    // that the row just left is no longer in use.
    if (previousRow && mWebViewers && GetViewStyle() == ViewStyle::kForm) {
        mWebViewers->MarkRowInUse(previousRow->GetSerialKeyValue(), false);
    }
}

}  // namespace Zelto
