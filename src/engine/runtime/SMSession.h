#pragma once

#include "basekit/thread/Tick.h"
#include "engine/session/TFSession.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>

namespace Zelto {

class SMScriptRuntime;

/// A session without a user: it runs scripts to their end on the caller's thread, answers questions itself, and logs
/// each distinct script error at most once a minute.
class SMSession : public TFSession {
public:
    /// What GetScriptNames puts before the name of a folder, and of the entry that ends it.
    static constexpr char16_t kFolderStartMark = 0xE001;
    static constexpr char16_t kFolderEndMark = 0xE002;

    explicit SMSession(bool logErrors = false,
                       const DBAuthenticationInfo& credentials = DBAuthenticationInfo::sEmptyInfo);
    ~SMSession() override;

    /// Opens the file, lets its opening scripts run, runs the script and closes every file. Answers the error of
    /// opening, or else that of SMScriptRuntime::ExecuteScript.
    DBError RunScriptAndClose(const UniversalPath& file, DBAuthenticationInfo& credentials, const unistring& scriptName,
                              const unistring& parameter, unistring* result);
    /// Appends the names in the user's order.
    static DBError GetScriptNames(const UniversalPath& file, DBAuthenticationInfo& credentials,
                                  std::list<unistring>& names, const unistring& sessionName = {});

    SMScriptRuntime& GetSMScriptRuntime() const;
    /// Returns when no script is left to run.
    virtual void CompleteScript();
    /// One round of all that an application does in idle time.
    virtual void Idle();
    /// From any thread. Scripts and long operations stop from then on, for good.
    void RequestAbort() { mAbortRequested = true; }
    bool IsAbortRequested() const { return mAbortRequested; }

    int ConfirmAction(const DBError& question, const AlertContext& context = {}) const override;

    /// Logs an error when it first arises, and counts it after that.
    virtual void LogOrCountError(int code, const unistring& message);
    /// Logs the errors that have been counted for a minute, or if `final` all. A subclass that overrides LogError
    /// flushes finally in its own destructor.
    void FlushErrorCache(bool final);

protected:
    /// Writes one line of the log. `code` may be followed by the number of times, as in "401 [9x]".
    virtual void LogError(const unistring& /*sessionName*/, const unistring& /*code*/, const unistring& /*message*/) {}
    /// The clock by which errors are counted.
    virtual Tick GetLogTime() const { return Tick::Now(); }

    DBError CreateFileUserObject(DBFile* file, HBFile* temporary, FileUserPtr& user) override;
    std::unique_ptr<ScriptRuntimeBase> CreateScriptRuntime() const override;

private:
    struct SMSessionCachedError {
        uint32_t repeats = 0;
        Tick lastLogged{};
    };
    /// By code and message.
    using ErrorCache = std::map<std::pair<int, unistring>, SMSessionCachedError>;

    /// Tells whether the entry can be forgotten.
    bool LogErrorWithCount(ErrorCache::value_type& entry, bool final);
    /// Closes every file; a record whose commit is refused as they close is reverted, never committed.
    void CloseFilesAfterScript();
    /// Reverts the record that each window still holds changed, and logs each with the refusal of its commit.
    void RevertRecordsLeftOpen(const DBError& refusal);

    const bool mLogErrors;
    std::atomic<bool> mAbortRequested = false;
    ErrorCache mErrorCache;
};

}  // namespace Zelto
