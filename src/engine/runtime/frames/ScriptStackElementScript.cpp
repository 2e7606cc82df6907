/*
 * Walks through the steps of a loaded script for one call of it. The LoadedScript, with its step
 * caches, may be shared by several frames, while the place in the list, the variables, the
 * parameter and the trigger state belong to this frame. SetupNextStep moves the place and hands
 * out a step with its cache; BackupStep and the retry stage together let a step that was
 * interrupted by a trigger script go on where it had got to.
 */
#include "engine/runtime/frames/ScriptStackElementScript.h"

#include "datacore/calc/DBData.h"
#include "engine/layout/triggers/ScriptTrigger.h"
#include "engine/runtime/TriggerState.h"
#include "engine/runtime/frames/LoadedScript.h"
#include "engine/session/TFWindowModel.h"
#include "strings/common.h"
#include "strings/scripts.h"

namespace Zelto {

// The base class is initialised first, so it can still read `script` before mScript takes it over.
// mSteps is a copy of the iterator, which gives two frames of one script, as in a recursion, a
// place of their own.
ScriptStackElementScript::ScriptStackElementScript(std::shared_ptr<LoadedScript> script,
                                                   std::unique_ptr<DBData> parameter, TFWindowModel* window,
                                                   std::unique_ptr<TriggerState> triggerState, bool allowAbort,
                                                   bool errorCapture, bool registerSafeDelete)
    : ScriptStackElement(window, allowAbort, errorCapture, script->RunsWithFullAccess()),
      mScript(std::move(script)),
      mSteps(mScript->GetSteps()),
      mVariables(std::make_shared<DBVarMap>()),
      mParameter(std::move(parameter)),
      mTriggerState(std::move(triggerState)) {
    if (registerSafeDelete && mScript->GetFileUser().IsHosted()) {
        mSafeDeleteKey = mScript->GetScript().GetKeyPath();
        mScript->GetFileUser().AddSafeDeleteKey(mSafeDeleteKey);
    }
}

ScriptStackElementScript::~ScriptStackElementScript() {
    // The key is set only where the constructor registered it, so that adding and removing stay
    // paired.
    if (!mSafeDeleteKey.empty()) mScript->GetFileUser().RemoveSafeDeleteKey(mSafeDeleteKey);
}

TFFileUser* ScriptStackElementScript::GetFileUser() const { return &mScript->GetFileUser(); }

TFScript* ScriptStackElementScript::GetScript() const { return &mScript->GetScript(); }

bool ScriptStackElementScript::RunsWithFullAccess() const { return mScript->RunsWithFullAccess(); }

void ScriptStackElementScript::GrantFullAccess(bool on) {
    mScript->GetFileUser().SetOverrideFullAccess(mScript->GetScript(), on);
}

StepId ScriptStackElementScript::GetCurrentStepID() const {
    const ScriptStep* step = GetCurrentStep();
    return step ? step->Id() : StepId::kNone;
}

// One of the three is enough: the script's own mark, full access of the parent, or at least read
// access to the script. Asked anew for each enabled step, as the parent's flag can be set after
// construction.
bool ScriptStackElementScript::MayRunSteps() const {
    return RunsWithFullAccess() || IsParentRunWithFullAccess() ||
           mScript->GetScript().GetScriptAccess() >= DBAccessLevel::kReadOnly;
}

// The place moves on with kSkip too, so the caller only has to call again. `ready` is written with
// kReady alone.
ScriptStackElement::NextStep ScriptStackElementScript::SetupNextStep(ReadyStep& ready) {
    if (!mSteps.Next()) return NextStep::kEnd;
    const ScriptStep& step = *mSteps.GetCurrentStep();
    if (!step.IsStepEnabled() || step.Id() == StepId::kComment || !MayRunSteps()) return NextStep::kSkip;
    ResetRetryStage();
    ready = {&step, &mScript->GetCache(mSteps.GetCurrentIndex())};
    return NextStep::kReady;
}

bool ScriptStackElementScript::BackupStep() {
    if (mSteps.GetCurrentIndex() < 0) return false;
    // From step 0 this goes to -1, and the next SetupNextStep comes back to 0. HasStarted still
    // holds there if a retry stage is set.
    mSteps.SetCurrentIndex(mSteps.GetCurrentIndex() - 1);
    return true;
}

void ScriptStackElementScript::SetRetryStage(int stage) {
    mRetryStage = stage;
    mRetryIndex = mSteps.GetCurrentIndex();
}

void ScriptStackElementScript::ResetRetryStage() {
    // If step 4 sets stage 2 and is backed up, the place goes to 3 and then to 4 again, which
    // equals mRetryIndex, so the stage survives. Once step 5 is made ready, it drops to 0.
    if (mSteps.GetCurrentIndex() != mRetryIndex) mRetryStage = 0;
}

std::unique_ptr<TriggerState> ScriptStackElementScript::ExtractTriggerState() { return std::move(mTriggerState); }

void ScriptStackElementScript::AddToTriggerStateChain(std::unique_ptr<TriggerState> state) {
    AppendTriggerState(mTriggerState, std::move(state));
}

unistring ScriptStackElementScript::GetName() const { return GetScript()->GetName(); }

unistring ScriptStackElementScript::GetParameterText() const {
    return mParameter ? ShortenParameter(mParameter->GetAsUnistring()) : unistring();
}

unistring ScriptStackElementScript::GetDisplayString(bool withParameter) const {
    unistring text = GetName() + u' ';
    const unistring parameter = withParameter ? GetParameterText() : unistring();
    if (!parameter.empty()) text += u'[' + parameter + u"] ";
    return text + u"- " + GetFileName();
}

unistring ScriptStackElementScript::GetTooltipString(bool withDetails) const {
    unistring text;
    if (mTriggerState) {
        text +=
            Labelled(Localized(StringId::kFrameTrigger), ScriptTrigger::GetEventNameStr(mTriggerState->GetTriggerID()));
    }
    text += Labelled(Localized(StringId::kFrameScript), withDetails ? GetName() : Localized(StringId::kMissingItem));
    const unistring parameter = withDetails ? GetParameterText() : unistring();
    if (!parameter.empty()) text += Localized(StringId::kFrameParameter) + parameter + u'\n';
    if (mTriggerState && GetTargetWindow()) {
        text += Labelled(Localized(StringId::kFrameLayout), GetTargetWindow()->GetLayout().GetName());
    }
    text += Labelled(Localized(StringId::kFrameFile), GetFileName());
    // Takes off the last line feed. The text cannot be empty here, as the script and file lines
    // are added in any case.
    text.pop_back();
    return text;
}

}  // namespace Zelto
