#include "engine/runtime/ScriptRuntimeBase.h"

#include "datacore/records/find/DBQuery.h"
#include "datacore/records/sets/DBRelatedSet.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBTableProxy.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/runtime/steps/StepTriggers.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

namespace Option = StepFlag::GoToRelatedRecord;

constexpr TriggerFlags kTriggersOfLayoutChange = TriggerFlag::kLayoutEnter | TriggerFlag::kRecordLoad;
constexpr TriggerFlags kTriggersOfModeChange = TriggerFlag::kModeEnter | TriggerFlag::kRecordLoad;
constexpr TriggerFlags kTriggersOfNewWindow =
    kTriggersOfLayoutChange | kTriggersOfModeChange | TriggerFlag::kLayoutSizeChange;

struct DueTrigger {
    TriggerFlags due;
    TriggerEvent::Id event;
    TriggerFlags held;
};

/// In the order in which they run.
constexpr DueTrigger kTriggers[] = {
    {TriggerFlag::kLayoutEnter, TriggerEvent::kOnLayoutLoad, TriggerFlag::kNone},
    {TriggerFlag::kModeEnter, TriggerEvent::kOnModeEnter, TriggerFlag::kModeEnter},
    {TriggerFlag::kRecordLoad, TriggerEvent::kOnRecordLoad, TriggerFlag::kRecordLoad},
    {TriggerFlag::kLayoutSizeChange, TriggerEvent::kOnLayoutSizeChange, TriggerFlag::kLayoutSizeChange},
};

/// One run of Go to Related Record. The triggers of leaving fire as usual, and may defer the step; those of arriving
/// are held back until the window shows the right record.
class RelatedRecordMove {
public:
    RelatedRecordMove(ScriptRuntimeBase& runtime, TFWindowModel& window, const HBAbstractKey& occurrence)
        : mRuntime(runtime),
          mStep(runtime.GetCurrentStep()),
          mSource(window),
          mOccurrence(occurrence),
          mTable(window.GetFileUser().GetTableProxy(occurrence)),
          mTriggersOn(runtime.GetMasterTriggerSwitch()) {}

    DBError Run() {
        mRuntime.SetMasterTriggerSwitch(false);
        DBError error = FindRecords();
        if (!error) error = ChooseWindow();
        if (!error) error = ShowLayout();
        if (!error) error = ShowRecords();
        mRuntime.SetMasterTriggerSwitch(mTriggersOn);

        if (error == Error::kDeferredByTrigger) {
            mRuntime.CaptureTriggerAction(std::make_unique<GotoRelatedTrigger>(mRow, mDue, mLayout), nullptr, true);
        } else if (mTarget) {
            for (const DueTrigger& trigger : kTriggers) {
                if (mDue & trigger.due) mTarget->QueueScriptTrigger(trigger.event, trigger.held);
            }
        }
        return error;
    }

private:
    bool ShowsOnlyRelated() const { return mStep.Has(Option::kShowOnlyRelated); }
    bool MatchesAll() const { return ShowsOnlyRelated() && mStep.Has(Option::kMatchAllRecords); }
    bool KeepsLayout() const { return mStep.GetExternalID() == StepChoice::Layout::kOriginal; }

    template <class Operation>
    DBError WithTriggers(Operation operation) {
        mRuntime.SetMasterTriggerSwitch(mTriggersOn && !mIsNewWindow);
        const DBError error = operation();
        mRuntime.SetMasterTriggerSwitch(false);
        return error;
    }

    DBError FindRecords() {
        const DBRecordCursor* portalRow = mSource.GetActive().GetPortalRecordCursor();
        const bool inPortal = portalRow && portalRow->IsSameTableAlias(mOccurrence);
        const TriggerState* trigger = mRuntime.GetActiveTriggerState(true);
        if (const auto* earlier = trigger ? trigger->GetTriggerAction<GotoRelatedTrigger>() : nullptr) {
            mRow = earlier->row;
            mDue = earlier->flags;
            mLayout = earlier->layout;
        }
        if (inPortal) mRow = portalRow->GetRowKey();

        const DBRecordCursor& current = mSource.GetRecordCursor();
        if (inPortal && !MatchesAll()) {
            mRelated = *portalRow;
        } else if (current.IsSameTableAlias(mOccurrence)) {
            mRelated = current;
        } else {
            // What lies beyond the active portal's table is related to the portal's row.
            const DBCursor& parent = inPortal ? mSource.GetCursor() : mSource.GetActive().GetCursor(mOccurrence);
            Error error;
            const auto related = DBRelatedSet::Create(parent, mOccurrence, nullptr, nullptr, 0, &error);
            // A current record that the account may not view relates nothing, but the rest of the found set may.
            const bool hidden = error == Error::kRecordAccessDenied && MatchesAll();
            if (error && !hidden) return error;
            if (!hidden) {
                mRelated.SetRelatedSet(related);
                mRelated.Set(mRow);
                if (!mRelated.IsValidRowKey()) mRelated.Get(1);
            }
            if (MatchesAll()) return JoinFoundSet();
        }
        mRow = mRelated.GetRowKey();
        return {};
    }

    DBError JoinFoundSet() {
        const auto all = DBResultSet::Create(mSource.GetFileUser(), mOccurrence, KNull, nullptr, false);
        if (Error error = DBQuery::FullJoin(mSource.GetRecordCursor(), *all)) return error;
        mCurrentHasNone = !mRelated.IsValidRowKey();
        mRelated = DBRecordCursor(all, mRelated.GetRowKey());
        if (mCurrentHasNone) mRelated.Get(1);
        mRow = mRelated.GetRowKey();
        return {};
    }

    DBError ChooseWindow() {
        auto& tableFile = static_cast<TFFileUser&>(mTable.GetFileUser());
        const bool inOtherFile = mStep.Has(Option::kUseExternalLayouts) && &tableFile != &mSource.GetFileUser();
        if (!mStep.Has(Option::kShowInNewWindow)) {
            mIsNewWindow = inOtherFile && tableFile.NoMoreWindow();
            mTarget = inOtherFile ? mRuntime.GetSession().OpenWindow(tableFile, true, false) : &mSource;
            if (!mTarget) return Error::kWindowMissing;
            if (mIsNewWindow) mDue |= kTriggersOfNewWindow;
        }
        // A window that stays on its layout, or is another file's, shows that nothing is related.
        if (!mRelated.IsValidRowKey() && !(mTarget && (inOtherFile || KeepsLayout()))) {
            return MatchesAll() ? Error::kNoRecordsMatch : Error::kRecordMissing;
        }
        if (mTarget) return {};
        DBError error;
        mTarget = mRuntime.DoCreateWindow(inOtherFile ? &tableFile : &mSource.GetFileUser(), false, &error);
        if (!mTarget) return error;
        mIsNewWindow = true;
        mDue |= kTriggersOfNewWindow;
        return {};
    }

    DBError ShowLayout() {
        if (!KeepsLayout() && mLayout.empty()) {
            if (DBError error = mRuntime.GetTargetLayout(mSource, *mTarget, mLayout)) return error;
        }
        const UserMode mode = mTarget->GetUserMode();
        const HBAbstractKey layout = mTarget->GetLayout().GetKey();
        const DBError error = WithTriggers([&]() -> DBError {
            if (Error error = mTarget->GetActive().Exit(true)) return error;
            if (DBError error = mTarget->SetUserMode(UserMode::kBrowse, true, false)) return error;
            return KeepsLayout() ? DBError() : mTarget->GotoLayout(mLayout, false);
        });
        if (mTarget->GetUserMode() != mode) mDue |= kTriggersOfModeChange;
        if (mTarget->GetLayout().GetKey() != layout) mDue |= kTriggersOfLayoutChange;
        return error;
    }

    DBError ShowRecords() {
        const std::shared_ptr<DBResultSet> found = mTarget->GetFoundSet();
        if (&found->GetTableProxy() != &mTable) return Error::kLayoutCannotShowResult;
        DataEntryModel& model = mTarget->GetDataEntryModel();
        const HBAbstractKey before = model.GetRecordCursor().GetRowKey();
        const DBError error = SelectRecord(model, found);
        if (model.GetRecordCursor().GetRowKey() != before) mDue |= TriggerFlag::kRecordLoad;
        return error;
    }

    DBError SelectRecord(DataEntryModel& model, const std::shared_ptr<DBResultSet>& found) {
        if (ShowsOnlyRelated()) {
            // Leaving the record may have committed related ones.
            if (const auto related = mRelated.GetRelatedSet()) related->Refresh();
            if (mRelated.GetRowSet() != found) {
                if (Error error = found->Copy(mRelated.GetRecordSet())) return error;
            }
            model.SetupFoundSet(true);
        } else if (mRelated.IsValidRowKey() && !found->Contains(mRow)) {
            if (Error error = found->IncludeAll(true)) return error;
            model.SetupFoundSet(true);
        }
        if (!mRelated.IsValidRowKey()) return Error::kRecordMissing;

        if (!mRuntime.IsRunning() || !mRuntime.IsScript()) mTarget->ShowWindow();
        if (DBError error = model.SelectRow(DBRecordCursor(found, mRow))) return error;
        return mCurrentHasNone ? Error::kRecordMissing : Error::kNone;
    }

    ScriptRuntimeBase& mRuntime;
    const ScriptStep mStep;
    TFWindowModel& mSource;
    const HBAbstractKey mOccurrence;
    DBTableProxy& mTable;
    const bool mTriggersOn;

    /// On the record to show, in the set of all that are related.
    DBRecordCursor mRelated;
    HBAbstractKey mRow;
    bool mCurrentHasNone = false;
    TFWindowModel* mTarget = nullptr;
    bool mIsNewWindow = false;
    HBAbstractKey mLayout;
    TriggerFlags mDue = TriggerFlag::kNone;
};

}  // namespace

DBError ScriptRuntimeBase::DoGoToRelatedRecord(TFWindowModel& window) {
    const HBAbstractKey occurrence = mStep->GetTableAliasKey(GetStepList(), 0);
    if (occurrence == KUnknown) return Error::kCommandInvalid;
    if (!window.IsInMode(UserMode::kBrowse)) return Error::kCommandUnavailable;
    return RelatedRecordMove(*this, window, occurrence).Run();
}

}  // namespace Zelto
