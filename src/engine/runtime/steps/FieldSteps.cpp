#include "engine/runtime/ScriptRuntimeBase.h"

#include <algorithm>
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBGetId.h"
#include "datacore/schema/DBField.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/DataAccessFilter.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// The steps that enter, set and insert into one field.

namespace {

constexpr int64_t kMaxRepetition = 32000;

/// The text that is being edited there is a column's name, not a value.
bool IsInColumnHeader(const ActiveObjectBase& active) {
    return active.GetOwner() == ActiveObjectBase::Owner::kColumnHeader;
}

bool EditsFieldText(const ActiveObjectBase& active) { return active.HasActiveText() && !IsInColumnHeader(active); }

/// The position after so many of the characters that the user sees.
int PositionAfter(std::u16string_view text, int64_t characters) {
    return characters > 0 ? static_cast<int>(Unicode::SkipGraphemes(text, characters)) : 0;
}

}  // namespace

DBError ScriptRuntimeBase::DoGoToField(TFWindowModel& window) {
    ActiveObjectBase& active = window.GetActive();
    const bool selectAll = mStep->Has(StepFlag::kSelectAll);
    const bool isGoToField = mStep->Id() == StepId::kGoToField;
    if (!mStep->Has(StepFlag::kField)) {
        if (selectAll && (isGoToField || mStep->Id() == StepId::kCopy || !IsInColumnHeader(active))) {
            window.DoSelectAll(false);
            return {};
        }
        return active.IsActive() ? Error::kNone : Error::kCommandUnavailable;
    }

    DBFieldSpec field;
    if (DBError error = SolveFieldSpec(field, &window.GetCursor())) return error;
    if (field.IsEmpty()) return Error::kFieldMissing;
    if (field.IsVariable()) return {};
    if (field.GetRepetition() > 0) {
        DataEntryModel& model = window.GetDataEntryModel();
        const DBError error = model.GotoField(window.GetFileUser(), field);
        if (error && error != Error::kUserCanceled && error != Error::kDeferredByTrigger) model.Commit();
        if (error) return error;
    }
    return selectAll && (active.HasActiveText() || isGoToField) ? active.DoSelectAll() : Error();
}

DBError ScriptRuntimeBase::SolveSetFieldTarget(TFWindowModel& window, DBFieldSpec& field) {
    if (mStep->Has(StepFlag::kField)) {
        if (DBError error = SolveFieldSpec(field, &window.GetCursor())) return error;
        return DBField(*GetFileUser(), field).Exists() ? Error::kNone : Error::kFieldMissing;
    }
    if (mStep->Has(StepFlag::SetFieldByName::kTargetName))
        return field.Set(*GetFileUser(), SolveText(StepSlot::SetFieldByName::kTargetName));
    if (!window.GetActive().GetField()) return Error::kFieldMissing;
    field = window.GetActive().GetFieldSpec();
    return {};
}

DBError ScriptRuntimeBase::DoSetField(TFWindowModel& window) {
    if (!mStep->Has(StepFlag::kCalculation)) return Error::kCommandInvalid;
    DBFieldSpec field;
    if (DBError error = SolveSetFieldTarget(window, field)) {
        // The other writes of a transaction must not be committed without this one.
        if (IsTransactionOpenInWindow(window)) SetTransactionError(error);
        return error;
    }
    // Set Field keeps its one calculation where Set Field By Name keeps the value.
    if (!GetStepCalculation(StepSlot::SetFieldByName::kValue)) return Error::kCommandInvalid;
    if (DBError error = SolveCalculation(mScratch, StepSlot::SetFieldByName::kValue, field.GetRepetition())) {
        if (IsTransactionOpenInWindow(window)) SetTransactionError(error);
        return error;
    }
    return InternalSetField(window, field, mScratch, true);
}

DBError ScriptRuntimeBase::DoSetNextSerialValue(TFWindowModel& window) {
    if (!mStep->Has(StepFlag::kField)) return Error::kFieldMissing;
    if (!mStep->Has(StepFlag::kCalculation)) return Error::kCommandInvalid;
    const DataAccessFilter filter(window, true);
    const unistring value = SolveText(StepSlot::kMain);
    DBFieldSpec field;
    if (DBError error = SolveFieldSpec(field, &window.GetCursor())) return error;
    return DBField(*GetFileUser(), field).SetNextSerialValue(value);
}

DBError ScriptRuntimeBase::DoSetSelection(TFWindowModel& window) {
    ActiveObjectBase& active = window.GetActive();
    if (!EditsFieldText(active) || active.GetData().IsEmpty()) return Error::kCommandInvalid;
    if (!mStep->Has(StepFlag::kCalculation)) return {};
    const int64_t first = SolveNumber(StepSlot::SetSelection::kStart).AsLong();
    const int64_t last = SolveNumber(StepSlot::SetSelection::kEnd).AsLong();
    const std::u16string_view text = active.GetData().GetAsView();
    active.DoSetSelection(PositionAfter(text, first - 1), PositionAfter(text, last));
    return {};
}

DBError ScriptRuntimeBase::DoCopyRecord(bool allRecords) {
    const TFWindowModel* window = GetWindow(true);
    if (!window) return Error::kWindowMissing;
    Text text;
    if (DBError error = window->GetDataEntryModel().CopyRecord(allRecords, text)) return error;
    mSession.PutTextToScrap(text, &window->GetFileUser());
    return {};
}

// Inserting

DBError ScriptRuntimeBase::DoPasteData(TFWindowModel& window) {
    if (mStep->Has(StepFlag::kSelectAll) && EditsFieldText(window.GetActive())) window.GetActive().DoSelectAll();
    switch (mStep->Id()) {
        case StepId::kInsertFromLastVisited: return window.GetDataEntryModel().PasteFromLastRecord(false);
        case StepId::kInsertCurrentDate: return PasteCurrentDate(window);
        case StepId::kInsertCurrentTime: return PasteCurrentTime(window);
        case StepId::kInsertCurrentUserName: return PasteCurrentUserName(window);
        case StepId::kInsertText: return PasteLiteral(window);
        case StepId::kInsertCalculatedResult: return PasteCalculatedResult(window);
        default: return {};
    }
}

/// Into the step's variable if it has one, else into the active field.
DBError ScriptRuntimeBase::InsertValue(TFWindowModel& window, DBData& value, bool replaceField) {
    if (IsActiveVariable()) return SetRuntimesVariable(value, mStep->Has(StepFlag::kSelectAll));
    return window.GetActive().InsertData(UndoOperations::kInsert, value, replaceField);
}

DBError ScriptRuntimeBase::PasteFileValue(DBGetId id) {
    DBData value(*GetFileUser());
    GetFileUser()->GetValue(id, nullptr, 1, value);
    return SetRuntimesVariable(value, mStep->Has(StepFlag::kSelectAll));
}

DBError ScriptRuntimeBase::PasteCurrentDate(TFWindowModel& window) {
    return IsActiveVariable() ? PasteFileValue(kDBCurrentDateOp) : window.GetDataEntryModel().PasteCurrentDate();
}

DBError ScriptRuntimeBase::PasteCurrentTime(TFWindowModel& window) {
    return IsActiveVariable() ? PasteFileValue(kDBCurrentTimeOp) : window.GetDataEntryModel().PasteCurrentTime();
}

DBError ScriptRuntimeBase::PasteCurrentUserName(TFWindowModel& window) {
    if (!IsActiveVariable()) return window.GetDataEntryModel().PasteCurrentUserName();
    mScratch.SetAsText(mSession.GetShortSessionName(), *GetFileUser());
    return InsertValue(window, mScratch, false);
}

DBError ScriptRuntimeBase::PasteLiteral(TFWindowModel& window) {
    DBData value =
        DBData::FromText(mStep->GetTextData(GetStepList(), StepSlot::kMain), window.GetFileUser().GetLocale());
    return InsertValue(window, value, mStep->Has(StepFlag::kSelectAll));
}

DBError ScriptRuntimeBase::PasteCalculatedResult(TFWindowModel& window) {
    if (!mStep->Has(StepFlag::kCalculation)) return Error::kCommandInvalid;
    const int64_t repetition = IsActiveVariable() ? std::min(mVariableRepetition.AsLongLong(), kMaxRepetition)
                                                  : window.GetActive().GetRepetition();
    DBData value;
    SolveCalculation(value, StepSlot::kMain, static_cast<int16_t>(repetition));
    value.SetFindRequest(window.IsInMode(UserMode::kFind) && !IsActiveVariable());
    return InsertValue(window, value, false);
}

}  // namespace Zelto
