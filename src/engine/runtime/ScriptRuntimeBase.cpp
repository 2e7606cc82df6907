/*
 * Keeps track of where a script interpreter stands: which stack frame is current, which script
 * lies beneath it, and which file, data and window belong to it. The stack is indexed from the
 * bottom, and the current frame need not be its last element. Most lookups start from
 * GetCurrentStackFrame or GetCurrentFrameIndex and answer null, zero or false when there is no
 * frame. Frames hold plain pointers to their target windows, which ResetTargetWindow hands out and
 * OnCloseWindow takes back.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include <algorithm>
#include <new>
#include <ranges>
#include "datacore/hosting/RCConnection.h"
#include "engine/runtime/errors/ScriptErrorLog.h"
#include "engine/runtime/frames/ScriptStackElementScript.h"
#include "engine/runtime/steps/ScriptRuntimeFIDs.h"
#include "engine/runtime/transaction/ScriptTransactionMgr.h"
#include "engine/script/TFScript.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

ScriptStackElementScript* AsScript(ScriptStackElement* frame) {
    return frame && frame->IsScript() ? static_cast<ScriptStackElementScript*>(frame) : nullptr;
}

/// The nearest script frame below the position `end`, after passing over `skip` of them.
ScriptStackElementScript* FindScriptBelow(const ScriptRuntimeModel::Stack& stack, size_t end, int skip = 0) {
    // `end` itself is excluded, so the stack's size searches everything. Only script frames use up
    // `skip`, because the null test comes first: with `skip` 1, the first script found lowers it
    // to 0 and the second is returned.
    while (end > 0) {
        ScriptStackElementScript* frame = AsScript(stack[--end].get());
        if (frame && skip-- == 0) return frame;
    }
    return nullptr;
}

}  // namespace

const ScriptStep ScriptRuntimeBase::kNoStep;

// The step buffer is allocated without throwing, so a runtime can exist with a null mStepBuffer,
// and whoever reads into it has to allow for that.
ScriptRuntimeBase::ScriptRuntimeBase(TFSession& session)
    : mSession(session),
      mErrorLog(std::make_unique<ScriptErrorLog>()),
      mTransaction(std::make_unique<ScriptTransactionMgr>()),
      mStepBuffer(new (std::nothrow) char[kStepBufferSize]) {}

// Defaulted here and not in the header, because the unique_ptr members need the complete types of
// the error log and the transaction manager.
ScriptRuntimeBase::~ScriptRuntimeBase() = default;

// HaltScript is virtual, so this has to run while the derived object still exists; from the base
// destructor, a subclass's override would no longer be reached.
void ScriptRuntimeBase::Shutdown() {
    HaltScript();
    DropActiveTriggers();
}

// A file without a connection counts as available once it is open.
bool ScriptRuntimeBase::IsAvailable(const DBFileUser& file) {
    if (!file.IsOpen()) return false;
    const std::shared_ptr<RCConnection> connection = file.GetConnection();
    return !connection || connection->IsConnected();
}

// While running without a current frame, the answer is true as well.
bool ScriptRuntimeBase::IsUIBlocked() const {
    return mRunning && (!GetCurrentStackFrame() || !GetCurrentStackFrame()->IsCommand());
}

void ScriptRuntimeBase::SetAllowAbort(bool allow) {
    mAllowAbort = allow;
    OnAllowAbortChange();
}

// The stack

size_t ScriptRuntimeBase::GetCurrentFrameIndex() const {
    // The stack's size stands for "not found", also when the current frame has already left the
    // stack. Callers rely on it: a search below it covers the whole stack, and a search above it
    // finds nothing.
    const ScriptRuntimeModel::Stack& stack = mModel.mStack;
    if (!mModel.mCurrentFrame) return stack.size();
    for (size_t index = stack.size(); index-- > 0;) {
        if (stack[index] == mModel.mCurrentFrame) return index;
    }
    return stack.size();
}

ScriptStackElementScript* ScriptRuntimeBase::GetCurrentStackElementIfScript() const {
    return AsScript(GetCurrentStackFrame());
}

bool ScriptRuntimeBase::IsMoreToExecute() const {
    return std::ranges::any_of(mModel.mStack, [](const Frame& frame) { return frame->MoreToExecute(); });
}

ScriptStackElement* ScriptRuntimeBase::GetNextStackElement(bool scriptsOnly) const {
    for (size_t index = GetCurrentFrameIndex() + 1; index < mModel.mStack.size(); ++index) {
        if (!scriptsOnly || mModel.mStack[index]->IsScript()) return mModel.mStack[index].get();
    }
    return nullptr;
}

ScriptStackElementScript* ScriptRuntimeBase::GetCurrentLocalVarFrame() const {
    if (ScriptStackElementScript* current = GetCurrentStackElementIfScript()) return current;
    return GetCurrentStackFrame() ? FindScriptBelow(mModel.mStack, GetCurrentFrameIndex()) : nullptr;
}

ScriptStackElementScript* ScriptRuntimeBase::GetTopScriptFrame() const {
    return FindScriptBelow(mModel.mStack, mModel.mStack.size());
}

// With scripts at 0 and 1 and a single step at 2, the step passes over the script at 1 and yields
// the one at 0. Were the script at 1 current, nothing would be skipped and the answer would again
// be 0.
ScriptStackElementScript* ScriptRuntimeBase::FindExitResultTarget() const {
    // A single step exits the script below it.
    return GetCurrentStackFrame() ? FindScriptBelow(mModel.mStack, GetCurrentFrameIndex(), IsScript() ? 0 : 1)
                                  : nullptr;
}

bool ScriptRuntimeBase::IsScriptInRuntimeStack(const DBFileUser& file, const HBAbstractKey& script) const {
    // The key is compared together with the file user's address, so an equal key in another file
    // does not match. IsScript is tested first, so GetScript is only dereferenced for script
    // frames.
    return std::ranges::any_of(mModel.mStack, [&](const Frame& frame) {
        return frame->IsScript() && frame->GetFileUser() == &file && frame->GetScript()->GetKey() == script;
    });
}

bool ScriptRuntimeBase::IsScriptInRuntimeStack(const TFScript& script) const {
    return IsScriptInRuntimeStack(script.GetFileUser(), script.GetKey());
}

bool ScriptRuntimeBase::IsFileInRuntimeStack(const DBFileUser& file) const {
    return std::ranges::any_of(mModel.mStack, [&](const Frame& frame) { return frame->GetFileUser() == &file; });
}

// The current frame

TFFileUser* ScriptRuntimeBase::GetFileUser() const {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    return frame ? frame->GetFileUser() : nullptr;
}

TFScript* ScriptRuntimeBase::GetScript() const {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    return frame ? frame->GetScript() : nullptr;
}

DBData* ScriptRuntimeBase::GetScriptParameter() const {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    return frame ? frame->GetScriptParameter() : nullptr;
}

DBData* ScriptRuntimeBase::GetScriptResult() const {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    return frame ? frame->GetScriptResult() : nullptr;
}

DBData* ScriptRuntimeBase::GetWebScriptResult() const {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    return frame ? frame->GetWebScriptResult() : nullptr;
}

ScriptStepListIter* ScriptRuntimeBase::GetCurrentStepList() const {
    ScriptStackElementScript* frame = GetCurrentStackElementIfScript();
    return frame ? &frame->GetStepList() : nullptr;
}

int ScriptRuntimeBase::GetRetryStage() const {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    return frame ? frame->GetRetryStage() : 0;
}

void ScriptRuntimeBase::SetRetryStage(int stage) {
    if (ScriptStackElement* frame = GetCurrentStackFrame()) frame->SetRetryStage(stage);
}

DBCatalogItemList* ScriptRuntimeBase::GetCurrentListPtr() const {
    // The running step's own frame takes precedence, so a step keeps reading its own data after
    // another frame has become current.
    const ScriptStackElement* frame = mStepFrame ? mStepFrame : GetCurrentStackFrame();
    return frame ? &frame->GetListPtr() : nullptr;
}

DBCatalogItemList& ScriptRuntimeBase::GetStepList() const { return *GetCurrentListPtr(); }

bool ScriptRuntimeBase::GetConfirmation() const {
    if (mStep->Has(StepFlag::kNoInteract)) return false;
    const TriggerState* trigger = GetActiveTriggerState(true);
    return !trigger || trigger->GetConfirmation();
}

bool ScriptRuntimeBase::IsRunningWithFullAccess() const {
    const TFFileUser* file = GetFileUser();
    return file && file->HasStateFlag(TFFileUser::kFullAccessOverride);
}

void ScriptRuntimeBase::SetRunWithFullAccess(bool on) {
    if (ScriptStackElement* frame = GetCurrentStackFrame()) frame->SetRunWithFullAccess(on);
}

// The window

TFWindowModel* ScriptRuntimeBase::FindWindow(bool openIfNone) {
    const ScriptStackElement* frame = GetCurrentStackFrame();
    if (!frame) return nullptr;

    TFFileUser& file = *frame->GetFileUser();
    // A modal window, or its child card, wins only if it belongs to the frame's file; otherwise
    // the file's default window is used.
    if (TFWindowModel* modal = mSession.GetLastModalDocWnd()) {
        if (modal->GetChildCardWindow()) modal = modal->GetChildCardWindow();
        if (&modal->GetFileUser() == &file) return modal;
    }
    TFWindowModel* window = file.GetDefaultWindow();
    if (window || !openIfNone || !file.IsOpen()) return window;
    window = mSession.OpenWindow(file);
    // Storing the new window in the frame lets the next GetWindow find it without searching again.
    if (window) ResetTargetWindow(window);
    return window;
}

void ScriptRuntimeBase::ResetTargetWindow(TFWindowModel* window) {
    const size_t current = GetCurrentFrameIndex();
    if (current == mModel.mStack.size()) return;
    if (!window) window = GetFileUser()->GetDefaultWindow();
    if (!window) return;
    // Walks from the current frame down; frames above it keep their windows. With frames 0 to 3
    // all of the window's file, 3 current and 2 holding a trigger state, 3 and 2 are changed and 1
    // and 0 are not.
    for (const Frame& frame : mModel.mStack | std::views::take(current + 1) | std::views::reverse) {
        if (frame->GetFileUser() != &window->GetFileUser()) continue;
        frame->SetTargetWindow(window);
        // What a trigger script does with windows does not move the script that it has interrupted.
        if (frame->HasTriggerState()) break;
    }
}

bool ScriptRuntimeBase::CorrectUserMode(TFWindowModel* window) {
    if (!window) window = GetWindow(false);
    // SetUserMode answers something that tests true when the switch fails, hence the negation.
    // Having no window counts as success.
    return !window || !window->IsInMode(UserMode::kLayout) || !window->SetUserMode(UserMode::kBrowse, false, true);
}

void ScriptRuntimeBase::OnCloseWindow(const TFWindowModel& window) {
    // Goes through the whole stack, since callers further down may target the same window. A
    // cleared frame falls back to FindWindow the next time GetWindow is asked.
    for (const Frame& frame : mModel.mStack) {
        if (frame->GetTargetWindow() == &window) frame->SetTargetWindow(nullptr);
    }
    mTransaction->OnCloseWindow(window);
}

}  // namespace Zelto
