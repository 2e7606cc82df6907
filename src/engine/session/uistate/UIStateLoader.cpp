/*
 * Brings a window into the state that an XML element describes. Load finds or opens the window,
 * then restores mode, layout, view, found set, current row and sort order in that order, since
 * each step builds on the ones before. The steps note in mChanges what really changed, and script
 * triggers for it are queued only at the end. If a step is held up by a trigger, LoadOrDefer
 * queues the same loader to run again from the start. The order of the listed ids passes from the
 * found set to the sort through mListedOrder.
 */
#include "engine/session/uistate/UIStateLoader.h"

#include "basekit/io/UniversalPathList.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBTableProxy.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/runtime/TriggerAction.h"
#include "engine/session/TFSession.h"
#include "engine/session/TriggerScripts.h"
#include "engine/session/uistate/UIStateVocabulary.h"
#include "engine/xml/classic/XMLSortSpecReader.h"

#include <algorithm>

namespace Zelto {
namespace {

/// Resolves by ids.
class XMLUIStateSortSpecReader : public XMLSortSpecReader {
public:
    using XMLSortSpecReader::XMLSortSpecReader;

protected:
    // Leaves the field untouched and returns false when the entry has no field element.
    bool GetSortEntryFieldSpec(const TF_XML_Result* node, DBFieldSpec& field) override {
        const TF_XML_Result* element = FindFieldElement(node);
        if (element) field.Set(GetKey(sTableAliasIdAttr, element), GetKey(sIdAttr, element));
        return element != nullptr;
    }
    // The key is written even when the return is false, and is then KUnknown.
    bool GetSortEntryValueListKey(const TF_XML_Result* node, HBAbstractKey& valueList) override {
        valueList = GetKey(sIdAttr, node);
        return valueList != KUnknown;
    }

private:
    HBAbstractKey GetKey(XMLWord attribute, const TF_XML_Result* node) const {
        return XMLUIState::GetSafeSerialKey(mResults->GetAttribute(attribute, node));
    }
};

/// What a list of ids comes to in a table.
struct ListedRows {
    // Holds each id once and only those that the table has. Comparing its count with listedCount
    // shows whether records are missing.
    DBRidList found;
    /// The same, each followed by a carriage return, in the order of the list.
    unistring order;
    /// With those that the table lacks. Saturates.
    int64_t listedCount = 0;

    /// Takes time for the records that the table has in the range, however wide that is.
    void AddRange(int64_t first, int64_t last, const DBRidList& table) {
        // Ranges that start at 0 or below, or run backwards, are ignored and not counted as
        // missing. With first at least 1, the count on the next line can't overflow.
        if (first <= 0 || last < first) return;
        int64_t count = last - first + 1;
        // A range wholly beyond the table's last record adds only to the count. Otherwise it is
        // cut off at that record, so a huge upper end costs nothing and the casts get ids that the
        // table can hold.
        if (first <= table.GetLast()) {
            DBRidList present;
            present.SetRange(static_cast<DBRecordId>(first),
                             static_cast<DBRecordId>(std::min<int64_t>(last, table.GetLast())));
            present &= table;
            // Rows listed before aren't counted again. Take a table with 1 to 5, row 2 already
            // found, and the range 2-7: of six ids one is a repeat, so five are added to the
            // count. Rows 3, 4 and 5 are new, which makes four found of six listed.
            count -= (present & found).GetCount();
            present -= found;
            // Only the new rows are left by now, so an id keeps the place where it was first
            // listed.
            for (const DBRecordId id : present) order.AppendNumber(id) += u'\r';
            found |= present;
        }
        // Adds no more than the room that is left, so the sum stops at the maximum and doesn't
        // wrap round.
        listedCount += std::min(count, INT64_MAX - listedCount);
    }
};

// Reads one id or one range per line. Reading stops once the expected count is reached, but a line
// is taken whole, so its range may go past it. An expected count of 0 reads nothing.
ListedRows ReadRows(const unistring& list, int64_t expectedCount, const DBRidList& table) {
    ListedRows rows;
    unistring line;
    for (size_t position = 0; rows.listedCount < expectedCount && XMLUIState::ReadLine(list, line, position, u'\n');) {
        const size_t dash = line.find(u'-');
        const int64_t first = line.substr(0, dash).StringToNum();
        // A line without a dash is a range of one: "7" gives 7 to 7, and "12-15" gives 12 to 15.
        rows.AddRange(first, dash == unistring::npos ? first : line.substr(dash + 1).StringToNum(), table);
    }
    return rows;
}

}  // namespace

class XMLUIState::RestoreUIStateTrigger : public TriggerAction {
public:
    explicit RestoreUIStateTrigger(std::shared_ptr<UIStateLoader> loader) : mLoader(std::move(loader)) {}

    void PerformAction(TFWindowModel&) override {
        // A local share keeps the loader alive until the end, even if this action is destroyed
        // while the loader runs.
        const std::shared_ptr<UIStateLoader> loader = mLoader;
        const DBError result = loader->LoadOrDefer();
        UIStateHost& host = loader->GetHost();
        // Whoever first asked for the load has already had its answer, so an error has to be shown
        // from here. If the load was put off again, a new action is waiting and will report.
        if (result != Error::kDeferredByTrigger) host.GetSession().HandleError(host.MapError(result));
    }

private:
    std::shared_ptr<UIStateLoader> mLoader;
};

// The layout key is read through GetAttribute, which uses the document and the state element. Both
// must therefore be declared before mLayout in the class.
XMLUIState::UIStateLoader::UIStateLoader(Document document, const TF_XML_Result* state,
                                         RefCountedObjPtr<UIStateHost> host)
    : mDocument(std::move(document)),
      mState(state),
      mHost(std::move(host)),
      mLayout(GetSafeSerialKey(GetAttribute(sLayoutElem, sIdAttr))) {}

// Looks at direct children only and doesn't stop at a match, so the last of several elements with
// the same name counts. Null means that the state says nothing on the subject, and most steps then
// leave the window as it is.
const TF_XML_Result* XMLUIState::UIStateLoader::Find(XMLWord element) const {
    const TF_XML_Result* found = nullptr;
    for (const TF_XML_Result* child = mDocument->GetFirstChild(mState); child; child = child->next) {
        if (child->name == element) found = child;
    }
    return found;
}

unistring XMLUIState::UIStateLoader::GetAttribute(XMLWord element, XMLWord attribute) const {
    return mDocument->GetAttribute(attribute, Find(element));
}

// The queued action shares ownership of this loader, so the loader must already be held by a
// shared_ptr. The caller still gets the deferred result and can tell it from a finished load.
DBError XMLUIState::UIStateLoader::LoadOrDefer() {
    const DBError result = Load();
    if (result == Error::kDeferredByTrigger) {
        mHost->GetSession().GetScriptRuntime().CaptureTriggerAction(
            std::make_unique<RestoreUIStateTrigger>(shared_from_this()), nullptr, true);
    }
    return result;
}

DBError XMLUIState::UIStateLoader::Load() {
    if (!mState || mState->name != sUIStateElem) return Error::kNotADatabaseFile;
    TFWindowModel* window = nullptr;
    // No window without an error means that none was named by id or path; there is nothing to
    // restore and the load counts as done.
    if (DBError error = OpenWindow(window); error || !window) return error;

    // Data entry has to end before mode, layout or record change under it.
    if (DBError error = window->GetActive().Exit(false)) return error;
    if (DBError error = RestoreMode(*window)) return error;
    // Checked against the layout to be restored, before going there, so a mismatch leaves the
    // window on its present layout.
    if (DBError error = CheckTable(*window)) return error;
    if (DBError error = RestoreLayout(*window)) return error;
    {
        // Scripts mustn't run between these steps, when the found set, current row and sort don't
        // fit together yet. The scope ends before QueueTriggers.
        const ScopedTriggersOff noTriggers(window->GetScriptRuntime());
        if (DBError error = RestoreView(*window)) return error;
        // Restoring the current row is also what restores the found set. Without a selected row
        // element both stay as they are.
        if (DBError error = Find(sUIStateSelectedRowElem) ? RestoreCurrentRow(*window) : DBError()) return error;
        // Has to follow the found set, which it sorts and whose listed order it may use.
        if (DBError error = RestoreSort(*window)) return error;
        window->OnRowSetChange(window->GetFoundSet(), false, true);
        window->SetRowSelectionInView();
    }
    QueueTriggers(*window);
    // Missing records don't stop the load: the rest is restored first and the error is returned
    // last.
    return mRowsAreMissing ? Error::kRecordMissing : Error::kNone;
}

DBError XMLUIState::UIStateLoader::OpenWindow(TFWindowModel*& window) {
    // A window that is already known is used as it is, and the paths are read only if there is
    // none.
    window = mWindowID != 0 ? mHost->GetSession().FindWindowByID(mWindowID) : nullptr;
    const TF_XML_Result* pathList = Find(sUniversalPathList);
    if (window || !pathList) return {};

    UniversalPathList paths;
    UnistringToUniversalPathList(mDocument->GetNodeValueWithoutCDATAIfPresent(pathList), paths, u'\n');
    DBError error;
    window = mHost->OpenDatabaseWindow(paths, mLayout, error);
    if (!window) return error;
    if (window->GetScriptRuntime().FindTriggerState(false)) return Error::kDeferredByTrigger;
    // Remembered so that a later run of this loader finds the same window and doesn't open
    // another.
    mWindowID = window->GetWindowID();
    return error;
}

// Any value other than preview restores Browse mode.
DBError XMLUIState::UIStateLoader::RestoreMode(TFWindowModel& window) {
    if (!Find(sUIStateModeElem)) return {};
    const UserMode before = window.GetUserMode();
    const bool preview = GetAttribute(sUIStateModeElem, sValueAttr) == sUIStatePreviewModeValue;
    const DBError error = window.SetUserMode(preview ? UserMode::kPreview : UserMode::kBrowse, false, false);
    // Compares with the mode that the window is really in, even after an error. The flags are
    // added and never cleared, so a run that was put off keeps the changes of the earlier attempt,
    // which the next run would no longer see.
    if (!window.IsInMode(before)) mChanges |= TriggerFlag::kModeEnter | TriggerFlag::kRecordLoad;
    return error;
}

DBError XMLUIState::UIStateLoader::CheckTable(const TFWindowModel& window) const {
    if (!Find(sUIStateRowSetElem)) return {};
    const TFFileUser& file = window.GetFileUser();
    const HBAbstractKey occurrence = file.GetLayoutCatalog().GetMemberTableAliasKey(mLayout);
    const HBAbstractKey table = GetSafeSerialKey(GetAttribute(sUIStateRowSetElem, sBaseTableIdAttr));
    // A state without a table id is accepted. One that names another base table than the layout's
    // is refused, because its record ids would point to unrelated records.
    if (table != KUnknown && table != file.GetTableAliasCatalog().GetBaseTableKey(occurrence)) {
        return Error::kLayoutMissing;
    }
    return file.GetTableProxy(occurrence).GetStatus();
}

DBError XMLUIState::UIStateLoader::RestoreLayout(TFWindowModel& window) {
    const HBAbstractKey before = window.GetLayout().GetKey();
    const DBError error = window.GotoLayout(mLayout, false);
    // Going to the layout that is already shown sets no flag, so its load triggers don't run
    // again.
    if (window.GetLayout().GetKey() != before) mChanges |= TriggerFlag::kLayoutEnter | TriggerFlag::kRecordLoad;
    return error;
}

DBError XMLUIState::UIStateLoader::RestoreView(TFWindowModel& window) {
    using ViewStyle = TFLayout::ViewStyle;
    if (Find(sUIStateStatusToolbarElem)) {
        window.SetStatusArea(false, GetAttribute(sUIStateStatusToolbarElem, sVisibleAttr) == sOnVal);
    }
    if (!Find(sUIStateViewElem)) return {};
    // Form view is the fallback for a type that is neither list nor table.
    ViewStyle style = ViewStyle::kForm;
    for (const ViewStyle other : {ViewStyle::kList, ViewStyle::kTable}) {
        const XMLWord name = sUIStateViewTypeAttrValues[static_cast<size_t>(other)];
        if (GetAttribute(sUIStateViewElem, sTypeAttr) == name) style = other;
    }
    const ViewStyle before = window.GetViewStyle();
    const DBError error = window.SetViewStyle(style, false, false);
    if (window.GetViewStyle() != before) mChanges |= TriggerFlag::kViewChange;
    return error;
}

// The row set decides if there is one. Otherwise the selected row makes up a found set of its own,
// with an expected count of 1.
void XMLUIState::UIStateLoader::RestoreFoundSet(TFWindowModel& window) {
    DBResultSet& found = *window.GetFoundSet();
    const DBRidList table = found.GetTableProxy().GetMasterRecList();
    ListedRows rows;
    if (const TF_XML_Result* list = Find(sUIStateRowSetElem)) {
        if (GetAttribute(sUIStateRowSetElem, sTypeAttr) == sUIStateRowSetTypeAttrNativeIDListValue) {
            rows = ReadRows(mDocument->GetNodeValueWithoutCDATAIfPresent(list),
                            GetAttribute(sUIStateRowSetElem, sUIStateRowSetCountAttr).StringToNum(), table);
        }
    } else if (GetAttribute(sUIStateSelectedRowElem, sTypeAttr) == sUIStateSelectedRowTypeAttrNativeIDValue) {
        rows = ReadRows(GetAttribute(sUIStateSelectedRowElem, sIdAttr), 1, table);
    }
    // For a list of 1 to 10 in a table that has lost two of these records, 8 is less than 10 and
    // Load reports the loss at the end.
    mRowsAreMissing = rows.found.GetCount() < rows.listedCount;
    mListedOrder = DBData::FromText(rows.order);

    // Emptied before the new list is put in, and the offsets of the cursor are reset after it,
    // since they refer to the old rows.
    found.ExcludeAll();
    found.GetWritableRidList() = rows.found;
    found.ResetCursorOffsets(false);
    // When each record of the table is listed, the set is turned into one that shows all records.
    if (rows.found == table) found.IncludeAll(true);
}

DBError XMLUIState::UIStateLoader::RestoreCurrentRow(TFWindowModel& window) {
    // Taken before the found set is replaced, which may already change the window's current row.
    const HBAbstractKey before = window.GetCursor().GetRowKey();
    RestoreFoundSet(window);
    // Works on a clone, so the window's cursor stays put until SelectRow moves it in the regular
    // way.
    const std::unique_ptr<DBCursor> row = window.GetCursor().Clone();
    if (GetAttribute(sUIStateSelectedRowElem, sTypeAttr) == sUIStateSelectedRowTypeAttrNativeIDValue) {
        row->Set(GetSafeSerialKey(GetAttribute(sUIStateSelectedRowElem, sIdAttr)));
    }
    // The wanted record may be deleted or outside the found set, and the nearest row is then used.
    // An empty set leaves no valid row, and nothing is selected, without an error.
    row->GetNearest();
    DataEntryModel& model = window.GetDataEntryModel();
    model.SetupFoundSet(false);
    if (DBError error = row->IsValidRowKey() ? model.SelectRow(*row, false) : DBError()) return error;
    window.SetRowSelectionInView();
    if (window.GetCursor().GetRowKey() != before) mChanges |= TriggerFlag::kRecordLoad;
    return {};
}

DBError XMLUIState::UIStateLoader::RestoreSort(TFWindowModel& window) const {
    const TF_XML_Result* sortList = Find(sSortList);
    if (!sortList) {
        // A state without a sort list describes an unsorted window, so an existing order is
        // removed and not kept.
        window.GetFoundSet()->ClearOrder(false);
        return {};
    }
    DBSortSpec sort;
    // The reader gets the order in which the ids were listed, for sorts that depend on it. It is
    // passed by address and so has to be the member filled by RestoreFoundSet, not a temporary.
    XMLUIStateSortSpecReader(mDocument, &mListedOrder, window.GetLayout().GetTableAliasKey())
        .GetSortSpec(sortList, sort);
    return window.GetFoundSet()->Sort(sort, GetAttribute(sSortList, sValueAttr) == sOnVal);
}

void XMLUIState::UIStateLoader::QueueTriggers(TFWindowModel& window) const {
    // The order of this table is the order of the events: layout, mode, record, view. Several
    // steps may set the record flag, but it has one entry, so OnRecordLoad is queued once at most.
    constexpr std::pair<TriggerFlags, uint16_t> kEvents[] = {{TriggerFlag::kLayoutEnter, TriggerEvent::kOnLayoutLoad},
                                                             {TriggerFlag::kModeEnter, TriggerEvent::kOnModeEnter},
                                                             {TriggerFlag::kRecordLoad, TriggerEvent::kOnRecordLoad},
                                                             {TriggerFlag::kViewChange, TriggerEvent::kOnViewChange}};
    for (const auto& [flag, event] : kEvents) {
        // Flags already pending on the window are dropped for all four events, changed or not, so
        // that only what is queued here runs.
        window.RemoveTriggerFlags(flag);
        if (!(mChanges & flag)) continue;
        window.QueueScriptTrigger(event, flag == TriggerFlag::kLayoutEnter ? TriggerFlag::kNone : flag);
    }
}

}  // namespace Zelto
