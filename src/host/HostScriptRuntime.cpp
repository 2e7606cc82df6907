#include "host/HostScriptRuntime.h"

#include "basekit/core/ErrorString.h"
#include "basekit/media/PDFFileAttributes.h"
#include "basekit/media/PDFFileMerger.h"
#include "datacore/file/DBFile.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/impexp/export/StepTarget.h"
#include "engine/impexp/export/TFJSONLFile.h"
#include "engine/impexp/export/TFReferenceFile.h"
#include "engine/impexp/import/ImportError.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/options/PDFSettings.h"
#include "engine/session/TFWindowModel.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "host/HostError.h"
#include "host/HostExportManager.h"
#include "host/HostImportManager.h"
#include "host/HostPluginHelper.h"
#include "host/HostSession.h"
#include "strings/host.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace Zelto {
namespace {

/// The choices have the same numbers on both sides.
std::shared_ptr<PDFFileAttributes> ToAttributes(const PDFSettings& settings) {
    auto attributes = std::make_shared<PDFFileAttributes>();
    attributes->title = settings.title;
    attributes->subject = settings.subject;
    attributes->author = settings.author;
    attributes->keywords = settings.keywords;
    if (settings.requireOpenPassword) attributes->openPassword = unistringSecure(settings.openPassword);
    if (settings.requirePermissionsPassword) {
        attributes->permissionsPassword = unistringSecure(settings.permissionsPassword);
    }
    attributes->printing = static_cast<PDFFileAttributes::Printing>(settings.printing);
    attributes->editing = static_cast<PDFFileAttributes::Editing>(settings.editing);
    attributes->allowCopying = settings.enableCopying;
    attributes->allowScreenReader = settings.allowScreenReader;
    attributes->initialView = static_cast<PDFFileAttributes::InitialView>(settings.initialView);
    attributes->pageLayout = static_cast<PDFFileAttributes::PageLayout>(settings.pageLayout);
    attributes->magnification = static_cast<PDFFileAttributes::Magnification>(settings.magnification);
    return attributes;
}

/// The steps whose dialog asks what they are to do, which nobody can answer here unless the step stores it.
constexpr StepId kAskingSteps[] = {StepId::kSortRecords, StepId::kPageSetup, StepId::kImportRecords,
                                   StepId::kExportRecords};
/// Where Import Records keeps the files that it may read.
constexpr int16_t kImportSourceSlot = 0;

/// Whether the step's dialog offers only what the step stores: a sort order, a page setup, an export's order, or an
/// import's source with its options and the fields that its columns go into. A source is a file that the step names,
/// or a query. An export that names no file is cancelled as it asks for one, before it would ask for its order.
bool StoresItsChoices(const ScriptStep& step, const DBCatalogItemList* list) {
    if (std::ranges::find(kAskingSteps, step.Id()) == std::end(kAskingSteps)) return false;
    if (step.Id() == StepId::kExportRecords && !step.Has(StepFlag::kPath)) return true;
    if (!step.Has(StepFlag::kRestore)) return false;
    if (step.Id() != StepId::kImportRecords) return true;
    if (!list || !step.Has(StepFlag::kPath)) return false;
    const QuadChar type = step.GetProfileType(*list);
    if (type == TFTranslationData::FTODBC || type == TFTranslationData::FTXML) return true;
    std::vector<UniversalPath> files;
    step.GetUniversalPathList(*list, files, kImportSourceSlot, false);
    return !files.empty();
}

DBError ExportFieldContents(TFWindowModel& window) { return HostExportManager().ExportFieldContents(window); }

/// Nobody can be asked for a file, so a step that names none is cancelled.
class HostReferenceFile : public TFReferenceFile {
public:
    using TFReferenceFile::TFReferenceFile;

protected:
    bool SpecifyReferenceFile() override { return false; }
};

/// With "use as file default", windows that have not installed one of their own show it too.
DBError InstallMenuSet(TFWindowModel& window, const ScriptStep& step) {
    const DBError error =
        window.SetCustomMenuSet(step.GetReferenceKey(), step.Has(StepFlag::InstallMenuSet::kUseAsFileDefault));
    if (!error) window.RefreshCustomMenuSet();
    return error;
}

/// The store writes a compact copy of what is committed; a clone without records or a copy that takes in externally
/// stored files is not its work. An existing file is never replaced, as it may be the open file itself.
DBError SaveACopy(const ScriptRuntimeBase& runtime, TFWindowModel& window) {
    using namespace StepChoice::SaveACopy;
    const int16_t kind = runtime.GetCurrentStep().GetExternalID();
    TFFileUser& file = window.GetFileUser();
    DBFile* const storage = file.GetFile();
    if ((kind != kCopy && kind != kCompacted) || !storage || !storage->IsLocal()) return Error::kCommandUnavailable;
    const UniversalPathList candidates = GetStepTargets(runtime, file);
    // Nobody can be asked for a file.
    if (candidates.empty()) return Error::kUserCanceled;

    FindOptions options;
    options.filter = file.GetDefaultFileFilter();
    options.createFolders = StepCreatesFolders(runtime);
    options.replaceExisting = false;
    UniversalPath target;
    if (DBError error = CreateStepTarget(candidates, file.GetDefaultParentPath(), options, target)) return error;
    std::error_code ignored;
    std::filesystem::remove(target.GetPosixPath(), ignored);
    return storage->SaveCopy(target);
}

/// For every window of the file that is open now; a window opened later follows the file's own option.
void SetUseSystemFormats(TFWindowModel& window, const ScriptStep& step) {
    const bool on = step.Has(StepFlag::kSwitchOn);
    window.GetFileUser().ForEachWindowDo(
        [on](TFWindowModel& each) { each.SetFlag(WindowFlag::kUseSystemFormats, on); });
}

DBError SaveReferenceFile(TFWindowModel& window) {
    const TF_XML xml;
    return HostReferenceFile(&xml, window, nullptr).DoSaveAsReferenceFile();
}

/// The error of a go-to step that leaves its loop past the last row, as it was asked to.
bool LeftItsLoop(const ScriptRuntimeBase& runtime, const DBError& error) {
    return error == Error::kRecordMissing && runtime.HasLeftPastTheLastRow();
}

}  // namespace

HostScriptRuntime::~HostScriptRuntime() {
    if (GetTemplateDirector() == mDirector.get()) SetTemplateDirector(nullptr);
}

DynamicTemplateXML_Director& HostScriptRuntime::TemplateDirector() {
    if (!mDirector) {
        mDirector = std::make_unique<DynamicTemplateXML_Director>();
        mDirector->SetXMLSupport(ObjectTransferServicesBase::GetXMLSupport());
        SetTemplateDirector(mDirector.get());
    }
    return *mDirector;
}

DBError HostScriptRuntime::DispatchStep(bool& errorReported) {
    const auto inWindow = [this](const auto& perform) -> DBError {
        TFWindowModel* window = GetWindow(true);
        return window ? perform(*window) : Error::kWindowMissing;
    };
    if (std::ranges::find(kAskingSteps, GetCurrentStepID()) != std::end(kAskingSteps) &&
        HostScriptRuntime::ShowsStepDialog()) {
        return Error::kCommandUnavailable;
    }
    switch (GetCurrentStepID()) {
        case StepId::kOpenFile: {
            bool openedDatabase = false;
            return DoOpenFile(openedDatabase);
        }
        case StepId::kCloseFile: return DoCloseFile();
        case StepId::kExecuteSQL: return DoExecuteSQL();
        case StepId::kInstallTimerScript: return InstallOnTimerScript();
        case StepId::kInstallPlugInFile:
            return inWindow([this](TFWindowModel& w) {
                HostPluginHelper helper;
                return DoInstallFile(w, helper);
            });
        case StepId::kPerformWebScript: return DoPerformWebScript(false, false);
        case StepId::kPerformScriptOnServerWithCallback: return DoPSOSWithCallback();
        case StepId::kPageSetup: return inWindow([this](TFWindowModel& w) { return DoPageSetupForWindowModel(w); });
        case StepId::kToggleTouchKeyboard:
            return inWindow([this](TFWindowModel& w) -> DBError {
                DoToggleTouchKeyboard(w);
                return {};
            });
        case StepId::kImportRecords: return inWindow([this](TFWindowModel& w) { return ImportRecords(w); });
        case StepId::kExportRecords:
        case StepId::kSaveRecordsAsExcel: return inWindow([this](TFWindowModel& w) { return ExportRecords(w); });
        case StepId::kExportFieldContents: return inWindow(ExportFieldContents);
        case StepId::kInstallMenuSet:
            return inWindow([this](TFWindowModel& w) { return InstallMenuSet(w, GetCurrentStep()); });
        case StepId::kSaveACopyAs: return inWindow([this](TFWindowModel& w) { return SaveACopy(*this, w); });
        case StepId::kSetUseSystemFormats:
            return inWindow([this](TFWindowModel& w) -> DBError {
                SetUseSystemFormats(w, GetCurrentStep());
                return {};
            });
        case StepId::kSaveAsReferenceFile: return inWindow(SaveReferenceFile);
        case StepId::kSaveRecordsAsJSONL:
            return inWindow([](TFWindowModel& w) { return TFJSONLFile(w, nullptr).DoSaveAsJSONLFile(); });
        case StepId::kSaveAsXML: TemplateDirector(); return DoSaveAsXML();
        default: return SMScriptRuntime::DispatchStep(errorReported);
    }
}

DBError HostScriptRuntime::ExportRecords(TFWindowModel& window) {
    const DBError error = HostExportManager().ExportFoundSet(window);
    // Every record is written: the fields that the format cannot hold are named, as the export command names them,
    // and the step has not failed.
    if (error != Error::kExportContainersLeftOut) return error;
    if (const ExtendedError* words = error.GetExtendedError()) mStepNotices.push_back(words->GetText());
    return {};
}

DBError HostScriptRuntime::ImportRecords(TFWindowModel& window) {
    // The import makes the window's found set anew, which would drop a change that the script left open in its
    // record: the record is committed first, as Commit Records commits it, and a refused commit fails the step.
    if (DBError error = window.GetActive().Exit(false)) return error;
    HostImportManager import(window);
    const DBError error = import.PerformImport();
    mStepNotices = import.DescribeNotices();
    if (import.TellsRows(error)) std::ranges::move(import.DescribeRows(), std::back_inserter(mStepNotices));
    // A step that failed for some of the rows or values gives the same lines as its detail.
    if (error != ImportError::kIncomplete || mStepNotices.empty() || error.GetExtendedError()) return error;
    return ErrorString(error.GetCode(), unistring::Join(mStepNotices, u"\r"));
}

DBError HostScriptRuntime::ExecuteScript(TFFileUser& file, const unistring& scriptName, const unistring& parameter,
                                         unistring* result) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    Error refused;
    const ScriptTurn turn = TakeScriptTurn(refused);
    if (!turn.IsHeld()) return refused;
    mUncaptured = {};
    DBError error = SMScriptRuntime::ExecuteScript(file, scriptName, parameter, result);
    mExecutedFailures = std::exchange(mUncaptured, {});
    // The run answers a cancelled last step as an unknown command, where the failure is the step's own.
    if (error == Error::kCommandUnknown && GetLastError() == Error::kUserCanceled) error = GetLastError();
    // The last error that the script left is the run's failure only where the script did not deal with it.
    if (error && error == GetLastError() && mLastErrorLeftToScript) error.Clear();
    if (!error && mExecutedFailures.count) {
        mExecutedFailures.answered = true;
        error = mExecutedFailures.first;
    }
    return error;
}

bool HostScriptRuntime::ShowsStepDialog() const {
    return SMScriptRuntime::ShowsStepDialog() && !StoresItsChoices(GetCurrentStep(), GetCurrentListPtr());
}

void HostScriptRuntime::OnLastErrorChange() {
    const DBError& last = GetLastError();
    mLastErrorLeftToScript = last && (GetErrorCapture() || LeftItsLoop(*this, last));
}

void HostScriptRuntime::OnTransactionReverted(const DBError& error, const ScriptRuntimeModel::ErrorLocation& where) {
    const auto* session = dynamic_cast<const HostSession*>(&GetSession());
    if (!session) return;
    session->Notify(
        FormatLocalized(StringId::kHostTransactionReverted,
                        {where.scriptName, unistring::NumToString(where.line), HostError::Describe(MapError(error))}));
}

void HostScriptRuntime::CheckError(const DBError& error) {
    // A loop over the records ends so, and that has no line of its own.
    if (!LeftItsLoop(*this, error)) {
        SMScriptRuntime::CheckError(error);
        // Counted as they are logged, with the codes that scripts see.
        if (error && IsScriptVisibleError(error) && !GetErrorCapture() && mUncaptured.count++ == 0) {
            mUncaptured.first = MapError(error);
        }
    }
    const auto* session = dynamic_cast<const HostSession*>(&GetSession());
    for (const unistring& line : std::exchange(mStepNotices, {})) {
        if (session) session->Notify(line);
    }
}

void HostScriptRuntime::OnLastStepCanceled(const DBError& error) {
    // Nothing is left to ask about, but the run still has a line for the step, as for every step that fails.
    CheckError(error);
}

DBError HostScriptRuntime::PDFMergerSetPDFSettings(const ByteBuffer& finished, PDFSettings& settings, ByteBuffer& pdf) {
    PDFFileMerger document;
    if (Error error = document.ModifyDocument(finished, {})) return error;
    if (Error error = document.EndDocument(ToAttributes(settings))) return error;
    pdf = document.GetByteBuffer();
    return {};
}

}  // namespace Zelto
