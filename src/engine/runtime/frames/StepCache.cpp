/*
 * Fills the step's cache on first use and answers from it afterwards.
 */
#include "engine/runtime/frames/StepCache.h"

#include "engine/runtime/frames/ScriptStackElement.h"
#include "engine/script/ScriptStep.h"

namespace Zelto {

DBCalcFormula* StepCache::LoadCalculation(const ScriptStep& step, const ScriptStackElement& frame, int16_t slot) {
    // A missing formula is stored as null as well, so the slot is not asked for again.
    return mCalculations.emplace_back(slot, step.GetCalculation(frame.GetListPtr(), slot)).second.get();
}

bool StepCache::LoadObsolete(const ScriptStep& step, const DBCatalogItemList& list) {
    const bool obsolete = step.IsStepObsolete(list);
    // These two follow a debugging switch, which may change while the script runs.
    if (step.Id() != StepId::kExecuteURL && step.Id() != StepId::kValidateScript) mObsolete = obsolete;
    return obsolete;
}

uint32_t StepCache::GetJump(const ScriptStep& step, const DBCatalogItemList& list) {
    // An optional, so that a stored jump of 0 also counts as read.
    if (!mJump) mJump = step.GetNumericData<uint32_t>(list, ScriptStep::kJumpSlot);
    return *mJump;
}

const DBVarMap::Key* StepCache::GetVariable(const ScriptStep& step, const DBCatalogItemList& list, int64_t repetition) {
    // The name is checked only until a first key exists. A loop that goes from repetition 1 to 2
    // reuses the name but builds a new key, and drops the slot, which belonged to repetition 1.
    if (mVariable && mVariable->GetRepetition() == repetition) return &*mVariable;
    if (!mVariableName) mVariableName = step.GetTextData(list, ScriptStep::kVariableNameSlot);
    if (!mVariable && !DBVarMap::ValidVariableName(*mVariableName + u"[1]")) return nullptr;
    mVariableSlot = {};
    return &mVariable.emplace(*mVariableName, repetition);
}

}  // namespace Zelto
