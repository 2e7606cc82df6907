// The flag elements of a step: one element for each flag that applies to the step, with its state.

#include <algorithm>
#include <initializer_list>
#include <span>

#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto {

namespace {

using Word = std::u16string_view;

/// The options of Configure RAG Space that share bits with others are each named only for one action.
constexpr int16_t kRAGActionSlot = StepSlot::RAGSpace::kAction;
// Handed to GetListValueOr as its fallback, for a step that holds no action in that slot.
constexpr int32_t kNoRAGAction = 0;

// Looked at on writing only: RowApplies tests it, while GetStepFlag accepts the element whatever
// the step's action or account is, so reading does not depend on whether those were read first.
enum class When : uint8_t {
    kAlways,
    kRAGAdd,         ///< Only while the retrieval space's action is "add".
    kRAGPrompt,      ///< Only while it is "prompt".
    kCustomAccount,  ///< Only while the model account is of the custom kind.
};

/// How a row is found when a step is read.
enum class Read : uint8_t {
    kAnyStep,     ///< The name means the bit under every step.
    kListedOnly,  ///< Only under the listed steps.
};

/// One element name of a flag. Rows without steps name the flag for every step that no other row of the bit lists;
/// rows without a name list steps that write no element for the bit.
struct FlagRow {
    // The step flag that the element stands for; several rows can share one bit under different
    // names.
    uint32_t bit;
    Word name;
    // Does not own its elements: they last as long as the row that the list was written in, so a
    // copy of a row must not outlive kFlagRows.
    std::initializer_list<StepId> steps;
    Read read = Read::kAnyStep;
    When when = When::kAlways;
    // The element's state is the opposite of the bit. WaitForCompletion is such a row: kOption set
    // is written as false, and a state of true read back clears kOption.
    bool inverted = false;
};

using S = StepId;

// clang-format off
const FlagRow kFlagRows[] = {
    {StepFlag::kNoInteract, u"NoInteract", {}},

    {StepFlag::kOption, u"IncludeEditRecordToolbar", {S::kToggleStatusArea}},
    {StepFlag::kOption, u"DontEncodeURL", {S::kInsertFromURL, S::kTriggerConnection, S::kExecuteURL}},
    {StepFlag::kOption, u"WaitForCompletion", {S::kPerformScriptOnServer}, Read::kListedOnly, When::kAlways, true},
    {StepFlag::kOption, u"AllowFolderCreation", {S::kGetFolderPath}},
    {StepFlag::kOption, {}, {S::kLoop, S::kPerformScriptOnServerWithCallback}},
    {StepFlag::kOption, u"Option", {}},

    {StepFlag::kCreateDirectories, u"OutputEntireBinaryData", {S::kSaveAsXML}},
    {StepFlag::kCreateDirectories, u"CreateDirectories",
     {S::kExportRecords, S::kSaveACopyAs, S::kExportFieldContents, S::kSaveRecordsAsExcel, S::kSaveRecordsAsPDF,
      S::kSaveAsReferenceFile, S::kCreateDataFile, S::kSaveRecordsAsJSONL, S::kClosePDFFile}},
    {StepFlag::kCreateDirectories, u"NoStyle", {S::kPaste}},
    {StepFlag::kCreateDirectories, u"MatchAllRecords", {S::kGoToRelatedRecord}},
    {StepFlag::kCreateDirectories, u"ESSForceCommit", {S::kCommitRecord, S::kOpenTransaction}},
    {StepFlag::kCreateDirectories, u"FlushSQLData", {S::kRefreshWindow}},
    {StepFlag::kCreateDirectories, u"SkipIndexes", {S::kConvertFile}},
    {StepFlag::kCreateDirectories, u"UseAsFileDefault", {S::kInstallMenuSet}},
    {StepFlag::kCreateDirectories, u"AppendLineFeed", {S::kWriteToDataFile}},
    {StepFlag::kCreateDirectories, u"UsePrintOptionsFromEnabled", {S::kPrintPDF}},

    {StepFlag::PDFFile::kSavePrintOptionsTo, u"SavePrintOptionsToEnabled", {S::kPrintPDF}},

    {StepFlag::kSelectAll, u"SkipAutoEntry", {S::kOpenTransaction}},
    {StepFlag::kSelectAll, u"Stream", {S::kLLMRequest}, Read::kListedOnly},
    {StepFlag::kSelectAll, u"Stream", {S::kRAGSpace}, Read::kListedOnly, When::kRAGPrompt},
    {StepFlag::kSelectAll, u"FineTuneFormat", {S::kSaveRecordsAsJSONL}, Read::kListedOnly},
    {StepFlag::kSelectAll, u"SelectAll", {}},

    {StepFlag::kExitAfterLast, u"Exit", {}},

    {StepFlag::kSpecification, u"SpecifyJSONOptions", {S::kSaveAsXML}},
    {StepFlag::kSpecification, u"DetectVertical", {S::kRAGSpace}, Read::kListedOnly, When::kRAGAdd},
    {StepFlag::kSpecification, u"Stream", {S::kLLMRequestWithTools}},

    {StepFlag::kSwitchOn, u"ShowInNewWindow", {S::kGoToRelatedRecord, S::kGoToRecordList}},
    {StepFlag::kSwitchOn, u"Set", {}},

    {StepFlag::kLinkAvail, u"RAGSpaceTokensPerTextChunk", {S::kRAGSpace}, Read::kListedOnly, When::kRAGAdd},
    {StepFlag::kLinkAvail, u"LinkAvail", {}},

    {StepFlag::kLock, u"Lock", {}},
    {StepFlag::kDisabledStepCollapsed, u"DisableStepCollapsed", {}},
    {StepFlag::kPause, u"Pause", {}},

    {StepFlag::kRestore, {}, {S::kPerformScript, S::kPerformScriptOnServer}},
    {StepFlag::kRestore, u"Restore", {}},

    {StepFlag::kVerifySSLCertificates, u"VerifySSLCertificates", {S::kSetLLMAccount}, Read::kAnyStep,
     When::kCustomAccount},
    {StepFlag::kVerifySSLCertificates, u"VerifySSLCertificates", {}},
    {StepFlag::kAutoOpen, u"AutoOpen", {}},
    {StepFlag::kCreateEmail, u"CreateEmail", {}},
    {StepFlag::kLimitToCurrentFile, u"LimitToWindowsOfCurrentFile", {}},
};
// clang-format on

bool Lists(const FlagRow& row, StepId id) { return std::ranges::find(row.steps, id) != row.steps.end(); }

/// The row that names `bit` for the step, or null.
const FlagRow* FindWriterRow(StepId id, uint32_t bit) {
    // A row that lists the step wins over the row without steps, wherever the two stand in the
    // table, so the fallback is used only after the whole walk.
    const FlagRow* fallback = nullptr;
    for (const FlagRow& row : kFlagRows) {
        if (row.bit != bit) continue;
        // An unnamed row ends the search: Loop is listed in a kOption row without a name, so it
        // gets no element instead of the general Option.
        if (Lists(row, id)) return row.name.empty() ? nullptr : &row;
        if (row.steps.size() == 0) fallback = &row;
    }
    return fallback && !fallback->name.empty() ? fallback : nullptr;
}

// Takes the first row that fits, so kListedOnly rows must stand above a kAnyStep row of the same
// name. Stream under kLLMRequest stops at its kSelectAll row; under kLLMRequestWithTools it passes
// both listed rows and reaches kSpecification.
const FlagRow* FindReaderRow(StepId id, Word name) {
    for (const FlagRow& row : kFlagRows) {
        if (row.name.empty() || row.name != name) continue;
        if (row.read == Read::kAnyStep || Lists(row, id)) return &row;
    }
    return nullptr;
}

bool RowApplies(const FlagRow& row, const XMLScriptStep& writer) {
    const auto ragAction = [&] {
        return writer.GetStep().GetListValueOr(writer.GetItems(), kRAGActionSlot, kNoRAGAction);
    };
    switch (row.when) {
        case When::kAlways: return true;
        case When::kRAGAdd: return ragAction() == StepChoice::RAGAction::kAdd;
        case When::kRAGPrompt: return ragAction() == StepChoice::RAGAction::kPrompt;
        case When::kCustomAccount: return writer.GetStep().GetExternalID() == StepChoice::LLMProvider::kCustom;
    }
    return false;
}

}  // namespace

// Walks the bits from 0 to 31, so elements come out in bit order, not table order. The mask says
// which flags the step can have, not which are set: a clear flag still gets an element with its
// state. A kHasSwitch bit is different, since without the switch no element is written for it.
void XMLScriptStep::GenerateStepFlags(TF_XML_Result* step) {
    const ScriptStep::StepFlags mask = ScriptStep::GetApplicableOptions(GetStepId(), true);
    for (uint32_t index = 0; index < 32; ++index) {
        const ScriptStep::StepFlags bit = ScriptStep::StepFlags{1} << index;
        if ((mask & bit) == 0) continue;
        // Exit is written only for two of the step's choices, which the mask by step id cannot
        // tell apart.
        if (bit == StepFlag::kExitAfterLast) {
            const int16_t choice = mStep.GetExternalID();
            if (choice == StepChoice::RunningScript::kResume || choice == StepChoice::RunningScript::kPause) {
                GenerateStepFlag(step, bit);
            }
        } else if (bit == StepFlag::kHasSwitch) {
            // A switch is written as its position.
            if (mStep.Has(StepFlag::kHasSwitch)) GenerateStepFlag(step, StepFlag::kSwitchOn);
        } else {
            GenerateStepFlag(step, bit);
        }
    }
}

// Gives the element name without testing the row's condition, so it can succeed where
// GenerateStepFlag writes nothing. On false, name stays as it was.
bool XMLScriptStep::GetStepFlag(ScriptStep::StepFlags flag, Word& name) const {
    const FlagRow* row = FindWriterRow(GetStepId(), flag);
    if (!row) return false;
    name = row->name;
    return true;
}

// Returns null when no row names the flag for this step or when the row's condition does not hold.
TF_XML_Result* XMLScriptStep::GenerateStepFlag(TF_XML_Result* step, ScriptStep::StepFlags flag) {
    const FlagRow* row = FindWriterRow(GetStepId(), flag);
    if (!row || !RowApplies(*row, *this)) return nullptr;
    const bool state = mStep.Has(flag) != row->inverted;
    TF_XML_Result* element = AppendElement(step, row->name);
    SetAttribute(element, StepXML::kState, StepXML::StateWord(state));
    return element;
}

// Goes by the element's name and the step id, and changes nothing in the step.
bool XMLIScriptStep::TakesFlagElement(const TF_XML_Result* child) const {
    return FindReaderRow(static_cast<StepId>(mStepId), child->name) != nullptr;
}

bool XMLIScriptStep::GetStepFlag(const TF_XML_Result* child, bool state) {
    const FlagRow* row = FindReaderRow(static_cast<StepId>(mStepId), child->name);
    if (!row) return false;
    mStep.SetFlag(row->bit, state != row->inverted);
    // The general Set element means both that there is a switch and where it stands, so it raises
    // kHasSwitch even when its state is false. ShowInNewWindow uses the same bit but lists its
    // steps, so it leaves kHasSwitch alone.
    if (row->bit == StepFlag::kSwitchOn && row->steps.size() == 0) mStep.SetFlag(StepFlag::kHasSwitch, true);
    return true;
}

}  // namespace Zelto
