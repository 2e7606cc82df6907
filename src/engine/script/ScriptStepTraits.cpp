// What is fixed for each step id: the options it offers and the places where it runs.

#include <algorithm>

#include "engine/script/RunMode.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"

namespace Zelto {
namespace {

using namespace RunMode;
using namespace StepFlag;

// Rows name both desktop platforms at once through this mask. Steps tied to one of them use the
// single bit instead: kSpeak has kMac alone, kSendDDEExecute has kWindows alone, and kDialPhone
// pairs kWindows with kMobile.
constexpr uint32_t kDesktop = kMac | kWindows;

// One table row, filled by position as id, run modes, options. The last two have the same type, so
// swapping them in a row still compiles and gives the step wrong answers in both lookups. A new
// field belongs at the end, or every row has to change with it.
struct StepTraits {
    // Read only by the compile-time order check below the table. FindTraits finds a row by its
    // position and never compares this field, so it serves to prove the order, not to search.
    StepId id;
    // A mask of RunMode bits for the places where the step runs. Rows such as kIf, kComment and
    // kAllowUserAbort add kStructural to kAll. A value of 0, as for kRetired78 or kOpenAbout,
    // names no place at all.
    uint32_t runModes;
    // A mask that mixes bits for what the step holds, such as kField or kCalculation, with options
    // that can be set on it. Bits from a step's own namespace, such as Paste::kNoStyle, have that
    // meaning only for that kind of step, so read the mask together with the id.
    // kDisabledStepCollapsed appears in no row because GetApplicableOptions adds it to each one.
    uint32_t options;
};

// The row for id n must sit at index n - 1, because the lookup is plain indexing. kRetired78, for
// example, is the 78th row, at index 77. That is why retired and reserved ids keep a row of zeros:
// removing one would shift each later step onto its neighbour's traits. Add a new step at the
// place its id dictates. For switch steps a row lists kHasSwitch but not kSwitchOn, since the
// position belongs to a single step and not to its id.
constexpr StepTraits kStepTraits[] = {
    {StepId::kPerformScript, kAll, kScript | PerformScript::kByName | kCalculation | PerformScript::kNameCalculation},
    {StepId::kFieldCommand, kDesktop, kField | kCalculation},
    {StepId::kSaveAsXML, kDesktop | kServer,
     kPath | SaveAsXML::kIncludeDetails | SaveAsXML::kOutputEntireBinaryData | SaveAsXML::kSpecifyJSONOptions},
    {StepId::kGoToNextField, kAll, 0},
    {StepId::kGoToPreviousField, kAll, 0},
    {StepId::kGoToLayout, kAll, kLayout | kCalculation},
    {StepId::kNewRecord, kAll, 0},
    {StepId::kDuplicateRecord, kAll, 0},
    {StepId::kDeleteRecord, kAll, kNoInteract},
    {StepId::kDeleteAllRecords, kAll, kNoInteract},
    {StepId::kInsertFromIndex, kDesktop, kField | kSelectAll | kGoesToTarget},
    {StepId::kInsertFromLastVisited, kAll, kField | kSelectAll | kGoesToTarget},
    {StepId::kInsertCurrentDate, kAll, kField | kSelectAll | kGoesToTarget},
    {StepId::kInsertCurrentTime, kAll, kField | kSelectAll | kGoesToTarget},
    {StepId::kApplySchemaXML, kDesktop,
     ApplySchemaXML::kLayouts | ApplySchemaXML::kRecords | ApplySchemaXML::kWindowName | kCalculation},
    {StepId::kGoToRecord, kAll, kText | kNoInteract | kExitAfterLast},
    {StepId::kGoToField, kAll, kField | kSelectAll | kGoesToTarget},
    {StepId::kCheckSelection, kDesktop, kField | kSelectAll | kGoesToTarget},
    {StepId::kCheckRecord, kDesktop, 0},
    {StepId::kCheckFoundSet, kDesktop, 0},
    {StepId::kUnsortRecords, kAll, 0},
    {StepId::kEnterFindMode, kAll, kPause | kRestore},
    {StepId::kShowAllRecords, kAll, 0},
    {StepId::kModifyLastFind, kAll, 0},
    {StepId::kOmitRecord, kAll, 0},
    {StepId::kOmitMultipleRecords, kAll, kNoInteract | kCalculation},
    {StepId::kShowOmittedOnly, kAll, 0},
    {StepId::kPerformFind, kAll, kRestore},
    {StepId::kToggleStatusArea, kDesktop | kServer | kMobile | kWebCanvas,
     kChoice | ToggleStatusArea::kIncludeEditRecordToolbar | kLock},
    {StepId::kViewAs, kAll, kChoice},
    {StepId::kAdjustWindow, kDesktop | kMobile | kWebCanvas, kChoice},
    {StepId::kOpenHelp, kDesktop | kMobile, 0},
    {StepId::kOpenFile, kDesktop | kMobile, kFileReference | OpenFile::kHidden},
    {StepId::kCloseFile, kDesktop | kMobile, kFileReference},
    {StepId::kImportRecords, kDesktop | kServer | kMobile | kWebCanvas,
     kChoice | kPath | kNoInteract | kRestore | kVerifySSLCertificates},
    {StepId::kExportRecords, kDesktop | kServer | kMobile | kWebCanvas,
     kPath | kNoInteract | kCreateDirectories | kRestore | kAutoOpen | kCreateEmail},
    {StepId::kSaveACopyAs, kDesktop | kMobile, kChoice | kPath | kCreateDirectories | kAutoOpen | kCreateEmail},
    {StepId::kOpenManageDatabase, kDesktop, 0},
    {StepId::kSortRecords, kAll, kNoInteract | kRestore},
    {StepId::kRelookupFieldContents, kAll, kField | kNoInteract},
    {StepId::kEnterPreviewMode, kDesktop, kPause},
    {StepId::kPageSetup, kDesktop | kServer | kMobile | kWebCanvas, kNoInteract | kRestore},
    {StepId::kPrint, kDesktop | kMobile | kWebCanvas, kNoInteract | kRestore},
    {StepId::kExitApplication, kDesktop | kServer | kMobile | kWebCanvas, 0},
    {StepId::kUndoRedo, kAll, kChoice},
    {StepId::kCut, kAll, kField | kSelectAll | kGoesToTarget},
    {StepId::kCopy, kAll, kField | kSelectAll | kGoesToTarget},
    {StepId::kPaste, kAll, kField | Paste::kNoStyle | kSelectAll | kLinkAvail | kGoesToTarget},
    {StepId::kClear, kAll, kField | kSelectAll | kGoesToTarget},
    {StepId::kSelectAll, kAll, 0},
    {StepId::kRevertRecord, kAll, kNoInteract},
    {StepId::kAskFindOrRefind, kDesktop, 0},
    {StepId::kSortColumn, kDesktop, 0},
    {StepId::kShowQuickFind, kDesktop, 0},
    {StepId::kEnterBrowseMode, kAll, kPause},
    {StepId::kInsertPicture, kDesktop | kMobile | kWebCanvas, kPath | kStoreReference},
    {StepId::kSendEvent, kDesktop, kText | kCalculation},
    {StepId::kLegacyFieldCommand, kDesktop, kField | kNoInteract},
    {StepId::kInsertMovie, kDesktop | kMobile, 0},
    {StepId::kInsertCurrentUserName, kAll, kField | kSelectAll | kGoesToTarget},
    {StepId::kInsertText, kAll, kField | kText | kSelectAll | kGoesToTarget},
    {StepId::kPauseResumeScript, kAll, kCalculation},
    {StepId::kSendMail, kAll, kNoInteract | kCalculation},
    {StepId::kSendDDEExecute, kWindows, kCalculation},
    {StepId::kDialPhone, kWindows | kMobile, kNoInteract | kCalculation},
    {StepId::kSpeak, kMac, kCalculation},
    {StepId::kPerformAppleScript, kMac, kCalculation},
    {StepId::kIf, kAll | kStructural, kCalculation | Block::kCollapsed},
    {StepId::kElse, kAll | kStructural, Block::kCollapsed},
    {StepId::kEndIf, kAll | kStructural, 0},
    {StepId::kLoop, kAll | kStructural, Loop::kFlushType | Block::kCollapsed},
    {StepId::kExitLoopIf, kAll | kStructural, kCalculation},
    {StepId::kEndLoop, kAll | kStructural, 0},
    {StepId::kGoToRelatedRecord, kAll, kText | kCalculation},
    {StepId::kCommitRecord, kAll, kNoInteract | Commit::kSkipValidation | Commit::kESSForceCommit},
    {StepId::kSetField, kAll, kField | kCalculation},
    {StepId::kInsertCalculatedResult, kAll, kField | kSelectAll | kCalculation | kGoesToTarget},
    {StepId::kRetired78, 0, 0},
    {StepId::kHostCommand79, kDesktop | kMobile | kWebCanvas, 0},
    {StepId::kRefreshWindow, kAll, RefreshWindow::kFlushJoins | RefreshWindow::kFlushSQLData},
    {StepId::kScrollWindow, kDesktop | kMobile, kChoice},
    {StepId::kNewFile, kDesktop, 0},
    {StepId::kChangePassword, kAll, kNoInteract | kCalculation},
    {StepId::kSetMultiUser, kDesktop, kChoice},
    {StepId::kAllowUserAbort, kAll | kStructural, kHasSwitch},
    {StepId::kSetErrorCapture, kAll | kStructural, kHasSwitch},
    {StepId::kShowCustomDialog, kDesktop | kMobile | kWebCanvas, kCalculation},
    {StepId::kOpenScriptWorkspace, kDesktop, 0},
    {StepId::kComment, kAll | kStructural, kText | Block::kCollapsed},
    {StepId::kHaltScript, kAll, 0},
    {StepId::kReplaceFieldContents, kAll, kField | kText | kNoInteract | kRestore},
    {StepId::kToggleTextRuler, kDesktop, kChoice},
    {StepId::kHostCommand93, kDesktop | kMobile, 0},
    {StepId::kSetUseSystemFormats, kDesktop | kMobile, kHasSwitch},
    {StepId::kRecoverFile, kDesktop, kPath | kNoInteract},
    {StepId::kSaveAsAddonPackage, kDesktop, kCalculation | SaveAsAddonPackage::kReplaceUUIDs},
    {StepId::kSetZoomLevel, kDesktop | kMobile, kChoice | kCalculation | kLock},
    {StepId::kCopyAllRecords, kDesktop | kServer | kMobile, 0},
    {StepId::kGoToPortalRow, kAll, kText | kNoInteract | kSelectAll | kExitAfterLast},
    {StepId::kOpenManageRelationships, kDesktop, 0},
    {StepId::kCopyRecord, kDesktop | kServer | kMobile, 0},
    {StepId::kHostCommand102, kDesktop | kMobile, 0},
    {StepId::kExitScript, kAll, kCalculation},
    {StepId::kDeletePortalRow, kAll, kNoInteract},
    {StepId::kOpenPreferences, kDesktop | kMobile, 0},
    {StepId::kCorrectWord, kDesktop, 0},
    {StepId::kHostCommand107, kDesktop, 0},
    {StepId::kSelectDictionaries, kDesktop, 0},
    {StepId::kEditUserDictionary, kDesktop, 0},
    {StepId::kReserved110, 0, 0},
    {StepId::kOpenURL, kDesktop | kMobile | kWebCanvas, kNoInteract | OpenURL::kInExternalBrowser | kCalculation},
    {StepId::kOpenManageValueLists, kDesktop, 0},
    {StepId::kOpenSharing, kDesktop | kCustomWeb | kWebCanvas, 0},
    {StepId::kOpenFileOptions, kDesktop, 0},
    {StepId::kSetHostSwitch, kDesktop, kHasSwitch},
    {StepId::kSetNextSerialValue, kAll, kField | kCalculation},
    {StepId::kExecuteSQL, kDesktop | kServer | kCustomWeb | kWebCanvas, kNoInteract | kCalculation},
    {StepId::kOpenHosts, kDesktop | kMobile, 0},
    {StepId::kMoveResizeWindow, kDesktop, kCalculation},
    {StepId::kArrangeAllWindows, kDesktop, kChoice},
    {StepId::kCloseWindow, kAll, kCalculation},
    {StepId::kNewWindow, kAll, kCalculation},
    {StepId::kSelectWindow, kAll, kCalculation},
    {StepId::kSetWindowTitle, kAll, kCalculation},
    {StepId::kElseIf, kAll | kStructural, kCalculation | Block::kCollapsed},
    {StepId::kConstrainFoundSet, kAll, ConstrainFoundSet::kWithoutIndexes | kRestore},
    {StepId::kExtendFoundSet, kAll, kRestore},
    {StepId::kPerformFindReplace, kDesktop, kNoInteract | kCalculation},
    {StepId::kOpenFindReplace, kDesktop, 0},
    {StepId::kSetSelection, kAll, kField | kCalculation | kGoesToTarget},
    {StepId::kInsertFile, kDesktop | kMobile | kWebCanvas,
     kField | kPath | kCreateDirectories | kStoreReference | kGoesToTarget},
    {StepId::kExportFieldContents, kAll, kField | kPath | kCreateDirectories | kAutoOpen | kCreateEmail},
    {StepId::kOpenRecord, kAll, 0},
    {StepId::kAddAccount, kAll, kCalculation},
    {StepId::kDeleteAccount, kAll, kCalculation},
    {StepId::kResetAccountPassword, kAll, kCalculation},
    {StepId::kEnableAccount, kAll, kCalculation},
    {StepId::kRelogin, kAll, kFileReference | kNoInteract | kCalculation},
    {StepId::kConvertFile, kDesktop,
     kChoice | kPath | kNoInteract | ConvertFile::kDontOpenFile | ConvertFile::kSkipIndexes | kVerifySSLCertificates},
    {StepId::kOpenManageDataSources, kDesktop, 0},
    {StepId::kSetVariable, kAll, kCalculation},
    {StepId::kInstallMenuSet, kDesktop | kMobile, kLayout | InstallMenuSet::kUseAsFileDefault},
    {StepId::kSaveRecordsAsExcel, kDesktop,
     kPath | kNoInteract | kCreateDirectories | kRestore | kAutoOpen | kCreateEmail},
    {StepId::kSaveRecordsAsPDF, kAll,
     kField | kPath | kNoInteract | SaveRecordsAsPDF::kAppendToExisting | kCreateDirectories | kRestore | kAutoOpen |
         kCreateEmail},
    {StepId::kGoToObject, kAll, kCalculation},
    {StepId::kSetWebViewer, kDesktop | kMobile | kWebCanvas, kCalculation},
    {StepId::kSetFieldByName, kAll, kCalculation | SetFieldByName::kTargetName},
    {StepId::kInstallTimerScript, kDesktop | kMobile | kWebCanvas, kScript | kCalculation},
    {StepId::kOpenSavedFinds, kDesktop, 0},
    {StepId::kPerformQuickFind, kAll, kCalculation},
    {StepId::kOpenManageLayouts, kDesktop, 0},
    {StepId::kSaveAsReferenceFile, kDesktop | kServer | kMobile | kWebCanvas,
     kChoice | kPath | kCreateDirectories | kCreateEmail},
    {StepId::kOpenAbout, 0, 0},
    {StepId::kSortRecordsByField, kAll, kField | kChoice},
    {StepId::kFindMatchingRecords, kAll, kField | kChoice},
    {StepId::kOpenManageContainers, kDesktop, 0},
    {StepId::kInstallPlugInFile, kDesktop | kServer | kCustomWeb | kWebCanvas, kField},
    {StepId::kInsertPDF, kDesktop | kMobile | kWebCanvas, kPath | kStoreReference},
    {StepId::kInsertAudioVideo, kDesktop | kMobile | kWebCanvas, kPath | kStoreReference},
    {StepId::kInsertFromURL, kAll,
     kField | kNoInteract | InsertFromURL::kDontEncodeURL | kSelectAll | kCalculation | kGoesToTarget |
         kVerifySSLCertificates},
    {StepId::kInsertFromDevice, kMobile, kField | kChoice},
    {StepId::kReserved162, 0, 0},
    {StepId::kReserved163, 0, 0},
    {StepId::kPerformScriptOnServer, kAll,
     kScript | PerformScript::kDontWaitForCompletion | PerformScript::kByName | kCalculation |
         PerformScript::kNameCalculation},
    {StepId::kHostCommand165, kDesktop, 0},
    {StepId::kToggleMenubar, kWindows | kMobile | kWebCanvas, kChoice | kLock},
    {StepId::kRefreshObject, kDesktop | kMobile | kWebCanvas, kCalculation},
    {StepId::kSetScriptAnimation, kAll | kStructural, kHasSwitch},
    {StepId::kClosePopover, kDesktop | kMobile | kWebCanvas, 0},
    {StepId::kReserved170, 0, 0},
    {StepId::kReserved171, 0, 0},
    {StepId::kUploadToHost, kDesktop, 0},
    {StepId::kReserved173, 0, 0},
    {StepId::kToggleTouchKeyboard, kWindows | kMobile, kChoice},
    {StepId::kPerformWebScript, kDesktop | kMobile | kWebCanvas, kCalculation},
    {StepId::kSetAllowedOrientations, kMobile, kChoice},
    {StepId::kAVPlayerPlay, kMobile, 0},
    {StepId::kAVPlayerSetPlaybackState, kMobile, 0},
    {StepId::kAVPlayerSetOptions, kMobile, 0},
    {StepId::kRefreshPortal, kDesktop | kMobile | kWebCanvas, kCalculation},
    {StepId::kGetFolderPath, kDesktop, GetFolderPath::kAllowFolderCreation | kCalculation},
    {StepId::kTruncateTable, kAll, kChoice | kLayout | kNoInteract},
    {StepId::kHostCommand183, kDesktop, 0},
    {StepId::kHostCommand184, kDesktop, 0},
    {StepId::kInstallRegionMonitor, kMobile, kScript},
    {StepId::kPlugIn, kAll, 0},
    {StepId::kConfigureLocalNotification, kDesktop | kMobile, kScript},
    {StepId::kGetFileExists, kDesktop | kServer | kMobile, kField | kPath},
    {StepId::kGetFileSize, kDesktop | kServer | kMobile, kField | kPath},
    {StepId::kCreateDataFile, kDesktop | kServer | kMobile, kPath | kCreateDirectories},
    {StepId::kOpenDataFile, kDesktop | kServer | kMobile, kField | kPath},
    {StepId::kWriteToDataFile, kDesktop | kServer | kMobile,
     kField | kChoice | DataFile::kAppendLineFeed | kCalculation},
    {StepId::kReadFromDataFile, kDesktop | kServer | kMobile, kField | kChoice | kCalculation | DataFile::kAmount},
    {StepId::kGetDataFilePosition, kDesktop | kServer | kMobile, kField | kCalculation},
    {StepId::kSetDataFilePosition, kDesktop | kServer | kMobile, kCalculation | DataFile::kAmount},
    {StepId::kCloseDataFile, kDesktop | kServer | kMobile, kCalculation},
    {StepId::kDeleteFile, kDesktop | kServer | kMobile, kPath},
    {StepId::kLegacyFileCommand, kDesktop | kServer | kMobile, kPath | kCreateDirectories | kCalculation},
    {StepId::kRenameFile, kDesktop | kServer | kMobile, kPath | kCalculation},
    {StepId::kSetErrorLogging, kAll, SetErrorLogging::kOn | kCalculation},
    {StepId::kConfigureNFCReading, kMobile, kScript},
    {StepId::kConfigureCoreMLModel, kMac | kMobile, kCalculation},
    {StepId::kExecuteDataAPI, kAll, kField | kSelectAll | kCalculation | kGoesToTarget},
    {StepId::kRetired204, kCustomWeb | kWebCanvas, 0},
    {StepId::kOpenTransaction, kAll | kStructural,
     Commit::kSkipValidation | Commit::kESSForceCommit | Commit::kSkipAutoEntry | Block::kCollapsed},
    {StepId::kCommitTransaction, kAll | kStructural, 0},
    {StepId::kAbortTransaction, kAll | kStructural,
     AbortTransaction::kCondition | AbortTransaction::kErrorCode | kCalculation},
    {StepId::kSetSessionIdentifier, kAll, kCalculation},
    {StepId::kSetDictionary, kDesktop, kChoice | kPath},
    {StepId::kPerformScriptOnServerWithCallback, kDesktop | kMobile | kWebCanvas,
     kChoice | kScript | PerformScript::kCallbackScript | PerformScript::kCallbackParameter |
         PerformScript::kCallbackFile | kCalculation},
    {StepId::kTriggerConnection, kAll,
     kField | kNoInteract | InsertFromURL::kDontEncodeURL | kSelectAll | kCalculation | kGoesToTarget |
         kVerifySSLCertificates},
    {StepId::kSetLLMAccount, kAll, kChoice | kVerifySSLCertificates},
    {StepId::kFineTuneLLM, kAll,
     kField | FineTuneLLM::kTable | FineTuneLLM::kTrainingField | FineTuneLLM::kParameters | FineTuneLLM::kFromFile},
    {StepId::kLLMRequest, kAll,
     kField | LLMRequest::kParameters | LLMRequest::kTableList | LLMRequest::kReserved | LLMRequest::kOptionsByName |
         LLMRequest::kStream},
    {StepId::kLLMEmbedding, kAll, kField | LLMEmbedding::kParameters},
    {StepId::kLLMBulkEmbedding, kAll, kField | kCalculation},
    {StepId::kLLMDebugLog, kAll, LLMDebugLog::kVerbose | kCalculation | kHasSwitch},
    {StepId::kLLMSemanticSearch, kAll, kField | LLMSemanticSearch::kParameters | kCalculation},
    {StepId::kRAGSpace, kAll,
     kField | kPath | RAGSpace::kStream | kCalculation | RAGSpace::kDetectVertical | RAGSpace::kTokensPerTextChunk},
    {StepId::kLLMRequestWithTools, kAll,
     kField | LLMRequestWithTools::kParameters | LLMRequestWithTools::kInstructions | LLMRequestWithTools::kMessages |
         LLMRequestWithTools::kTemperature | LLMRequestWithTools::kToolDefinitions |
         LLMRequestWithTools::kToolCallTarget | LLMRequestWithTools::kStream | LLMRequestWithTools::kAgenticMode |
         LLMRequestWithTools::kSlidingWindow | LLMRequestWithTools::kWebViewerCallback},
    {StepId::kLLMCreateFind, kAll,
     kField | LLMCreateFind::kParameters | LLMCreateFind::kTemplate | kSelectAll | kCalculation},
    {StepId::kLLMTrain, kAll, kField | kCalculation},
    {StepId::kSetTransactionAbort, kAll | kStructural, kHasSwitch},
    {StepId::kExecuteURL, kDesktop | kMobile | kWebCanvas,
     kFileReference | kScript | InsertFromURL::kDontEncodeURL | kCalculation | kVerifySSLCertificates},
    {StepId::kSaveRecordsAsJSONL, kDesktop | kServer | kCustomWeb,
     kField | kPath | SaveRecordsAsJSONL::kTable | kCreateDirectories | SaveRecordsAsJSONL::kFineTuneFormat |
         kAutoOpen | kCreateEmail},
    {StepId::kConfigureLLMTemplate, kAll, LLMTemplate::kNaturalLanguagePrompt | LLMTemplate::kQueryPrompt},
    {StepId::kConfigureRAGAccount, kAll, kVerifySSLCertificates},
    {StepId::kGoToRecordList, kAll, kCalculation},
    {StepId::kGoToNextObject, kMobile, 0},
    {StepId::kGoToPreviousObject, kMobile, 0},
    {StepId::kHandleEnterKey, kMobile, 0},
    {StepId::kHandleSpaceKey, kMobile, 0},
    {StepId::kHandleUpArrowKey, kMobile, 0},
    {StepId::kHandleDownArrowKey, kMobile, 0},
    {StepId::kHandleLeftArrowKey, kMobile, 0},
    {StepId::kHandleRightArrowKey, kMobile, 0},
    {StepId::kHostCommand237, kDesktop | kMobile, 0},
    {StepId::kSetPersistentData, kAll, SetPersistentData::kDelete | kCalculation},
    {StepId::kValidateScript, kAll, kField | ValidateScript::kScripts},
    {StepId::kInsertImageCaptionInFoundSet, kAll, kField | kCalculation},
    {StepId::kInsertImageCaption, kAll, kField},
    {StepId::kPrintPDF, kDesktop | kMobile | kWebCanvas,
     kField | kPath | kNoInteract | PDFFile::kPassword | PDFFile::kUsePrintOptionsFrom | PDFFile::kSavePrintOptionsTo |
         kCalculation | kRestore},
    {StepId::kCreatePDFFile, kAll, kCalculation | kRestore},
    {StepId::kAppendPDFFile, kAll, kField | kPath | PDFFile::kPassword | kCalculation},
    {StepId::kClosePDFFile, kAll, kField | kPath | kCreateDirectories | kAutoOpen | kCreateEmail},
    {StepId::kOpenPDFFile, kAll, kField | kPath | PDFFile::kPassword | kCalculation},
    {StepId::kCancelPDFFile, kAll, 0},
};
// Stops the build when an id is added without a row, or a row without an id, and when rows are out
// of ascending order. The count is kStepIdCount - 1 because ids start at 1 and 0 has no row. The
// empty braces select the default less-than comparison, and the projection makes it compare ids
// instead of whole rows.
static_assert(std::size(kStepTraits) == kStepIdCount - 1 && std::ranges::is_sorted(kStepTraits, {}, &StepTraits::id));

// Finds the row in constant time and returns a pointer into the static table, which stays valid
// for the whole run and is not the caller's to free. The result is null for an id outside the
// table, so both callers test it before use.
const StepTraits* FindTraits(StepId id) {
    // The cast to a signed type matters: id 0 becomes -1 here and fails the lower bound in the
    // next line, where an unsigned index would wrap round to a huge value.
    const int index = static_cast<int>(id) - 1;
    // The highest id accepted is kStepIdCount - 1, which maps to the last row, at index
    // kStepIdCount - 2. An id equal to kStepIdCount gives index kStepIdCount - 1 and yields null.
    return index >= 0 && index < kStepIdCount - 1 ? &kStepTraits[index] : nullptr;
}

/// The options that the classic step XML writes for this id beyond those that the editor offers.
uint32_t ExtraXMLOptions(StepId id) {
    // Only steps whose XML form needs more than the masked table row have a case. The caller adds
    // the result after masking, so a bit returned here is written even if kNotInClassicXML
    // contains it.
    switch (id) {
        case StepId::kGoToRelatedRecord:
            // The table row for this step lists just kText and kCalculation, so these four options
            // show up only when the caller asks for the XML form.
            return GoToRelatedRecord::kShowOnlyRelated | GoToRelatedRecord::kShowInNewWindow |
                   GoToRelatedRecord::kMatchAllRecords | GoToRelatedRecord::kUseExternalLayouts;
        // These four window steps share one result. Their rows hold kCalculation alone, so
        // kCloseWindow gives 0x804000 for the editor and 0x80804000 for XML. kNewWindow is not
        // among them and gets no extra bit.
        case StepId::kMoveResizeWindow:
        case StepId::kCloseWindow:
        case StepId::kSelectWindow:
        // kLimitToCurrentFile is part of kNotInClassicXML, so returning it here is the one way it
        // gets into the XML form. No table row lists it, and the editor form therefore never has
        // it.
        case StepId::kSetWindowTitle: return kLimitToCurrentFile;
        // Borrows the bit from the Go to Related Record options. Changing that constant changes
        // the XML of both steps.
        case StepId::kGoToRecordList: return GoToRelatedRecord::kShowInNewWindow;
        // The table row already offers this option to the editor. Repeating it here guarantees
        // that it is in the XML form too, whatever the mask takes out.
        case StepId::kPrintPDF: return PDFFile::kSavePrintOptionsTo;
        // For the other ids the XML form is the editor form less the bits in kNotInClassicXML.
        default: return 0;
    }
}

// Tests whether a narrower mode than kAll is set and shares at least one bit with the given modes.
// Sharing one is enough: a mode of kDesktop | kServer passes for kServer although it also covers
// the desktop.
bool ModeIsRestrictedTo(uint32_t modes) {
    // Read once into a local, so that both halves of the test below look at the same value.
    const uint32_t mode = ScriptStep::GetCompatibilityMode();
    // The comparison with kAll is exact. Under kAll the answer is false for every argument, even
    // though no place is excluded, and a mode of 0 is false as well because it overlaps nothing.
    return mode != kAll && (mode & modes) != 0;
}

}  // namespace

// One value for the whole program, not one per step: setting it changes the answer of all four
// Is...Compatible queries at once. It starts at kAll, so each of them returns false until
// SetCompatibilityMode is given a narrower mode. It has no effect on GetApplicableOptions or
// GetUnstoredStepOptions, which read only the table.
uint32_t ScriptStep::m_Compatibility = kAll;

// Gives the editor's form for this step's own id. The result depends on the id alone and says what
// could be set, not which flags this step has set.
ScriptStep::StepFlags ScriptStep::GetApplicableOptions() const { return GetApplicableOptions(Id(), false); }

// Builds the option mask for an id in one of two forms. With forXML false it is what the editor
// offers, including kGoesToTarget, which describes behaviour and is no stored flag. With forXML
// true it is the set that the classic step XML writes as flag elements.
ScriptStep::StepFlags ScriptStep::GetApplicableOptions(StepId id, bool forXML) {
    const StepTraits* traits = FindTraits(id);
    // Returns before the common bit is added, so 0 means that the id has no row. A reserved id
    // such as kReserved110 does have one and returns 0x800000.
    if (!traits) return 0;
    // Any step can be disabled and collapsed in the editor, so this bit is added here once instead
    // of in each row. It is not part of kNotInClassicXML and so stays in the XML form too.
    const StepFlags options = traits->options | kDisabledStepCollapsed;
    // The order counts: mask first, then add the extras, or the mask would strip
    // kLimitToCurrentFile again. For kGoToField the editor form is 0x4801001, made of kField,
    // kSelectAll, kGoesToTarget and the collapsed bit. The XML form drops kGoesToTarget and is
    // 0x801001.
    return forXML ? (options & ~kNotInClassicXML) | ExtraXMLOptions(id) : options;
}

// Despite the name, the result is the row's RunMode mask and not StepFlag options. Never combine
// it with the result of GetApplicableOptions, since the same bit means different things in the
// two.
uint32_t ScriptStep::GetUnstoredStepOptions(StepId id) {
    const StepTraits* traits = FindTraits(id);
    // A result of 0 is ambiguous: it comes back for an id outside the table and also for rows
    // without run modes, such as kOpenAbout.
    return traits ? traits->runModes : 0;
}

// Replaces the whole mask and stores it as given, without checking it or merging it with the
// earlier one. Pass kAll to lift the restriction; a caller that narrows the mode for a while has
// to save the old value and put it back itself.
void ScriptStep::SetCompatibilityMode(uint32_t mode) { m_Compatibility = mode; }

uint32_t ScriptStep::GetCompatibilityMode() { return m_Compatibility; }

// True only while a mode other than kAll that includes kServer is set. It tells about the chosen
// mode, not about a step; whether a given step runs on the server is in the mask from
// GetUnstoredStepOptions.
bool ScriptStep::IsServerCompatible() { return ModeIsRestrictedTo(kServer); }

// Looks at kCustomWeb alone, so a mode of just kWebCanvas gives false here.
bool ScriptStep::IsCustomWebCompatible() { return ModeIsRestrictedTo(kCustomWeb); }

// The counterpart for kWebCanvas; a mode that holds both web bits makes this query and the
// previous one true together.
bool ScriptStep::IsWebCanvasCompatible() { return ModeIsRestrictedTo(kWebCanvas); }

// True when either web bit is in the restricted mode, which equals the two queries above joined by
// "or". It does not require both.
bool ScriptStep::IsWebCompatible() { return ModeIsRestrictedTo(kCustomWeb | kWebCanvas); }

}  // namespace Zelto
