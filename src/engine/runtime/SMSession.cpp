/*
 * Runs a script of a file with nobody at the screen: the file is opened, its opening scripts
 * finish, the named script runs, and all files are closed, if need be by reverting records that
 * block the close. Scripts advance through Idle, which the script runtime calls until it is no
 * longer busy. Errors are logged when first seen and counted after that; Idle writes the counts at
 * intervals and the destructor writes what is left.
 */
#include "engine/runtime/SMSession.h"

#include "basekit/core/ScopedSetter.h"
#include "basekit/process/Debug.h"
#include "basekit/thread/Thread.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/runtime/SMFileUser.h"
#include "engine/runtime/SMScriptRuntime.h"
#include "engine/runtime/SMTaskHandler.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFWindowModel.h"
#include "strings/scripts.h"

namespace Zelto {

namespace {

constexpr uint32_t kSecondsBetweenLogLines = 60;
/// The answer that leaves a layout as it is.
constexpr int kDeclined = 2;

void PrintFailure(const char* what, const DBError& error) {
    Debug::Print(Debug::kScriptErrors) << "RunScript: " << what << " error " << error << ", " << error.GetErrorString();
}

}  // namespace

SMSession::SMSession(bool logErrors, const DBAuthenticationInfo& credentials)
    : TFSession(credentials), mLogErrors(logErrors) {
    SetKind(Kind::kHeadless);
}

SMSession::~SMSession() {
    // Passing true writes the repeats still pending, however recent their last line is.
    FlushErrorCache(true);
    Shutdown();
}

DBError SMSession::CreateFileUserObject(DBFile* file, HBFile* temporary, FileUserPtr& user) {
    user = SMFileUser::Create(*this, file, temporary);
    return {};
}

std::unique_ptr<ScriptRuntimeBase> SMSession::CreateScriptRuntime() const {
    // The runtime keeps a reference to this session and calls Idle on it, which a const session
    // would not allow.
    return std::make_unique<SMScriptRuntime>(const_cast<SMSession&>(*this));
}

// The cast relies on CreateScriptRuntime making an SMScriptRuntime; change both together.
SMScriptRuntime& SMSession::GetSMScriptRuntime() const { return static_cast<SMScriptRuntime&>(GetScriptRuntime()); }

void SMSession::CompleteScript() { GetSMScriptRuntime().CompleteScript(nullptr); }

void SMSession::Idle() {
    ProcessNotifications();
    ProcessFunctions();
    // Each round serves one more window.
    for (size_t rounds = GetWindowCount() + 1; rounds > 0; --rounds) OnIdle(false);
    FlushErrorCache(false);
}

int SMSession::ConfirmAction(const DBError& question, const AlertContext& context) const {
    if (question != Error::kAskSaveLayoutChanges) return TFSession::ConfirmAction(question, context);
    // A caller may wait for the answer in its continuation instead of the return value, so both
    // get it.
    if (context.continuation) context.continuation(kDeclined);
    return kDeclined;
}

DBError SMSession::RunScriptAndClose(const UniversalPath& path, DBAuthenticationInfo& credentials,
                                     const unistring& scriptName, const unistring& parameter, unistring* result) {
    // Used only when the thread has no handler yet. It is declared before the scope that installs
    // it, and so outlives that.
    SMTaskHandler ownHandler(*this);
    TaskHandler* const threadHandler = Thread::CurrentThread().GetTaskHandler();
    const ScopedTaskHandler handler(threadHandler ? threadHandler : &ownHandler);
    // Opening and closing are done on the caller's behalf, and run the file's scripts as they would for a user.
    ScriptRuntimeModel& model = GetScriptRuntime().GetModel();
    // Stays in force until the function returns, so it covers the closing below as well.
    const ScopedSetter<bool> triggers(true, model.GetUserTriggersEnabled(),
                                      [&](bool enabled) { model.SetUserTriggersEnabled(enabled); });

    FileUserPtr file;
    DBError error = OpenFileUser(path, file, credentials);
    if (error) {
        PrintFailure("open", error);
    } else {
        auto& engineFile = static_cast<TFFileUser&>(*file);
        // Scripts started by the new window have to end before the requested one is called. If no
        // window opens, ExecuteScript finds out itself and answers kWindowMissing.
        if (OpenWindow(engineFile)) CompleteScript();
        error = GetSMScriptRuntime().ExecuteScript(engineFile, scriptName, parameter, result);
    }
    // Let go of first, so that this pointer does not hold on to the file while all files are being
    // closed.
    file.reset();
    // Runs after a failed open too. Its own failures are only printed; the caller gets the error
    // of the open or of the script.
    CloseFilesAfterScript();
    return error;
}

void SMSession::CloseFilesAfterScript() {
    DBError error = CloseAllFileUsers();
    if (!error) return;
    if (error == Error::kDeferredByTrigger) {
        // The closing commit asked the record's trigger again: once it has allowed the close, the files are closed.
        CompleteScript();
        // Files still open once the scripts have ended count as a refusal by the trigger.
        if (GetOpenFileUsers().empty()) return;
        error = Error::kCanceledByTrigger;
    }
    // Switched off before the reverting and the second close, so that no trigger can refuse them
    // again.
    GetScriptRuntime().SetMasterTriggerSwitch(false);
    // A commit that validation refused comes back canceled, with the refusal as its detail, whose words are told.
    RevertRecordsLeftOpen(ScriptRuntimeBase::NameRecordStillOpen(error));
    if ((error = CloseAllFileUsers())) PrintFailure("close", error);
}

void SMSession::RevertRecordsLeftOpen(const DBError& refusal) {
    ForEachWindowDo([&](TFWindowModel& window) {
        // Windows without pending changes are passed over, so the log names only records that lost
        // something.
        if (!window.GetTransaction().HasChanges()) return;
        // The table and record are read for the message while the record is still current, before
        // anything is aborted.
        const DBCursor& cursor = window.GetCursor();
        const unistring table = window.GetFileUser().GetTableAliasCatalog().GetMemberName(cursor.GetTableKey());
        const unistring record = unistring::NumToString(static_cast<int64_t>(cursor.GetRecordId()));
        if (window.GetDataEntryModel().Abort(false)) window.GetTransaction().Abort();
        LogOrCountError(refusal.GetNumber(), FormatLocalized(StringId::kRecordRevertedAtClose, {record, table}));
    });
}

DBError SMSession::GetScriptNames(const UniversalPath& path, DBAuthenticationInfo& credentials,
                                  std::list<unistring>& names, const unistring& sessionName) {
    // The listing uses a session of its own and opens no window. The file pointer is declared
    // after the session and so is released before it.
    TFSession session;
    if (!sessionName.empty()) session.SetSessionName(sessionName);
    FileUserPtr file;
    if (DBError error = session.OpenFileUser(path, file, credentials)) return error;

    TFScriptCatalog& scripts = static_cast<TFFileUser&>(*file).GetScriptCatalog();
    DBByCustomOrderWithFolders<TFScriptCatalog, TFScript> order(scripts);
    while (order.Next()) {
        unistring& name = names.emplace_back(scripts.GetMemberName(order.GetCurrentKey()));
        const uint64_t folder = order.GetCurrentFolderState();
        if (folder & DBCatalogMember::kFolderStart) name.insert(0, 1, kFolderStartMark);
        // Inserted after the start mark, so an entry with both flags reads end mark, start mark,
        // name.
        if (folder & DBCatalogMember::kFolderEnd) name.insert(0, 1, kFolderEndMark);
    }
    return {};
}

// The log

void SMSession::LogOrCountError(int code, const unistring& message) {
    if (!mLogErrors) return;
    // The key is the code together with the message, so the same code with another text is logged
    // and counted on its own.
    const auto [entry, isNew] =
        mErrorCache.try_emplace({code, message}, SMSessionCachedError{.lastLogged = GetLogTime()});
    if (isNew) return LogError(GetSessionName(), unistring::NumToString(code), message);
    ++entry->second.repeats;
    // The result can be ignored: with a repeat just counted and final false, it never asks for the
    // entry to be erased.
    LogErrorWithCount(*entry, false);
}

// Returns whether the entry can be erased. An error logged at 0 seconds and repeated at 10 and 20
// gets one line with "[2x]" at the first check from 60 on, and its entry stays. If the next 60
// seconds bring no repeat, the entry goes without a line, and a later occurrence is logged at once
// as new.
bool SMSession::LogErrorWithCount(ErrorCache::value_type& entry, bool final) {
    SMSessionCachedError& cached = entry.second;
    if (!final && Tick::DiffSecs(GetLogTime(), cached.lastLogged) < kSecondsBetweenLogLines) return false;
    if (cached.repeats == 0) return true;
    unistring code = unistring::NumToString(entry.first.first);
    // A single repeat is written like a first occurrence, without a count.
    if (cached.repeats > 1) code += u" [" + unistring::NumToString(cached.repeats) + u"x]";
    LogError(GetSessionName(), code, entry.first.second);
    // Starts a new interval and sets the count back to its default.
    cached = {.lastLogged = GetLogTime()};
    return final;
}

void SMSession::FlushErrorCache(bool final) {
    for (auto entry = mErrorCache.begin(); entry != mErrorCache.end();) {
        // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
        entry = LogErrorWithCount(*entry, final) ? mErrorCache.erase(entry) : std::next(entry);
    }
}

}  // namespace Zelto
