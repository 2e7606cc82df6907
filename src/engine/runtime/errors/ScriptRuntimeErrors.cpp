/*
 * Decides what a script sees as its last error and what is written to the error log. SetLastError
 * drops the runtime's internal signals, translates the remaining codes through MapError, stores
 * the result in the shared model with its location, refreshes the detail text and, if asked, has
 * LogErrorState write a line. The getters combine that stored state into the text shown for an
 * error, adding the transaction's location around a commit. Further predicates tell the runtime
 * which errors call for an alert or may not be suppressed. The code tables at the top drive most
 * of these decisions.
 */
#include "engine/runtime/ScriptRuntimeBase.h"

#include <algorithm>

#include "basekit/core/ErrorString.h"
#include "basekit/process/Debug.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/file/DBLockMgr.h"
#include "datacore/security/DBAuthenticationInfo.h"
#include "datacore/store/DBFileError.h"
#include "engine/runtime/errors/ScriptErrorLog.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFWindowModel.h"
#include "strings/scripts.h"

namespace Zelto {

// The last error: which errors become it, under what code, with what detail, and how it is logged.

namespace {

using enum ErrorCodes::Code;

/// From here on, codes are the engine's own rather than the storage engine's, apart from those that scripts raise.
constexpr int kFirstInternalCode = 3000;
// Both ends belong to the range: 5000 and 5499 are custom codes, 5500 is not.
constexpr int kFirstCustomCode = 5000;
constexpr int kLastCustomCode = 5499;

struct Translation {
    ErrorCodes::Code from;
    ErrorCodes::Code to;
    const char* debugCase = nullptr;
};

// Applied once, not repeatedly, so no target code should also appear as a source. Keeping to that
// lets an error be mapped twice with the same outcome, as happens when LogErrorState maps a last
// error that SetLastError has already mapped.
constexpr Translation kTranslations[] = {
    {kSourceLoginFailed, kInvalidAccountOrPassword},
    {kImportSourceEmpty, kImportOrderInvalid},
    {kImportMatchFieldsMissing, kImportOrderInvalid},
    {kOperationAbandoned, kCommandUnavailable},
    {kWindowUnavailable, kCommandUnavailable},
    {kActionUnavailable, kCommandUnavailable},
    {kMemoFileMissing, kFileMissing, "kErr_MemoFileMissing"},
    {kRelatedRepetitionsNotSupported, kRepeatingFieldsNotSupported},
    {kImportXMLUnreadable, kXMLParseFailed},
    {kImportFieldNotModifiable, kFieldNotModifiable},
    {kODBCDataSourceUsage, kFileMissing, "kODBCDataSourceUsageError"},
    {kImportTranslatorMissing, kTranslatorMissing},
    {kWorkbookUnreadable, kUnsupportedWorkbookVersion},
    {kResourceFileMissing, kInstallationDamaged},
    {kPrintJobFailed, kPrintFailed},
    {kQuickFindNoMatch, kNoRecordsMatch},
    {kMatchingFindNoMatch, kNoRecordsMatch},
    {kQuickFindEmpty, kFindCriteriaEmpty},
    {kQuickFindNoFields, kFieldMissing},
    {kNoUsableFields, kFieldMissing},
    {kUpdateMatchFieldMissing, kMatchFieldMissing},
    {kHostConnectionClosed, kHostDisconnected},
    {kImportNotAllowed, kImportExportNotAllowed},
    {kExportNotAllowed, kImportExportNotAllowed},
};
/// A disk that failed a write has codes of the base library, which name no published case: a script sees the published
/// code nearest to each.
constexpr Translation kDiskFailureTranslations[] = {
    {kFileTooLarge, kDiskFull},
    {kWriteFailed, kCannotOpenFile},
};
// Kept out of the table because it depends on more than the code: MapError applies it only when
// the attached file error says the file was not found.
constexpr Translation kFileNotFoundTranslation{kCannotOpenFile, kFileMissing, "kCannotOpenFile and fileErrorNumber"};

constexpr ErrorCodes::Code kErrorsToConfirm[] = {
    kOutOfMemory,           kCommandUnknown, kFileMissing,      kScriptMissing,
    kSortFieldAccessDenied, kFileLocked,     kSortOrderInvalid, kReplaceCriteriaInvalid,
    kCannotOpenFile,        kDiskFull,       kDiskLocked,       kFilesStillOpen,
};

/// An export with a dialog shows these even while errors are captured.
constexpr ErrorCodes::Code kExportErrorsToShow[] = {
    kRecordAccessDenied, kCannotCreateFile,  kCannotCreateTempFile, kCannotOpenReadOnly,
    kFileDamaged,        kPrivilegesDamaged, kTempFileNotOpenable,  kFilesStillOpen,
};

/// What the runtime tells itself of a step, which never becomes the last error: a step deferred behind a trigger, one
/// that goes on later, one that needs an active field and has none. Every other code that a step's work meets does, so
/// that the step fails for it and an open transaction is reverted.
constexpr ErrorCodes::Code kRuntimeSignals[] = {kDeferredByTrigger, kStepContinues, kNoActiveField};

/// The detail of a refused commit that left its record open, which the next step that commits it meets again.
class RecordStillOpen : public ExtendedError {
public:
    // Carries the refusal's own code, so the detail and the error built around it in
    // NameRecordStillOpen agree.
    explicit RecordStillOpen(ErrorCodes::Code refusal) : ExtendedError(refusal) {}
    unistring GetText() const override { return Localized(StringId::kRecordStillOpenRefused); }
};

bool IsAmong(std::span<const ErrorCodes::Code> codes, const DBError& error) {
    return std::ranges::find(codes, error.GetCode()) != codes.end();
}

// The result has only the new code; any detail attached to the original error is not carried over.
// The debug text ends in a fixed kFileMissing, so an entry with a debugCase should translate to
// that code.
DBError Translate(const Translation& translation) {
    if (translation.debugCase) {
        Debug::Print(Debug::kDiagnostics)
            << "ScriptRuntimeBase::MapError - " << translation.debugCase << " case - kFileMissing";
    }
    return translation.to;
}

unistring Numbered(const unistring& name, int number) { return name + u" [" + unistring::NumToString(number) + u']'; }

// A script gives its name and catalog index, such as "Invoice [7]". A frame without a script comes
// from a button or a menu item; it is put in angle brackets and numbered -1, which cannot be
// mistaken for an index.
unistring DescribeFrame(const ScriptStackElement& frame) {
    if (const TFScript* script = frame.GetScript()) {
        return Numbered(script->GetName(), script->GetScriptCatalog().GetScriptIndex(script->GetKey(), true));
    }
    const unistring origin = frame.IsFromLayoutButton() ? Localized(StringId::kFrameButton) + u": " + frame.GetName()
                                                        : Localized(StringId::kFrameMenuItem);
    return Numbered(u'<' + origin + u'>', -1);
}

int GetLineNumber(const ScriptStepListIter* steps) {
    if (!steps) return 1;
    return steps->GetCurrentStep() ? steps->GetCurrentIndex() + 1 : 0;
}

}  // namespace

bool ScriptRuntimeBase::IsCustomError(const DBError& error) {
    return error.GetNumber() >= kFirstCustomCode && error.GetNumber() <= kLastCustomCode;
}

// Changes only a cancel whose detail carries a different code, meaning the commit was refused for
// that reason. The refusal's code then replaces the cancel; a plain cancel and all other errors
// come back as they were.
DBError ScriptRuntimeBase::NameRecordStillOpen(const DBError& error) {
    const ExtendedError* refusal = error == kUserCanceled ? error.GetExtendedError() : nullptr;
    if (!refusal || refusal->GetCode() == kUserCanceled) return error;
    return {refusal->GetCode(), new RecordStillOpen(refusal->GetCode())};
}

unistring ScriptRuntimeBase::DescribeStepErrorDetail(const DBError& error) {
    // Tested before the cancel because such an error bears the refusal's code, not kUserCanceled.
    // The cast of a null detail simply yields null.
    if (const auto* open = dynamic_cast<const RecordStillOpen*>(error.GetExtendedError())) return open->GetText();
    // A step that a stop ended partway says what it kept.
    if (const auto* kept = error == kUserCanceled ? error.GetExtendedError<ErrorString>() : nullptr) {
        return kept->GetText();
    }
    return {};
}

bool ScriptRuntimeBase::IsScriptVisibleError(const DBError& error) { return !IsAmong(kRuntimeSignals, error); }

DBError ScriptRuntimeBase::MapError(const DBError& error) const {
    if (!error) return {};
    const auto* found = std::ranges::find(kTranslations, error.GetCode(), &Translation::from);
    if (found != std::end(kTranslations)) return Translate(*found);
    // Reached only by codes outside the table. A kCannotOpenFile without a file error, or with one
    // of another kind, keeps its code.
    const DBFileError* file = error == kCannotOpenFile ? DBFileError::Retrieve(error) : nullptr;
    return file && file->GetFileError() == kFileNotFound ? Translate(kFileNotFoundTranslation) : error;
}

bool ScriptRuntimeBase::SharedErrorsThatCauseConfirmAlert(const DBError& error) const {
    return IsAmong(kErrorsToConfirm, error);
}

bool ScriptRuntimeBase::NeverSuppressError(const DBError& error) const {
    // Codes from 3000 up must be shown, except the custom range: 3000 gives true, while 5200 goes
    // on to the export test below.
    if (error.GetNumber() >= kFirstInternalCode && !IsCustomError(error)) return true;
    return IsAmong(kExportErrorsToShow, error) && mStep->Id() == StepId::kExportRecords &&
           !mStep->Has(StepFlag::kNoInteract);
}

void ScriptRuntimeBase::SetLastError(const DBError& error, bool log, bool force) {
    // Without a running script the last error is left alone, unless the caller forces the change.
    if (!mRunning && !force) return;
    if (!error) return ClearLastError();
    if (const auto* disk = std::ranges::find(kDiskFailureTranslations, error.GetCode(), &Translation::from);
        disk != std::end(kDiskFailureTranslations)) {
        // Calls itself once at most, since neither target is a source in the disk table. The new
        // error has only a code, so a failed write arrives as kCannotOpenFile without the
        // original's detail.
        return SetLastError(DBError(disk->to), log, force);
    }
    // Returning here leaves the previous last error in place; a signal does not clear it.
    if (!IsScriptVisibleError(error)) return;
    const DBError mapped = MapError(error);
    // A cancel does not overwrite an error already recorded, so the script still sees the earlier
    // cause. It is stored if there was no error or the caller forces it.
    if (mapped != kUserCanceled || !GetLastError() || force) {
        mModel.SetLastError(mapped);
        if (mapped) mModel.SetLastErrorLocation(*this);
        SetLastODBCError(mapped);
        OnLastErrorChange();
    }
    if (log && GetLastError()) LogErrorState();
}

/// The outcome of most steps, which has nothing to translate, locate or log.
void ScriptRuntimeBase::ClearLastError() {
    // The stored location is not reset here, which is why GetLastErrorLocation checks for an error
    // before it returns one.
    mModel.SetLastError({});
    // Without an error, the only detail is that of a certificate error that was waiting for one.
    if (mModel.mCertificateError || !mErrorDetail.empty()) SetLastODBCError({});
    OnLastErrorChange();
}

void ScriptRuntimeBase::SetLastODBCError(const DBError& error) {
    mErrorDetail.clear();
    // The sources are tried in order: text carried by the error itself, then a waiting certificate
    // error, then the path of a plug-in that failed. While the first applies, the certificate
    // error goes on waiting for a later call.
    if (error && (error.GetExtendedError<ErrorString>() || DBLockError::Retrieve(error))) {
        mErrorDetail = error.GetExtendedError()->GetText();
    } else if (mModel.mCertificateError) {
        // The exchange empties the waiting error as it is read, so it supplies the detail only
        // once.
        mErrorDetail = ErrorString(std::exchange(mModel.mCertificateError, {})).GetText();
    } else if (error == kPluginLoadFailed || error == kPluginInstallFailed) {
        const DBFileError* file = DBFileError::Retrieve(error);
        if (file) mErrorDetail = file->GetMessage() + u" [" + file->GetPath().GetUserEntryFormat() + u']';
    }
}

unistring ScriptRuntimeBase::GetLastErrorDetail() const {
    // The transaction's location is added both while the commit step is current and in the step
    // right after it, where a script would ask for the detail. If both texts exist, a carriage
    // return separates them.
    const bool atCommit = mPreviousStep == StepId::kCommitTransaction || mStep->Id() == StepId::kCommitTransaction;
    const unistring location = atCommit ? GetLastTransactionError() : unistring();
    if (location.empty()) return mErrorDetail;
    return mErrorDetail.empty() ? location : location + u'\r' + mErrorDetail;
}

unistring ScriptRuntimeBase::GetLastErrorLocation() const {
    return GetLastError() ? mModel.GetLastErrorLocation().GetString() : unistring();
}

unistring ScriptRuntimeBase::GetLastTransactionError() const {
    return mModel.GetTransactionErrorLocation().GetString();
}

DBError ScriptRuntimeBase::DoSetErrorLogging() {
    if (!ScriptErrorLog::IsAvailable()) return kCommandUnavailable;
    const TFFileUser& file = *GetFileUser();
    // Full access for the running script or global access for the file is enough; the check covers
    // switching the log off as well as on.
    if (!IsRunningWithFullAccess() && !file.HasGlobalAccess()) return kNoPrivilege;
    if (mStep->Has(StepFlag::SetErrorLogging::kOn)) {
        mErrorLog->Enable(file, mStep->Has(StepFlag::kCalculation) ? GetStepCalculation(0) : nullptr);
    } else {
        mErrorLog->Disable(file);
    }
    return {};
}

void ScriptRuntimeBase::LogErrorState() {
    const TFFileUser* file = GetFileUser();
    // An error forced outside a running script can become the last error but is not logged, and
    // neither is one in a file that has not enabled logging.
    const ScriptErrorLog::PerFileLogStatus* status = file && mRunning ? mErrorLog->GetStatus(*file) : nullptr;
    if (!status) return;
    const DBError error = MapError(GetLastError());
    if (!error || !IsScriptVisibleError(error)) return;

    unistring line;
    const auto addColumn = [&](unistring text) {
        // A tab inside a name would shift all later columns, so "A", tab, "B" is written as "A B".
        text.ReplaceAll(u'\t', u' ');
        line += u'\t' + text;
    };
    addColumn(u'@' + file->GetSessionIdentifier());
    addColumn(file->GetPath().GetName());
    addColumn(file->GetAuthenticationInfo().GetUserName());
    addColumn(DescribeFrame(*GetCurrentStackFrame()));
    addColumn(Numbered(mStep->GetName(), GetLineNumber(GetCurrentStepList())));
    addColumn(unistring::NumToString(error.GetNumber()));
    // An extra column after those named in the header, added only if the file has a calculation
    // and a window is there to solve it in.
    if (const TFWindowModel* window = status->calculation ? GetWindow(false) : nullptr) {
        DBData value;
        const DBError failure = window->SolveCalculation(value, status->calculation.get(), 1, false);
        // A failed calculation does not stop the line: its error number follows the value in
        // braces, as in "x {102}".
        addColumn(failure ? value.GetAsUnistring() + u" {" + unistring::NumToString(failure.GetNumber()) + u'}'
                          : value.GetAsUnistring());
    }
    mErrorLog->Write(line);
}

}  // namespace Zelto
