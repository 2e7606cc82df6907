/*
 * Covers both directions of a reference file: writing a window's state to one, and opening the
 * database window that such a file asks for. Saving settles the path first, then generates the
 * state document, and writes it last. Opening goes through a host object that remembers its window
 * between calls, so the paths may be resolved repeatedly while one window is made. Errors from
 * that work are turned into errors about the reference file itself by MapError.
 */
#include "engine/impexp/export/TFReferenceFile.h"

#include "basekit/thread/Task.h"
#include "datacore/file/DBSession.h"
#include "datacore/schema/DocumentPrefs.h"
#include "datacore/store/DBFileError.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/impexp/export/StepTarget.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFFileUser.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"
#include "strings/export.h"

namespace Zelto {
namespace {

/// The step's option of its own, which only the application reads.
constexpr uint32_t kStepOption = 0x40000000;

}  // namespace

// Saving

bool TFReferenceFile::ScriptHasFilePath(ScriptRuntimeBase& runtime) {
    return !IgnoreScriptFilePath(runtime) && runtime.GetCurrentStep().Has(StepFlag::kPath);
}

DBError TFReferenceFile::DoSaveAsReferenceFile() {
    ScriptRuntimeBase& runtime = mWindow.GetSession().GetScriptRuntime();
    if (runtime.IsExecutingStep()) {
        // The step's external ID selects the kind of document: 1 equals kFullDocument and passes
        // true to GenerateDocument, while another value, such as 2, passes false.
        mDocumentKind = runtime.GetCurrentStep().GetExternalID();
        mUseStepPaths = true;
    }
    if (!ScriptHasFilePath(runtime)) {
        if (!SpecifyReferenceFile()) return Error::kUserCanceled;
    } else if (DBError error = FindStepFile(runtime)) {
        return error;
    }

    if (mTask) mTask->Begin();
    // The task spans the generation alone; the file is written after its End. An empty document
    // returns before the write, so the writer is not called for it.
    const XMLUIState::Document document = XMLUIState::GenerateDocument(mWindow, mDocumentKind == kFullDocument, mTask);
    if (mTask) mTask->End();
    if (!document) return Error::kUserCanceled;
    return mXML->WriteFile_UTF8(document, mPath, {}, false);
}

DBError TFReferenceFile::FindStepFile(ScriptRuntimeBase& runtime) {
    const TFFileUser& file = mWindow.GetFileUser();
    UniversalPathList candidates;
    if (mUseStepPaths) candidates = GetStepTargets(runtime, file);
    if (candidates.empty()) {
        candidates.emplace_back(UniversalPath::kType_File, unistring(),
                                file.GetPath().GetBasename() + Localized(StringId::kReferenceFileExtension));
    }
    FindOptions options;
    options.filter = file.GetDefaultFileFilter();
    options.createFolders = StepCreatesFolders(runtime);
    if (DBError error = CreateStepTarget(candidates, file.GetDefaultParentPath(), options, mPath)) return error;
    // Read after the target was made, so a failed search leaves the flag as it was.
    mOptionFlag = runtime.GetCurrentStep().Has(kStepOption);
    return {};
}

// Opening

WindowFindIfFunctor WindowFindIfStatusToolbarNotLockedAndHiddenFunctor() {
    // Rejects just one combination: a status area that is both hidden and locked.
    return [](TFWindowModel& window) {
        return window.HasFlag(WindowFlag::kStatusAreaVisible) || !window.IsStatusLocked();
    };
}

TFWindowModel* ReferenceFileHost::OpenDatabaseWindow(const UniversalPathList& paths, const HBAbstractKey& layout,
                                                     DBError& error) {
    DBSession::FileUserPtr opened;
    error = GetSession().OpenFileUser(paths, opened, DBAuthenticationInfo::sEmptyInfo);
    if (error) return nullptr;
    auto* file = dynamic_cast<TFFileUser*>(opened.get());
    if (!file) return mWindow;
    // This check comes before the remembered window is returned, so a later call can still fail
    // with kNewWindowNotAllowed although a window was opened earlier.
    if (!file->NoMoreWindow() && !file->FindWindowIf(WindowFindIfStatusToolbarNotLockedAndHiddenFunctor())) {
        error = Error::kNewWindowNotAllowed;
        return nullptr;
    }
    if (mWindow) return mWindow;

    const unistring title = mPath.GetBasename();
    // Such a file goes to a layout of its own choosing.
    const bool ownLayout = file->HasStateFlag(TFFileUser::kOpenScriptsAllowed) &&
                           file->GetPreferences().Has(DocumentPrefs::kSwitchToLayout);
    // Fetched before OpenWindow, because afterwards the new window could itself be the top one.
    // Its locked status area is then carried over to the new window.
    TFWindowModel* const front = file->GetTopWindow(false);
    mWindow = GetSession().OpenWindow(*file, nullptr, &title, nullptr, false, true, ownLayout ? nullptr : &layout,
                                      WindowStyle::kDefault);
    if (mWindow && front && front->IsStatusLocked()) {
        mWindow->SetFlag(WindowFlag::kStatusAreaLocked, true);
        mWindow->OnViewChange();
    }
    return mWindow;
}

// The mapped cases gain the path of the reference file. A missing layout, table or data source
// becomes one common error, the two codes of the third group keep their code, and other errors
// pass through unchanged.
DBError ReferenceFileHost::MapError(DBError error) {
    switch (error.GetCode()) {
        case Error::kRecordMissing: return DBFileError(Error::kReferenceFileSourceMissing, mPath);
        case Error::kLayoutMissing:
        case Error::kTableMissing:
        case Error::kDataSourceMissing: return DBFileError(Error::kReferenceFileItemMissing, mPath);
        case Error::kNotADatabaseFile:
        case Error::kNewWindowNotAllowed: return DBFileError(error.GetCode(), mPath);
        default: return error;
    }
}

}  // namespace Zelto
