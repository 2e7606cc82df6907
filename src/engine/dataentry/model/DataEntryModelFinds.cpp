// Changing which records the found set holds, and their order.

#include "basekit/text/Text.h"
#include "datacore/calc/DBData.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/records/find/DBQuickFind.h"
#include "datacore/records/sets/DBRequestSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/dataentry/DataEntryTriggers.h"
#include "engine/dataentry/model/ScriptContext.h"
#include "engine/dataentry/model/ViewComparers.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/traversal/LayoutObjectList.h"
#include "engine/runtime/ActiveObjectState.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFWindowModel.h"

#include <algorithm>

namespace Zelto {

namespace {

/// How far a find has come when a trigger script interrupts it.
enum FindStage : int { kNotStarted = 0, kRequestsReady = 1, kPerformed = 2 };

std::shared_ptr<DBResultSet> MakeBackup(const std::shared_ptr<DBResultSet>& found) {
    auto backup = DBResultSet::Create(found->GetFileUser(), found->GetTableKey(), KNull, nullptr, false);
    backup->Copy(found);
    return backup;
}

/// Keeps the current record if the changed set still has it.
void StayOrGotoFirst(TFWindowModel& window) {
    if (window.GetRecordCursor().IsInSet()) return;
    window.GetRecordCursor().Get(1);
    window.QueueScriptTrigger(TriggerEvent::kOnRecordLoad, TriggerFlag::kRecordLoad);
}

DBError ShowRecords(TFWindowModel& window) {
    const bool showsRecords = window.IsInMode(UserMode::kBrowse) || window.IsInMode(UserMode::kPreview);
    return showsRecords ? DBError() : window.SetUserMode(UserMode::kBrowse);
}

void AnnounceFoundSet(TFWindowModel& window, bool membersChanged) {
    window.OnRowSetChange(window.GetRecordCursor().GetRowSet(), membersChanged, true);
    window.SetRowSelectionInView();
}

/// One call of FindRecords.
struct Find {
    DataEntryModel& model;
    bool constrain;
    bool extend;
    TFWindowModel& window = model.GetWindow();
    ScriptContext script{window};
    ScriptRuntimeBase& runtime = script.GetRuntime();
    ActiveObjectState captured{window};

    DBError Run() {
        DBError error;
        if (runtime.GetRetryStage() != kPerformed) {
            if (Error notLeft = window.GetActive().ExitObject(true)) return notLeft;
            std::shared_ptr<DBResultSet> found;
            if (!model.GetResultSet(found)) return Error::kCommandUnavailable;
            if (DBError notReady = PrepareRequests()) return notReady;
            error = Perform(found);
            if (error == Error::kRetry) return error;
        }
        if (window.SetUserMode(UserMode::kBrowse) == Error::kDeferredByTrigger) runtime.SetRetryStage(kPerformed);
        if (runtime.IsPausedByScript()) runtime.ResumeScript();
        return error;
    }

    DBError PrepareRequests() {
        if (script.StepHas(StepFlag::kRestore) && runtime.GetRetryStage() == kNotStarted) {
            const Error error = window.GetActive().IsActive() ? window.GetActive().Exit(false) : Error();
            // Going on after any error would perform the window's requests in place of the step's.
            if (error) return error;
            runtime.GetCurrentStep().GetFindRequestSet(runtime.GetStepList(),
                                                       *model.GetRequestCursor().GetRequestSet());
            model.SetupRequestSet(true, true);
        }
        runtime.SetRetryStage(kRequestsReady);
        if (!window.IsInMode(UserMode::kFind)) {
            if (DBError error = window.SetUserMode(UserMode::kFind)) return error;
        }
        return runtime.IsCurrentStackFrameTop() ? Error::kNone : Error::kDeferredByTrigger;
    }

    DBError Perform(const std::shared_ptr<DBResultSet>& found) {
        const std::shared_ptr<DBRequestSet> requests = model.GetRequestCursor().GetRequestSet();
        // Extending only adds records, so what it leaves stands.
        const std::shared_ptr<DBResultSet> backup = extend && !constrain ? nullptr : MakeBackup(found);
        DBError error = constrain ? found->Constrain(requests, script.StepHas(StepFlag::kOption))
                        : extend  ? found->Extend(requests)
                                  : found->Find(requests);
        if (!runtime.GetErrorCapture()) window.ConfirmQueryResult(error);

        if (!error || error == Error::kNoRecordsMatch) {
            model.SetupFoundSet(true);
        } else if (error != Error::kFindCriteriaEmpty) {
            if (error == Error::kRetry) ReturnToRequests();
            if (error == Error::kUserCanceled) script.AbortIfAllowed();
            if (backup) {
                found->Copy(backup);
                model.GotoNearestRow(false);
            }
        }
        return error;
    }

    /// The user wants to change the requests; a script waits, and then performs the find again.
    void ReturnToRequests() {
        if (runtime.IsExecutingStep() && runtime.IsScript()) {
            runtime.SetLastError(Error::kRetry, false, false);
            runtime.BackupScript();
            runtime.PauseScript(false, ScriptRuntimeBase::kIndefinitePause);
        }
        captured.GotoObject(window);
        if (!window.GetActive().HasObject()) model.GotoNextObject(false, true, true, false);
    }
};

/// The selected text of the active field, or all of it.
Error GetActiveValue(const ActiveObjectBase& active, DBData& value) {
    if (!active.HasActiveText() || !active.GetField() || active.GetField()->IsGlobal()) return Error::kCommandInvalid;
    if (!active.GetTextObj().IsSelectionEmpty()) return active.CopyTextData(value);
    value = active.GetData();
    return {};
}

Error GetFieldValue(const DBCursor& cursor, const DBField& field, const DBFieldSpec& spec, DBData& value) {
    if (field.IsGlobal()) return Error::kCommandInvalid;
    if (spec.GetRepetition() > field.GetMaxRepetitions()) return Error::kRepetitionInvalid;
    return cursor.GetData(value, spec);
}

/// Replaces the requests by the one that looks for `value`.
Error SetOnlyRequest(DBRequestCursor& cursor, const DBFieldSpec& field, DBDataType type, const DBData& value) {
    Text text(value.IsEmpty() ? unistring(u"=") : value.GetAsUnistring());
    if (!value.IsEmpty() && type == DBDataType::kText) text.MakeLiteral(true);
    DBData criterion = DBData::FromText(text.view(), value.GetLocale());

    cursor.GetRequestSet()->ClearSet();
    DBTransaction transaction(true);
    if (Error error = cursor.Create(transaction)) return error;
    cursor.PutData(transaction, criterion, field);
    return transaction.Commit(nullptr, false, true);
}

DBError PerformQuickFind(DataEntryModel& model, const unistring& text) {
    TFWindowModel& window = model.GetWindow();
    const TFLayout& layout = model.GetLayout();
    if (layout.GetLayoutAccess() == DBAccessLevel::kNone) return Error::kNoPrivilege;
    if (Error error = window.GetActive().Exit(false)) return error;

    const LayoutObjectList::FieldSpecs fields = LayoutObjectList::GetFieldSpecsFromList(
        layout.GetObjectStore().GetRoot().GetPreorderFilteredList(QuickFindComparer(window)));
    if (fields.empty()) return Error::kQuickFindNoFields;
    DBQuickFind find(window.GetFileUser(), window.GetLocale(), layout.GetTableAliasKey());
    for (const auto& [field, object] : fields) find.AddFieldSpec(field);
    if (Error error = find.ParseString(text)) return error;
    if (DBError error = ShowRecords(window)) return error;

    std::shared_ptr<DBResultSet> found;
    if (!model.GetResultSet(found)) return Error::kCommandUnavailable;
    const ScriptContext script(window);
    const std::shared_ptr<DBResultSet> backup = MakeBackup(found);
    DBError error = found->Find(find);
    if (error) {
        if (error == Error::kUserCanceled) script.AbortIfAllowed();
        found->Copy(backup);
        model.GotoNearestRow(false);
    } else {
        StayOrGotoFirst(window);
        if (!script.GetRuntime().GetErrorCapture()) window.ConfirmQueryResult(error);
    }
    AnnounceFoundSet(window, true);
    return error;
}

DBSortSpec ChooseSortOrder(const TFWindowModel& window) {
    const ScriptContext script(window);
    if (!script.StepHas(StepFlag::kRestore)) return window.GetRecordCursor().GetRowSet()->GetSortSpec();
    DBSortSpec order;
    script.GetRuntime().GetCurrentStep().GetSortSpec(script.GetRuntime().GetStepList(), order);
    return order;
}

}  // namespace

DBError DataEntryModel::FindRecords(bool constrain, bool extend) {
    Find find{*this, constrain, extend};
    const DBError error = find.Run();
    if (error == Error::kDeferredByTrigger) {
        find.script.Defer(std::make_unique<FindRecordsTrigger>(constrain, extend), &find.captured);
    }
    return error;
}

DBError DataEntryModel::FindMatchingRecords(bool constrain, bool extend, const DBFieldSpec* field) {
    const bool named = field && field->GetFieldKey() != KUnknown;
    const DBFieldSpec spec = named ? *field : GetActive().GetFieldSpec();
    const DBField target(mWindow.GetFileUser(), spec);
    DBData value(mWindow.GetFileUser());
    if (Error error = named ? GetFieldValue(*mCursor, target, spec, value) : GetActiveValue(GetActive(), value)) {
        return error;
    }

    if (!named || !IsInFindMode()) {
        if (Error error = SetOnlyRequest(mRequestCursor, spec, target.GetDataType(), value)) return error;
    }
    return FindRecords(constrain, extend);
}

DBError DataEntryModel::QuickFind(const unistring& text) {
    const DBError error = text.empty() ? Error::kFindCriteriaEmpty : PerformQuickFind(*this, text);
    if (error == Error::kFindCriteriaEmpty) return Error::kQuickFindEmpty;
    return error == Error::kNoRecordsMatch ? Error::kQuickFindNoMatch : error;
}

DBError DataEntryModel::FindAllRecords() {
    if (Error error = IsInFindMode() ? GetActive().Exit(false) : Error()) return error;
    std::shared_ptr<DBResultSet> found;
    if (!GetResultSet(found)) return Error::kCommandUnavailable;

    const DBError error = found->IncludeAll();
    StayOrGotoFirst(mWindow);
    ShowRecords(mWindow);
    AnnounceFoundSet(mWindow, true);
    return error;
}

DBError DataEntryModel::FindOmittedRecords() {
    if (Error error = GetActive().Exit(true)) return error;
    std::shared_ptr<DBResultSet> found;
    if (!GetResultSet(found)) return Error::kCommandUnavailable;

    const DBError error = found->Inverse();
    SetupFoundSet(true);
    ShowRecords(mWindow);
    return error;
}

int64_t DataEntryModel::GetOmitMaximum() const {
    return mRecordCursor.GetRowCount() - std::max<int64_t>(mRecordCursor.GetRowOffset(), 1) + 1;
}

DBError DataEntryModel::OmitRecords(bool ask, int64_t count) {
    if (!mWindow.IsInMode(UserMode::kBrowse)) return Error::kCommandUnavailable;
    if (Error error = GetActive().Exit(true)) return error;

    const ScriptContext script(mWindow);
    if (script.StepHas(StepFlag::kCalculation)) count = GetRuntime().SolveNumber(0).AsLongLong();
    count = std::min(count, GetOmitMaximum());
    if (ask && !script.StepHas(StepFlag::kNoInteract) && !mWindow.SpecifyOmitCount(count)) return Error::kUserCanceled;
    if (count < 0) return {};

    std::shared_ptr<DBResultSet> found;
    if (!GetResultSet(found)) return Error::kCommandUnavailable;
    found->Exclude(mRecordCursor, count);
    SetupFoundSet(false);
    return {};
}

DBError DataEntryModel::SortRecords(bool ask, const DBSortSpec* order) {
    using SortAction = DataEntryView::SortAction;
    if (mWindow.IsInMode(UserMode::kFind) || !mRecordCursor.GetRowSet()) return Error::kCommandUnavailable;

    const ScriptContext script(mWindow);
    if (Error error = GetActive().Exit(true)) {
        if (error == Error::kDeferredByTrigger) script.Defer(std::make_unique<SortRecordsTrigger>(ask, order));
        return error;
    }

    DBSortSpec spec = order ? *order : ChooseSortOrder(mWindow);
    SortAction action = SortAction::kSort;
    if (ask && !mWindow.SpecifySortSpec(spec, action)) return Error::kUserCanceled;

    DBError error = spec.Validate(mWindow.GetFileUser().GetTableAliasCatalog());
    if (!error) {
        const bool hostMaySort = mLayout.CanRemoteSort() && !script.InTransaction();
        error = mRecordCursor.GetRowSet()->Sort(spec, action == SortAction::kSort, hostMaySort);
        if (action == SortAction::kSort) AnnounceFoundSet(mWindow, false);
    }
    if (action != SortAction::kUnsort) return error;
    UnsortRecords();
    return {};
}

DBError DataEntryModel::UnsortRecords() {
    if (mWindow.IsInMode(UserMode::kFind) || !mRecordCursor.GetRowSet()) return Error::kCommandUnavailable;
    if (Error error = GetActive().ExitPopover(false)) return error;
    mRecordCursor.GetRowSet()->ClearOrder();
    AnnounceFoundSet(mWindow, false);
    return {};
}

}  // namespace Zelto
