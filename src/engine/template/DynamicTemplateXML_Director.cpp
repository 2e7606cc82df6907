/*
 * Brackets processing sessions of the template director and keeps the state that its other
 * operations work from. A session begins by taking a lock and spreading a setup record over the
 * director's own fields, and ends by handing back the processing info, clearing it and letting the
 * lock go. Between the two, a deserialize log can be installed that remembers its first failure,
 * so that a caller can ask afterwards what went wrong first. The rest finds template folders,
 * notes database files that a file refers to, and asks the task whether to go on.
 */
#include "engine/template/DynamicTemplateXML_Director.h"

#include "basekit/core/ErrorString.h"
#include "basekit/io/File.h"
#include "basekit/text/DotStringsManager.h"
#include "basekit/thread/Task.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "datacore/store/Keys.h"
#include "engine/xml/transfer/catalogs/ObjectTransferMemberBase.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

/// The directory kinds of the base library that the template folders hang from.
constexpr DirectoryType kTemplatesBesideKind = DirectoryType::kLocalization;
constexpr DirectoryType kUserTemplatesKind = DirectoryType::kUserData;
// Given to referenced paths that name no extension, before they are looked for on disk.
constexpr char16_t kDatabaseExtension[] = u".tfp12";

/// Makes the folder when it is missing; a failure is not reported, the path is given back all the same.
Directory Made(Directory folder) {
    (void)folder.CreateAll();
    return folder;
}

}  // namespace

DynamicTemplateXML_Director::DynamicTemplateXML_Director()
    : mTargetCatalogList(kSupportedCatalogs.begin(), kSupportedCatalogs.end()) {
    ResetDirectivesData(mPortalSetupInfo);
}

// Defined here because the header only forward-declares ObjectTransferBase, and the unique_ptr
// members need the whole type to delete what they hold.
DynamicTemplateXML_Director::~DynamicTemplateXML_Director() = default;

void DynamicTemplateXML_Director::BlankSetupState(DTXMLDIR_STATE_INIT_t& record) const { record = {}; }

// Returns with mSessionLock still held, so each call needs a RELEASE_State to follow it. The lock
// is taken before any field is written.
void DynamicTemplateXML_Director::SETUP_State(const DTXMLDIR_STATE_INIT_t& record) {
    mSessionLock.Grab();
    mSessionRecord = record;
    SETUP_State_SYNC_INTO_LEGACY(record);
}

// The document version starts out equal to the output version. The processing mode arrives inside
// the processing info, together with any counts and error that the record carries.
void DynamicTemplateXML_Director::SETUP_State_SYNC_INTO_LEGACY(const DTXMLDIR_STATE_INIT_t& record) {
    mXMLVersion = record.xmlVersion;
    mDocumentVersion = record.xmlVersion;
    mProcessingInfo = record.processingInfo;
    mCreatingTFITemplates = record.creatingTFITemplates;
    mOwnerContext = record.ownerContext;
    mTask = record.task;
    mStringsManager = record.stringsManager;
    mWindowContext = record.windowContext;
    mComponentOverrideMode = record.componentOverrideMode;
    mDeleteAllDefaultCustomMenus = record.deleteAllDefaultCustomMenus;
    mWhiteBoxTestsKludges = record.whiteBoxTestsKludges;
    mDeletedDefaultTable = record.deletedDefaultTable;
    mIgnoreTableOccurrencePositions = record.ignoreTableOccurrencePositions;
}

// The order matters: the result is copied before the reset empties it, and the lock goes last, so
// that the next session cannot begin on half-cleared state. A null `result` drops the outcome. The
// options taken from the record are not reset here.
void DynamicTemplateXML_Director::RELEASE_State(DTXMLDIR_STATE_RESULT_t* result) {
    if (result) *result = mProcessingInfo;
    ResetProcessingInfo(mProcessingInfo, true);
    ResetDirectivesData(mPortalSetupInfo);
    mSessionLock.Release();
}

void DynamicTemplateXML_Director::ResetProcessingInfo(DynTempXML_ProcessingInfo& info, bool resetMode) const {
    info.firstCounts = {};
    info.deletedCounts = {};
    info.replacedCounts = {};
    info.error = Error();
    info.commentedOut.clear();
    info.commentedOutCodes.clear();
    info.leftOut.clear();
    info.readersOfDeleted.clear();
    // Without `resetMode` the counts start again while the operation stays the same kind.
    if (resetMode) info.processingMode = 0;
}

void DynamicTemplateXML_Director::ResetDirectivesData(DynTempXML_PortalSetupInfo& info) const {
    // Assigning an empty record would null the group too, so its pointer is set aside and put
    // back.
    LayoutObject* const group = info.createdGroup;
    info = {};
    info.createdGroup = group;
}

void DynamicTemplateXML_Director::SetDotStringsManager(std::shared_ptr<DotStringsManager> manager) {
    mStringsManager = std::move(manager);
}

std::shared_ptr<DotStringsManager> DynamicTemplateXML_Director::GetDotStringsManager() { return mStringsManager; }

class DynamicTemplateXML_Director::DeserializeLog : public DBLogger {
public:
    using DBLogger::DBLogger;

    // Only the first non-zero code is kept: lines logged with codes 0, 5 and 9 leave the failure
    // of 5. Every line still reaches the log.
    void LogString(const unistring& text, int code) override {
        if (code != 0 && !mFirstFailure) mFirstFailure = ErrorString(Error(code).GetCode(), text);
        DBLogger::LogString(text, code);
    }
    void LogMessageEntry(ResourceId message, int code, const std::vector<unistring>& parameters) override {
        const unistring text = FormatTransferLogEntry(message, code, parameters);
        // A formula kept as a comment is no failure: the rest of the document goes in.
        if (message == StringId::kTransferFormulaCommentedOut) return DBLogger::LogString(text, code);
        // Goes through this class's own LogString, which records a failure; the branch above calls
        // the base class directly and so bypasses that.
        LogString(text, code);
    }
    const Error& GetFirstFailure() const { return mFirstFailure; }

private:
    Error mFirstFailure;
};

Error DynamicTemplateXML_Director::GetFirstLoggedFailure() const {
    // The cast gives null when no logger is set or it is of another class; the answer is then no
    // error.
    const auto* log = dynamic_cast<const DeserializeLog*>(mDeserializeLogger.get());
    return log ? log->GetFirstFailure() : Error();
}

// Each call installs a fresh log, so the first failure remembered by the earlier one no longer
// counts.
void DynamicTemplateXML_Director::SetXMLDeserializeLogger(const UniversalPath& logFile, unistring name, bool replace) {
    auto logger = std::make_shared<DeserializeLog>(logFile, replace);
    logger->SetFileName(name);
    mDeserializeLogger = std::move(logger);
}

void DynamicTemplateXML_Director::SetXMLDeserializeLoggerBeside(const DBFileUser& file) {
    UniversalPath log = file.GetPath();
    log.SetName(Localized(StringId::kTransferLogFileName));
    SetXMLDeserializeLogger(log, file.GetPath().GetName(), false);
    // Narrowed to the permissions of the file itself, since log lines can quote its contents.
    mDeserializeLogger->LimitPermissions(File::GetPermissionsOf(file.GetPath()));
}

Directory DynamicTemplateXML_Director::GetDynamicTemplatesDirectory(const unistring& kind) {
    return Made(Directory::GetDirectory(kTemplatesBesideKind).GetParent().GetChild(kind));
}

Directory DynamicTemplateXML_Director::GetUserDynamicTemplatesDirectory(const unistring& kind) {
    return Made(
        Directory::GetDirectory(kUserTemplatesKind).GetChild(u"Tessaform").GetChild(u"Extensions").GetChild(kind));
}

std::vector<ObjectTransferXMLVersion> DynamicTemplateXML_Director::GetSupportedXMLVersions() {
    return {skSupportedXMLVersion.begin(), skSupportedXMLVersion.end()};
}

std::vector<unistring> DynamicTemplateXML_Director::GetSupportedXMLVersionsAsStringList() {
    std::vector<unistring> texts;
    for (const ObjectTransferXMLVersion& version : skSupportedXMLVersion) texts.push_back(version.GetAsString());
    return texts;
}

void DynamicTemplateXML_Director::SetSolutionFileReference(HBSerialKey<5> fileReferenceKey, const DBFileUser* file) {
    if (!file || fileReferenceKey == KNull || fileReferenceKey == KUnknown) return;
    const DBFileReference reference(*file, fileReferenceKey);
    // Each path is a copy, so making it absolute or adding an extension leaves the reference
    // unchanged.
    for (UniversalPath path : reference.GetUniversalPathList()) {
        const unistring& directory = path.GetDirectoryPart();
        // The emptiness test must come first, as it guards the look at the first character. A
        // directory part without a leading separator is relative and is resolved against the place
        // of `file`.
        if (directory.empty() || directory[0] != UniversalPath::kCharPathSeparator) {
            if (path.SetAbsoluteFrom(file->GetPath())) continue;
        }
        // A path ending in "Sales" is looked for as "Sales.tfp12"; one that has an extension keeps
        // it.
        if (path.GetExtension().empty()) path.SetExtension(kDatabaseExtension);
        if (!path.Exists()) continue;
        // A path recorded earlier keeps its first reference, as try_emplace does not overwrite.
        // The weak pointer does not keep the file alive, so users must check that it still locks.
        mSolutionFileReferences.try_emplace(path.GetCommandLineFormat(), fileReferenceKey, file->weak_from_this());
        return;
    }
}

// Every call advances the task, so a loop should ask once per member; TaskStopped looks without
// stepping. Without a task the work always goes on.
bool DynamicTemplateXML_Director::ContinueTask() { return !mTask || mTask->Step(); }

bool DynamicTemplateXML_Director::TaskStopped() const { return mTask && mTask->IsAborted(); }

}  // namespace Zelto
