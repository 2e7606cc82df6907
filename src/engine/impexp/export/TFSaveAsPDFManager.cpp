/*
 * Carries one PDF save from the step's options to the delivered document. The options and the
 * target are settled first, then the page range is checked, and only then does the rendering hook
 * run, so a bad target or range costs no rendering. A file target is rendered straight to mPath,
 * while the field, variable and open-PDF targets take the bytes from mOutput afterwards. The hooks
 * that choose a file may change the settings, the print options and the record choice, which is
 * why these travel by reference.
 */
#include "engine/impexp/export/TFSaveAsPDFManager.h"

#include <algorithm>

#include "basekit/io/File.h"
#include "basekit/process/ApplicationInfo.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/records/cursor/DBCursor.h"
#include "datacore/schema/DBField.h"
#include "datacore/store/DBFileError.h"
#include "engine/impexp/export/ExportOutput.h"
#include "engine/impexp/export/StepTarget.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/PDFSettings.h"
#include "engine/script/options/PrintSettingsCommon.h"
#include "engine/session/TFWindowModel.h"
#include "strings/export.h"

namespace Zelto {
namespace {

namespace Place = StepChoice::PDFPlace;
constexpr int16_t kMaxPage = 32767;
constexpr const char16_t* kExtension = u".pdf";

// Clamping before the cast keeps a large number from wrapping: 40000 becomes 32767, where a bare
// cast to 16 bits would give a negative page.
int16_t ToPage(int64_t number) { return static_cast<int16_t>(std::clamp<int64_t>(number, -kMaxPage, kMaxPage)); }

// The offset is one less than the first page number, so numbering from 1 gives 0 and numbering
// from 5 gives 4. Widening to 64 bits comes before the subtraction, so the smallest setting cannot
// overflow.
void TakePages(const PDFSettings& settings, PrintSettingsCommon& print) {
    print.SetPageNumberingOffset(ToPage(int64_t{settings.numberPagesFrom} - 1));
    print.SetPrintAllPages(settings.allPages);
    if (settings.allPages) return;
    print.SetFirstPage(ToPage(settings.firstPage));
    print.SetLastPage(ToPage(settings.lastPage));
}

// An offset of 32767 is refused, which is also what ToPage yields for larger ones: numbering from
// 32767 passes with 32766, and from 32768 it fails. The range counts only when not all pages are
// printed; pages 3 to 3 pass, 5 to 3 and 0 to 3 do not.
bool HasValidPages(const PrintSettingsCommon& print) {
    if (print.GetPageNumberingOffset() >= kMaxPage) return false;
    return print.GetPrintAllPages() || (print.GetFirstPage() > 0 && print.GetFirstPage() <= print.GetLastPage());
}

/// Whether the file can be written, or else made. It is left as it was.
DBError TryTarget(const UniversalPath& path) {
    File file(path);
    if (File::Exists(path)) {
        if (file.Open(File::Permission::kReadWrite)) return DBFileError(Error::kCannotOpenFile, path);
    } else if (DoCreateFile(file, false)) {
        return DBFileError(Error::kCannotCreateFile, path);
    }
    return {};
}

}  // namespace

bool TFSaveAsPDFManager::ScriptHasFilePath(ScriptRuntimeBase& runtime) {
    return !IgnoreScriptFilePath(runtime) && runtime.GetCurrentStep().Has(StepFlag::kPath);
}

DBError TFSaveAsPDFManager::PerformSaveAsPDF() {
    ScriptRuntimeBase& runtime = mWindow.GetScriptRuntime();
    const ScriptStep& step = runtime.GetCurrentStep();
    PrintSettingsCommon print;
    // Stays in force when TakePages is skipped or returns early for all pages.
    print.SetLastPage(kMaxPage);
    print.SetCollate(false);
    PDFSettings settings;
    settings.autoOpen = GetOpenAfterCreateFlag();
    settings.createEmail = GetCreateEmailAttachmentFlag();
    if (step.Has(StepFlag::kRestore)) {
        settings.LoadFromCurrentScriptStep(runtime);
        TakePages(settings, print);
    }
    // A separate copy, which the file hooks may change; the renderer receives this one beside the
    // settings.
    uint16_t records = settings.records;

    // Any other place stands for the open PDF.
    const int32_t target = runtime.IsExecutingStep()
                               ? step.GetListValueOr(runtime.GetStepList(), StepSlot::PDFFile::kSaveType, Place::kFile)
                               : Place::kFile;
    settings.appendToExisting = target == Place::kFile && step.Has(StepFlag::kOption);
    DBError error;
    if (target == Place::kFile) {
        error = GetSaveAsPDFFile(runtime, settings, records, print);
    } else if (target == Place::kTarget) {
        error = SolveFieldTarget(runtime);
    } else if (!runtime.PDFMergerIsActivePDFExist()) {
        error = Error::kNoPDFOpen;
    }
    // Checked after the target was settled, since a dialog may have changed the pages by then.
    if (!error && !HasValidPages(print)) error = Error::kCommandInvalid;
    if (!error) {
        const PageFormatCommon& format = mWindow.GetFileUser().GetPageFormatCommon();
        error = DoPDFFeatureOperation_imp(settings, format, print, records, nullptr, target == Place::kFile);
    }
    if (error) return error;

    if (target == Place::kFile) return DeliverFile(runtime, settings);
    if (target == Place::kTarget) return DeliverToField(runtime);
    // The permissions password takes precedence, and the open password serves when that one is
    // empty.
    const unistring& password =
        settings.permissionsPassword.empty() ? settings.openPassword : settings.permissionsPassword;
    return runtime.PDFMergerAppendPDFContent(mOutput, password);
}

DBError TFSaveAsPDFManager::GetSaveAsPDFFile(ScriptRuntimeBase& runtime, PDFSettings& settings, uint16_t& records,
                                             PrintSettingsCommon& print) {
    const ScriptStep& step = runtime.GetCurrentStep();
    const bool showDialog = !step.Has(StepFlag::kNoInteract);
    UniversalPathList candidates;
    if (ScriptHasFilePath(runtime)) candidates = GetStepTargets(runtime, mWindow.GetFileUser(), kExtension);
    UniversalPath parent;
    FindOptions options;
    // The hook receives the candidates by reference and may alter them, so it has to run before
    // they are searched below.
    SetParentPath(runtime, candidates, parent, options.filter);
    mNewAppendTarget = false;
    if (!ScriptHasFilePath(runtime)) {
        mPath = parent;
        return SpecifySaveAsPDFFile(mPath, settings, records, print, showDialog);
    }

    options.createFolders = StepCreatesFolders(runtime);
    DBError result = settings.appendToExisting ? FindAppendTarget(candidates, parent, options.filter, settings)
                                               : CreateStepTarget(candidates, parent, options, mPath);
    settings.autoOpen = step.Has(StepFlag::kAutoOpen);
    settings.createEmail = step.Has(StepFlag::kCreateEmail);
    if (showDialog && ApplicationInfo::GetApplicationType() != ApplicationType::kServer) {
        // The hook runs even when the search failed and gets that result by reference, so it can
        // replace the error as well as the options.
        SpecifySaveAsPDFRuntimeDialog(settings, print, records, result);
    }
    return result;
}

DBError TFSaveAsPDFManager::FindAppendTarget(const UniversalPathList& candidates, const UniversalPath& parent,
                                             const FileFilter& filter, PDFSettings& settings) {
    for (const UniversalPath& candidate : candidates) {
        mPath = candidate;
        // A candidate is passed over when it cannot be made absolute, the filter refuses it, or it
        // can be neither opened for writing nor created. The first one that survives stays in
        // mPath.
        if (mPath.SetAbsoluteFrom(parent) || (filter && !filter(mPath)) || TryTarget(mPath)) continue;
        mNewAppendTarget = !File::Exists(mPath);
        // With no file to append to, the save turns into an ordinary one: appending is switched
        // off for the renderer, and IsNewAppendTarget reports the change.
        settings.appendToExisting = !mNewAppendTarget;
        return {};
    }
    return NameMissingTarget(candidates, parent, mPath);
}

void TFSaveAsPDFManager::SetParentPath(ScriptRuntimeBase&, UniversalPathList&, UniversalPath& parent,
                                       FileFilter& filter) {
    filter = mWindow.GetFileUser().GetDefaultFileFilter();
    parent = mWindow.GetFileUser().GetDefaultParentPath();
}

DBError TFSaveAsPDFManager::SpecifySaveAsPDFFile(UniversalPath& path, PDFSettings&, uint16_t&, PrintSettingsCommon&,
                                                 bool) {
    path.SetName(Localized(StringId::kUntitledDocument));
    return TryTarget(path);
}

// Resolves the target before rendering, so that an absent field or a repetition below 1 fails
// early. A variable skips those checks, and its name is kept for DeliverToField. Whether a field
// is a container is checked only at delivery.
DBError TFSaveAsPDFManager::SolveFieldTarget(ScriptRuntimeBase& runtime) {
    if (!runtime.GetCurrentStep().Has(StepFlag::kField)) return Error::kCommandUnavailable;
    if (DBError error = runtime.SolveFieldSpec(mField, &mWindow.GetCursor())) return error;
    if (mField.IsVariable()) {
        mVariableName = runtime.GetActiveVariableName(ScriptStep::kTargetVariableSlot);
    } else if (!mField.IsEmpty() && (mField.GetRepetition() < 1 || !DBField(mWindow.GetFileUser(), mField).Exists())) {
        return Error::kFieldMissing;
    }
    return {};
}

DBError TFSaveAsPDFManager::DeliverFile(ScriptRuntimeBase& runtime, const PDFSettings& settings) {
    // Full access is passed on only while this very step is current in a running or paused script
    // that has it.
    const bool fullAccess = (runtime.IsRunning() || runtime.IsPaused()) &&
                            runtime.GetCurrentStepID() == StepId::kSaveRecordsAsPDF &&
                            runtime.IsRunningWithFullAccess();
    DBError result;
    if (settings.autoOpen) result = OpenAutomatically(mPath, fullAccess);
    if (settings.createEmail) result = CreateEmail({}, {}, {}, {}, {}, mPath, true);
    // The choices are handed back even when opening or mailing failed.
    SetOpenAfterCreateFlag(settings.autoOpen);
    SetCreateEmailAttachmentFlag(settings.createEmail);
    return result;
}

DBError TFSaveAsPDFManager::DeliverToField(ScriptRuntimeBase& runtime) {
    // A rendering that produced no bytes counts as success and leaves the field or variable
    // untouched.
    if (mOutput.empty()) return {};
    DBData value(mWindow.GetFileUser(), DBDataType::kContainer);
    DBBinaryData document;
    const UniversalPath name(UniversalPath::kType_File, {}, Localized(StringId::kUntitledDocument) + kExtension);
    if (Error error = document.LoadFromBytes(name, QuadChar::kType_PDF, mOutput)) return error;
    value.SetBinaryData(document);

    if (!runtime.IsRunning()) return Error::kCommandInvalid;
    // A variable returns here, before the container check, which applies to fields alone.
    if (mField.IsVariable()) return runtime.SetVariable(mVariableName, mField.GetRepetition(), value, true);
    if (DBField(mWindow.GetFileUser(), mField).GetDataType() != DBDataType::kContainer) return Error::kCommandInvalid;
    return runtime.InternalSetField(mWindow, mField, value, true);
}

}  // namespace Zelto
