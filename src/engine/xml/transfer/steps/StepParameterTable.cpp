/*
 * Maps a script step id to the ordered parameter entries that describe the step for XML transfer.
 * The entries sit in constant rows, and two tables, ClassicRows and NewerRows, point from step ids
 * to those rows, so steps of the same shape can share one row. The newer table can answer "not
 * listed" with a null pointer, which is the sign to turn to the classic table, while the classic
 * lookup answers with an empty span. Both tables are built on their first lookup and only read
 * afterwards. OlderFormLeavesOutParameters asks both and tells whether a step has parameters that
 * only the newer table describes.
 */
#include "engine/xml/transfer/steps/StepParameterTable.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "engine/script/StepFlags.h"
#include "engine/script/StepId.h"
#include "engine/script/StepOptionFlags.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"
#include "strings/step_xml.h"

namespace Zelto {
namespace {

using namespace StepParameters;
using P = StepParameterKind;
using enum StepId;
using Type = DBDataType;

// Keeps only the numeric id of a label, which lets every row be a compile-time constant; no label
// text is looked up while the tables are built.
constexpr int64_t L(ResourceId label) { return label.id; }

// Bits that the step flag names leave unnamed, named by what they switch here.
constexpr uint32_t kTransactionOverrideLocks = 0x200;
// This is the same bit as kDontOpenFile, under a name that agrees with the label
// kStepOpenConvertedFile used beside it in kConvertRow. The value is not inverted here, so anyone
// tracing the bit through other code has to search for kDontOpenFile as well.
constexpr uint32_t kConvertOpenFile = StepFlag::ConvertFile::kDontOpenFile;

// The classic dispatcher

constexpr StepParameterEntry kPerformScriptRow[] = {Kind(P::kPerformScript), Kind(P::kScriptParameter)};
constexpr StepParameterEntry kGoToLayoutRow[] = {Kind(P::kLayoutReference), Kind(P::kTransitionAnimation)};
// The flag kNoInteract and the label kStepWithDialog say opposite things, and this pairing returns
// in many rows below. The row hands over the plain flag bit and turns nothing around, so whoever
// consumes the entry has to know which way the bit reads. Keep the same flag and label together
// when adding a dialog switch to another row.
constexpr StepParameterEntry kNoDialogRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog))};
constexpr StepParameterEntry kSelectFieldRow[] = {Switch(StepFlag::kSelectAll, L(StringId::kStepSelect)),
                                                  Kind(P::kField)};
// Differs from kSelectFieldRow only in its second entry, Target(32) instead of the kField kind.
// The steps using the two rows therefore can't be merged into one Put.
constexpr StepParameterEntry kSelectTargetRow[] = {Switch(StepFlag::kSelectAll, L(StringId::kStepSelect)), Target(32)};
constexpr StepParameterEntry kGoToRecordRow[] = {Kind(P::kGoToRecord)};
// Has the same flag and the same field entry as kSelectFieldRow, but the label is
// kStepTextSelectPerform. The label is part of the entry, so sharing one row would change the text
// id of the switch for one group of steps.
constexpr StepParameterEntry kGoToFieldRow[] = {Switch(StepFlag::kSelectAll, L(StringId::kStepTextSelectPerform)),
                                                Kind(P::kField)};
constexpr StepParameterEntry kOmitMultipleRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
                                                   Calculation(0, u"Calculation", Type::kText)};
constexpr StepParameterEntry kToggleStatusAreaRow[] = {
    Switch(StepFlag::kLock, L(StringId::kStepTextLock)),
    Switch(StepFlag::ToggleStatusArea::kIncludeEditRecordToolbar, L(StringId::kStepIncludeEditToolbar)),
    Kind(P::kList)};
constexpr StepParameterEntry kListRow[] = {Kind(P::kList)};
constexpr StepParameterEntry kSortRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
                                           Kind(P::kRestore), Kind(P::kSort)};
constexpr StepParameterEntry kRelookupRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
                                               Kind(P::kField)};
constexpr StepParameterEntry kPauseRow[] = {Switch(StepFlag::kPause, L(StringId::kStepPause))};
// kRestore stands before the dialog switch here, while kSortRow and kPrintRow put it after.
// Callers receive the entries in the order written, so the order belongs to the definition of each
// row and should not be evened out for the sake of style.
constexpr StepParameterEntry kPageSetupRow[] = {
    Kind(P::kRestore), Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)), PageSetup(true)};
constexpr StepParameterEntry kPrintRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
                                            Kind(P::kRestore), Kind(P::kPrint), PageSetup(true)};
constexpr StepParameterEntry kCollapsedListRow[] = {Switch(StepFlag::Block::kCollapsed, L(StringId::kStepXMLCollapsed)),
                                                    Kind(P::kList)};
constexpr StepParameterEntry kPasteRow[] = {Switch(StepFlag::kSelectAll, L(StringId::kStepSelect)),
                                            Switch(StepFlag::Paste::kNoStyle, L(StringId::kStepNoStyle)),
                                            Kind(P::kField)};
constexpr StepParameterEntry kInsertTextRow[] = {Switch(StepFlag::kSelectAll, L(StringId::kStepSelect)), Target(32),
                                                 TextItem(u"Text", 0, true)};
constexpr StepParameterEntry kSendMailRow[] = {Kind(P::kSendMail)};
constexpr StepParameterEntry kIfRow[] = {Switch(StepFlag::Block::kCollapsed, L(StringId::kStepXMLCollapsed)),
                                         Calculation(0, u"Calculation", Type::kBoolean)};
constexpr StepParameterEntry kElseRow[] = {Switch(StepFlag::Block::kCollapsed, L(StringId::kStepXMLCollapsed)),
                                           Calculation(0, u"Calculation", Type::kBoolean),
                                           Switch(StepFlag::Block::kCollapsed, L(StringId::kStepXMLCollapsed))};
// Has the same shape as kCalculationRow, one calculation numbered 0 and named "Calculation", but
// declares a kBoolean result where that row declares kText. The result type is the only reason the
// two are separate.
constexpr StepParameterEntry kConditionRow[] = {Calculation(0, u"Calculation", Type::kBoolean)};
constexpr StepParameterEntry kRelatedRecordRow[] = {Kind(P::kGoToRelatedRecord)};
constexpr StepParameterEntry kCommitRow[] = {
    Switch(StepFlag::Commit::kSkipValidation, L(StringId::kStepSkipValidation)),
    Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
    Switch(StepFlag::Commit::kESSForceCommit, L(StringId::kStepForceCommit))};
constexpr StepParameterEntry kSetFieldRow[] = {Kind(P::kField), Calculation(0, u"Calculation", Type::kText)};
constexpr StepParameterEntry kSelectTargetCalculationRow[] = {Switch(StepFlag::kSelectAll, L(StringId::kStepSelect)),
                                                              Target(32), Calculation(0, u"Calculation", Type::kText)};
constexpr StepParameterEntry kRefreshWindowRow[] = {
    Switch(StepFlag::RefreshWindow::kFlushJoins, L(StringId::kStepFlushJoins)),
    Switch(StepFlag::RefreshWindow::kFlushSQLData, L(StringId::kStepFlushExternalData))};
// The stored form of an on/off step keeps its position in one bit; older documents also carry the "is a switch" bit.
constexpr StepParameterEntry kOnOffRow[] = {ReadOnly(Switch(StepFlag::kHasSwitch, 0)), Switch(StepFlag::kSwitchOn, 0)};
constexpr StepParameterEntry kSaveAsAddonRow[] = {
    Calculation(0, u"Calculation", Type::kText),
    Switch(StepFlag::SaveAsAddonPackage::kReplaceUUIDs, L(StringId::kStepReplaceUUIDs))};
constexpr StepParameterEntry kLockListRow[] = {Switch(StepFlag::kLock, L(StringId::kStepTextLock)), Kind(P::kList)};
// The doubled "Row" is needed: kGoToPortalRow is already an enumerator that "using enum StepId"
// brings into this namespace, so the array can't take that name. The same import is why parameter
// kinds are written with P::, since names such as kPerformScript exist in both enums.
constexpr StepParameterEntry kGoToPortalRowRow[] = {Switch(StepFlag::kSelectAll, L(StringId::kStepSelect)),
                                                    Kind(P::kGoToPortalRow)};
constexpr StepParameterEntry kCalculationRow[] = {Calculation(0, u"Calculation", Type::kText)};
constexpr StepParameterEntry kOpenURLRow[] = {
    Switch(StepFlag::OpenURL::kInExternalBrowser, L(StringId::kStepInExternalBrowser)),
    Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)), Kind(P::kURL)};
constexpr StepParameterEntry kWindowOptionsRow[] = {Kind(P::kWindowOptions)};
constexpr StepParameterEntry kNewWindowRow[] = {Kind(P::kNewWindow)};
constexpr StepParameterEntry kSetSelectionRow[] = {Kind(P::kField), Kind(P::kSetSelection)};
constexpr StepParameterEntry kInsertFileRow[] = {Kind(P::kInsertFileOptions), Target(32), FileNames(0)};
constexpr StepParameterEntry kExportFieldRow[] = {Switch(StepFlag::kCreateDirectories, L(StringId::kStepCreateFolders)),
                                                  Kind(P::kField), FileNames(0)};
constexpr StepParameterEntry kSetVariableRow[] = {Kind(P::kSetVariable)};
constexpr StepParameterEntry kObjectRow[] = {Kind(P::kGoToObject)};
// Calculation 1 is listed ahead of calculation 0, and both carry the name "Calculation". The name
// can't tell them apart, only the number and the position can, so neither may be changed on its
// own.
constexpr StepParameterEntry kSetFieldByNameRow[] = {
    Switch(StepFlag::SetFieldByName::kTargetName, L(StringId::kStepSpecifyTargetField)),
    Calculation(1, u"Calculation", Type::kText), Calculation(0, u"Calculation", Type::kText)};
constexpr StepParameterEntry kListFieldRow[] = {Kind(P::kList), Kind(P::kField)};
constexpr StepParameterEntry kFieldRow[] = {Kind(P::kField)};
constexpr StepParameterEntry kReferenceFileRow[] = {
    Switch(StepFlag::kStoreReference, L(StringId::kStepStoreOnlyReference)), FileNames(0)};
// The only Calculation entry of this row has number 1, not 0. The number is given explicitly and
// is not a count of the entries, so it must not be "tidied" to start from zero. kExecuteURLRow
// likewise uses number 1 beside a kURL entry.
constexpr StepParameterEntry kInsertFromURLRow[] = {
    Switch(StepFlag::kVerifySSLCertificates, L(StringId::kStepVerifyCertificates)),
    Switch(StepFlag::kSelectAll, L(StringId::kStepSelect)),
    Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
    Target(32),
    Kind(P::kURL),
    Calculation(1, u"Calculation", Type::kText)};
// Starts with the same six entries as kInsertFromURLRow, in the same order, then adds calculations
// 2 and 3 and a text item. The two arrays are independent, so a change to the common part has to
// be made in both if the steps are to stay alike.
constexpr StepParameterEntry kTriggerConnectionRow[] = {
    Switch(StepFlag::kVerifySSLCertificates, L(StringId::kStepVerifyCertificates)),
    Switch(StepFlag::kSelectAll, L(StringId::kStepSelect)),
    Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
    Target(32),
    Kind(P::kURL),
    Calculation(1, u"Calculation", Type::kText),
    Calculation(2, u"JSONOutput", Type::kText),
    Calculation(3, u"Authentication", Type::kText),
    TextItem(u"Flow", 0, false)};
// Repeats the two entries of kPerformScriptRow and adds a switch. As with the dialog switches,
// flag and label point in opposite directions: the bit is kDontWaitForCompletion, the label
// kStepWaitForCompletion.
constexpr StepParameterEntry kPerformOnServerRow[] = {
    Kind(P::kPerformScript), Kind(P::kScriptParameter),
    Switch(StepFlag::PerformScript::kDontWaitForCompletion, L(StringId::kStepWaitForCompletion))};
constexpr StepParameterEntry kPerformWebScriptRow[] = {
    Calculation(0, u"Name", Type::kText), Calculation(1, u"FunctionRef", Type::kText), Kind(P::kWebScriptParameter)};
constexpr StepParameterEntry kPersistentDataRow[] = {Kind(P::kPersistentData)};

using Ids = std::initializer_list<StepId>;

// The slot index is the numeric value of the StepId, so a lookup is a single array access. Slots
// that the constructor does not fill keep an empty span, which means a step without parameters and
// a step that was never listed look the same in this table.
struct ClassicRows {
    std::array<std::span<const StepParameterEntry>, kStepIdCount> rows{};

    // Stores a span, that is a pointer and a length, and copies no entries. This works because the
    // rows are namespace-scope constants that exist as long as the program runs; a local array
    // passed here would leave the table pointing at dead memory. If an id is put twice, the later
    // row replaces the earlier one without any notice.
    void Put(Ids ids, std::span<const StepParameterEntry> row) {
        // The array access is not bounds-checked, so each id passed in must have a value from 0 to
        // kStepIdCount - 1.
        for (StepId id : ids) rows[static_cast<size_t>(id)] = row;
    }

    ClassicRows() {
        Put({kPerformScript}, kPerformScriptRow);
        Put({kGoToLayout}, kGoToLayoutRow);
        // Four steps share this row, so an edit to kNoDialogRow changes all of them. To alter one
        // step alone, give it a row of its own and take its id out of this list. The same goes for
        // every Put with several ids.
        Put({kDeleteRecord, kDeleteAllRecords, kRevertRecord, kDeletePortalRow}, kNoDialogRow);
        Put({kInsertFromIndex, kInsertFromLastVisited, kCheckSelection, kCut, kCopy, kClear}, kSelectFieldRow);
        Put({kInsertCurrentDate, kInsertCurrentTime, kInsertCurrentUserName}, kSelectTargetRow);
        Put({kGoToRecord}, kGoToRecordRow);
        Put({kGoToField}, kGoToFieldRow);
        Put({kOmitMultipleRecords}, kOmitMultipleRow);
        Put({kToggleStatusArea}, kToggleStatusAreaRow);
        Put({kViewAs, kAdjustWindow, kScrollWindow, kSetMultiUser, kToggleTextRuler, kArrangeAllWindows,
             kToggleTouchKeyboard, kAVPlayerSetPlaybackState},
            kListRow);
        Put({kSortRecords}, kSortRow);
        Put({kRelookupFieldContents}, kRelookupRow);
        Put({kEnterPreviewMode, kEnterBrowseMode}, kPauseRow);
        Put({kPageSetup}, kPageSetupRow);
        Put({kPrint}, kPrintRow);
        Put({kUndoRedo, kLoop}, kCollapsedListRow);
        Put({kPaste}, kPasteRow);
        Put({kInsertText}, kInsertTextRow);
        Put({kSendMail}, kSendMailRow);
        Put({kIf, kElseIf}, kIfRow);
        Put({kElse}, kElseRow);
        Put({kExitLoopIf}, kConditionRow);
        Put({kGoToRelatedRecord}, kRelatedRecordRow);
        Put({kCommitRecord}, kCommitRow);
        Put({kSetField}, kSetFieldRow);
        Put({kInsertCalculatedResult, kExecuteDataAPI}, kSelectTargetCalculationRow);
        Put({kRefreshWindow}, kRefreshWindowRow);
        // These steps use two separate flag bits, and both switches pass 0 where the switches of
        // other rows pass a label id. Only the kHasSwitch entry is wrapped in ReadOnly; the
        // position itself is held by the kSwitchOn entry.
        Put({kAllowUserAbort, kSetErrorCapture, kSetUseSystemFormats, kSetHostSwitch, kSetScriptAnimation,
             kSetTransactionAbort},
            kOnOffRow);
        Put({kSaveAsAddonPackage}, kSaveAsAddonRow);
        Put({kSetZoomLevel}, kLockListRow);
        Put({kGoToPortalRow}, kGoToPortalRowRow);
        // kCalculationRow also serves kDeleteAccount in NewerRows, so changing it reaches steps in
        // both tables.
        Put({kExitScript, kPerformQuickFind, kSetSessionIdentifier}, kCalculationRow);
        Put({kOpenURL}, kOpenURLRow);
        Put({kMoveResizeWindow, kCloseWindow, kSelectWindow, kSetWindowTitle}, kWindowOptionsRow);
        Put({kNewWindow}, kNewWindowRow);
        Put({kSetSelection}, kSetSelectionRow);
        Put({kInsertFile}, kInsertFileRow);
        Put({kExportFieldContents}, kExportFieldRow);
        Put({kSetVariable}, kSetVariableRow);
        Put({kGoToObject, kRefreshObject, kRefreshPortal}, kObjectRow);
        Put({kSetFieldByName}, kSetFieldByNameRow);
        Put({kSortRecordsByField, kFindMatchingRecords}, kListFieldRow);
        Put({kInstallPlugInFile}, kFieldRow);
        // NewerRows uses this same row for kInsertPicture and kInsertPDF, so the three steps
        // change together although they are found through different lookups.
        Put({kInsertAudioVideo}, kReferenceFileRow);
        Put({kInsertFromURL}, kInsertFromURLRow);
        Put({kTriggerConnection}, kTriggerConnectionRow);
        Put({kPerformScriptOnServer}, kPerformOnServerRow);
        Put({kPerformWebScript}, kPerformWebScriptRow);
        // This step is listed in NewerRows too, with the same row. The entry here still has an
        // effect: it makes the classic lookup non-empty, and OlderFormLeavesOutParameters then
        // answers false for the step.
        Put({kSetPersistentData}, kPersistentDataRow);
    }
};

// The newer dispatcher. Steps not listed here go to the classic one.

constexpr StepParameterEntry kSaveAsXMLRow[] = {
    Calculation(0, u"Calculation", Type::kText),
    FileNames(0),
    Switch(StepFlag::SaveAsXML::kIncludeDetails, L(StringId::kStepIncludeDetails)),
    Switch(StepFlag::SaveAsXML::kOutputEntireBinaryData, L(StringId::kStepIncludeBinaryData)),
    Switch(StepFlag::SaveAsXML::kSpecifyJSONOptions, L(StringId::kStepSpecifyJSONOptions)),
    Kind(P::kSaveAsXMLOptions)};
constexpr StepParameterEntry kEnterFindModeRow[] = {Switch(StepFlag::kPause, L(StringId::kStepPause)),
                                                    Kind(P::kFindRequests)};
constexpr StepParameterEntry kFindRequestsRow[] = {Kind(P::kFindRequests)};
constexpr StepParameterEntry kConstrainRow[] = {
    Kind(P::kFindRequests), Switch(StepFlag::ConstrainFoundSet::kWithoutIndexes, L(StringId::kStepFindWithoutIndexes))};
// The data source entry is built with false here, while kCloseFileRow and kReloginRow pass true,
// so the entry can't be copied between these rows unchanged.
constexpr StepParameterEntry kOpenFileRow[] = {Switch(StepFlag::OpenFile::kHidden, L(StringId::kStepOpenHidden)),
                                               DataSourceReference(false)};
constexpr StepParameterEntry kCloseFileRow[] = {DataSourceReference(true)};
constexpr StepParameterEntry kImportRow[] = {
    Switch(StepFlag::kVerifySSLCertificates, L(StringId::kStepVerifyCertificates)),
    Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)), Kind(P::kDataSource), Kind(P::kImportFields)};
constexpr StepParameterEntry kExportRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
                                             Switch(StepFlag::kCreateDirectories, L(StringId::kStepCreateFolders)),
                                             FileNames(0), Kind(P::kDataSource), Kind(P::kExportFieldOrder)};
constexpr StepParameterEntry kSaveCopyRow[] = {FileNames(0), Kind(P::kList),
                                               Switch(StepFlag::kCreateDirectories, L(StringId::kStepCreateFolders))};
constexpr StepParameterEntry kSendEventRow[] = {Kind(P::kSendEvent)};
constexpr StepParameterEntry kPauseOptionsRow[] = {Kind(P::kPauseOptions)};
// The calculations are numbered 0 and 2, with the kDDETopic entry between them. Don't renumber
// "Command" to 1 to close the gap, because the number is part of what the entry says.
constexpr StepParameterEntry kDDERow[] = {Calculation(0, u"Service", Type::kText), Kind(P::kDDETopic),
                                          Calculation(2, u"Command", Type::kText)};
constexpr StepParameterEntry kDialPhoneRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
                                                Calculation(0, u"Calculation", Type::kText)};
constexpr StepParameterEntry kSpeakRow[] = {Calculation(0, u"Calculation", Type::kText), Kind(P::kSpeakOptions)};
constexpr StepParameterEntry kAppleScriptRow[] = {Kind(P::kAppleScriptOptions)};
constexpr StepParameterEntry kChangePasswordRow[] = {Calculation(0, u"Old", Type::kText),
                                                     Calculation(1, u"New", Type::kText),
                                                     Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog))};
constexpr StepParameterEntry kCustomDialogRow[] = {Kind(P::kCustomDialog)};
constexpr StepParameterEntry kCommentRow[] = {Kind(P::kComment), TextItem(u"Comment", 0, true)};
constexpr StepParameterEntry kReplaceRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
                                              Kind(P::kField), Kind(P::kReplaceFieldContents)};
constexpr StepParameterEntry kRecoverRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
                                              FileNames(0)};
constexpr StepParameterEntry kSerialValueRow[] = {Kind(P::kField), Calculation(0, u"Calculation", Type::kText)};
constexpr StepParameterEntry kExecuteSQLRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
                                                 Switch(StepFlag::kCreateDirectories, L(StringId::kStepCreateFolders)),
                                                 Kind(P::kSQLQuery)};
constexpr StepParameterEntry kFindReplaceRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
                                                  Kind(P::kFindReplace)};
constexpr StepParameterEntry kAddAccountRow[] = {Kind(P::kAddAccount)};
constexpr StepParameterEntry kResetPasswordRow[] = {
    Calculation(0, u"Name", Type::kText), Calculation(1, u"Password", Type::kText), Kind(P::kResetAccountSwitch)};
constexpr StepParameterEntry kEnableAccountRow[] = {Calculation(0, u"Calculation", Type::kText),
                                                    Kind(P::kEnableAccountSwitch)};
constexpr StepParameterEntry kReloginRow[] = {
    DataSourceReference(true), Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
    Calculation(0, u"Name", Type::kText), Calculation(1, u"Password", Type::kText)};
// Contains the four entries of kImportRow in the same order, with two further switches placed
// between the certificate switch and the dialog switch. A change to the import entries usually
// needs a look at both rows.
constexpr StepParameterEntry kConvertRow[] = {
    Switch(StepFlag::kVerifySSLCertificates, L(StringId::kStepVerifyCertificates)),
    Switch(kConvertOpenFile, L(StringId::kStepOpenConvertedFile)),
    Switch(StepFlag::ConvertFile::kSkipIndexes, L(StringId::kStepSkipIndexes)),
    Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
    Kind(P::kDataSource),
    Kind(P::kImportFields)};
constexpr StepParameterEntry kMenuSetRow[] = {Kind(P::kMenuSet)};
constexpr StepParameterEntry kSaveAsExcelRow[] = {
    Kind(P::kRestore), Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)), FileNames(0),
    Kind(P::kSpreadsheetOptions), Switch(StepFlag::kCreateDirectories, L(StringId::kStepCreateFolders))};
constexpr StepParameterEntry kSaveAsPDFRow[] = {Kind(P::kRecordsAsPDF)};
constexpr StepParameterEntry kWebViewerRow[] = {Calculation(0, u"Calculation", Type::kText), Kind(P::kWebViewerAction)};
// The script picker takes 0 and the calculation takes 1, so they do not collide. In kExecuteURLRow
// the numbers differ: the picker takes 2 and the calculation 1.
constexpr StepParameterEntry kTimerRow[] = {ScriptPicker(0), Calculation(1, u"Calculation", Type::kNumber)};
constexpr StepParameterEntry kInsertFromDeviceRow[] = {Kind(P::kField), Kind(P::kListOrSpecify)};
constexpr StepParameterEntry kToggleMenubarRow[] = {Kind(P::kList), Switch(StepFlag::kLock, L(StringId::kStepLock))};
constexpr StepParameterEntry kMediaPlayRow[] = {Kind(P::kMediaPlay)};
constexpr StepParameterEntry kMediaOptionsRow[] = {Kind(P::kMediaOptions)};
// The calculations start at 3, and the kSetVariable entry before them carries no number in this
// row. Numbering "Title" and "Location" from 0 would describe different calculations.
constexpr StepParameterEntry kGetFolderPathRow[] = {
    Switch(StepFlag::GetFolderPath::kAllowFolderCreation, L(StringId::kStepAllowFolderCreation)), Kind(P::kSetVariable),
    Calculation(3, u"Title", Type::kText), Calculation(4, u"Location", Type::kText)};
constexpr StepParameterEntry kTruncateRow[] = {Switch(StepFlag::kNoInteract, L(StringId::kStepWithDialog)),
                                               Kind(P::kListOrSpecify)};
constexpr StepParameterEntry kRegionMonitorRow[] = {Kind(P::kRegionMonitor)};
constexpr StepParameterEntry kPlugInRow[] = {Kind(P::kPlugInOptions)};
constexpr StepParameterEntry kNotificationRow[] = {Kind(P::kLocalNotification)};
// These steps use the kind kOwnTarget, not the Target(32) entry found in the insert and model
// rows. The two are distinct entries even though both concern a target.
constexpr StepParameterEntry kFileTargetRow[] = {FileNames(0), Kind(P::kOwnTarget)};
constexpr StepParameterEntry kCreateDataFileRow[] = {
    FileNames(0), Switch(StepFlag::kCreateDirectories, L(StringId::kStepCreateFolders))};
constexpr StepParameterEntry kWriteDataFileRow[] = {
    Calculation(0, u"id", Type::kNumber), Kind(P::kOwnTarget), Kind(P::kFileEncoding),
    Switch(StepFlag::DataFile::kAppendLineFeed, L(StringId::kStepAppendLineFeed))};
constexpr StepParameterEntry kReadDataFileRow[] = {Calculation(0, u"id", Type::kNumber),
                                                   Calculation(1, u"size", Type::kNumber), Kind(P::kOwnTarget),
                                                   Kind(P::kFileEncoding)};
constexpr StepParameterEntry kDataFilePositionRow[] = {Calculation(0, u"id", Type::kNumber), Kind(P::kOwnTarget)};
constexpr StepParameterEntry kSetDataFilePositionRow[] = {Calculation(0, u"id", Type::kNumber),
                                                          Calculation(1, u"position", Type::kNumber)};
constexpr StepParameterEntry kCloseDataFileRow[] = {Calculation(0, u"id", Type::kNumber)};
constexpr StepParameterEntry kFileNamesRow[] = {FileNames(0)};
// Both entries pass 0, but to different helpers. Within a row, numbers are unique among the
// Calculation entries only; a FileNames entry may carry the same number as one of them.
constexpr StepParameterEntry kRenameFileRow[] = {FileNames(0), Calculation(0, u"name", Type::kText)};
constexpr StepParameterEntry kErrorLoggingRow[] = {
    Switch(StepFlag::SetErrorLogging::kOn, L(StringId::kStepXMLEnableLogging)),
    Calculation(0, u"CustomDebugInfo", Type::kText)};
constexpr StepParameterEntry kNFCRow[] = {Kind(P::kNFCReader)};
constexpr StepParameterEntry kCoreMLRow[] = {Kind(P::kModelConfiguration)};
// The four bits come from three places: the Block group, the Commit group and the local constant
// 0x200, which is bit 9. Before adding another switch, compare its bit with all three sources,
// since no single group shows everything this step uses. The row holds switches only, with no
// calculation.
constexpr StepParameterEntry kOpenTransactionRow[] = {
    Switch(StepFlag::Block::kCollapsed, L(StringId::kStepXMLCollapsed)),
    Switch(StepFlag::Commit::kSkipAutoEntry, L(StringId::kStepSkipAutoEnter)),
    Switch(StepFlag::Commit::kSkipValidation, L(StringId::kStepSkipValidation)),
    Switch(kTransactionOverrideLocks, L(StringId::kStepOverrideLockConflicts))};
// Each switch stands directly before the calculation it is named after: kCondition before
// calculation 0, kErrorCode before calculation 1. Calculation 2, the message, has no switch of its
// own. Keep the pairs together when adding entries.
constexpr StepParameterEntry kAbortTransactionRow[] = {
    Switch(StepFlag::AbortTransaction::kCondition, L(StringId::kStepCondition)),
    Calculation(0, u"Condition", Type::kBoolean),
    Switch(StepFlag::AbortTransaction::kErrorCode, L(StringId::kStepErrorCode)),
    Calculation(1, u"ErrorCode", Type::kNumber), Calculation(2, u"ErrorMessage", Type::kText)};
constexpr StepParameterEntry kDictionaryRow[] = {Kind(P::kList), FileNames(0)};
// Ends with the two entries of kPerformScriptRow, after three callback entries and a script
// picker. The picker is wrapped in ReadOnly, a wrapper otherwise used only for the extra bit of
// the on/off steps.
constexpr StepParameterEntry kCallbackRow[] = {Kind(P::kCallbackScriptState),     Kind(P::kCallbackScript),
                                               Kind(P::kCallbackScriptParameter), ReadOnly(ScriptPicker(0)),
                                               Kind(P::kPerformScript),           Kind(P::kScriptParameter)};
constexpr StepParameterEntry kSetLLMAccountRow[] = {
    Switch(StepFlag::kVerifySSLCertificates, L(StringId::kStepVerifyCertificates)), Kind(P::kList),
    Kind(P::kModelAccount)};
constexpr StepParameterEntry kFineTuneRow[] = {Target(32), Kind(P::kFineTuning)};
constexpr StepParameterEntry kLLMRequestRow[] = {Switch(StepFlag::LLMRequest::kStream, L(StringId::kStepStream)),
                                                 Target(32), Kind(P::kModelRequest)};
constexpr StepParameterEntry kEmbeddingRow[] = {Target(32), Kind(P::kEmbedding)};
constexpr StepParameterEntry kBulkEmbeddingRow[] = {
    Target(32), Kind(P::kBulkEmbedding), Switch(StepFlag::LLMFoundSet::kShowSummary, L(StringId::kStepShowSummary)),
    Switch(StepFlag::LLMFoundSet::kContinueOnError, L(StringId::kStepContinueOnError)),
    Switch(StepFlag::LLMFoundSet::kOverwrite, L(StringId::kStepReplaceTargetContents))};
// The kCallLog entry is tied to the kFileName bit through WrittenWhenFlag, the only entry in these
// tables with such a condition. Logging itself is switched by the general kSwitchOn bit, whereas
// kErrorLoggingRow has its own SetErrorLogging::kOn bit under the same label.
constexpr StepParameterEntry kDebugLogRow[] = {
    Switch(StepFlag::kSwitchOn, L(StringId::kStepXMLEnableLogging)),
    WrittenWhenFlag(Kind(P::kCallLog), StepFlag::LLMDebugLog::kFileName),
    Switch(StepFlag::LLMDebugLog::kVerbose, L(StringId::kStepVerbose)),
    Switch(StepFlag::LLMDebugLog::kTruncateMessages, L(StringId::kStepTruncateMessages))};
constexpr StepParameterEntry kSemanticSearchRow[] = {Kind(P::kSemanticSearch)};
constexpr StepParameterEntry kRAGSpaceRow[] = {Kind(P::kRetrievalSpace)};
// The stream switch takes its bit from the LLMRequestWithTools group, while kLLMRequestRow takes
// it from LLMRequest. The label is shared but the constants are separate, so use the group that
// belongs to the step.
constexpr StepParameterEntry kRequestWithToolsRow[] = {
    Switch(StepFlag::LLMRequestWithTools::kAgenticMode, L(StringId::kStepAgenticMode)),
    Switch(StepFlag::LLMRequestWithTools::kStream, L(StringId::kStepStream)), Target(32),
    Kind(P::kModelRequestWithTools)};
constexpr StepParameterEntry kCreateFindRow[] = {Target(32), Kind(P::kFindFromModel)};
constexpr StepParameterEntry kTrainRow[] = {
    Switch(StepFlag::LLMTrain::kSkipEmptyRecords, L(StringId::kStepSkipEmptyRecords)), Target(32),
    Kind(P::kModelTraining)};
constexpr StepParameterEntry kExecuteURLRow[] = {
    Kind(P::kURL), ScriptPicker(2), Switch(StepFlag::kVerifySSLCertificates, L(StringId::kStepVerifyCertificates)),
    Calculation(1, u"Calculation", Type::kText)};
constexpr StepParameterEntry kJSONLRow[] = {
    FileNames(0), Kind(P::kJSONLines),
    Switch(StepFlag::SaveRecordsAsJSONL::kFineTuneFormat, L(StringId::kStepFineTuneFormat)),
    Switch(StepFlag::kCreateDirectories, L(StringId::kStepCreateFolders))};
constexpr StepParameterEntry kTemplateRow[] = {Kind(P::kPromptTemplate), Kind(P::kList)};
constexpr StepParameterEntry kRAGAccountRow[] = {
    Switch(StepFlag::kVerifySSLCertificates, L(StringId::kStepVerifyCertificates)), Kind(P::kRetrievalAccount)};
constexpr StepParameterEntry kRecordListRow[] = {Kind(P::kRecordList)};
constexpr StepParameterEntry kValidateRow[] = {Target(32), Kind(P::kScriptValidation)};
// The same as kBulkEmbeddingRow except that the kShowSummary switch is left out. It is a row of
// its own so that this step does not gain that switch.
constexpr StepParameterEntry kImageCaptionInFoundSetRow[] = {
    Target(32), Kind(P::kBulkEmbedding),
    Switch(StepFlag::LLMFoundSet::kContinueOnError, L(StringId::kStepContinueOnError)),
    Switch(StepFlag::LLMFoundSet::kOverwrite, L(StringId::kStepReplaceTargetContents))};
constexpr StepParameterEntry kCreatePDFRow[] = {Kind(P::kCreatePDFFile)};
constexpr StepParameterEntry kAppendPDFRow[] = {Kind(P::kAppendPDFFile)};
constexpr StepParameterEntry kClosePDFRow[] = {Kind(P::kClosePDFFile)};
constexpr StepParameterEntry kOpenPDFRow[] = {Kind(P::kOpenPDFFile)};

// Unlike ClassicRows, this table has to tell "listed without entries" from "not listed", because
// the second answer sends the caller to the classic table. An empty span can't express both, hence
// the separate flag for each id.
struct NewerRows {
    std::array<StepParameterRow, kStepIdCount> rows{};
    // Starts as false for every id and becomes true only through Put, so a step that nobody adds
    // falls through to the classic table by default.
    std::array<bool, kStepIdCount> listed{};

    // Fills the row and its flag together. Setting only the row would leave the step invisible to
    // FindNewerStepParameters, which looks at the flag. The rules for row lifetime, id range and
    // repeated ids are those of ClassicRows::Put.
    void Put(Ids ids, std::span<const StepParameterEntry> row) {
        for (StepId id : ids) {
            rows[static_cast<size_t>(id)] = {static_cast<int16_t>(id), row};
            listed[static_cast<size_t>(id)] = true;
        }
    }

    NewerRows() {
        // Listed on purpose with no entries: the lookup returns a valid pointer to an empty row,
        // and the step is not passed on to the classic table. Removing this line would turn that
        // answer into a null pointer.
        Put({kFieldCommand}, {});
        Put({kSaveAsXML}, kSaveAsXMLRow);
        Put({kEnterFindMode}, kEnterFindModeRow);
        Put({kPerformFind, kExtendFoundSet}, kFindRequestsRow);
        Put({kConstrainFoundSet}, kConstrainRow);
        Put({kOpenFile}, kOpenFileRow);
        Put({kCloseFile}, kCloseFileRow);
        Put({kImportRecords}, kImportRow);
        Put({kExportRecords}, kExportRow);
        Put({kSaveACopyAs, kSaveAsReferenceFile}, kSaveCopyRow);
        Put({kInsertPicture, kInsertPDF}, kReferenceFileRow);
        Put({kSendEvent}, kSendEventRow);
        Put({kPauseResumeScript}, kPauseOptionsRow);
        Put({kSendDDEExecute}, kDDERow);
        Put({kDialPhone}, kDialPhoneRow);
        Put({kSpeak}, kSpeakRow);
        Put({kPerformAppleScript}, kAppleScriptRow);
        Put({kChangePassword}, kChangePasswordRow);
        Put({kShowCustomDialog}, kCustomDialogRow);
        Put({kComment}, kCommentRow);
        Put({kReplaceFieldContents}, kReplaceRow);
        Put({kRecoverFile}, kRecoverRow);
        Put({kSetNextSerialValue}, kSerialValueRow);
        Put({kExecuteSQL}, kExecuteSQLRow);
        Put({kPerformFindReplace}, kFindReplaceRow);
        Put({kAddAccount}, kAddAccountRow);
        Put({kDeleteAccount}, kCalculationRow);
        Put({kResetAccountPassword}, kResetPasswordRow);
        Put({kEnableAccount}, kEnableAccountRow);
        Put({kRelogin}, kReloginRow);
        Put({kConvertFile}, kConvertRow);
        Put({kInstallMenuSet}, kMenuSetRow);
        Put({kSaveRecordsAsExcel}, kSaveAsExcelRow);
        Put({kSaveRecordsAsPDF}, kSaveAsPDFRow);
        Put({kSetWebViewer}, kWebViewerRow);
        Put({kInstallTimerScript}, kTimerRow);
        Put({kInsertFromDevice}, kInsertFromDeviceRow);
        Put({kToggleMenubar}, kToggleMenubarRow);
        Put({kAVPlayerPlay}, kMediaPlayRow);
        Put({kAVPlayerSetOptions}, kMediaOptionsRow);
        Put({kGetFolderPath}, kGetFolderPathRow);
        Put({kTruncateTable}, kTruncateRow);
        Put({kInstallRegionMonitor}, kRegionMonitorRow);
        Put({kPlugIn}, kPlugInRow);
        Put({kConfigureLocalNotification}, kNotificationRow);
        Put({kGetFileExists, kGetFileSize, kOpenDataFile}, kFileTargetRow);
        Put({kCreateDataFile}, kCreateDataFileRow);
        Put({kWriteToDataFile}, kWriteDataFileRow);
        Put({kReadFromDataFile}, kReadDataFileRow);
        Put({kGetDataFilePosition}, kDataFilePositionRow);
        Put({kSetDataFilePosition}, kSetDataFilePositionRow);
        Put({kCloseDataFile}, kCloseDataFileRow);
        Put({kDeleteFile}, kFileNamesRow);
        Put({kRenameFile}, kRenameFileRow);
        Put({kSetErrorLogging}, kErrorLoggingRow);
        Put({kConfigureNFCReading}, kNFCRow);
        Put({kConfigureCoreMLModel}, kCoreMLRow);
        Put({kOpenTransaction}, kOpenTransactionRow);
        Put({kAbortTransaction}, kAbortTransactionRow);
        Put({kSetDictionary}, kDictionaryRow);
        Put({kPerformScriptOnServerWithCallback}, kCallbackRow);
        Put({kSetLLMAccount}, kSetLLMAccountRow);
        Put({kFineTuneLLM}, kFineTuneRow);
        Put({kLLMRequest}, kLLMRequestRow);
        Put({kLLMEmbedding, kInsertImageCaption}, kEmbeddingRow);
        Put({kLLMBulkEmbedding}, kBulkEmbeddingRow);
        Put({kLLMDebugLog}, kDebugLogRow);
        Put({kLLMSemanticSearch}, kSemanticSearchRow);
        Put({kRAGSpace}, kRAGSpaceRow);
        Put({kLLMRequestWithTools}, kRequestWithToolsRow);
        Put({kLLMCreateFind}, kCreateFindRow);
        Put({kLLMTrain}, kTrainRow);
        Put({kExecuteURL}, kExecuteURLRow);
        Put({kSaveRecordsAsJSONL}, kJSONLRow);
        Put({kConfigureLLMTemplate}, kTemplateRow);
        Put({kConfigureRAGAccount}, kRAGAccountRow);
        Put({kGoToRecordList}, kRecordListRow);
        // The step is in ClassicRows as well, with the same row. A caller that asks this table
        // first gets its answer here, and editing kPersistentDataRow keeps both answers equal.
        Put({kSetPersistentData}, kPersistentDataRow);
        Put({kValidateScript}, kValidateRow);
        Put({kInsertImageCaptionInFoundSet}, kImageCaptionInFoundSetRow);
        Put({kCreatePDFFile}, kCreatePDFRow);
        Put({kAppendPDFFile}, kAppendPDFRow);
        Put({kClosePDFFile}, kClosePDFRow);
        Put({kOpenPDFFile}, kOpenPDFRow);
        // Print to PDF has a form of its own, which its dispatcher builds.
        Put({kPrintPDF}, {});
    }
};

// Folds the sign away, so an id and its negative select the same slot: 12 and -12 both give 12.
// Negation is done in int, where even -32768 has a positive counterpart, 32768. The result can
// still lie beyond the tables, so each lookup has to compare it with the table size before using
// it as an index.
size_t RowIndex(int16_t stepId) { return static_cast<size_t>(stepId < 0 ? -static_cast<int>(stepId) : stepId); }

}  // namespace

// Returns an empty span both for an id outside the table and for a step with no classic row; the
// caller can't tell these apart. The function-local static is built on the first call, and the
// language guarantees that this happens once even if several threads arrive together. The span
// stays usable after the call because it refers to the constant rows.
std::span<const StepParameterEntry> GetClassicStepParameters(int16_t stepId) {
    static const ClassicRows table;
    const size_t index = RowIndex(stepId);
    return index < table.rows.size() ? table.rows[index] : std::span<const StepParameterEntry>();
}

// A null pointer means the step is not in the newer table; a non-null pointer may still lead to a
// row with no entries, so test the pointer and the entries separately. The pointer refers into the
// static table and must not be freed. A negative id finds the row of its positive counterpart, and
// the id stored in that row is the positive one.
const StepParameterRow* FindNewerStepParameters(int16_t stepId) {
    static const NewerRows table;
    const size_t index = RowIndex(stepId);
    // The range test has to come first, because the flag is read with the same index and && stops
    // before that read when the index is too large.
    return index < table.rows.size() && table.listed[index] ? &table.rows[index] : nullptr;
}

// True when a step has settings that the classic table says nothing about. kInstallMenuSet, for
// example, has a newer row with a kMenuSet entry and no classic row, so the answer is true.
// kSetField has no newer row, so it is false.
bool OlderFormLeavesOutParameters(int16_t stepId) {
    const StepParameterRow* row = FindNewerStepParameters(stepId);
    // Two cases end here: the step is absent from the newer table, or the classic table describes
    // it too. kSetPersistentData is the second case, being listed in both. The pointer is tested
    // first, and after this line it may be dereferenced.
    if (!row || !GetClassicStepParameters(stepId).empty()) return false;
    // Print to PDF writes its settings through a form of its own, which no row lists.
    if (RowIndex(stepId) == static_cast<size_t>(kPrintPDF)) return true;
    // Entries of kind kBoolean do not count; one entry of another kind is enough for true. For an
    // empty row any_of gives false, which is the result for kFieldCommand. The row for kPrintPDF
    // is empty as well, so the test above must stay ahead of this line, or that step would also
    // come out as false.
    return std::ranges::any_of(row->entries, [](const StepParameterEntry& entry) { return entry.kind != P::kBoolean; });
}

}  // namespace Zelto
