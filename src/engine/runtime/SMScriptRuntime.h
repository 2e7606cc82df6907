#pragma once

#include "basekit/thread/LongWaitMutex.h"
#include "engine/runtime/ScriptRuntimeBase.h"

namespace Zelto {

class SMSession;

/// The runtime of an SMSession. Nobody could resume a script here, so a pause without an end lasts a tenth of a second.
class SMScriptRuntime : public ScriptRuntimeBase {
public:
    explicit SMScriptRuntime(SMSession& session);

    /// Runs a script to its end in the file's default window, and answers its last error. `result` may be null, and is
    /// left alone when the script returns nothing. Fails with kWindowMissing, or as CallScript does; a script that was
    /// cancelled other than through the session gives kCommandUnknown. Scripts of other threads wait for this one
    /// to end, also while it waits for another process and has let go of the session (DBSession::OutsideWork), and
    /// are then refused as the session's work is (kInUse, kUserCanceled). They wait holding none of the session's
    /// work: a thread that holds it (TFSession::HoldWork) lets go of it meanwhile, as for another process.
    virtual DBError ExecuteScript(TFFileUser& file, const unistring& scriptName, const unistring& parameter,
                                  unistring* result);
    /// Returns when no script is left to run.
    void CompleteScript(unistring* result);

    /// A name that stands for the script with that key.
    static unistring EncodeScriptKey(const HBAbstractKey& script);
    /// KNull when there is no such script.
    static HBAbstractKey ConvertScriptNameToKey(const TFFileUser& file, const unistring& name);

    bool IsServerAbort() const override;
    void OnIdle() override;
    double GetPauseTime() const override;

protected:
    /// The runtime, for a script of ExecuteScript, and then the session's work, taken as ExecuteScript takes them. Both
    /// own nothing where either was refused, with the error in `refused`.
    struct ScriptTurn {
        std::unique_lock<LongWaitMutex> runtime;
        std::unique_lock<LongWaitMutex> work;
        bool IsHeld() const { return work.owns_lock(); }
    };
    ScriptTurn TakeScriptTurn(Error& refused);

    DBError DispatchStep(bool& errorReported) override;
    bool OnFinalScriptResult(const DBData& value) override;
    void CheckError(const DBError& error) override;

private:
    void WaitOutPause();
    unistring DescribeCurrentStep() const;

    SMSession& mHeadlessSession;
    unistring* mResult = nullptr;
    /// The stack id of the script that ExecuteScript has called; 0 for none.
    uint64_t mRunnerFrame = 0;
    /// Held by ExecuteScript from the start of its script to its end.
    LongWaitMutex mScriptTurn;
};

}  // namespace Zelto
