// The options with which a new step starts.

#include <optional>

#include "basekit/text/Text.h"
#include "datacore/calc/DBCalcFormula.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/menus/TFCustomMenuSetCatalog.h"
#include "engine/script/options/PDFSettings.h"
#include "strings/common.h"

namespace Zelto {
namespace {

using namespace StepFlag;
namespace Choice = StepChoice;

constexpr int16_t kFirstChoice = 1;
constexpr int16_t kFirstProvider = 0;
constexpr int32_t kBackCamera = 1;

constexpr std::u16string_view kDefaultRequestOptions =
    uR"(--request POST --header "Content-Type: application/json" --data )";
constexpr std::u16string_view kDefaultReviewPrompt =
    u"Review the following Tessaform scrips along with Tessaform calculation functions. Identify logical error, "
    u"performance concerns, or any programming issues. Suggest potential fixes with best practice along with line "
    u"number of steps. Please use clear explanation and concise presentation. If no error found, just return script "
    u"is good.";

/// What the defaults do to the step's record.
struct RecordDefaults {
    std::optional<int16_t> choice = std::nullopt;
    ScriptStep::StepFlags set = 0;
    ScriptStep::StepFlags clear = 0;
};

RecordDefaults GetRecordDefaults(StepId id) {
    switch (id) {
        case StepId::kFieldCommand:
        case StepId::kApplySchemaXML:
            return {.set = ApplySchemaXML::kLayouts,
                    .clear = kField | kPath | ApplySchemaXML::kRecords | ApplySchemaXML::kWindowName | kCalculation |
                             kAutoOpen | kCreateEmail};
        case StepId::kSaveAsXML:
            return {.clear = SaveAsXML::kIncludeDetails | SaveAsXML::kOutputEntireBinaryData |
                             SaveAsXML::kSpecifyJSONOptions};
        case StepId::kGoToLayout:
        case StepId::kPerformAppleScript:
        case StepId::kGoToRelatedRecord:
        case StepId::kNewWindow:
        case StepId::kGoToRecordList: return {kFirstChoice};
        case StepId::kInsertFromIndex:
        case StepId::kInsertFromLastVisited:
        case StepId::kInsertCurrentDate:
        case StepId::kInsertCurrentTime:
        case StepId::kCheckSelection:
        case StepId::kCut:
        case StepId::kCopy:
        case StepId::kClear:
        case StepId::kInsertCurrentUserName:
        case StepId::kInsertText:
        case StepId::kInsertCalculatedResult:
        case StepId::kExecuteDataAPI: return {kFirstChoice, kChoice | kSelectAll};
        case StepId::kGoToRecord: return {Choice::Record::kFirst, kChoice | kNoInteract};
        case StepId::kGoToField: return {.clear = kSelectAll};
        case StepId::kLLMBulkEmbedding:
        case StepId::kInsertImageCaptionInFoundSet: return {.clear = LLMFoundSet::kContinueOnError};
        case StepId::kEnterFindMode: return {.set = kPause};
        case StepId::kOmitMultipleRecords:
        case StepId::kImportRecords:
        case StepId::kSortRecords:
        case StepId::kRelookupFieldContents:
        case StepId::kPageSetup:
        case StepId::kPrint:
        case StepId::kRevertRecord:
        case StepId::kSendMail:
        case StepId::kDialPhone:
        case StepId::kCommitRecord:
        case StepId::kReplaceFieldContents:
        case StepId::kRecoverFile:
        case StepId::kOpenURL:
        case StepId::kExecuteSQL:
        case StepId::kRelogin:
        case StepId::kPrintPDF: return {.set = kNoInteract};
        case StepId::kToggleStatusArea:
            return {Choice::ShowHide::kHide, kChoice | ToggleStatusArea::kIncludeEditRecordToolbar};
        case StepId::kViewAs: return {Choice::View::kCycle, kChoice};
        case StepId::kSetZoomLevel: return {Choice::Zoom::k100Percent, kChoice};
        case StepId::kAdjustWindow:
        case StepId::kUndoRedo:
        case StepId::kScrollWindow:
        case StepId::kSetMultiUser:
        case StepId::kToggleTextRuler:
        case StepId::kGoToPortalRow:
        case StepId::kArrangeAllWindows:
        case StepId::kSortRecordsByField:
        case StepId::kFindMatchingRecords:
        case StepId::kToggleTouchKeyboard: return {kFirstChoice, kChoice};
        case StepId::kExportRecords:
        case StepId::kSaveRecordsAsExcel: return {.set = kNoInteract | kCreateDirectories};
        case StepId::kSaveACopyAs: return {Choice::SaveACopy::kCopy, kCreateDirectories};
        case StepId::kPaste: return {kFirstChoice, kChoice | Paste::kNoStyle | kSelectAll};
        case StepId::kIf:
        case StepId::kElse:
        case StepId::kElseIf:
        case StepId::kOpenTransaction: return {.clear = Block::kCollapsed};
        case StepId::kLoop: return {.set = Loop::kFlushType, .clear = Block::kCollapsed};
        case StepId::kAllowUserAbort:
        case StepId::kSetHostSwitch:
        case StepId::kLLMDebugLog:
        case StepId::kSetTransactionAbort: return {.set = kHasSwitch, .clear = kSwitchOn};
        case StepId::kSetErrorCapture:
        case StepId::kSetUseSystemFormats:
        case StepId::kSetScriptAnimation: return {.set = kHasSwitch | kSwitchOn};
        case StepId::kMoveResizeWindow:
        case StepId::kCloseWindow:
        case StepId::kSelectWindow:
        case StepId::kSetWindowTitle: return {.set = kLimitToCurrentFile};
        case StepId::kExportFieldContents:
        case StepId::kCreateDataFile: return {.set = kCreateDirectories};
        case StepId::kConvertFile: return {.clear = ConvertFile::kSkipIndexes};
        case StepId::kSaveRecordsAsPDF: return {Choice::Records::kBeingBrowsed, kNoInteract | kCreateDirectories};
        case StepId::kSaveAsReferenceFile: return {Choice::Records::kBeingBrowsed, kChoice | kCreateDirectories};
        case StepId::kInsertFromURL: return {kFirstChoice, kChoice | kNoInteract | kSelectAll};
        case StepId::kInsertFromDevice: return {Choice::Device::kCamera, kChoice};
        case StepId::kToggleMenubar: return {Choice::ShowHide::kHide, kChoice};
        case StepId::kSetAllowedOrientations: return {Choice::Orientation::kAll, kChoice};
        case StepId::kTruncateTable: return {0, kChoice, kLayout | kNoInteract};
        case StepId::kPlugIn:
        case StepId::kLLMCreateFind: return {.set = kSelectAll};
        case StepId::kWriteToDataFile: return {Choice::Encoding::kUTF16, kChoice | DataFile::kAppendLineFeed};
        case StepId::kReadFromDataFile: return {Choice::Encoding::kBytes, kChoice | DataFile::kAppendLineFeed};
        case StepId::kSetErrorLogging: return {.clear = SetErrorLogging::kOn};
        case StepId::kSetDictionary: return {Choice::Dictionary::kUSEnglish, kChoice};
        case StepId::kPerformScriptOnServerWithCallback: return {Choice::RunningScript::kContinue, kChoice};
        case StepId::kTriggerConnection: return {.set = kNoInteract | kSelectAll, .clear = kVerifySSLCertificates};
        case StepId::kSetLLMAccount: return {kFirstProvider, kChoice, kVerifySSLCertificates};
        case StepId::kLLMSemanticSearch: return {.set = LLMSemanticSearch::kRecords | LLMSemanticSearch::kSource};
        case StepId::kLLMRequestWithTools: return {.set = LLMRequestWithTools::kAgenticMode};
        case StepId::kConfigureLLMTemplate:
            return {.clear = LLMTemplate::kNaturalLanguagePrompt | LLMTemplate::kQueryPrompt |
                             LLMTemplate::kFindPrompt | LLMTemplate::kRAGPrompt};
        default: return {};
    }
}

void SetTextConstant(ScriptStep& step, DBCatalogItemList& list, std::u16string_view text, int16_t slot) {
    step.SetCalculation(list, KUnknown, Text(DBCalcFormula::QuoteText(text)), DBDataType::kText, slot);
}

void SetDataDefaults(ScriptStep& step, DBCatalogItemList& list) {
    namespace Slot = StepSlot;
    switch (step.Id()) {
        case StepId::kSpeak: return step.SetNumericData(list, true, Slot::Speak::kWaitForCompletion);
        case StepId::kLoop: return step.SetListValue(list, Slot::Loop::kFlushType, Choice::LoopFlush::kAlways);
        case StepId::kInstallMenuSet:
            return step.SetMenuSetKey(TFCustomMenuSetCatalog(list.GetFileUser()).Exists() ? KStandardMenuSet
                                                                                          : KUnknown);
        case StepId::kSaveRecordsAsExcel:
            step.SetNumericData<uint16_t>(list, Choice::Records::kBeingBrowsed, Slot::SaveRecordsAsExcel::kRecords);
            return step.SetNumericData(list, false, Slot::SaveRecordsAsExcel::kUseFieldNames);
        case StepId::kSaveRecordsAsPDF:
            PDFSettings::WriteDefaults(step, list);
            return step.SetListValue(list, Slot::PDFFile::kSaveType, 0);
        case StepId::kCreatePDFFile: return PDFSettings::WriteDefaults(step, list);
        case StepId::kInsertFromDevice:
            step.SetNumericData<int32_t>(list, kBackCamera, Slot::InsertFromDevice::kCamera);
            step.SetNumericData<int32_t>(list, 0, Slot::InsertFromDevice::kResolution);
            return step.SetNumericData<int32_t>(list, 0, Slot::InsertFromDevice::kLightMode);
        case StepId::kTruncateTable: return step.SetReferenceKey(KUnknown);
        case StepId::kTriggerConnection:
            SetTextConstant(step, list, kDefaultRequestOptions, Slot::TriggerConnection::kRequestOptions);
            return step.SetTextData(list, Localized(StringId::kMissingItem), Slot::TriggerConnection::kName);
        case StepId::kLLMSemanticSearch:
            step.SetListValue(list, Slot::LLMSemanticSearch::kRecords, kFirstChoice);
            return step.SetListValue(list, Slot::LLMSemanticSearch::kSource, kFirstChoice);
        case StepId::kConfigureLLMTemplate:
            return step.SetListValue(list, Slot::LLMTemplate::kProvider, kFirstProvider);
        case StepId::kValidateScript:
            return SetTextConstant(step, list, kDefaultReviewPrompt, Slot::ValidateScript::kInstruction);
        default: return;
    }
}

}  // namespace

void ScriptStep::InitDefaultValue(DBCatalogItemList& list) {
    const RecordDefaults defaults = GetRecordDefaults(Id());
    if (defaults.choice) SetExternalID(*defaults.choice);
    if (defaults.set || defaults.clear) SetFlags((mFlags | defaults.set) & ~defaults.clear);
    SetDataDefaults(*this, list);
}

}  // namespace Zelto
