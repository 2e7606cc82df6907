#pragma once

#include "engine/runtime/frames/ScriptStackElement.h"
#include "engine/script/ScriptStepListIter.h"

#include <memory>

namespace Zelto {

class LoadedScript;

/// The frame of a running script: its place, its parameter and its local variables.
class ScriptStackElementScript final : public ScriptStackElement {
public:
    /// `parameter`, `window` and `triggerState` may be null. With `registerSafeDelete`, a hosted script is kept from
    /// being deleted while the frame lives.
    ScriptStackElementScript(std::shared_ptr<LoadedScript> script, std::unique_ptr<DBData> parameter,
                             TFWindowModel* window, std::unique_ptr<TriggerState> triggerState, bool allowAbort,
                             bool errorCapture, bool registerSafeDelete);
    ~ScriptStackElementScript() override;

    TFFileUser* GetFileUser() const override;
    bool IsScript() const override { return true; }
    TFScript* GetScript() const override;
    DBData* GetScriptParameter() const override { return mParameter.get(); }
    DBVarMap* GetScopedVars() const override { return mVariables.get(); }
    /// For work that may outlast the script.
    const std::shared_ptr<DBVarMap>& ShareScopedVars() const { return mVariables; }
    /// Whether the script is marked to run with full access.
    bool RunsWithFullAccess() const;

    ScriptStepListIter& GetStepList() { return mSteps; }
    const ScriptStepListIter& GetStepList() const { return mSteps; }
    DBCatalogItemList& GetListPtr() const override { return *mSteps; }
    const ScriptStep* GetCurrentStep() const override { return mSteps.GetCurrentStep(); }
    StepId GetCurrentStepID() const override;
    NextStep SetupNextStep(ReadyStep& ready) override;
    bool HasStarted() const override { return mSteps.GetCurrentIndex() >= 0 || mRetryStage != 0; }
    bool MoreToExecute() const override { return mSteps.GetCurrentIndex() + 1 < mSteps.GetCount(); }
    bool BackupStep() override;
    void SetRetryStage(int stage) override;
    void ResetRetryStage() override;

    TriggerState* GetTriggerState() const override { return mTriggerState.get(); }
    std::unique_ptr<TriggerState> ExtractTriggerState() override;
    void AddToTriggerStateChain(std::unique_ptr<TriggerState> state);

    unistring GetName() const override;
    unistring GetDisplayString(bool withParameter) const override;
    unistring GetTooltipString(bool withDetails) const override;

private:
    void GrantFullAccess(bool on) override;
    bool MayRunSteps() const;
    unistring GetParameterText() const;

    const std::shared_ptr<LoadedScript> mScript;
    ScriptStepListIter mSteps;
    const std::shared_ptr<DBVarMap> mVariables;
    std::unique_ptr<DBData> mParameter;
    std::unique_ptr<TriggerState> mTriggerState;
    /// The step to which the retry stage belongs.
    int mRetryIndex = -1;
    HBAbstractKey mSafeDeleteKey;
};

}  // namespace Zelto
