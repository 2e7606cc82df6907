#include "host/commands/Commands.h"

#include <vector>

#include <json/value.h>

#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "basekit/text/Text.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/calc/DBData.h"
#include "datacore/file/RecoverInfo.h"
#include "datacore/records/edit/DBTransaction.h"
#include "datacore/resource/DBLogger.h"
#include "engine/layout/DBByCustomOrderWithFolders.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/ScriptDDLGenerator.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFWindowModel.h"
#include "engine/web/css/LayoutStyleSheet.h"
#include "engine/web/data/ExecuteDAPI.h"
#include "host/HostError.h"
#include "host/HostScriptRuntime.h"
#include "host/HostSession.h"
#include "host/commands/StagedFile.h"
#include "strings/host.h"
#include "strings/storage.h"

namespace Zelto {

using namespace StringId;

namespace {

/// The log of a recovery, which passes on each line that tells of a problem at once and keeps every line for the log
/// beside the new file, written once that file is made: a recovery that fails leaves nothing new. What it tells of the
/// damaged file is for those who may read that file.
class RecoveryLog : public DBLogger {
public:
    RecoveryLog(const HostSession& session, const UniversalPath& path, const UniversalPath& damaged)
        : DBLogger(path), mSession(session) {
        LimitPermissions(File::GetPermissionsOf(damaged));
    }

    void LogString(const unistring& text, int code) override {
        mLines.push_back({GetCurrentItem(), text, code});
        if (code != 0) mSession.Notify(FormatLocalized(kHostErrorLine, {text, unistring::NumToString(code)}));
    }

    /// Writes the lines kept so far.
    void Write() {
        for (const Line& line : mLines) {
            SetCurrentItem(line.item);
            DBLogger::LogString(line.text, line.code);
        }
        mLines.clear();
        Flush();
    }

private:
    struct Line {
        unistring item;
        unistring text;
        int code;
    };

    const HostSession& mSession;
    std::vector<Line> mLines;
};

}  // namespace

Error PerformRequest(TFFileUser& file, DAPIRequest&& request, unistring& answer) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    DBData response;
    DAPIRequestNames names;
    ExecuteDAPIInternal(&file, std::move(request), response, &names);
    answer = response.GetAsUnistring();
    const Json::Value* json = response.GetAsConstJsonValue();
    if (!json) return Error::kUnknown;
    const Json::Value& message = (*json)["messages"][0];
    const Error code(static_cast<int>(unistring(message["code"].asString()).StringToNum()));
    if (!code) return {};
    const unistring reason(message["message"].asString());
    // The answer names no layout that is missing; the line names the first of the request's that the file lacks.
    if (code == Error::kLayoutMissing) {
        HBAbstractKey key;
        for (const unistring& layout : names.layouts) {
            if (!file.GetLayoutCatalog().GetKeyByName(layout, key)) {
                return HostError(code.GetCode(), kHostLayoutSubject, Unicode::QuotedInPart(layout), reason);
            }
        }
    }
    if (code == Error::kFieldMissing && !names.missingField.empty()) {
        return HostError(code.GetCode(), kHostFieldSubject, Unicode::QuotedInPart(names.missingField), reason);
    }
    return HostError(code.GetCode(), kHostRequestSubject, {}, reason);
}

/// The error with the first line of its detail: a step whose detail has more lines tells them after its own line.
Error WithFirstLineOfDetail(const Error& error) {
    const auto* words = error.GetExtendedError<ErrorString>();
    const unistring text = words ? words->GetText() : unistring();
    const size_t end = text.find(u'\r');
    if (end == unistring::npos) return error;
    return ErrorString(error.GetCode(), unistring(text.view().substr(0, end)));
}

Error RunScript(HostSession& session, TFFileUser& file, const unistring& script, const unistring& parameter,
                unistring& result) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    DBAuthenticationInfo credentials = session.GetAuthenticationInfo();
    // Whether the script itself is refused is known only while the file is open.
    const TFScriptCatalog& scripts = file.GetScriptCatalog();
    HBAbstractKey key;
    const bool refused = scripts.GetKeyByName(script, key) && !scripts.IsScriptFolder(key) &&
                         scripts.GetScriptAccess(key) == DBAccessLevel::kNone;
    const Error refusal = refused ? HostError::Refusal(file, kHostLacksScript, script) : Error();
    auto& runtime = static_cast<HostScriptRuntime&>(session.GetScriptRuntime());
    (void)runtime.TakeUncapturedFailures();
    const uint64_t committed = DBTransaction::GetRecordsCommittedOnThread();
    Error error = session.RunScriptAndClose(file.GetPath(), credentials, script, parameter, &result);
    // A step that the stop ended partway has said what it kept.
    if (session.IsAbortRequested() && error != Error::kUserCanceled) error = Error::kUserCanceled;
    // A stopped run says what its commits kept, as a stopped import does, so that the work is not done twice.
    if (const uint64_t kept = DBTransaction::GetRecordsCommittedOnThread() - committed;
        error == Error::kUserCanceled && kept > 0) {
        return HostError(Error::kUserCanceled, kHostScriptSubject, script,
                         FormatLocalized(kHostRunStoppedKept, {FormatCount(kRecordCount, kept)}));
    }
    result.ReplaceAllNewLines(u'\n');
    if (error == Error::kNoPrivilege && refusal) return refusal;
    // A script that goes on past a failed step without capturing its errors still fails the run, though its last
    // step succeeded: the steps' own lines tell which failed.
    if (const HostScriptRuntime::UncapturedFailures failed = runtime.TakeUncapturedFailures();
        failed.answered && error == failed.first) {
        const unistring reason = FormatLocalized(
            kHostStepsFailed, {FormatCount(kHostStepCount, failed.count), DBError(failed.first).GetErrorString()});
        return HostError(failed.first.GetCode(), kHostScriptSubject, script, reason);
    }
    return HostError::AboutAsSeen(kHostScriptSubject, script, WithFirstLineOfDetail(error));
}

Error EvaluateFormula(HostSession& session, TFFileUser& file, const unistring& formula, const unistring& layout,
                      unistring& result) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    TFWindowModel* window = nullptr;
    if (Error error = session.OpenLayout(file, layout, window)) return error;
    DBCalcFormula compiled(file);
    DBData value;
    Error error = compiled.Set(formula, window->GetLayout().GetTableAliasKey());
    if (!error) error = window->SolveCalculation(value, &compiled, 1, false);
    if (error) return HostError::About(kHostFormulaSubject, formula, error);
    result = value.GetAsUnistring();
    result.ReplaceAllNewLines(u'\n');
    return {};
}

Error WriteLayoutCSS(TFFileUser& file, const unistring& layout, unistring& css) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    TFLayoutCatalog& layouts = file.GetLayoutCatalog();
    HBAbstractKey key;
    Error error;
    if (!layouts.GetKeyByName(layout, key) || layouts.IsLayoutFolder(key)) {
        error = Error::kLayoutMissing;
    } else if (!layouts.HasAccessToMember(key)) {
        return HostError::Refusal(file, kHostLacksLayout, layout);
    } else {
        css = unistring(GetLayoutXWPCSS(TFLayout(layouts, key), {}));
    }
    return HostError::About(kHostLayoutSubject, layout, error);
}

Error ListScripts(TFFileUser& file, unistring& names) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    TFScriptCatalog& scripts = file.GetScriptCatalog();
    for (DBByCustomOrderWithFolders<TFScriptCatalog, TFScript> order(scripts); order.Next();) {
        const HBAbstractKey key = order.GetCurrentKey();
        if (order.GetCurrentFolderState() & DBCatalogMember::kFolderMarker || !scripts.HasAccessToMember(key)) continue;
        if (const unistring name = scripts.GetMemberName(key); name != u"-") names += name + u'\n';
    }
    return {};
}

Error ListScript(TFFileUser& file, const unistring& name, unistring& listing) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    TFScriptCatalog& scripts = file.GetScriptCatalog();
    HBAbstractKey key;
    Error error;
    if (!scripts.GetKeyByName(name, key) || scripts.IsScriptFolder(key)) {
        error = Error::kScriptMissing;
    } else if (!scripts.HasAccessToMember(key)) {
        return HostError::Refusal(file, kHostLacksScript, name);
    } else {
        listing = ScriptDDLGenerator(file, TFScript(scripts, key)).GetText();
        listing.ReplaceAllNewLines(u'\n');
    }
    return HostError::About(kHostScriptSubject, name, error);
}

Error CreateDatabase(HostSession& session, const UniversalPath& path) {
    StagingFolder::RemoveLeftoversBeside(path);
    if (Error error = session.Create(path)) return error;
    session.Notify(FormatLocalized(kHostCreated, {path.GetCommandLineFormat()}));
    return {};
}

Error RecoverDatabase(HostSession& session, const UniversalPath& damaged, const UniversalPath& target) {
    UniversalPath logPath = target;
    logPath.SetName(Localized(kHostRecoveryLogName));
    RecoveryLog log(session, logPath, damaged);
    RecoverInfo info(log);
    info.wait = session.GetFileWait().value_or(FileHandle::kReaderWait);
    Task task;
    StagingFolder::RemoveLeftoversBeside(target);
    if (Error error = session.Recover(damaged, target, task, info)) {
        // The damaged file is only read, so that a write that fails is the new file's.
        const bool written = error == Error::kDiskFull || error == Error::kCannotCreateFile || target.Exists();
        // Damage that recovery cannot get past is no reason to recover the file.
        if (!written && error == Error::kFileDamaged && !error.GetExtendedError<HostError>()) {
            return HostError(Error::kFileDamaged, kHostFileSubject, damaged.GetCommandLineFormat(),
                             Localized(kHostNotRecoverable));
        }
        return HostError::About(kHostFileSubject, (written ? target : damaged).GetCommandLineFormat(), error);
    }
    log.Write();
    session.Notify(FormatLocalized(
        kHostRecoverySummary,
        {target.GetCommandLineFormat(), FormatCount(kRowCount, info.copiedRows),
         FormatCount(kHostStretchCount, info.lostRanges), FormatCount(kItemCount, info.repairedCount)}));
    if (info.lostParts == 0) return {};
    return HostError(Error::kRecoveredInPart, kHostFileSubject, target.GetCommandLineFormat(),
                     FormatLocalized(kHostRecoveredInPart, {FormatCount(kHostPartCount, info.lostParts)}));
}

}  // namespace Zelto
