#include "engine/runtime/ScriptRuntimeModel.h"

#include <algorithm>
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"

namespace Zelto {

namespace {

using Update = ScriptRuntimeUIObserver::Update;

/// Smaller stacks are never measured.
constexpr size_t kDeepStack = 100;

uint64_t EstimateSize(const ScriptStackElement& frame) {
    constexpr uint64_t kScriptFrameSize = 1840, kStepFrameSize = 272, kVariableMapSize = 48, kVariableSize = 32;
    uint64_t size = frame.IsScript() ? kScriptFrameSize : kStepFrameSize;
    if (const DBData* parameter = frame.GetScriptParameter()) size += parameter->GetMemoryFootprint();
    if (const DBVarMap* variables = frame.GetScopedVars()) {
        size += kVariableMapSize;
        variables->ForEach([&](const unistring& name, const DBData& value) {
            size += name.size() + value.GetMemoryFootprint() + kVariableSize;
        });
    }
    return size;
}

void Locate(ScriptRuntimeModel::ErrorLocation& location, const ScriptRuntimeBase& runtime) {
    const ScriptStackElementScript* frame = runtime.GetCurrentStackElementIfScript();
    if (!frame) return;
    const int index = frame->GetStepList().GetCurrentIndex();
    const ScriptStep& step = runtime.GetCurrentStep();
    location.Set(static_cast<int16_t>(index < frame->GetStepList().GetCount() ? index + 1 : 0), frame->GetName(),
                 step.Id(), step.GetPlugInID(), step.GetExternalID());
}

}  // namespace

void ScriptRuntimeModel::ErrorLocation::Set(int16_t lineNumber, const unistring& script, StepId id, QuadChar plugIn,
                                            int16_t external) {
    *this = {.line = lineNumber, .scriptName = script, .step = id};
    if (id != StepId::kPlugIn) return;
    plugInID = plugIn;
    externalID = external;
}

unistring ScriptRuntimeModel::ErrorLocation::GetString() const {
    if (line < 1) return {};
    return scriptName + u'\r' + ScriptStep::GetName(step, true, plugInID, externalID) + u'\r' +
           unistring::NumToString(line);
}

ScriptRuntimeModel::ScriptRuntimeModel() = default;

ScriptRuntimeModel::~ScriptRuntimeModel() = default;

void ScriptRuntimeModel::Reset() {
    mPauseOnError = false;
    mLastError.Clear();
    mCertificateError.Clear();
    mErrorLocation.Reset();
    mTransactionErrorLocation.Reset();
    mOutOfStack = false;
    mRefusedCalls = 0;
    mMasterTriggerSwitch = true;
    mUserTriggersEnabled = false;
    mDebuggerTriggersEnabled = true;
    mCurrentFrame = nullptr;
}

void ScriptRuntimeModel::AddUIObserver(ScriptRuntimeUIObserver* observer) { mObservers.push_back(observer); }

void ScriptRuntimeModel::RemoveUIObserver(ScriptRuntimeUIObserver* observer) { std::erase(mObservers, observer); }

void ScriptRuntimeModel::SetCurrentStackFrame(Frame frame) {
    if (frame == mCurrentFrame) return;
    mCurrentFrame.swap(frame);
    UIUpdate(Update::kCurrentFrameChanged);
}

bool ScriptRuntimeModel::OutOfStackErrorCheck() {
    // Once a call has been refused, the frames that the refused scripts would have pushed come back with every call
    // that their callers go on to make: calls that fan out, each performing two more, would never end. So the stack
    // only unwinds from then on, until the script that the run started with is the only one left: it goes on past the
    // error as any script does, and its next call is measured afresh.
    if (mStack.empty()) {
        mOutOfStack = false;
        mRefusedCalls = 0;
    }
    if (mOutOfStack && mStack.size() < kDeepStack &&
        std::count_if(mStack.begin(), mStack.end(), [](const auto& frame) { return frame->IsScript(); }) <= 1) {
        mOutOfStack = false;
    }
    if (mOutOfStack) {
        ++mRefusedCalls;
        return true;
    }
    if (mStack.size() < kDeepStack) return false;

    // A frame cannot have changed while the same one has lain on top of it, so only the upper ones are measured again.
    size_t known = std::min(mMeasuredFrames.size(), mStack.size());
    while (known > 0 && mMeasuredFrames[known - 1].first != mStack[known - 1]->GetStackID()) --known;
    mMeasuredFrames.resize(known > 0 ? known - 1 : 0);
    uint64_t size = mMeasuredFrames.empty() ? 0 : mMeasuredFrames.back().second;
    for (size_t i = mMeasuredFrames.size(); i < mStack.size(); ++i) {
        size += EstimateSize(*mStack[i]);
        mMeasuredFrames.emplace_back(mStack[i]->GetStackID(), size);
    }
    mOutOfStack = size > mStackBudget;
    mRefusedCalls += mOutOfStack;
    return mOutOfStack;
}

void ScriptRuntimeModel::SetLastErrorLocation(const ScriptRuntimeBase& runtime) { Locate(mErrorLocation, runtime); }

void ScriptRuntimeModel::SetTransactionErrorLocation(const ScriptRuntimeBase& runtime) {
    if (mTransactionErrorLocation.line == 0) Locate(mTransactionErrorLocation, runtime);
}

void ScriptRuntimeModel::SetPauseOnError(bool pause) {
    mPauseOnError = pause;
    UIUpdate(Update::kLastErrorChanged);
}

void ScriptRuntimeModel::SetMasterTriggerSwitch(bool on) {
    mMasterTriggerSwitch = on;
    UIUpdate(Update::kTriggerSwitchChanged);
}

void ScriptRuntimeModel::SetUserTriggersEnabled(bool enabled) {
    mUserTriggersEnabled = enabled;
    UIUpdate(Update::kTriggerSwitchChanged);
}

void ScriptRuntimeModel::SetDebuggerTriggersEnabled(bool enabled) {
    mDebuggerTriggersEnabled = enabled;
    UIUpdate(Update::kTriggerSwitchChanged);
}

}  // namespace Zelto
