#pragma once

#include "basekit/core/QuadChar.h"
#include "basekit/text/unistring.h"
#include "datacore/store/DBError.h"
#include "engine/runtime/ScriptRuntimeUIObserver.h"
#include "engine/runtime/frames/ScriptStackElement.h"
#include "engine/script/StepId.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Zelto {

class ScriptRuntimeBase;

/// The part of a script runtime that can be watched: the stack, the last error and the trigger switches. Observers are
/// told of each change at once, in the order in which they were added.
class ScriptRuntimeModel {
public:
    using Frame = RefCountedObjPtr<ScriptStackElement>;
    /// From the bottom.
    using Stack = std::vector<Frame>;

    /// The step at which an error arose.
    struct ErrorLocation {
        void Reset() { *this = {}; }
        /// The last two are kept for a plug-in step only.
        void Set(int16_t lineNumber, const unistring& script, StepId id, QuadChar plugIn, int16_t external);
        /// The script, the step and the line, each on a line of its own; empty for no location.
        unistring GetString() const;

        /// From 1; 0 for no location.
        int16_t line = 0;
        unistring scriptName{};
        StepId step = StepId::kNone;
        QuadChar plugInID{};
        int16_t externalID = 0;
    };

    ScriptRuntimeModel();
    ~ScriptRuntimeModel();
    /// Leaves the observers and the stack.
    void Reset();

    void AddUIObserver(ScriptRuntimeUIObserver* observer);
    void RemoveUIObserver(ScriptRuntimeUIObserver* observer);
    /// By index, as an observer may add or remove one. Inline, as most runtimes have none.
    void UIUpdate(ScriptRuntimeUIObserver::Update code) const {
        for (size_t i = 0; i < mObservers.size(); ++i) mObservers[i]->HandleScriptRuntimeUpdate(code);
    }

    const Stack& GetStack() const { return mStack; }
    /// The frame whose steps run, or null. Those above it wait until its step has ended.
    ScriptStackElement* GetCurrentStackFrame() const { return mCurrentFrame.get(); }
    void SetCurrentStackFrame(Frame frame);
    /// Whether the frames take more memory than they may, measured at every call into a deep stack. Once it has said
    /// so, it says so until the scripts above the one that the run started with have unwound.
    bool OutOfStackErrorCheck();
    /// How many calls it has refused since the stack was last empty.
    uint64_t GetCallsRefusedForStack() const { return mRefusedCalls; }
    /// In bytes; a gibibyte at first.
    void SetStackBudget(uint64_t budget) { mStackBudget = budget; }

    const DBError& GetLastError() const { return mLastError; }
    /// After every step that sets it, so it is inline.
    void SetLastError(const DBError& error) {
        mLastError = error;
        UIUpdate(ScriptRuntimeUIObserver::kLastErrorChanged);
    }
    const ErrorLocation& GetLastErrorLocation() const { return mErrorLocation; }
    void SetLastErrorLocation(const ScriptRuntimeBase& runtime);
    /// That of the first error of the script transaction, which later ones do not replace.
    const ErrorLocation& GetTransactionErrorLocation() const { return mTransactionErrorLocation; }
    void SetTransactionErrorLocation(const ScriptRuntimeBase& runtime);
    bool GetPauseOnError() const { return mPauseOnError; }
    void SetPauseOnError(bool pause);

    /// While it is off, no trigger fires.
    bool GetMasterTriggerSwitch() const { return mMasterTriggerSwitch; }
    void SetMasterTriggerSwitch(bool on);
    /// Whether what the user does fires triggers, and not only what scripts do.
    bool GetUserTriggersEnabled() const { return mUserTriggersEnabled; }
    void SetUserTriggersEnabled(bool enabled);
    bool GetDebuggerTriggersEnabled() const { return mDebuggerTriggersEnabled; }
    void SetDebuggerTriggersEnabled(bool enabled);

private:
    friend class ScriptRuntimeBase;

    bool mPauseOnError = false;
    DBError mLastError;
    DBError mCertificateError;
    ErrorLocation mErrorLocation;
    ErrorLocation mTransactionErrorLocation;
    /// Set by a refused call and kept until the stack is empty.
    bool mOutOfStack = false;
    uint64_t mRefusedCalls = 0;
    uint64_t mStackBudget = uint64_t{1} << 30;
    /// The frames as they were last measured: the stack id of each, and its size together with all below it.
    std::vector<std::pair<uint64_t, uint64_t>> mMeasuredFrames;
    bool mMasterTriggerSwitch = true;
    bool mUserTriggersEnabled = false;
    bool mDebuggerTriggersEnabled = true;
    std::vector<ScriptRuntimeUIObserver*> mObservers;
    Stack mStack;
    Frame mCurrentFrame;
    /// By stack id: the results with which queued frames start.
    std::unordered_map<uint64_t, std::unique_ptr<DBData>> mPendingResults;
};

}  // namespace Zelto
