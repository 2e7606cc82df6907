#include "engine/runtime/ScriptRuntimeBase.h"

#include <algorithm>
#include "basekit/core/ErrorDetail.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/index/LayoutReferenceList.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/runtime/steps/StepTriggers.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// The steps that go to a record or a portal row, and those that sort or find by one field.

namespace {

/// The step's own field; else the one that was active, before a trigger script too. Empty when there is none.
DBError SolveFieldOrActive(ScriptRuntimeBase& runtime, TFWindowModel& window, DBFieldSpec& field) {
    if (runtime.GetCurrentStep().Has(StepFlag::kField)) return runtime.SolveFieldSpec(field, &window.GetCursor());
    field = ActiveObjectState(window).GetFieldSpec();
    return {};
}

}  // namespace

DBError ScriptRuntimeBase::GetGotoValue(int64_t current, int64_t first, int64_t last, int64_t& result, bool& pastEnd) {
    pastEnd = last < 1;
    if (pastEnd) return Error::kRecordMissing;
    switch (mStep->GetExternalID()) {
        case StepChoice::Record::kFirst: result = first; break;
        case StepChoice::Record::kLast: result = last; break;
        case StepChoice::Record::kPrevious:
            result = std::min(current - 1, last);
            pastEnd = result < first;
            break;
        case StepChoice::Record::kNext:
            result = std::max(current + 1, first);
            pastEnd = result > last;
            break;
        case StepChoice::Record::kByCalculation:
            result = SolveNumber(StepSlot::kMain).AsLongLong();
            if (mStep->Has(StepFlag::kNoInteract)) break;
            if (const auto* asked = mActiveTrigger ? mActiveTrigger->GetTriggerAction<GotoValueTrigger>() : nullptr) {
                result = asked->value;
            } else if (!AskForPosition(result, last)) {
                return Error::kUserCanceled;
            }
            break;
        case StepChoice::Record::kByNumber:
            result = static_cast<int64_t>(mStep->GetReferenceKey().GetSerialKeyValue());
            break;
        default: break;
    }
    if (result >= first && result <= last) return {};
    result = result > last ? last : first;
    return Error::kRecordMissing;
}

DBError ScriptRuntimeBase::DoGoToRecord(TFWindowModel& window) {
    const DBCursor& cursor = window.GetCursor();
    int64_t row = cursor.GetRowOffset();
    bool pastEnd = false;
    const DBError choice = GetGotoValue(row, 1, cursor.GetRowCount(), row, pastEnd);
    if (choice == Error::kUserCanceled) return choice;

    const DBError error = window.GetDataEntryModel().SelectRow(row);
    if (error == Error::kDeferredByTrigger) {
        CaptureTriggerAction(std::make_unique<GotoValueTrigger>(row), nullptr, true);
        return error;
    }
    // With a detail, what is missing is a portal row.
    if (pastEnd || (error == Error::kRecordMissing && !error.GetExtendedError<ErrorDetail>())) {
        ProcessExitLoop();
        return Error::kRecordMissing;
    }
    return choice ? choice : error;
}

DBError ScriptRuntimeBase::DoGoToPortalRow(TFWindowModel& window) {
    DataEntryModel& model = window.GetDataEntryModel();
    const bool selectRow = mStep->Has(StepFlag::kSelectAll);
    const ActiveObjectState state(window);
    HBAbstractKey portalKey = LayoutObject::kNoObjectKey, fieldKey = LayoutObject::kNoObjectKey;
    int16_t repetition = 1;
    int64_t row = 0;
    if (state.HasActiveRow()) {
        row = state.GetPortalRow();
        portalKey = window.GetActive().GetPortalKey();
        if (state.GetObjectKey() != portalKey) {
            fieldKey = state.GetObjectKey();
            repetition = state.GetFieldSpec().GetRepetition();
        }
    }
    if (portalKey == LayoutObject::kNoObjectKey || (fieldKey == LayoutObject::kNoObjectKey && !selectRow)) {
        fieldKey = LayoutObject::kNoObjectKey;
        model.FindField(portalKey, fieldKey, repetition);
    }

    const auto* portal = window.GetLayout().GetObjectStore().Get<PortalLayoutObject>(portalKey);
    if (!portal) return Error::kCommandUnavailable;
    const bool listsFoundSet = portal->UseCurrentFoundSet();
    if (listsFoundSet && row == 0) row = window.GetCursor().GetRowOffset();
    if (!window.IsInMode(UserMode::kBrowse) && !(listsFoundSet && window.IsInMode(UserMode::kFind))) {
        return Error::kCommandUnavailable;
    }

    int64_t first = 1;
    const int64_t last = model.GetPortalRowCount(portalKey, false, &first);
    bool pastEnd = false;
    if (DBError error = GetGotoValue(row, first, last, row, pastEnd)) {
        if (pastEnd) ProcessExitLoop();
        return error;
    }

    const bool enterField = !selectRow && fieldKey != LayoutObject::kNoObjectKey;
    const DBError error =
        model.GotoObject(enterField ? fieldKey : portalKey, repetition, row, listsFoundSet ? &row : nullptr);
    if (error == Error::kDeferredByTrigger) CaptureTriggerAction(std::make_unique<GotoValueTrigger>(row), &state, true);
    return error;
}

DBError ScriptRuntimeBase::DoSortRecordsByField(TFWindowModel& window) {
    if (!window.IsInMode(UserMode::kBrowse)) return Error::kCommandUnavailable;
    DBSortSpec::Entry entry;
    if (DBError error = SolveFieldOrActive(*this, window, entry.field)) return error;
    if (entry.field.IsEmpty()) return Error::kCommandInvalid;

    if (mStep->GetExternalID() == StepChoice::SortOrder::kDescending) {
        entry.order = DBSortSpec::Entry::SortOrder::kDescending;
    } else if (mStep->GetExternalID() == StepChoice::SortOrder::kByValueList) {
        const FieldLayoutObject* object = LayoutReferenceList::FindField(window.GetLayout(), entry.field);
        entry.order = DBSortSpec::Entry::SortOrder::kByValueList;
        if (object) entry.valueList = object->GetValueListKey();
        if (!entry.HasValueList()) return Error::kCommandInvalid;
    }

    const ActiveObjectState state(window);
    const DBSortSpec order{entry};
    const DBError error = window.GetDataEntryModel().SortRecords(false, &order);
    if (error == Error::kDeferredByTrigger) {
        CaptureTriggerAction(std::make_unique<SortRecordsByFieldTrigger>(entry.field), &state, true);
    }
    return error;
}

DBError ScriptRuntimeBase::DoFindMatchingRecords(TFWindowModel& window) {
    const bool isRetry = GetActiveTriggerState(true) != nullptr;
    if (!isRetry && !window.IsInMode(UserMode::kBrowse)) return Error::kCommandUnavailable;
    // Without a field, the model takes the selection of the active one.
    DBFieldSpec field;
    if (isRetry || mStep->Has(StepFlag::kField)) {
        if (DBError error = SolveFieldOrActive(*this, window, field)) return error;
    }

    const ActiveObjectState state(window);
    const int16_t choice = mStep->GetExternalID();
    const DBError error = window.GetDataEntryModel().FindMatchingRecords(choice == StepChoice::FindMatching::kConstrain,
                                                                         choice == StepChoice::FindMatching::kExtend,
                                                                         field.IsEmpty() ? nullptr : &field);
    if (error == Error::kDeferredByTrigger)
        CaptureTriggerAction(std::make_unique<DoFindMatchingRecordsTrigger>(), &state, true);
    return error;
}

DBError ScriptRuntimeBase::DoQuickFind(TFWindowModel& window) {
    if (DBError error = SolveCalculation(mScratch)) return error;
    return window.GetDataEntryModel().QuickFind(mScratch.GetAsUnistring());
}

}  // namespace Zelto
