/*
 * Turns one step element of the XML into a stored script step. Import settles the step's id, and
 * GetStepDetails then offers each child to the flag or menu reader, next to the chain table, and
 * last to the table, calculation, text and path readers; a child that none takes is logged. The
 * readers receive the importer itself and store through its step and items. Many of them choose by
 * the step's id, so it must be set before the children are read. They share static scratch strings
 * and one error, which does not stop the import: Import returns the one recorded last.
 */
#include "engine/xml/classic/steps/XMLIScriptStep.h"

#include <algorithm>
#include <initializer_list>
#include <map>

#include "datacore/calc/DBDataType.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/resource/DBResource.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/XMLReading.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/FileFilterSpec.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/steps/AccountAndInsertStepOptions.h"
#include "engine/xml/classic/steps/ImportExportStepOptions.h"
#include "engine/xml/classic/steps/MediaDeviceAndCallbackStepOptions.h"
#include "engine/xml/classic/steps/ModelDataStepOptions.h"
#include "engine/xml/classic/steps/ModelStepOptions.h"
#include "engine/xml/classic/steps/PDFStepOptions.h"
#include "engine/xml/classic/steps/PlugInStepOptions.h"
#include "engine/xml/classic/steps/PrintStepOptions.h"
#include "engine/xml/classic/steps/StepReferenceOptions.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"

namespace Zelto {

namespace {

using S = StepId;
using Word = std::u16string_view;
using Reader = void (*)(XMLIScriptStep&, const TF_XML_Result* child);
using Media = MediaDeviceAndCallbackStepOptions;
using Model = ModelStepOptions;
using ModelData = ModelDataStepOptions;
using References = StepReferenceOptions;

// Says how the steps of an entry are meant: ignored, the only ones that fit, or the only ones that
// do not.
enum class Steps : uint8_t { kAny, kListed, kAllBut };

/// One entry of the chain that hands the children of a step to their readers. The first entry whose name and steps
/// fit takes the child.
struct ChainEntry {
    // Several spellings may lead to one reader, as with "SetLLMAccount" and "SetLLMAccout".
    std::initializer_list<Word> names;
    // An entry for every step takes its name away from all later entries, so entries for single
    // steps that use the same name must come before it.
    Steps which;
    // Left empty where the entry fits every step.
    std::initializer_list<StepId> steps;
    // A plain function pointer, so a lambda in the table cannot capture anything. What a reader
    // needs comes from the importer and the child it is given.
    Reader read;
    // Off unless an entry turns it on; then the capitals of the element's name do not matter, so
    // "count" is taken like "Count".
    bool anyCase = false;
};

// The slot is a template parameter because a Reader has no room for a further argument: each slot
// gives a function of its own whose address fits the table. The result of the calculation reader
// is dropped, so the child counts as taken either way.
template <int16_t slot>
void ReadTextCalc(XMLIScriptStep& reader, const TF_XML_Result* child) {
    reader.GetStepDetailCalc(child, slot, DBDataType::kText);
}

// Works like ReadTextCalc, with the part of the player's options fixed at compile time, so that
// one function of the media options can serve many element names.
template <MediaDeviceAndCallbackStepOptions::AVPlayerPart part>
void ReadAVPlayer(XMLIScriptStep& reader, const TF_XML_Result* child) {
    Media::GetAvPlayerOptions(reader, child, part);
}

// clang-format off
const ChainEntry kChain[] = {
    {{u"Profile"}, Steps::kAny, {}, [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetStepProfile(c); }},
    {{StepXML::kFileReference, StepXML::kDataSourceReference}, Steps::kAny, {},
     [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetStepDataSource(c, false); }},
    {{StepXML::kOdbcDataSource}, Steps::kAny, {},
     [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetStepDataSource(c, true); }},
    {{u"OLEData", u"CompiledScript"}, Steps::kAny, {},
     [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetStepBlob(c); }},
    {{u"FindReplaceOperation"}, Steps::kAny, {},
     [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetStepFindReplaceOperation(c); }},
    {{StepXML::kCalculation}, Steps::kAny, {},
     [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetStepMainCalc(c); }},
    {{u"Password"}, Steps::kListed, {S::kPrintPDF}, ReadTextCalc<StepSlot::PrintPDF::kPassword>},
    {{StepXML::kField}, Steps::kAny, {}, [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetStepField(c); }},
    {{StepXML::kRepetition}, Steps::kListed, {S::kSetVariable, S::kGetFolderPath},
     ReadTextCalc<ScriptStep::kVariableRepetitionSlot>},
    {{StepXML::kRepetition}, Steps::kAllBut, {S::kGoToObject, S::kRefreshObject, S::kAVPlayerPlay, S::kRefreshPortal},
     ReadTextCalc<ScriptStep::kTargetRepetitionSlot>},
    {{u"FunctionName"}, Steps::kListed, {S::kPerformWebScript},
     ReadTextCalc<StepSlot::PerformWebScript::kFunctionName>},
    {{u"Parameters"}, Steps::kAny, {},
     [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetPerformScriptParameters(c); }},
    {{u"Layout"}, Steps::kAny, {}, References::GetStepLayout},
    {{StepXML::kScript, u"ScriptReference"}, Steps::kAny, {}, References::GetStepScript},
    {{u"Calculated"}, Steps::kListed,
     {S::kPerformScript, S::kPerformScriptOnServer, S::kPerformScriptOnServerWithCallback},
     [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetCalculatedChoice(c); }},
    {{u"Query"}, Steps::kAny, {}, References::GetStepRequest},
    {{u"SortList"}, Steps::kAny, {}, References::GetStepSort},
    {{u"PrivilegeSet"}, Steps::kAny, {}, References::GetStepPrivileges},
    {{u"CustomMenuSet"}, Steps::kAny, {}, References::GetStepCustomMenuSet},
    {{u"ImportOptions"}, Steps::kListed, {S::kImportRecords, S::kConvertFile},
     ImportExportStepOptions::GetStepImportOptions},
    {{u"ExportOptions"}, Steps::kListed, {S::kExportRecords}, ImportExportStepOptions::GetStepExportOptions},
    {{u"TargetFields"}, Steps::kListed, {S::kImportRecords, S::kConvertFile},
     ImportExportStepOptions::GetStepImportExportFields},
    {{u"ExportEntries", u"SummaryFields"}, Steps::kListed, {S::kExportRecords},
     ImportExportStepOptions::GetStepImportExportFields},
    {{u"Buttons"}, Steps::kListed, {S::kShowCustomDialog},
     [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetStepCustomDialogButtons(c); }},
    {{u"InputFields"}, Steps::kListed, {S::kShowCustomDialog}, References::GetStepCustomDialogInputFields},
    {{u"PrintSettings"}, Steps::kListed, {S::kPrint, S::kPrintPDF}, PrintStepOptions::GetStepPrintData},
    {{u"PageFormat"}, Steps::kListed, {S::kPageSetup}, PrintStepOptions::GetStepPrintData},
    {{u"PDFOptions"}, Steps::kListed, {S::kSaveRecordsAsPDF}, PDFStepOptions::GetStepPDFOptions},
    {{u"CreatePDFFile"}, Steps::kAny, {}, PDFStepOptions::GetCreatePDFFileOptions},
    {{u"AppendPDFFile"}, Steps::kAny, {}, PDFStepOptions::GetAppendPDFFileOptions},
    {{u"OpenPDFFile"}, Steps::kAny, {}, PDFStepOptions::GetOpenPDFFileOptions},
    {{u"ClosePDFFile"}, Steps::kAny, {}, PDFStepOptions::GetClosePDFFileOptions},
    {{u"DialogOptions"}, Steps::kListed, {S::kInsertFile}, AccountAndInsertStepOptions::GetInsertFileOptions},
    {{u"DeviceOptions"}, Steps::kAny, {}, AccountAndInsertStepOptions::GetInsertFromDeviceOptions},
    {{u"Source"}, Steps::kListed, {S::kAVPlayerPlay}, ReadAVPlayer<Media::kSource>},
    {{StepXML::kRepetition}, Steps::kListed, {S::kAVPlayerPlay}, ReadAVPlayer<Media::kRepetition>},
    {{u"Presentation"}, Steps::kListed, {S::kAVPlayerPlay, S::kAVPlayerSetOptions}, ReadAVPlayer<Media::kPresentation>},
    {{u"PlaybackPosition"}, Steps::kListed, {S::kAVPlayerPlay, S::kAVPlayerSetOptions},
     ReadAVPlayer<Media::kPlaybackPosition>},
    {{u"StartOffset"}, Steps::kListed, {S::kAVPlayerPlay, S::kAVPlayerSetOptions}, ReadAVPlayer<Media::kStartOffset>},
    {{u"EndOffset"}, Steps::kListed, {S::kAVPlayerPlay, S::kAVPlayerSetOptions}, ReadAVPlayer<Media::kEndOffset>},
    {{u"HideControls"}, Steps::kListed, {S::kAVPlayerPlay, S::kAVPlayerSetOptions}, ReadAVPlayer<Media::kHideControls>},
    {{u"DisableInteraction"}, Steps::kListed, {S::kAVPlayerPlay, S::kAVPlayerSetOptions},
     ReadAVPlayer<Media::kDisableInteraction>},
    {{u"DisableExternalControls"}, Steps::kListed, {S::kAVPlayerPlay, S::kAVPlayerSetOptions},
     ReadAVPlayer<Media::kDisableExternalControls>},
    {{u"PauseInBackground"}, Steps::kListed, {S::kAVPlayerPlay, S::kAVPlayerSetOptions},
     ReadAVPlayer<Media::kPauseInBackground>},
    {{u"Sequence"}, Steps::kListed, {S::kAVPlayerPlay, S::kAVPlayerSetOptions}, ReadAVPlayer<Media::kSequence>},
    {{u"Volume"}, Steps::kListed, {S::kAVPlayerPlay, S::kAVPlayerSetOptions}, ReadAVPlayer<Media::kVolume>},
    {{u"Zoom"}, Steps::kListed, {S::kAVPlayerPlay, S::kAVPlayerSetOptions}, ReadAVPlayer<Media::kZoom>},
    {{u"MonitorType"}, Steps::kAny, {}, Media::GetMonitorOptions},
    {{u"Action"}, Steps::kListed, {S::kConfigureLocalNotification}, Media::GetLocalNotificationOptions},
    {{StepXML::kCallbackScript}, Steps::kListed, {S::kPerformScriptOnServerWithCallback},
     Media::GetPSOSwithCallbackCallbackScript},
    {{StepXML::kCallbackScript}, Steps::kListed, {S::kExecuteURL},
     Media::GetExecuteUrlwithCallbackCallbackScript},
    {{u"Action"}, Steps::kListed, {S::kConfigureNFCReading}, Media::GetNFCOptions},
    {{u"Animation"}, Steps::kListed, {S::kGoToLayout, S::kGoToRelatedRecord, S::kGoToRecordList},
     [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetTransitionAnimation(c); }},
    {{u"Count"}, Steps::kListed, {S::kReadFromDataFile}, ReadTextCalc<StepSlot::DataFile::kAmount>, true},
    {{u"position"}, Steps::kListed, {S::kSetDataFilePosition}, ReadTextCalc<StepSlot::DataFile::kPosition>},
    {{u"ParameterValues"}, Steps::kAny, {},
     [](XMLIScriptStep& r, const TF_XML_Result* c) { PlugInStepOptions::GetExternalStepOptions(r, r.GetElement(), c); },
     true},
    {{u"AddAccount"}, Steps::kAny, {}, AccountAndInsertStepOptions::GetAddAccount},
    {{u"ConfigureCoreML"}, Steps::kAny, {}, Media::GetConfigureCoreMLOptions},
    {{u"SetLLMAccount", u"SetLLMAccout"}, Steps::kAny, {}, Model::GetSetLLMAccountOptions},
    {{u"FineTuneLLM"}, Steps::kAny, {}, ModelData::GetFineTuneLLMOptions},
    {{u"SaveAsJSONL"}, Steps::kAny, {}, ModelData::GetSaveAsJSONLOptions},
    {{u"ConfigureRAGAccount"}, Steps::kAny, {}, Model::GetCfgRAGAccountOptions},
    {{u"RAGSpace"}, Steps::kAny, {}, ModelData::GetRAGSpaceOptions},
    {{u"LLMCreateFind"}, Steps::kAny, {}, Model::GetLLMCreateFindOptions},
    {{u"PerformSQLQuerybyNaturalLanguage"}, Steps::kAny, {}, Model::GetLLMRequestOptions},
    {{u"ValidateScript"}, Steps::kAny, {}, Model::GetValidateScriptOptions},
    {{u"LLMRequestWithTools"}, Steps::kAny, {}, Model::GetLLMRequestWithToolsOptions},
    {{u"LLMEmbedding"}, Steps::kAny, {}, ModelData::GetLLMEmbeddingOptions},
    {{u"LLMBulkEmbedding"}, Steps::kAny, {}, ModelData::GetLLMBulkEmbeddingOptions},
    {{u"LLMDebugLog"}, Steps::kAny, {}, Model::GetLLMDebugLogOptions},
    {{u"LLMSemanticFind"}, Steps::kAny, {}, ModelData::GetLLMSearchOptions},
    {{u"LLMTrain"}, Steps::kAny, {}, ModelData::GetLLMTrainOptions},
    {{u"ConfigurePromptTemplate"}, Steps::kAny, {}, Model::GetConfigureLLMTemplateOptions},
    {{u"RowList"}, Steps::kListed, {S::kGoToRecordList}, ReadTextCalc<StepSlot::Layout::kRecordList>, true},
    {{u"SaXML"}, Steps::kAny, {}, [](XMLIScriptStep& r, const TF_XML_Result* c) { r.GetSaXMLJSONOptions(c); }},
};
// clang-format on

bool NameFits(const ChainEntry& entry, const unistring& name) {
    // One fitting name is enough, and the entry's case rule holds for all of its names.
    return std::ranges::any_of(entry.names, [&](Word candidate) {
        return entry.anyCase ? name.CaseInsensitiveEqual(candidate) : name == candidate;
    });
}

bool StepFits(const ChainEntry& entry, StepId id) {
    // For an entry that fits every step the list is empty and this result is not used.
    const bool listed = std::ranges::find(entry.steps, id) != entry.steps.end();
    switch (entry.which) {
        case Steps::kAny: return true;
        case Steps::kListed: return listed;
        case Steps::kAllBut: return !listed;
    }
    // Reached only if the value is none of the three above; such an entry then fits no step.
    return false;
}

/// The ids of the steps by their names. A first fill that fails is not tried again.
struct StepNames {
    // The keys are the names as the string table has them, and the lookup is exact.
    std::map<unistring, int> ids;
    bool filled = false;

    // The result of the fill is kept, so that a failed one is told from a name that is not in the
    // table.
    StepNames() { filled = DBResource::GetResourceStringToIdMap(StringTable::kScriptSteps, 1, ids); }

    int Find(const unistring& name) const {
        // With no names loaded every lookup gives 0, and Import then falls back to the "id"
        // attribute.
        if (!filled) return 0;
        const auto found = ids.find(name);
        // 0 stands for not found and is no valid step id, as Import accepts ids from 1 up.
        return found == ids.end() ? 0 : found->second;
    }
};

/// Perform Script by calculation keeps its choice as list value 1, with 1 meaning by name.
constexpr int32_t kScriptByCalculation = StepChoice::ScriptSelector::kByName;

}  // namespace

// Both strings are shared by all importers and by the readers that use them. A value lasts only
// until the next read into the same string, so it has to be stored or compared first. Import uses
// this one for the step's name and id, the attribute readers below use the second.
unistring XMLIScriptStep::smScratchUnistring;
unistring XMLIScriptStep::smScratchUnistring2;

// Only keeps what it is given; nothing is read until Import. The log may be null, and the uses of
// it below test for that, while errors are recorded in any case.
XMLIScriptStep::XMLIScriptStep(Results& results, TF_XML_Result* element, const Items& items, ScriptStep& step,
                               const ScriptRemappings* remappings, ItemImportEventLogger* log)
    : XMLSortSpecReader(results),
      mStepResults(results),
      mElement(element),
      mItems(items),
      mStep(step),
      mRemappings(remappings),
      mLog(log),
      mFileFilterSpec(std::make_unique<FileFilterSpec>()) {}

// Defined here, where FileFilterSpec.h is included, because the filter spec is held by a unique
// pointer, which needs the complete type to delete it.
XMLIScriptStep::~XMLIScriptStep() = default;

// Returns the last error recorded, or the initial value if nothing went wrong. An error in one
// child does not keep the others from being read, so a step can be filled in part and still report
// an error.
DBError XMLIScriptStep::Import() {
    // Filled once, on the first import, and then shared by all later ones.
    static const StepNames names;

    int id = 0;
    // The name goes first, so if name and id disagree, a known name wins. The id counts only if
    // the name is missing or unknown.
    if (GetAttribute(mElement, StepXML::kName, smScratchUnistring)) id = names.Find(smScratchUnistring);
    if (id == 0 && GetAttribute(mElement, StepXML::kId, smScratchUnistring)) {
        // The number is limited while it still has 64 bits. Otherwise 4294967297 would become 1 in
        // the cast and name a real step; here it becomes kStepIdCount, which the next check
        // refuses, as it does -1.
        id = static_cast<int>(std::clamp<int64_t>(smScratchUnistring.StringToNum(), -1, kStepIdCount));
    }
    // Valid ids run from 1 to kStepIdCount - 1. Outside of that nothing in the step is changed and
    // no child is read.
    if (id < 1 || id >= kStepIdCount) {
        LogError(DBError(Error::kInvalidName), mStep.GetName(), false);
        return mError;
    }

    // From here on the chain, IsStep and the readers can tell which step they fill, so this has to
    // come before GetStepDetails.
    mStepId = static_cast<int16_t>(id);
    mStep.SetSignedID(mStepId);
    mStep.SetStateFlag(ScriptStep::kChanged, true);
    // The name is asked for after the id is set and stays on the log while the children are read.
    // The matching PopItemName must run after them, so an early return between the two would leave
    // it there.
    if (mLog) mLog->SetItemName(mStep.GetName(), true);
    GetStepDetails();
    if (mLog) mLog->PopItemName();
    return mError;
}

void XMLIScriptStep::GetStepDetails() {
    unistring enable;
    // A step is enabled only if "enable" is present and reads exactly True; a missing attribute
    // gives a disabled step.
    mStep.SetStepEnabled(GetAttribute(mElement, StepXML::kEnable, enable) && enable == StepXML::kTrue);
    CopyPaste_ExtractZeltoSourceGUID(*mItems, mStep.GetDataKey(), mElement, mStepResults);

    // Local strings, because the readers called in the loop overwrite the scratch strings while
    // the state is still needed for later calls.
    unistring value;
    unistring state;
    for (TF_XML_Result* child = mStepResults->GetFirstChild(mElement); child;
         child = mStepResults->GetNextPeer(child)) {
        value = mStepResults->GetAttribute(StepXML::kValue, child);
        state = mStepResults->GetAttribute(StepXML::kState, child);
        // A switch takes its two words only; any other is read as off, as before, and named.
        if (!state.empty() && state != StepXML::kTrue && state != StepXML::kFalse && mLog) {
            mLog->LogSwitchWordNotTaken(child->name, state, unistring(StepXML::kFalse));
        }
        // A child with a state is offered as a flag and never as a menu choice, even if it has a
        // value too. If the flag reader does not want it, it goes on to the readers below, so an
        // element such as "SendViaSMTP" still reaches the text and number reader.
        if (!state.empty()) {
            if (GetStepFlag(child, state == StepXML::kTrue)) continue;
        } else if (!value.empty()) {
            if (GetStepMenuSelection(child, value)) continue;
        }
        // The chain comes before the general readers, so a name listed there for this step does
        // not reach them.
        if (DispatchChild(child, state)) continue;
        if (GetStepDetails_More(child, state)) {
            if (IsStep(S::kSetPersistentData) && IsNamed(child, u"InstanceId")) {
                GetStepDetailCalc(child, StepSlot::SetPersistentData::kInstanceID, DBDataType::kText);
            }
            continue;
        }
        // Only a child with neither state nor value can be a known switch or choice that lacks its
        // attribute. That gives a more exact message than the unknown element logged below, and
        // the continue keeps it from being logged twice.
        if (state.empty() && value.empty() && LogUntakenAttribute(child)) continue;
        LogUnknownElement(mElement->name, child);
    }
}

// Names what is wrong with a child that would be a flag or a choice if it had its attribute.
// Returns false without logging if it is neither, so that the caller reports it as unknown.
bool XMLIScriptStep::LogUntakenAttribute(const TF_XML_Result* element) {
    const bool flag = TakesFlagElement(element);
    if (!flag && !TakesChoiceElement(element)) return false;
    // A flag needs "state" and a choice needs "value"; an element that could be both is treated as
    // a flag.
    const Word wanted = flag ? StepXML::kState : StepXML::kValue;
    // Read through the node's own links: asking the tree would mark the attributes read.
    for (const TF_XML_Result* attribute = element->firstAttribute; attribute; attribute = attribute->next) {
        // The wanted attribute can still turn up here, but then it is empty, so it is passed over
        // and ends as missing. The first other attribute is taken for the culprit: a flag written
        // with on="True" is logged as an invalid name "on".
        if (attribute->name == wanted) continue;
        LogError(element->name, DBError(Error::kInvalidName), attribute->name);
        return true;
    }
    // Reached if the element has no attribute besides the wanted one.
    LogError(element->name, DBError(Error::kDataMissing), unistring(wanted));
    return true;
}

// Returns true as soon as an entry fits, whatever its reader makes of the child. A reader reports
// its own problems, and the child is not offered to anyone else.
bool XMLIScriptStep::DispatchChild(TF_XML_Result* child, const unistring&) {
    const StepId id = static_cast<StepId>(mStepId);
    for (const ChainEntry& entry : kChain) {
        // Both tests have to hold, so one name can lead to different readers. "Repetition" goes to
        // the variable's slot for Set Variable, to the player's reader for AVPlayer Play, and to
        // the target's slot for steps such as Replace Field Contents. For Go to Object no entry
        // fits, and the general readers get it.
        if (NameFits(entry, child->name) && StepFits(entry, id)) {
            entry.read(*this, child);
            return true;
        }
    }
    return false;
}

// Tries the remaining readers in a fixed order and returns whether one took the child. The two
// table elements come first and end the search with their own result.
bool XMLIScriptStep::GetStepDetails_More(TF_XML_Result* child, const unistring& state) {
    if (IsNamed(child, u"Table")) return ImportExportStepOptions::GetStepTable(*this, child);
    if (IsNamed(child, u"BaseTable")) return ImportExportStepOptions::GetStepBaseTable(*this, child);
    DBDataType type = DBDataType::kText;
    // The lookup also sets the type that the result of the formula should have; text is the
    // preset. A negative slot means that the child is no calculation of this step.
    const int slot = GetStepDetailCalcIndex(child, type);
    // Once a slot is found, the result of the calculation reader is final, and the text and path
    // readers are not tried.
    if (slot >= 0) return GetStepDetailCalc(child, static_cast<int16_t>(slot), type);
    if (GetStepTextAndOrNumericDataIfApplicable(child, state)) return true;
    return GetStepUniversalPaths(child);
}

// An element that names a field sets the step's field. If no field is found but the element has
// text, the text is taken as the name of a variable. With neither, the field spec stays as it was.
void XMLIScriptStep::GetStepField(const TF_XML_Result* element) {
    DBFieldSpec field(KUnknown, KUnknown, 1);
    if (References::GetField(*this, element, field, nullptr, false)) {
        // The formula itself is stored by the entry for "Repetition"; the field only gets the mark
        // that its repetition is not a fixed number.
        if (NamesRepetitionByFormula(element)) field.SetRepetition(DBFieldSpec::kAnyRepetition);
        mStep.SetFieldSpec(field);
    } else if (!element->value.empty()) {
        // The variable's name goes into its own text slot, and the field spec only tells that the
        // target is a variable.
        mStep.SetTextData(*mItems, element->value, ScriptStep::kTargetVariableSlot);
        DBFieldSpec variable = DBFieldSpec::Variable();
        if (GetAttribute(element, StepXML::kRepetitionAttr, smScratchUnistring2)) {
            // Limited to 16 bits before the cast, so "40000" gives 32767 instead of wrapping to a
            // negative number.
            variable.SetRepetition(
                static_cast<int16_t>(std::clamp<int64_t>(smScratchUnistring2.StringToNum(), INT16_MIN, INT16_MAX)));
        } else if (NamesRepetitionByFormula(element)) {
            variable.SetRepetition(DBFieldSpec::kAnyRepetition);
        }
        mStep.SetFieldSpec(variable);
    }
    if (IsStep(S::kPlugIn)) mStep.SetFlag(StepFlag::kOption, true);
}

// Tells whether the repetition of the step's field comes from a "Repetition" child of the step. It
// looks through all children itself, so it does not matter whether that child stands before or
// after the field.
bool XMLIScriptStep::NamesRepetitionByFormula(const TF_XML_Result* field) const {
    // These are the steps whose "Repetition" does not go to the target's slot in the chain: the
    // four that the all-but entry leaves out and the two with the variable's slot. A change to
    // those entries has to be made here as well.
    if (IsStep(S::kGoToObject) || IsStep(S::kRefreshObject) || IsStep(S::kAVPlayerPlay) || IsStep(S::kRefreshPortal) ||
        IsStep(S::kSetVariable) || IsStep(S::kGetFolderPath)) {
        return false;
    }
    unistring number;
    // A number on the field itself wins over a formula.
    if (GetAttribute(field, StepXML::kRepetitionAttr, number)) return false;
    const auto& tree = GetResults();
    for (const TF_XML_Result* child = tree->GetFirstChild(mElement); child; child = tree->GetNextPeer(child)) {
        if (IsNamed(child, StepXML::kRepetition)) return true;
    }
    return false;
}

void XMLIScriptStep::GetStepMainCalc(const TF_XML_Result* calculation) {
    // The chain sends a bare "Calculation" here for every step. The writer's own rule decides
    // whether the step has one, so both sides agree, and for other steps it is logged as unknown.
    if (XMLScriptStep::WritesBareCalculation(static_cast<StepId>(mStepId))) {
        GetStepCalc(calculation, StepSlot::kMain, DBDataType::kText);
    } else {
        LogUnknownElement(mElement->name, calculation);
    }
}

void XMLIScriptStep::GetCalculatedChoice(const TF_XML_Result* calculated) {
    // Three things together say that the script is chosen by a formula: this flag, the flag for
    // the name's formula and the list value. The flag for the formula is set only if one could be
    // read, while the other two are set in any case.
    mStep.SetFlag(StepFlag::PerformScript::kByName, true);
    const bool found = GetStepDetailCalc(calculated, StepSlot::PerformScript::kName, DBDataType::kText);
    mStep.SetFlag(StepFlag::PerformScript::kNameCalculation, found);
    mStep.SetListValue(*mItems, StepSlot::PerformScript::kSelector, kScriptByCalculation);
}

void XMLIScriptStep::GetTransitionAnimation(const TF_XML_Result* animation) {
    int32_t value = 0;
    // A word that is not a known animation leaves the stored one as it was and is not logged.
    if (References::GetAnimationValue(mStepResults->GetAttribute(StepXML::kValue, animation), value)) {
        mStep.SetListValue(*mItems, ScriptStep::kAnimationSlot, value);
    }
}

void XMLIScriptStep::SetError(const DBError& error) {
    // A success never clears an earlier error. A different error replaces it, so the last one
    // stays, not the first.
    if (error.IsOK() || error == mError) return;
    mError = error;
}

void XMLIScriptStep::LogError(const DBError& error, const unistring& name, bool variant) {
    // Logging needs a log, recording the error does not, so an import without a log still returns
    // it.
    if (mLog) mLog->LogError(error, name, variant);
    SetError(error);
}

void XMLIScriptStep::LogError(const unistring& item, const DBError& error, const unistring& name) {
    if (mLog) mLog->LogError(item, error, name);
    SetError(error);
}

void XMLIScriptStep::LogError(const unistring& item, const DBError& error, const char* name) {
    LogError(item, error, unistring::FromUTF8(name));
}

void XMLIScriptStep::LogError(const char* item, const DBError& error, const unistring& name) {
    LogError(unistring::FromUTF8(item), error, name);
}

void XMLIScriptStep::LogError(const char* item, const DBError& error, const char* name) {
    LogError(unistring::FromUTF8(item), error, unistring::FromUTF8(name));
}

// The parent's name becomes the item of the message and the child's name the invalid one, so the
// log shows where the element stood.
void XMLIScriptStep::LogUnknownElement(Word parentName, const TF_XML_Result* element) {
    LogError(unistring(parentName), DBError(Error::kInvalidName), element->name);
}

// The last argument is false here, while GetSerialNumbers passes true to let an empty value count.
// A caller that must accept an empty attribute has to call XMLGetNodeAttribute itself.
bool XMLIScriptStep::GetAttribute(const TF_XML_Result* node, Word name, unistring& value) const {
    return XMLGetNodeAttribute(mStepResults, node, name, value, false);
}

bool XMLIScriptStep::IsNamed(const TF_XML_Result* node, Word name) const { return Zelto::IsNamed(node, name); }

bool XMLIScriptStep::GetStepNumericDataFromBoolAttrib(const TF_XML_Result* node, Word name, int16_t slot) {
    // Looks the attribute up directly, so no scratch string is touched and a caller's value in
    // there survives.
    const TF_XML_Result* attribute = mStepResults->FindAttribute(name, node);
    if (!attribute) return false;
    // Any text other than exactly True is stored as off. A missing attribute stores nothing, so
    // false as the result differs from a stored off.
    mStep.SetNumericData<bool>(*mItems, attribute->value == StepXML::kTrue, slot);
    return true;
}

bool XMLIScriptStep::GetStepTextFromAttrib(const TF_XML_Result* node, Word name, int16_t slot) {
    // Nothing is stored or logged if the attribute cannot be read; the result lets a caller tell,
    // and the readers of mail, speech and event options ignore it.
    if (!GetAttribute(node, name, smScratchUnistring2)) return false;
    mStep.SetTextData(*mItems, smScratchUnistring2, slot);
    return true;
}

bool XMLIScriptStep::GetStepNumericDataFromQuadCharAttrib(const TF_XML_Result* node, Word name, int16_t slot) {
    if (!GetAttribute(node, name, smScratchUnistring2)) return false;
    // The characters of the code are packed into one 32-bit number, the form in which the slot
    // keeps it.
    mStep.SetNumericData<uint32_t>(*mItems, XMLScriptUtils::GetAsQuadChar(smScratchUnistring2).AsUInt32(), slot);
    return true;
}

// The sort reader that this class derives from works on any XML; these two hand it the step's way
// of resolving fields and value lists.
bool XMLIScriptStep::GetSortEntryFieldSpec(const TF_XML_Result* node, DBFieldSpec& field) {
    return References::GetSortEntryFieldSpec(*this, node, field);
}

bool XMLIScriptStep::GetSortEntryValueListKey(const TF_XML_Result* node, HBAbstractKey& valueList) {
    return References::GetSortEntryValueListKey(*this, node, valueList);
}

}  // namespace Zelto
