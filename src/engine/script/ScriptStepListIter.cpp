#include "engine/script/ScriptStepListIter.h"

#include <algorithm>

#include "engine/script/TFScript.h"

namespace Zelto {

ScriptStepListIter::ScriptStepListIter(TFScript& script) : ScriptStepListIter(script.GetStepList()) {}

void ScriptStepListIter::SetCurrentIndex(int index) {
    mIndex = index >= -1 && index < GetCount() ? static_cast<int16_t>(index) : GetCount();
}

bool ScriptStepListIter::Next() {
    SetCurrentIndex(mIndex + 1);
    return mIndex < GetCount();
}

bool ScriptStepListIter::IsStepEnabled(int index) const {
    const ScriptStep* step = GetStep(index);
    return step && step->IsStepEnabled();
}

bool ScriptStepListIter::GetBreakpoint(int index) const {
    const ScriptStep* step = GetStep(index);
    return step && step->Has(StepFlag::kBreakpoint);
}

void ScriptStepListIter::SetBreakpoint(int index, bool on) {
    ScriptStep* step = GetStep(index);
    if (!step) return;
    step->SetFlag(StepFlag::kBreakpoint, on);
    mList->GetOwner().SetChanged();
}

bool ScriptStepListIter::HasBreakpoint() const {
    return mList && std::ranges::any_of(*mList, [](const ScriptStep& step) { return step.Has(StepFlag::kBreakpoint); });
}

void ScriptStepListIter::ClearBreakpoints() {
    if (!mList) return;
    for (ScriptStep& step : *mList) step.SetFlag(StepFlag::kBreakpoint, false);
    mList->GetOwner().SetChanged();
}

}  // namespace Zelto
