/*
 * Decides at construction where the result of the current step goes, and Set then delivers it
 * there. The choice is not made again, so a change of the active object between the two goes
 * unnoticed.
 */
#include "engine/runtime/TargetHelper.h"

#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

// Resolve reads mReplace and fills mField, so both must stay declared ahead of mKind: members are
// initialised in order of declaration.
TargetHelper::TargetHelper(ScriptRuntimeBase& runtime, TFWindowModel& window)
    : mRuntime(runtime),
      mWindow(window),
      mReplace(runtime.GetCurrentStep().Has(StepFlag::kSelectAll)),
      mKind(Resolve()) {}

TargetHelper::Kind TargetHelper::Resolve() {
    if (!mRuntime.GetCurrentStep().Has(StepFlag::kField)) return Kind::kActiveObject;
    if (mRuntime.SolveFieldSpec(mField, &mWindow.GetCursor())) return Kind::kNone;
    if (mField.IsVariable()) return Kind::kVariable;
    const ActiveObjectBase& active = mWindow.GetActive();
    // A field in editing takes the value at the active object, but with kSelectAll, or when
    // read-only, it is set as kField.
    const bool isBeingEdited = active.IsActive() && active.GetField() && !active.HasFlag(ActiveObjectBase::kReadOnly) &&
                               active.GetFieldSpec() == mField;
    return isBeingEdited && !mReplace ? Kind::kActiveObject : Kind::kField;
}

DBError TargetHelper::Set(DBData& value) {
    switch (mKind) {
        case Kind::kNone: return {};
        case Kind::kField: return mRuntime.InternalSetField(mWindow, mField, value, mReplace);
        case Kind::kVariable: return mRuntime.SetRuntimesVariable(value, mReplace);
        case Kind::kActiveObject: break;
    }
    if (mWindow.IsInMode(UserMode::kFind)) value.SetFindRequest(true);
    return mWindow.GetActive().InsertData(UndoOperations::kInsert, value, mReplace);
}

}  // namespace Zelto
