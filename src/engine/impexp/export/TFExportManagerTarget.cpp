// The target of an export, and the export of one field's contents.

#include "basekit/io/File.h"
#include "basekit/process/ApplicationInfo.h"
#include "basekit/process/Debug.h"
#include "basekit/text/Unicode.h"
#include "basekit/thread/Task.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/schema/DBField.h"
#include "datacore/store/DBFileError.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/impexp/TransferFlags.h"
#include "engine/impexp/export/ExportDatabase.h"
#include "engine/impexp/export/ExportOutput.h"
#include "engine/impexp/export/StepTarget.h"
#include "engine/impexp/export/TFExportManager.h"
#include "engine/impexp/spec/TFExcel2007ExportProfile.h"
#include "engine/impexp/spec/TFTranslationData.h"
#include "engine/runtime/ScriptRuntimeBase.h"
#include "engine/session/TFSession.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

using namespace TFTranslationData;

namespace {

/// Whether the export itself writes the bytes of the file.
bool IsStreamed(QuadChar type) {
    return type == FTTabSep || type == FTCommaSep || type == FTMerge || type == FTDBase || type == FTHTML ||
           type == FTXMLExport;
}

/// The bits that an export is made with: none that its source bars to others, and write for its owner, who writes it
/// until the export is done and it takes the source's own bits.
uint32_t BarredLike(const TFFileUser& source) {
    constexpr uint32_t kOwnerWrites = 0200;
    return File::GetPermissionsOf(source.GetPath()) | kOwnerWrites;
}

DBError AboutTarget(const Error& error, const UniversalPath& path) {
    if (!error || DBFileError::Retrieve(error)) return error;
    // A disk that failed the target's writes is told as such, and so is a limit of the process.
    const bool told = File::IsDiskFailure(error) || DBFileError::IsLimit(error);
    return DBFileError(told ? error.GetCode() : Error::kCannotCreateFile, error, path);
}

}  // namespace

bool TFExportManager::ScriptHasFilePath(ScriptRuntimeBase& runtime) {
    return runtime.GetCurrentStep().Has(StepFlag::kPath) && !IgnoresScriptFilePath(runtime);
}

DBError TFExportManager::GetExportFile() {
    ScriptRuntimeBase& runtime = GetRuntime();
    mInfo.autoOpen = GetStep().Has(StepFlag::kAutoOpen);
    mInfo.createEmail = GetStep().Has(StepFlag::kCreateEmail);
    if (!ScriptHasFilePath(runtime)) return AskForExportFile(mPath, mInfo, mOptions) ? DBError() : Error::kUserCanceled;

    const TFFileUser& source = *mInfo.sourceFile;
    UniversalPathList candidates = GetStepTargets(runtime, source);
    const auto* workbook = dynamic_cast<const TFExcel2007ExportProfile*>(mInfo.profile.get());
    if (workbook && workbook->IsObsolete()) TFExcel2007ExportProfile::FixUpPathList(candidates);

    FindOptions options;
    options.createFolders = StepCreatesFolders(runtime);
    // The export holds the file's records: whom the file bars may not open it even while it is empty.
    options.permissions = BarredLike(source);
    if (ApplicationInfo::GetApplicationType() != ApplicationType::kDataAPI) {
        options.filter = source.GetDefaultFileFilter();
    }
    if (DBError error = CreateStepTarget(candidates, source.GetDefaultParentPath(), options, mPath)) return error;
    mCreatedTarget = true;
    mInfo.fileType = GetStep().GetProfileType(runtime.GetStepList());
    if (mInfo.fileType == FTAllAvailable) mInfo.fileType = GetTypeOfTarget(mPath);
    return {};
}

QuadChar TFExportManager::GetTypeOfTarget(const UniversalPath&) const { return FTAllAvailable; }

void TFExportManager::SetupForeignFileSpec() {
    if (!IsStreamed(mInfo.fileType)) return;
    const TFFileUser& source = *mInfo.sourceFile;
    mPath.SetType(source.IsHosted() ? UniversalPath::kType_FilePlatform : source.GetPath().GetType());
}

DBError TFExportManager::OpenExportTranslator(File& file) {
    // The export holds the file's records: it is made barred to whom the source bars, and one that stood there is
    // barred before any record is written into it.
    const uint32_t permissions = BarredLike(*mInfo.sourceFile);
    if (IsStreamed(mInfo.fileType)) {
        const Error error = DoCreateFile(file, true, permissions);
        if (!error) (void)File::LimitPermissions(mPath, permissions);
        // The file is kept, and may be synced as it takes its place: its bytes go to the disk while the rest is made.
        if (!error) file.StartWritesEarly();
        return AboutTarget(error, mPath);
    }
    if (mInfo.fileType == FTExcel2007Export) {
        // The workbook is written into the file made here, which keeps its mode.
        const Error error = DoCreateFile(file, true, permissions);
        if (!error) (void)File::LimitPermissions(mPath, permissions);
        file.Close();
        return AboutTarget(error, mPath);
    }

    TFSession& session = mInfo.window->GetSession();
    if (session.GetPart<TransferFlags>().newFilesForbidden) return AboutTarget(Error::kCommandUnavailable, mPath);
    if (mInfo.fileType != FTTFPro) return AboutTarget(Error::kTranslatorMissing, mPath);
    // The trial clears the way, unless what stands there is an open database.
    if (Error error = DoCreateFile(file, false, permissions)) return AboutTarget(error, mPath);
    mInfo.database = std::make_unique<ExportDatabase>(session);
    const DBError error = mInfo.database->Create(mPath, mInfo.window->GetFileUser().GetLocale(), permissions);
    if (error) CloseExportTranslator(false, file);
    return AboutTarget(error, mPath);
}

DBError TFExportManager::CloseExportTranslator(bool success, File& file) {
    mInfo.SetWriteError(mInfo.database ? mInfo.database->Close() : DBError(file.Close()));
    mInfo.database.reset();
    if (!success || mInfo.writeError) file.Delete();
    return mInfo.writeError;
}

void TFExportManager::DeliverExportedFile() {
    if (mInfo.autoOpen) OpenExportedFile(mPath);
    if (mInfo.createEmail) MailExportedFile({}, {}, {}, {}, {}, mPath, true);
}

DBError TFExportManager::PerformExportFieldContents(TFWindowModel& window) {
    Attach(window);
    // The value comes first, since choosing a step's target empties the file that stands there.
    DBDataType type = DBDataType::kNone;
    if (DBError error = ReadFieldContents(type)) return error;
    if (DBError error = GetExportFile()) return error;
    if (DBError error = WriteFieldContents(type)) return error;
    DeliverExportedFile();
    return {};
}

DBError TFExportManager::ReadFieldContents(DBDataType& type) {
    const ActiveObjectBase& active = mInfo.window->GetActive();
    if (GetStep().Has(StepFlag::kField)) {
        DBFieldSpec spec;
        if (DBError error = GetRuntime().SolveFieldSpec(spec, &mInfo.window->GetCursor())) return error;
        if (Error error = active.GetCursor(spec.GetTableKey()).GetData(mInfo.value, spec)) return error;
        type = DBField(*mInfo.sourceFile, spec).GetDataType();
    } else if (const DBField* field = active.GetField()) {
        mInfo.value = active.GetData();
        type = field->GetDataType();
    } else {
        return Error::kFieldMissing;
    }

    if (type == DBDataType::kContainer) return mInfo.value.IsExportable() ? DBError() : Error::kDataMissing;
    if (type >= DBDataType::kText && type <= DBDataType::kTimeStamp) return {};
    Debug::Print(Debug::kDiagnostics)
        << "TFExportManager::PerformExportFieldContents - The data format is not supported!";
    return Error::kExportOrderInvalid;
}

DBError TFExportManager::WriteFieldContents(DBDataType type) {
    File file(mPath);
    if (Error error = DoCreateFile(file, true)) return AboutTarget(error, mPath);
    const auto task = CreateTask(0, Task::kCancellable, 0, 0);
    task->Begin();
    if (type == DBDataType::kContainer && mInfo.value.HasBinaryData()) {
        const DBBinaryData& binary = mInfo.value.GetBinaryData();
        ByteBuffer bytes;
        mInfo.SetWriteError(binary.WriteStreamToByteBuffer(binary.GetMasterType(), bytes));
        WriteAndCheckForError(file, bytes.data(), bytes.size(), mInfo);
    } else {
        mInfo.encoding = Unicode::Encoding::kUTF16LE;
        ExportChar(Unicode::kByteOrderMark, file, mInfo);
        ExportStr(mInfo.value.GetAsView(), file, mInfo);
    }
    return CloseExportTranslator(true, file);
}

}  // namespace Zelto
