#pragma once

#include "basekit/core/RefCountedObj.h"
#include "basekit/text/unistring.h"
#include "basekit/thread/Tick.h"
#include "datacore/store/Keys.h"

#include <cstdint>
#include <memory>

namespace Zelto {

class DBCatalogItemList;
class DBData;
class DBVarMap;
class ScriptStep;
class StepCache;
class TFFileUser;
class TFScript;
class TFWindowModel;
class TriggerState;
enum class StepId : int16_t;

/// One frame of the runtime's stack: a running script, or the single step of a button or a menu item.
class ScriptStackElement : public RefCountedObj {
public:
    enum class NextStep { kEnd = 0, kReady = 1, kSkip = 2 };
    /// The runtime's switches, as they are kept while other frames run.
    struct SavedState {
        bool paused = false;
        double pauseSeconds = 0;
        Tick pauseStart{};
        bool allowAbort = true;
        bool errorCapture = false;
    };

    ~ScriptStackElement() override;

    /// Never null. The frame keeps it alive, but not open.
    virtual TFFileUser* GetFileUser() const = 0;
    virtual bool IsScript() const { return false; }
    /// Whether this is a step that a menu command runs.
    virtual bool IsCommand() const { return false; }
    /// Does nothing unless this is a script that is marked to run with full access. Before and after every step.
    void SetRunWithFullAccess(bool on) {
        if (mRunsWithFullAccess) GrantFullAccess(on);
    }
    // Each is null for a single step.
    virtual TFScript* GetScript() const { return nullptr; }
    virtual DBData* GetScriptParameter() const { return nullptr; }
    virtual DBVarMap* GetScopedVars() const { return nullptr; }

    // Stepping

    /// The list that holds the data of the steps.
    virtual DBCatalogItemList& GetListPtr() const = 0;
    /// Null when not on a step.
    virtual const ScriptStep* GetCurrentStep() const = 0;
    virtual StepId GetCurrentStepID() const = 0;
    /// The step that SetupNextStep has made ready, and what has been cached of it.
    struct ReadyStep {
        const ScriptStep* step = nullptr;
        StepCache* cache = nullptr;
    };
    /// Moves on to the next step, which with kReady is `ready`.
    virtual NextStep SetupNextStep(ReadyStep& ready) = 0;
    virtual bool HasStarted() const = 0;
    virtual bool MoreToExecute() const = 0;
    /// Has the current step run again; false before the first.
    virtual bool BackupStep() = 0;
    /// How far a step that is run again after a trigger script had got; 0 for any other.
    int GetRetryStage() const { return mRetryStage; }
    virtual void SetRetryStage(int stage) { mRetryStage = stage; }
    virtual void ResetRetryStage() = 0;

    // The trigger for which the script runs

    bool HasTriggerState() const { return GetTriggerState() != nullptr; }
    virtual TriggerState* GetTriggerState() const { return nullptr; }
    virtual std::unique_ptr<TriggerState> ExtractTriggerState();

    // Texts for a debugger

    virtual unistring GetName() const = 0;
    virtual unistring GetDisplayString(bool withParameter) const = 0;
    virtual unistring GetTooltipString(bool withDetails) const = 0;

    /// Never 0, and unique in the process.
    uint64_t GetStackID() const { return mStackID; }
    /// Null stands for the file's default window.
    TFWindowModel* GetTargetWindow() const { return mTargetWindow; }
    void SetTargetWindow(TFWindowModel* window) { mTargetWindow = window; }
    /// The layout on which the first step ran; KUnknown until then.
    const HBAbstractKey& GetStartLayoutKey() const { return mStartLayout; }
    void SetStartLayoutKey(const HBAbstractKey& layout) { mStartLayout = layout; }
    const SavedState& GetSavedState() const { return mSaved; }
    void SaveRuntimeState(const SavedState& state) { mSaved = state; }

    /// What the last script that this one called has returned, and what its last JavaScript call has; null for nothing.
    DBData* GetScriptResult() const { return mScriptResult.get(); }
    void SetScriptResult(std::unique_ptr<DBData> result);
    DBData* GetWebScriptResult() const { return mWebScriptResult.get(); }
    void SetWebScriptResult(std::unique_ptr<DBData> result);

    /// Tells a debugger to stop at the frame's next step.
    bool GetBreak() const { return mBreak; }
    void SetBreak(bool on) { mBreak = on; }
    virtual bool IsFromLayoutButton() const { return false; }
    bool IsParentRunWithFullAccess() const { return mParentHasFullAccess; }
    void SetParentRunWithFullAccess(bool on) { mParentHasFullAccess = on; }

protected:
    ScriptStackElement(TFWindowModel* window, bool allowAbort, bool errorCapture, bool runsWithFullAccess = false);
    /// For a frame that runs with full access.
    virtual void GrantFullAccess(bool /*on*/) {}

    /// The parameter on one line, cut to what a tooltip has room for.
    static unistring ShortenParameter(unistring text);
    /// One line of a tooltip, with its line feed.
    static unistring Labelled(const unistring& label, const unistring& value);
    unistring GetFileName() const;

    int mRetryStage = 0;

private:
    TFWindowModel* mTargetWindow;
    SavedState mSaved;
    HBAbstractKey mStartLayout = KUnknown;
    std::unique_ptr<DBData> mScriptResult;
    std::unique_ptr<DBData> mWebScriptResult;
    const uint64_t mStackID;
    bool mBreak = false;
    bool mParentHasFullAccess = false;
    const bool mRunsWithFullAccess;
};

}  // namespace Zelto
