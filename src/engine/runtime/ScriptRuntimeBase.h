#pragma once

#include "basekit/number/FixPt.h"
#include "basekit/thread/Tick.h"
#include "datacore/calc/DBData.h"
#include "datacore/calc/DBVarMap.h"
#include "datacore/store/DBError.h"
#include "engine/runtime/ScriptRuntimeModel.h"
#include "engine/runtime/TriggerState.h"
#include "engine/runtime/VariableStore.h"
#include "engine/script/ScriptStep.h"
#include "engine/session/TriggerFlags.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Zelto {

namespace ModelStep {
struct Target;
}
namespace TFLLM {
enum class LLMType : int32_t;
}

class AsyncURLTasks;
class DBCursor;
class DBFileUser;
class DBTransaction;
class DBUserAccount;
class DBBinaryData;
class DBBinaryDataReceiver;
class DynamicTemplateXML_Director;
class PluginHelper;
class ITFURLConnectionDelegate;
class TFURLRequest;
class PDFFileMerger;
class File;
class LoadedScript;
class ScriptErrorLog;
class ScriptRuntimeFIDs;
class ScriptStackElementScript;
class ScriptStepListIter;
class ScriptTransactionMgr;
class TFODBCConnProfile;
class TFSession;
class Task;
enum class DBGetId : uint16_t;
struct CoordRect;
struct PSOSCallBackScript;
struct PSOSResult;

/// The script interpreter of one session. It has no thread: scripts are called at any time, and their steps run from
/// OnIdle. An application subclasses it for the steps that need a user interface. For the session's thread only, unless
/// it says otherwise.
///
/// An error never stops a script: it becomes the last error, and the next step runs. A step that fires a trigger
/// answers kDeferredByTrigger, and is run again when the trigger script has ended.
class ScriptRuntimeBase {
public:
    /// The length of a pause that lasts until the script is resumed.
    static constexpr double kIndefinitePause = -1.0;
    /// How a debugger last had the script go on. Step takes other numbers of the debugger's own, too.
    enum StepMode : int { kNotStepping = 0, kStepOver = 1, kStepInto = 2, kStepOut = 3, kRun = 4 };

    explicit ScriptRuntimeBase(TFSession& session);
    ScriptRuntimeBase(const ScriptRuntimeBase&) = delete;
    ScriptRuntimeBase& operator=(const ScriptRuntimeBase&) = delete;
    virtual ~ScriptRuntimeBase();
    /// Halts, and drops the deferred actions. The session calls it before it destroys the runtime.
    void Shutdown();

    virtual TFSession& GetSession() const { return mSession; }
    ScriptRuntimeModel& GetModel() { return mModel; }
    const ScriptRuntimeModel& GetModel() const { return mModel; }
    virtual unistring GetScriptRuntimeAppName() const;
    /// The application's, or null.
    DynamicTemplateXML_Director* GetTemplateDirector() const { return mTemplateDirector; }
    void SetTemplateDirector(DynamicTemplateXML_Director* director) { mTemplateDirector = director; }

    // State

    /// From any thread.
    bool IsRunning() const { return mRunning; }
    bool IsPaused() const { return mPaused; }
    bool IsPausedByDebugger() const { return mPausedByDebugger; }
    bool IsPausedByScript() const { return mPaused && !mPausedByDebugger; }
    /// A script has been called, and starts at the next idle step.
    bool IsStartPending() const { return mStartPending; }
    /// Running, paused or about to start.
    bool IsBusy() const { return mRunning || mPaused || mStartPending; }
    /// Whether a step has begun that ends with EndMultiStageStep.
    bool IsWaitingForStep() const { return mWaitingForStep; }
    bool IsTriggerOnStack() const { return mTriggerOnStack; }
    bool IsInMediaPlayerStep() const { return mInMediaPlayerStep; }
    /// Whether the running step went past the last row and, as it asks, left its loop or its script: the way out of a
    /// loop over the records, not a failure, though its error stands as the last error.
    bool HasLeftPastTheLastRow() const { return mLeftPastTheLastRow; }
    /// Whether a script runs, as opposed to nothing or a menu command.
    virtual bool IsUIBlocked() const;
    Tick GetLastScriptCallTime() const { return mLastCallTime; }

    // Switches of the running script

    bool AllowsAbort() const { return mAllowAbort; }
    void SetAllowAbort(bool allow);
    /// Whether errors are left to the script, and not shown.
    bool GetErrorCapture() const { return mErrorCapture; }
    void SetErrorCapture(bool capture) { mErrorCapture = capture; }
    bool GetScriptAnimation() const { return mScriptAnimation; }
    virtual void SetScriptAnimation(bool on) { mScriptAnimation = on; }
    /// The button that the user chose in the last custom dialog.
    int16_t GetLastMessageChoice() const { return mLastMessageChoice; }
    void SetLastMessageChoice(int16_t choice) { mLastMessageChoice = choice; }
    const unistring& GetLLMTokensUsed() const { return mLLMTokensUsed; }
    void SetLLMTokensUsed(const unistring& usage) { mLLMTokensUsed = usage; }
    /// Has loops deliver their notices at once, whatever they ask for.
    void SetLoopDeferralDisabled(bool disabled) { mLoopDeferralDisabled = disabled; }

    // Calling scripts. `option` is a StepChoice::RunningScript: what becomes of the script that is running.

    /// The script runs from the next idle step: next, or with `queueBehind` after all others. It starts with a copy of
    /// `result` as its script result, and with `errorToRecord` as the last error. Every pointer may be null.
    /// Fails with kScriptMissing, kNoPrivilege, kOutOfMemory for too deep a stack, kCommandInvalid when the window is
    /// in no state to run it, or kUserCanceled when the application refuses.
    DBError CallScript(TFWindowModel& window, const HBAbstractKey& script, std::unique_ptr<DBData> parameter = nullptr,
                       uint16_t option = 0, bool queueBehind = false,
                       std::unique_ptr<TriggerState> triggerState = nullptr, ScriptStackElementScript** frame = nullptr,
                       const DBData* result = nullptr, const DBError* errorToRecord = nullptr);
    /// The same for a script of the file that `fileReference` names; KNull and KUnknown stand for the window's own.
    /// Note the order of the keys.
    DBError ResolveScriptFileAndCallScript(TFWindowModel& window, const HBAbstractKey& fileReference,
                                           const HBAbstractKey& script, DBCalcFormula* parameter,
                                           std::unique_ptr<TriggerState> triggerState = nullptr,
                                           const DBData* result = nullptr, const DBError* error = nullptr,
                                           uint16_t option = 0);
    DBError ResolveScriptFileAndCallScriptWParamData(TFWindowModel& window, const HBAbstractKey& fileReference,
                                                     const HBAbstractKey& script, std::unique_ptr<DBData> parameter,
                                                     std::unique_ptr<TriggerState> triggerState = nullptr);
    /// For the script that follows one that ran on a host.
    DBError ResolveCallbackScriptFileAndCallScript(TFWindowModel& window, const HBAbstractKey& fileReference,
                                                   const HBAbstractKey& script, DBCalcFormula* parameter,
                                                   std::unique_ptr<TriggerState> triggerState, const DBData* result,
                                                   const DBError* error, uint16_t option);
    DBError ResolveCallbackScriptFileAndCallScript(TFWindowModel& window, const PSOSCallBackScript& callback,
                                                   const PSOSResult& result,
                                                   std::unique_ptr<TriggerState> triggerState);
    /// Has one step run outside any script, unless one is running. `list` holds the step's data.
    virtual void ExecuteScriptStep(TFWindowModel& window, const ScriptStep& step, DBCatalogItemList& list,
                                   const unistring& name = {});
    /// Reads an option from its digit. False for "5", which asks for the script to run at once.
    static bool Option2State(const unistring& text, uint16_t& option);
    void QueueScript(ScriptStackElementScript& frame, uint16_t option, bool queueBehind);
    void SetupRuntimeState(uint16_t option);

    // Running, pausing and stopping

    /// Runs steps for up to two seconds.
    virtual void OnIdle();
    void StartQueuedScripts();
    void DoNextStep();
    /// Ends the idle step after the script step in progress. From any thread.
    void SuspendScript() { mKeepLooping = false; }
    void PauseScript(bool byDebugger, double seconds);
    void ResumeScript();
    virtual double GetPauseTime() const { return mPauseSeconds; }
    Tick GetPauseStart() const { return mPauseStart; }
    /// Has the current step run again.
    void BackupScript();
    /// Leaves the current script. With `discardTrigger`, its deferred action is dropped; with `useResult`, the running
    /// step's calculation is its result.
    void ExitScript(bool discardTrigger, bool useResult);
    void ExitStackFrame(bool discardTrigger, bool proceed);
    /// Ends every script, and reverts an open script transaction.
    virtual void HaltScript();
    /// The same at the user's wish: the last error becomes kUserCanceled, and deferred actions are dropped.
    virtual void AbortScript();
    /// Whether the script is to be aborted before its next step.
    virtual bool IsServerAbort() const { return false; }
    /// The running step goes on after its handler has returned; nothing else runs until it is ended.
    void BeginMultiStageStep();
    void EndMultiStageStep(DBError error);
    /// Each wait of a step has a number, so that whoever is to end one ends no later one. GetNextWait gives the number
    /// of the wait that begins when the running step's handler answers kStepContinues.
    uint64_t GetNextWait() const { return mWaits + 1; }
    bool IsWaitingFor(uint64_t wait) const { return mWaitingForStep && mWaits == wait; }
    /// Whoever was to end the step has gone, so it fails with kCommandInvalid when the runtime next has idle time.
    void AbandonWait(uint64_t wait) {
        if (IsWaitingFor(wait)) mWaitAbandoned = true;
    }
    virtual void OnCloseFile(const DBFileUser& file);
    void OnCloseWindow(const TFWindowModel& window);

    // For a debugger. The first three do nothing unless the script is paused.

    void Step(int mode);
    void StepOut();
    virtual void Run();
    int GetStepMode() const { return mStepMode; }
    /// The debugger's own mark, which every change of the debug state clears.
    bool IsDebuggerDisplayCurrent() const { return mDebuggerDisplayCurrent; }
    void SetDebuggerDisplayCurrent(bool current) { mDebuggerDisplayCurrent = current; }
    void SetNewExecutionStep(int index);
    void ResetIfState() { mBranchTaken = true; }

    // The stack. Whatever is answered by pointer is null when there is none.

    ScriptStackElement* GetCurrentStackFrame() const { return mModel.GetCurrentStackFrame(); }
    ScriptStackElementScript* GetCurrentStackElementIfScript() const;
    bool IsScript() const {
        const ScriptStackElement* frame = GetCurrentStackFrame();
        return frame && frame->IsScript();
    }
    bool IsCurrentStackFrameTop() const {
        return mModel.mStack.empty() || mModel.mStack.back() == mModel.mCurrentFrame;
    }
    bool IsMoreToExecute() const;
    /// The nearest above the current one.
    ScriptStackElement* GetNextStackElement(bool scriptsOnly) const;
    /// The nearest script at or below the current frame.
    ScriptStackElementScript* GetCurrentLocalVarFrame() const;
    ScriptStackElementScript* GetTopScriptFrame() const;
    ScriptStackElementScript* FindExitResultTarget() const;
    bool IsScriptInRuntimeStack(const DBFileUser& file, const HBAbstractKey& script) const;
    bool IsScriptInRuntimeStack(const TFScript& script) const;
    bool IsFileInRuntimeStack(const DBFileUser& file) const;

    // The current frame

    TFFileUser* GetFileUser() const;
    TFScript* GetScript() const;
    DBData* GetScriptParameter() const;
    DBData* GetScriptResult() const;
    DBData* GetWebScriptResult() const;
    ScriptStepListIter* GetCurrentStepList() const;
    int GetRetryStage() const;
    void SetRetryStage(int stage);
    /// The window that the steps act on. Asked for by most steps, and mostly the frame's own.
    TFWindowModel* GetWindow(bool openIfNone) {
        const ScriptStackElement* frame = GetCurrentStackFrame();
        return frame && frame->GetTargetWindow() ? frame->GetTargetWindow() : FindWindow(openIfNone);
    }
    /// Null stands for the file's default window.
    void ResetTargetWindow(TFWindowModel* window);
    /// Takes a window, or with null the script's, out of layout mode. False when it stays there.
    bool CorrectUserMode(TFWindowModel* window);
    bool IsRunningWithFullAccess() const;
    /// Does nothing unless the script is marked to run with full access.
    void SetRunWithFullAccess(bool on);

    // The running step

    /// Its id is kNone between steps.
    const ScriptStep& GetCurrentStep() const { return *mStep; }
    StepId GetCurrentStepID() const { return mStep->Id(); }
    bool IsExecutingStep() const { return mStep->Id() != StepId::kNone; }
    StepId GetPreviousStepID() const { return mPreviousStep; }
    /// The list that holds its data. The first is null without a frame; the second needs one.
    DBCatalogItemList* GetCurrentListPtr() const;
    DBCatalogItemList& GetStepList() const;
    /// Whether it may ask the user before it deletes or reverts.
    virtual bool GetConfirmation() const;
    /// Whether the step in hand shows its dialog, as it does unless it has none. A runtime without a user answers a
    /// dialog that offers only what the step stores as a user who goes on would: as if the step had none.
    virtual bool ShowsStepDialog() const { return !mStep->Has(StepFlag::kNoInteract); }
    /// Compiled once, and valid until the step ends; null when the slot has none.
    DBCalcFormula* GetStepCalculation(int16_t slot) const;
    /// Solves the calculation of a slot for the record of `cursor`, or else of `window`, or else of the script's
    /// window. A missing one is empty, or with `required` kCalculationMissing. A calculation that fails, as one that
    /// reads a field that the account may not read does, also fails the step that runs, whether or not it looks.
    DBError SolveCalculation(DBData& result, int16_t slot = 0, int16_t repetition = 1, bool translate = false,
                             const DBCursor* cursor = nullptr, TFWindowModel* window = nullptr, bool required = false);
    /// For the steps that go on with a value whose calculation failed; the step fails all the same.
    unistring SolveText(int16_t slot);
    FixPt SolveNumber(int16_t slot);
    /// The request options of Trigger Connection.
    DBError SolveCalculation_TriggerConnectCURL(DBData& options);
    /// The step's field, with its repetition worked out. A variable becomes the active variable. Fails with
    /// kFieldMissing or kRepetitionInvalid.
    DBError SolveFieldSpec(DBFieldSpec& field, const DBCursor* cursor);
    /// The same for the field in a slot, which also holds the name of a variable.
    DBError SolveFieldSpec(const DBCatalogItemList& list, DBFieldSpec& field, int16_t slot, const DBCursor* cursor);
    DBError InternalSolveFieldSpec(DBFieldSpec& field, int16_t nameSlot, const DBCursor* cursor);
    /// Writes a field of the window's record, or without `replace` appends to it. `value` is converted in place.
    DBError InternalSetField(TFWindowModel& window, const DBFieldSpec& field, DBData& value, bool replace);

    // Variables. An empty value deletes one. An invalid name is kCommandInvalid.

    /// Without `replace`, the value is appended as text.
    DBError SetVariable(const unistring& name, const FixPt& repetition, const DBData& value, bool replace);
    DBError GetVariable(const unistring& name, const FixPt& repetition, DBData& value) const;
    /// Those of the running script, or null.
    DBVarMap* GetScopedVars() const;
    /// Whether the running step's target has turned out to be a variable.
    bool IsActiveVariable() const { return !mVariableName.empty(); }
    const unistring& GetActiveVariable() const { return mVariableName; }
    const FixPt& GetActiveVariableRepetition() const { return mVariableRepetition; }
    /// The text in a slot of the running step.
    unistring GetActiveVariableName(int16_t slot) const;
    DBError SetRuntimesVariable(const DBData& value, bool replace);
    DBError PasteFile(const DBData& value) { return SetRuntimesVariable(value, true); }

    // The last error

    const DBError& GetLastError() const { return mModel.GetLastError(); }
    /// Only while running, unless `force`. The runtime's own signals are never recorded, and kUserCanceled replaces no
    /// other error unless forced.
    void SetLastError(const DBError& error, bool log, bool force);
    /// Takes the detail of the last error from `error`.
    void SetLastODBCError(const DBError& error);
    /// Becomes the detail of the next error that has none of its own.
    void SetLastSSLError(const DBError& error) { mModel.mCertificateError = error; }
    unistring GetLastErrorDetail() const;
    unistring GetLastErrorLocation() const;
    unistring GetLastTransactionError() const;
    /// The code that scripts see for an internal one. No error stays none.
    virtual DBError MapError(const DBError& error) const;
    /// Whether scripts see the code at all, as every code but the runtime's own signals of a step; and whether it is
    /// one of those that scripts raise themselves.
    static bool IsScriptVisibleError(const DBError& error);
    static bool IsCustomError(const DBError& error);
    /// A step that had to commit the open record first, and was canceled because the commit was refused and the
    /// record stays open, fails with the refusal's code and a detail that says so. Any other error stays as it is.
    static DBError NameRecordStillOpen(const DBError& error);
    /// What a step's error line adds to the step for the error's detail: empty for most.
    static unistring DescribeStepErrorDetail(const DBError& error);
    /// For an application: whether to ask if the script should go on, and whether to show the error though captured.
    virtual bool SharedErrorsThatCauseConfirmAlert(const DBError& error) const;
    bool NeverSuppressError(const DBError& error) const;
    ScriptErrorLog& GetErrorLog() { return *mErrorLog; }
    /// Writes the last error to the log, if the script's file has asked for that.
    void LogErrorState();

    // Triggers

    bool GetMasterTriggerSwitch() const { return mModel.GetMasterTriggerSwitch(); }
    void SetMasterTriggerSwitch(bool on) { mModel.SetMasterTriggerSwitch(on); }
    virtual bool AllowTriggers(const TFFileUser& file, bool flag) const;
    virtual bool AllowFileTriggers(const TFFileUser& file, bool flag) const { return AllowTriggers(file, flag); }
    /// The state whose script has ended and whose action is due; with `withAction`, only if it has one.
    TriggerState* GetActiveTriggerState(bool withAction) const;
    void ClearActiveTriggerAction();
    /// The topmost on the stack.
    TriggerState* FindTriggerState(bool keystrokesOnly) const;
    /// The topmost for the panel switch of `object`, or with LayoutObject::kNoObjectKey the topmost of all.
    TriggerState* FindTriggerStateByTriggerID(uint16_t triggerID, const HBAbstractKey& object) const;
    bool IsOnPanelSwitchFired(const HBAbstractKey& object) const;
    /// That of the trigger script that will run last of those that wait to start.
    TriggerState* BottomQueuedTriggerState() const;
    /// Has `action` performed after those scripts. It is dropped when there are none, or without `replace` when one has
    /// been captured already. `state` may be null.
    void CaptureTriggerAction(std::unique_ptr<TriggerAction> action, const ActiveObjectState* state, bool replace);
    void CaptureActiveState(const ActiveObjectState& state);
    /// Lets those triggers of the window fire again, though their scripts have not ended.
    void ClearTriggerFlags(TFWindowModel& window, TriggerFlags flags);
    /// Keeps the files open whose closing waits for a trigger script.
    void ClearFileClosingFlags();
    /// Performs the actions that are due.
    void DoTriggerAction();

    // The script transaction, of which there is at most one

    bool IsTransactionOpen() const;
    bool IsTransactionOpenInWindow(const TFWindowModel& window) const;
    /// In the script's window.
    bool IsTransactionOpenInWindow();
    /// Null unless one is open.
    DBTransaction* GetScriptTransaction() const;
    bool IsCommittingTransaction() const { return mCommittingTransaction; }
    /// Whether an error makes the script skip to the commit, which then reverts.
    bool GetTransactionAbort() const { return mTransactionAborts; }
    void DoSetTransactionAbort(bool on) { mTransactionAborts = on; }
    void SetTransactionError(const DBError& error);
    int16_t GetScriptTransactionErrorLineNumber() const;
    bool SkipNextStepInTransaction() const;
    bool SkipValidateDataEntryInTransaction() const;
    DBError ForceCommitTransaction() { return InternalCommitOrAbortTransaction(true); }
    DBError InternalCommitOrAbortTransaction(bool commit);
    /// Forgets the transaction of the current frame, without reverting it.
    void ResetScriptTransaction();
    // What an import tells, so that a revert can take its new table away again
    void AddTransactionNewTableAliasKey(const HBAbstractKey& occurrence);
    /// A new table whose import failed before it stored a record goes when the transaction ends, while it holds none.
    void AddTransactionUnfilledTableAliasKey(const HBAbstractKey& occurrence);
    void SetOriginalLayoutKeyBeforeImport(const HBAbstractKey& layout);
    void SetTransactionNeedsToKillAllLocks();
    void ResetScriptTransactionDeferDependencies();

    // The steps. Each reads its options from the running step. Those that no built-in dispatch reaches are there for an
    // application's DispatchStep.

    // Flow

    void DoIfStep();
    void DoElseIfStep();
    void DoElseStep();
    void DoLoopStart();
    /// Whether the loop was left.
    bool DoExitLoopIf();
    void DoLoopEnd();
    /// For a step that has gone past the last row: leaves the loop or the script, if the step asks for it.
    void ProcessExitLoop();
    void DoPauseResume();
    /// `text` is stored in place of the step's value.
    DBError DoSetVariable(const unistring* text = nullptr);
    DBError DoSetErrorLogging();
    DBError DoBeginTransaction(TFWindowModel& window);
    DBError DoCommitTransaction() { return InternalCommitOrAbortTransaction(true); }
    DBError DoAbortTransaction();

    // Other scripts

    DBError DoPerformScript(bool onServer);
    DBError DoPSOSWithCallback();
    DBError InstallOnTimerScript();
    DBError GetPerformScriptFileRefKeyScriptKey(HBAbstractKey& fileReference, HBAbstractKey& script);
    DBError GetCallbackScriptFileRefKeyScriptKey(HBAbstractKey& fileReference, HBAbstractKey& script);
    DBError GetCallbackScriptFileRefKeyScriptKey(TFFileUser& file, HBAbstractKey& fileReference, HBAbstractKey& script,
                                                 const unistring& name);
    /// Null when either is.
    std::unique_ptr<DBData> GetScriptParameter(TFWindowModel* window, DBCalcFormula* calculation);
    DBError WindowFromFileRef(TFWindowModel& window, TFWindowModel*& result, const HBAbstractKey& fileReference);

    // Accounts

    DBError DoAddAccount();
    DBError DoDeleteAccount();
    DBError DoResetAccount();
    DBError DoEnableAccount();
    virtual DBError DoChangePassword();
    virtual DBError DoRelogin();
    /// Without `anyType`, only an account whose password the file keeps.
    static DBError OpenUserAccount(DBUserAccount& account, bool anyType);
    bool IsLocalAccount() const;
    bool CanRelogin() const;

    // Fields and records

    DBError DoGoToField(TFWindowModel& window);
    DBError DoSetField(TFWindowModel& window);
    DBError DoSetNextSerialValue(TFWindowModel& window);
    DBError DoSetSelection(TFWindowModel& window);
    DBError DoPasteData(TFWindowModel& window);
    DBError PasteCurrentDate(TFWindowModel& window);
    DBError PasteCurrentTime(TFWindowModel& window);
    DBError PasteCurrentUserName(TFWindowModel& window);
    DBError PasteCalculatedResult(TFWindowModel& window);
    DBError PasteLiteral(TFWindowModel& window);
    DBError DoCopyRecord(bool allRecords);
    DBError DoGoToRecord(TFWindowModel& window);
    virtual DBError DoGoToPortalRow(TFWindowModel& window);
    /// The row that the step chooses. One outside the range is kRecordMissing, and is brought into it.
    DBError GetGotoValue(int64_t current, int64_t first, int64_t last, int64_t& result, bool& pastEnd);
    DBError DoGoToRelatedRecord(TFWindowModel& window);
    DBError DoGoToRecordList(TFWindowModel& window);
    DBError DoSortRecordsByField(TFWindowModel& window);
    DBError DoFindMatchingRecords(TFWindowModel& window);
    virtual DBError DoQuickFind(TFWindowModel& window);

    // Layouts, objects and windows

    DBError DoGoToLayout(TFWindowModel& window, TFWindowModel& target, bool fireTriggers);
    /// The layout of `file` that the step names; calculations are solved in `window`.
    DBError GetTargetLayout(TFWindowModel& window, TFFileUser& file, HBAbstractKey& layout);
    DBError GetTargetLayout(TFWindowModel& window, TFWindowModel& target, HBAbstractKey& layout);
    DBError DoToggleViews(TFWindowModel& window);
    /// A window of `file`, or with null of the script's, which becomes the script's window. There may be both a window
    /// and an error.
    virtual TFWindowModel* DoCreateWindow(TFFileUser* file, bool runOpenScripts, DBError* error);
    /// `given` receives CardWindowOptions::GivenPart bits.
    DBError GetSpecifiedWindowRect(CoordRect& rect, uint32_t& given);
    DBError DoGoToObject();
    DBError DoSetWebViewer();
    DBError DoPerformWebScript(bool first, bool second);
    DBError RunDoPerformWebScriptInLLMRequestCallback(bool first, bool second);
    TFWindowModel* GetLimitWindow(int16_t slot);
    DBError DoSelectWindow();
    DBError DoSetWindowTitle();
    DBError DoCloseWindow();
    void DoToggleWindowUI(TFWindowModel& window, bool statusArea);
    virtual void DoToggleStatusArea(TFWindowModel& window);
    virtual void DoToggleMenubar(TFWindowModel& window);
    virtual DBError DoToggleTextRuler(TFWindowModel& window);
    virtual bool DoToggleTouchKeyboard(TFWindowModel& window);
    virtual DBError DoZoomLevel(TFWindowModel& window);
    virtual void DoUndoRedo(TFWindowModel& window);
    virtual void DoRefreshWindow(TFWindowModel& window);
    virtual DBError DoPageSetupForWindowModel(TFWindowModel& window);
    /// An application overrides these to hear of steps that select, open or close a window or a file.
    virtual void OnBeforeWindowChange() {}
    virtual void OnAfterWindowChange() {}

    // Database files, and what lies outside them

    DBError DoOpenFile(bool& openedDatabase);
    /// `closed` may be null.
    DBError DoCloseFile(std::weak_ptr<DBFileUser>* closed = nullptr);
    /// Whether a hosted file can be opened. `session` may be null.
    static bool NetFileExist(const UniversalPath& path, TFSession* session, bool assume);
    DBError DoSetSessionIdentifier();
    DBError DoSetPersistentData();
    DBError DoExecuteDAPI(TFWindowModel& window);
    DBError DoExecuteSQL();
    /// Install Plug-In File: the plug-in in the step's container field, or else in the active field, is installed by
    /// the host's helper into the host's plug-in folder.
    virtual DBError DoInstallFile(TFWindowModel& window, PluginHelper& helper);
    DBError DoExternalScriptStep(TFWindowModel& window);
    virtual DBError DoSendMail();
    /// `errorReported` is set when the step has recorded its error itself.
    DBError DoInsertFromURL(bool& errorReported);
    DBError DoExecuteUrl();
    /// Forgets an asynchronous request, and tells whether there was one. Waits for its thread.
    bool OnAsyncScriptCompleted(const std::string& taskID);
    /// Whether the file's filter lets a request read a "file:" URL; any other is acceptable.
    static bool IsURLAcceptable(const unistring& url, const DBFileUser& file);
    /// Fetches a URL with a text of request options, and with `insert` stores the answer in the step's target: text,
    /// or where containers are allowed and the target holds them, a container. `activeKind` is the
    /// ActiveObjectBase::Kind of the window's active object. `answer` receives the text. The options
    /// may name variables as files: those of `locals`, or of the file. Runs on any thread when it neither asks nor
    /// inserts.
    DBError DoHttpRequest(const std::shared_ptr<TFFileUser>& file, unistring url, bool verify, bool encode,
                          bool interactive, bool containerAllowed, bool toVariable, uint32_t activeKind,
                          const Text& options, bool insert, unistring& answer, std::shared_ptr<DBVarMap> locals);
    /// Stores a text answer in the running step's variable or active field; the connector's answer may then be an
    /// error.
    DBError InsertTextData(const unistring& text, QuadChar contentType);
    /// kRemoteServiceError with its status and message for a JSON object with an "error", kJSONParseFailed for text
    /// that looks like JSON and is not.
    static DBError ExtractErrorFromJSON(const std::string& text);
    DBError DoUserFileScriptStep(StepId id);
    unistring GetOpenDataFileInfo() const;
    /// The file that the running data-file step names: the first of its paths that the file's filter accepts and that
    /// exists, unless the step may make it. Empty when the step names none.
    UniversalPath DoUserFileScriptStep_ExtractPath(StepId id);
    /// kFileLocked when the file exists and is in use.
    static DBError CheckUserFileOpen(const UniversalPath& path);
    DBError DoUserFileScriptStep_Write(const DBData& fileID, VariableStore::TargetType source, const DBFieldSpec& field,
                                       TFWindowModel* window);
    /// Into the step's scratch value; the caller stores it.
    DBError DoUserFileScriptStep_Read(const DBData& fileID, const DBData& amount, VariableStore::TargetType target,
                                      const DBFieldSpec& field, TFWindowModel* window);

    // Language models

    DBError DoSetLLMAccount();
    DBError DoConfigureLLMTemplate(TFWindowModel* window);
    DBError DoLLMRequest(TFWindowModel& window);
    DBError DoLLMRequestWithTools(TFWindowModel& window);
    /// Set AI Call Logging never fails.
    void DoLLMDebugLog(TFWindowModel& window);
    DBError DoLLMEmbedding(TFWindowModel& window);
    DBError DoInsertImageCaption(TFWindowModel& window);
    /// Insert Embedding in Found Set, or with `captionMode` Insert Image Caption in Found Set: checks the account and
    /// the fields, and hands the found set to the bulk driver.
    DBError DoLLMFoundSetStep(TFWindowModel& window, bool captionMode);
    DBError DoLLMBulkEmbedding(TFWindowModel& window) { return DoLLMFoundSetStep(window, false); }
    DBError DoInsertImageCaptionInFoundSet(TFWindowModel& window) { return DoLLMFoundSetStep(window, true); }
    /// Embeds or captions `source` of every record of the found set into `target`, in batches on the script-step
    /// queue, and returns when every batch has ended. The records written stay written whatever the result.
    DBError DoBulkProcessing(TFLLM::LLMType type, const unistring& model, const unistring& endpoint,
                             const unistring& key, bool verify, const DBFieldSpec& source, const DBFieldSpec& target,
                             bool captionMode);
    /// Writes the found set of the script's window as a JSON lines file of chat examples, one record to a line: from
    /// the fields of the step's table with `completeField` as the answer, or with the step's FineTuneFormat from its
    /// three prompt calculations. `task` may be null. kCommandUnavailable while the script is paused or without the
    /// export right, kTableMissing, kFileNotOpen when the file cannot be made, kDataMissing for a field-mode file
    /// without a line or a prompt step without its user or assistant calculation, kUserCanceled.
    DBError CreateJSONLFile(TFWindowModel& window, TFFileUser& file, const HBAbstractKey& tableOccurrence,
                            const DBFieldSpec& completeField, const UniversalPath& path, Task* task);
    /// Save Records as JSONL is performed by its front end (TFJSONLFile): kCommandInvalid.
    DBError DoSaveAsJSONL(TFWindowModel& window);
    /// Fine-Tune Model: uploads the found set as a training file, or an existing file, and starts a job on a model of
    /// the account's provider. `task` may be null.
    DBError DoFineTuneLLM(TFWindowModel& window, Task* task);
    /// Configure Machine Learning Model: trains, saves, loads or removes a forest of regression trees that predicts a
    /// number from an embedding, kept with the file by name.
    DBError DoLLMTrain(TFWindowModel& window);
    DBError DoLLMTrainModel(TFWindowModel& window);
    DBError DoLLMTrainSaveModel(TFWindowModel& window);
    DBError DoLLMTrainLoadModel(TFWindowModel& window);
    DBError DoLLMTrainUnloadModel(TFWindowModel& window);
    DBError DoConfigureCoreMLModel(TFWindowModel& window);
    DBError DoLLMSemanticSearch(TFWindowModel& window);
    DBError DoCfgRAGAccount(TFWindowModel& window);
    DBError DoRAGSpace(TFWindowModel& window);
    DBError DoLLMCreateFind(TFWindowModel& window);
    /// Finds in the window by the find request that a model wrote as JSON.
    DBError PerformLayoutQueryFromLLMOuput(TFWindowModel& window, const unistring& output);
    /// Runs a data request that a model wrote, and stores the answer in the step's target.
    DBError PerformExecuteDAPIFromLLMOuput(TFWindowModel& window, const unistring& output);
    DBError DoValidateScript(TFWindowModel& window);
    /// The answer's target of a model step: kFieldMissing without one, or for a field that does not exist or has no
    /// repetition. With `goToField` the focus moves into a field first.
    DBError ResolveModelTarget(TFWindowModel& window, ModelStep::Target& target, bool goToField);
    /// A further field or variable of Perform AI Request with Tools, its variable named in `nameSlot`.
    DBError ResolveToolStepField(TFWindowModel& window, int16_t fieldSlot, int16_t nameSlot, ModelStep::Target& target);
    /// Trims the conversation variable to the last `count` user turns, `exchange` appended.
    DBError KeepSlidingWindow(const TFFileUser& file, bool onDevice, const unistring& exchange, int64_t count);

    // PDF documents

    DBError DoCreatePDFFileScriptStep(TFWindowModel& window);
    DBError DoOpenPDFFileScriptStep(TFWindowModel& window, UniversalPath& source, UniversalPath& folder);
    DBError DoAppendPDFFileScriptStep(TFWindowModel& window, UniversalPath& source, UniversalPath& folder);
    DBError DoClosePDFFileScriptStep(TFWindowModel& window, UniversalPath& target, UniversalPath& folder);
    DBError DoClearPDFFileScriptStep(TFWindowModel& window);
    virtual DBError PDFMergerCreatePDFDocument(TFFileUser& file, const unistring& id,
                                               std::shared_ptr<PDFSettings> settings);
    virtual DBError PDFMergerBeginDocument(TFFileUser& file, const ByteBuffer& pdf, const unistring& id,
                                           const unistring& password);
    virtual DBError PDFMergerBeginDocument(TFFileUser& file, const UniversalPath& pdf, const unistring& id,
                                           const unistring& password);
    virtual DBError PDFMergerAppendDocument(const ByteBuffer& pdf, const unistring& id, const unistring& password);
    virtual DBError PDFMergerAppendDocument(const UniversalPath& pdf, const unistring& id, const unistring& password);
    virtual DBError PDFMergerEndDocument(const unistring& id, ByteBuffer& pdf);
    virtual DBError PDFMergerSetPDFSettings(const ByteBuffer& finished, PDFSettings& settings, ByteBuffer& pdf);
    virtual DBError PDFMergerTargetFilePath(const unistring& id, UniversalPath& path);
    virtual bool PDFMergerIsFileIDExist(const unistring& id);
    virtual bool PDFMergerIsSourceFileAlreadyOpened(const UniversalPath& path, unistring& id);
    virtual DBError PDFMergerDisposeAllDocuments();
    bool PDFMergerIsActivePDFExist();
    DBError PDFMergerAppendPDFContent(const ByteBuffer& pdf, const unistring& password);
    /// The id under which the PDF steps keep the document that they build.
    static const unistring& GetActivePDFID();

    // For an application that prints a PDF that the running step names

    /// StepChoice::PrintPDFSource.
    int PDFPrintGetSourceType() const;
    /// Empty unless the step has one. Never fails.
    DBError PDFPrintResolvePassword(unistring& password);
    /// The container field or variable that holds the PDF: kCommandInvalid when the step names none,
    /// kPrintNeedsContainer for one that is no container, kFieldMissing for a variable without a name or a value.
    DBError PDFPrintResolveSourceData(TFWindowModel& window, DBData& value);
    /// kPrintDataUnsupported, or kPrintNotPDF unless the container holds a PDF or a file named ".pdf".
    DBError PDFPrintValidateData(const DBData& value) const;
    /// The file user that takes the data of the step's window, or null.
    TFFileUser* GetDataDest();

    // What only an application can do

    virtual DBError OpenAutomatically(const UniversalPath& /*file*/, bool /*fullAccess*/) { return {}; }
    virtual DBError CreateEmail(const unistring& /*to*/, const unistring& /*cc*/, const unistring& /*bcc*/,
                                const unistring& /*subject*/, const unistring& /*message*/,
                                const UniversalPath& /*attachment*/, bool /*withDialog*/) {
        return {};
    }
    /// Whether to try again, accepting the problem with the server's certificate.
    virtual bool ConfirmCertificateError(const DBError&, const unistring& /*server*/, bool& /*remember*/) {
        return false;
    }
    /// Lets the user change the row to go to; false cancels.
    virtual bool AskForPosition(int64_t& /*row*/, int64_t /*last*/) { return true; }
    virtual DBError AskForPasswords(unistring& /*oldPassword*/, unistring& /*newPassword*/) {
        return Error::kCommandUnavailable;
    }
    virtual DBError DoAskOpenFile(bool /*hidden*/) { return Error::kUserCanceled; }
    virtual DBError DoInsertFromURLUI(unistring& /*url*/) { return Error::kCommandUnavailable; }
    /// The dialog of Execute SQL, which gives the statement and may change the data source.
    virtual DBError DoExecuteSQLUI(unistring& /*query*/, TFODBCConnProfile& /*profile*/) {
        return Error::kCommandUnavailable;
    }
    /// Refresh Object, or Refresh Portal.
    virtual DBError DoRefreshObject(TFWindowModel&, bool /*portal*/) { return Error::kCommandUnavailable; }
    virtual DBError DoClosePopover(TFWindowModel&) { return Error::kCommandUnavailable; }
    virtual DBError DoInsertFromDevice(TFWindowModel&) { return Error::kCommandUnavailable; }
    virtual DBError DoAVPlayerOperation(TFWindowModel&) { return Error::kCommandUnavailable; }
    virtual DBError DoInstallRegionMonitor(TFWindowModel&) { return Error::kUnknown; }
    /// Adds a file to a retrieval space; an application may add it in its own way.
    virtual DBError DoRAGSpaceAddFile(const DBFileUser& file, const unistring& accountName, const unistring& endpoint,
                                      const unistring& key, bool verify, const unistring& spaceId, bool async,
                                      bool detectVertical, int64_t tokensPerChunk, unistring* response);
    /// After a semantic find has changed the found set.
    virtual void OnSemanticFindDisplayUpdate(TFWindowModel&) {}
    /// Shows the counts of a run of Insert Embedding in Found Set that asked for its summary. The library shows none:
    /// kCommandUnavailable.
    virtual DBError DoInsertEmbeddingInFoundSetSummaryUI(int32_t& embedded, int32_t& skipped, int32_t& errors);
    /// The step's window's file as template XML, through the template director that the host gives.
    DBError DoSaveAsXML();
    void RunSlice();

protected:
    /// Is offered every step but the simplest, and answers kCommandUnknown for those that it leaves to the library.
    virtual DBError DispatchStep(bool& /*errorReported*/) { return Error::kCommandUnknown; }
    /// Runs steps for up to a slice of time, grouping the syncs of their commits (SyncGroup); a sync that fails becomes
    /// the last error.
    virtual void DoRunLoop();
    void DoPauseIdle();
    /// Has the session's files served after the step, which has closed a window or a file.
    void SetFilesNeedIdle() { mFilesNeedIdle = true; }

    // What an application is asked and told

    /// About a call that neither a step nor a trigger makes.
    virtual bool MayStartScript() { return true; }
    /// Whether hosted scripts are to be kept from being deleted while they run.
    virtual bool ProtectsRunningScripts() const { return false; }
    virtual void OnPreExecute() {}
    /// Not after the steps that only steer the script.
    virtual void OnPostExecute() {}
    virtual void OnAfterStep() {}
    /// With the outcome of every ordinary step, but a cancel of the run's last step, after which nothing is left to
    /// ask about.
    virtual void CheckError(const DBError&) {}
    /// With the cancel of the run's last step.
    virtual void OnLastStepCanceled(const DBError&) {}
    virtual void OnLastErrorChange() {}
    /// Commit Transaction reverted the transaction, for `error`, which arose at `where`: a step that failed inside it,
    /// whether or not the script captured its errors, or the commit itself. Not for Revert Transaction.
    virtual void OnTransactionReverted(const DBError& /*error*/, const ScriptRuntimeModel::ErrorLocation& /*where*/) {}
    virtual void OnRunStateChange(bool /*pauseEnded*/) {}
    virtual void OnDebugStateChange();
    virtual void OnAllowAbortChange() {}
    virtual void OnStackChange() {}
    /// Is offered the result of each script that exits with one. True keeps it from the calling script.
    virtual bool OnFinalScriptResult(const DBData&) { return false; }
    /// The last frame is about to leave.
    virtual void OnScriptFinished() {}
    virtual void OnBeforeHalt() {}
    /// May change where a new window opens.
    virtual void OnNewWindow(CoordRect&, uint32_t /*givenParts*/, bool /*isCard*/) {}
    /// The tables that imports made in a script transaction have been kept, or removed.
    virtual bool OnTransactionTablesSettled(bool /*kept*/) { return true; }

private:
    using Frame = ScriptRuntimeModel::Frame;
    static const ScriptStep kNoStep;

    // The stack
    std::shared_ptr<LoadedScript> LoadScript(TFFileUser& file, const HBAbstractKey& script);
    DBError CheckScriptCall(TFWindowModel& window, const HBAbstractKey& script, bool isTrigger);
    void ScriptStackPush(ScriptStackElement& frame, bool atBottom);
    void ScriptStackPop();
    /// Makes the top frame the current one. Before and after every step, so it is quick when nothing changes.
    void ResetStackFrame() {
        ScriptStackElement* top = mModel.mStack.empty() ? nullptr : mModel.mStack.back().get();
        if (top != mModel.mCurrentFrame.get()) mModel.SetCurrentStackFrame(top);
    }
    void DoClearStack();
    /// The size of the stack when there is no current frame.
    size_t GetCurrentFrameIndex() const;
    void SaveRuntimeState(ScriptStackElement& frame, bool paused) const;
    /// Tells whether it was one of the script's own.
    bool EndPause();
    bool DeliverExitResult();
    void RemoveFrames(size_t first, size_t end);
    void CollectTriggerStates(size_t first, size_t end);
    void UpdateTriggerOnStack();
    void DropActiveTriggers();
    /// Open, and in reach if it is hosted.
    static bool IsAvailable(const DBFileUser& file);
    /// For a frame without a window of its own.
    TFWindowModel* FindWindow(bool openIfNone);

    // One step
    bool IsEditing();
    void Execute();
    DBError CheckStepCanRun();
    bool RunControlStep();
    DBError RunStep(bool& errorReported);
    DBError DispatchStep_Private(bool& errorReported);
    DBError DispatchToWindow(TFWindowModel& window, bool& errorReported);
    DBError DispatchToRecords(TFWindowModel& window);
    DBError DoCommitRecord();
    void PreExecute() { OnPreExecute(); }
    void PostExecute();
    void PostStepCleanup(DBError& error, bool errorReported, bool controlStep);
    void ReportStepError(DBError& error);
    /// Fails the step by the first calculation of it that failed, if any, as a step that returns the error would.
    void ReportCalculationFailure();
    void ClearLastError();
    void ClearCurrentStep();
    bool SolveCondition();
    bool IsLookingForBranch() const;
    uint32_t GetJumpIndex() const;
    void JumpAhead(int64_t nextStep);
    void EndLoopDeferral();

    bool IsSkippingToCommit() const;
    DBError FinishTransaction(TFWindowModel& window, bool commit);
    void ExplainTransactionEnd(bool commit, const DBError& result) const;
    void RevertAndCloseTransaction();
    void SettleImports(TFWindowModel& window, bool kept);
    DBError ChangeOwnPassword(const unistring& oldPassword, const unistring& newPassword);
    /// The open file that the step names, or without a file reference the script's own.
    std::shared_ptr<TFFileUser> FindFileOfStep() const;
    DBError SolveSetFieldTarget(TFWindowModel& window, DBFieldSpec& field);
    DBError PasteFileValue(DBGetId id);
    DBError InsertValue(TFWindowModel& window, DBData& value, bool replaceField);
    /// The map that holds the variable: the file's globals, or the locals of the script frame in force.
    DBVarMap* GetVariables(const DBVarMap::Key& key) const;
    /// Moves `value` into the variable, in the file's locale.
    void StoreVariable(DBVarMap& variables, const DBVarMap::Key& key, DBData&& value,
                       DBVarMap::Slot* slot = nullptr) const;

    // Data files
    using TargetType = VariableStore::TargetType;
    ScriptRuntimeFIDs& GetDataFiles();
    DBError RunDataFileStep(StepId id, const UniversalPath& path, const DBData& fileID, const DBData& second,
                            TargetType target, const DBFieldSpec& field, TFWindowModel* window);
    DBError StoreDataFileResult(TargetType target, const DBFieldSpec& field, TFWindowModel* window);
    DBError ReadDataFileSource(TargetType source, const DBFieldSpec& field, TFWindowModel* window, bool& isText);
    DBError ReadDataFile(File& file, const DBData& amount, TFWindowModel* window);
    static std::vector<char> EncodeUTF16LE(std::u16string_view text);

    // URLs
    std::shared_ptr<DBVarMap> GetCurrentLocalVariables() const;
    DBError SendWithCertificateExceptions(const TFURLRequest& request, ITFURLConnectionDelegate& receiver, bool verify,
                                          const unistring& proxy);
    static DBError FinishDownload(const TFURLRequest& request, const DBBinaryDataReceiver& receiver,
                                  DBBinaryData* binary);

    // PDF documents
    DBError RegisterPDFDocument(TFFileUser& file, const unistring& id, std::shared_ptr<PDFSettings> settings,
                                const std::function<Error(PDFFileMerger&)>& begin);
    PDFFileMerger* FindPDFDocument(const unistring& id) const;
    bool IsPDFFromFile() const;
    unistring GetSourcePDFPassword();
    DBError FindSourcePDF(TFWindowModel& window, UniversalPath& source, UniversalPath& folder);
    DBError ReadSourcePDFValue(TFWindowModel& window, ByteBuffer& pdf);
    DBError ChoosePDFTarget(TFWindowModel& window, UniversalPath& target, UniversalPath& folder, bool& created);
    DBError ClosePDFToFile(TFWindowModel& window, UniversalPath& target, UniversalPath& folder);
    DBError ClosePDFToValue(TFWindowModel& window, const unistring& name);

    TFSession& mSession;
    DynamicTemplateXML_Director* mTemplateDirector = nullptr;
    ScriptRuntimeModel mModel;
    /// The scripts that have been called since the runtime last halted.
    std::map<std::pair<const DBFileUser*, HBAbstractKey>, std::shared_ptr<LoadedScript>> mLoadedScripts;

    std::atomic<bool> mRunning = false;
    std::atomic<bool> mKeepLooping = false;
    bool mStartPending = false;
    bool mPaused = false;
    bool mPausedByDebugger = false;
    bool mWaitingForStep = false;
    uint64_t mWaits = 0;
    bool mWaitAbandoned = false;
    bool mFilesNeedIdle = false;
    std::atomic<Tick> mPauseStart;
    double mPauseSeconds = kIndefinitePause;
    std::atomic<Tick> mLastCallTime;
    int mStepMode = kNotStepping;
    bool mDebuggerDisplayCurrent = false;

    bool mAllowAbort = true;
    bool mErrorCapture = false;
    bool mLeftPastTheLastRow = false;
    bool mScriptAnimation = false;
    int16_t mLastMessageChoice = 0;
    unistring mLLMTokensUsed;

    /// The running step, which lies in the list of mStepFrame; that list does not change while the frame lives. Between
    /// steps, one of id kNone.
    const ScriptStep* mStep = &kNoStep;
    /// The frame of the running step, which may leave the stack before the step ends, and what it has cached of it.
    /// DoNextStep keeps the frame alive while the step runs, and mWaitingStepFrame once it goes on after its handler.
    ScriptStackElement* mStepFrame = nullptr;
    Frame mWaitingStepFrame;
    StepCache* mStepCache = nullptr;
    StepId mPreviousStep = StepId::kNone;
    bool mInMediaPlayerStep = false;
    /// Whether the last If or Else If was true.
    bool mBranchTaken = false;
    /// The loops that hold back the notices of one window.
    int32_t mDeferringLoops = 0;
    uint32_t mDeferringWindowID = 0;
    bool mLoopDeferralDisabled = false;
    /// Where steps solve their calculations.
    DBData mScratch;
    /// The first error of a calculation that the step in hand solved.
    DBError mCalculationFailure;
    unistring mVariableName;
    FixPt mVariableRepetition;

    unistring mErrorDetail;
    std::unique_ptr<ScriptErrorLog> mErrorLog;

    std::unique_ptr<TriggerState> mActiveTrigger;
    bool mPerformingTriggerAction = false;
    bool mTriggerOnStack = false;

    std::unique_ptr<ScriptTransactionMgr> mTransaction;
    bool mTransactionAborts = true;
    bool mCommittingTransaction = false;

    /// Both are made on first use.
    std::shared_ptr<ScriptRuntimeFIDs> mDataFiles;
    /// For the reads of the data-file steps, so that small ones allocate nothing.
    static constexpr size_t kStepBufferSize = 256 * 1024;
    std::unique_ptr<char[]> mStepBuffer;
    std::shared_ptr<AsyncURLTasks> mAsyncTasks;
};

}  // namespace Zelto
