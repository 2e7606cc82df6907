/*
 * Carries the parameters of one script step between the step and its XML element, in the direction
 * that a serialize argument gives. ProcessParameterValues takes one of three routes: a handler of
 * its own for printing a PDF, a table row whose entries are run one by one, or the classic
 * dispatcher of the base class. After reading, a "Parameter" whose type no entry accounts for is
 * logged, if all entries can name their types. After writing, the parameters are counted. An older
 * serialiser works on the same list, step and XML, and has to be given the same transfer object
 * and layout taker.
 */
#include <algorithm>
#include <optional>
#include <vector>

#include "datacore/resource/DBLogger.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/ModelStepForms.h"
#include "engine/xml/transfer/steps/StepParameterTable.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"
#include "strings/step_xml.h"

namespace Zelto {

// The base class is initialised before mOlder, so xml and strings are passed to it unmoved and
// only then moved into the older serialiser. Moving them in the base initialiser would leave
// mOlder with moved-from pointers.
V2_ScriptStepXML::V2_ScriptStepXML(DBCatalogItemList& list, ScriptStep& step, RefCountedObjPtr<TF_XML_Results> xml,
                                   Node* element, std::shared_ptr<DotStringsManager> strings)
    : ScriptStepXML(list, step, xml, element, strings),
      mOlder(std::make_unique<V1_ScriptStepXML>(list, step, std::move(xml), element, std::move(strings))) {
    mOlder->SetEmbedded(true);
}

// Ends the older serialiser first, while the base part and the other members of this object still
// exist.
V2_ScriptStepXML::~V2_ScriptStepXML() { mOlder.reset(); }

// The older serialiser is a separate object, so telling only the base would leave it working with
// a former transfer object, or none.
void V2_ScriptStepXML::SetTransferObject(IObjectTransfer* transfer) {
    ScriptStepXML::SetTransferObject(transfer);
    mOlder->SetTransferObject(transfer);
}

void V2_ScriptStepXML::SetLayoutReferenceTaker(LayoutReferenceTaker take) {
    // The older serialiser gets the taker first, as an unmoved value; the last use may then move
    // it. In the other order it would receive a moved-from taker.
    mOlder->SetLayoutReferenceTaker(take);
    ScriptStepXML::SetLayoutReferenceTaker(std::move(take));
}

// Returns null when there is no XML or no element. On the classic route the result is whatever the
// base class returns; on the other two it is the step's element.
ScriptStepXML::Node* V2_ScriptStepXML::ProcessParameterValues(bool serialize) {
    if (!mXML || !mNode) return nullptr;
    const int16_t id = mStep.GetSignedID();
    {
        // The inner block limits this scope to the parameters themselves, so it has ended before
        // the count is added.
        DispatcherScope scope(*this);
        // Written first, so that it stands after all the step's other parameters.
        serialize ? (void)SerializeDisableCollapsedStep(mNode) : DeserializeDisableCollapsedStep(mNode);

        // Tested ahead of the table lookup, so a table row for this step would have no effect. The
        // handler has no entries to gather types from, and therefore logs unknown parameters
        // against a list of its own.
        if (mStep.Id() == StepId::kPrintPDF) {
            ProcessPrintPDF(serialize);
        } else if (const StepParameterRow* row = FindNewerStepParameters(id)) {
            RunEntries(row->entries.data(), row->entries.size(), serialize);
            // Runs after the entries and only when reading. It reports what was passed over and
            // changes nothing in the step.
            if (!serialize) LogUnknownParameters(row->entries);
        } else {
            // The classic dispatcher sets and clears the flag and counts the parameters itself; its calls reach the
            // newer serialisers.
            Node* result = ScriptStepXML::ProcessParameterValues(serialize);
            if (!serialize) LogUnknownParameters(GetClassicStepParameters(id));
            return result;
        }
    }
    // Has to follow the entries, because it counts the children they have added. The plug-in step
    // is forced, so it keeps its element and a count even when it wrote no parameter.
    if (serialize) AddParameterValuesCountElement(mStep.Id() == StepId::kPlugIn);
    return mNode;
}

// Counts only direct children named "Parameter". With three of them the attribute becomes 3. With
// none, a forced call writes 0, while an unforced one removes the element if it is a
// "ParameterValues" with a parent and no children at all.
void V2_ScriptStepXML::AddParameterValuesCountElement(bool force) {
    if (!mXML || !mNode) return;
    int64_t count = 0;
    for (Node* child = mXML->GetFirstChild(mNode); child; child = child->next) {
        if (child->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) ++count;
    }
    if (count != 0 || force) {
        SetNumberAttribute(kXMLEngine_membercount_Attribute, count, mNode);
    } else if (mNode->name.CaseInsensitiveEqual(kXMLEngine_ParameterValues_Tag) && mNode->parent &&
               !mXML->GetFirstChild(mNode)) {
        // Only an empty one goes: a data file step's encoding stands in it without a "Parameter" of its own.
        mXML->DeleteChild(mNode->parent, mNode);
    }
}

// Sends one table entry to the writer or reader of its kind. The writers' results are cast to void
// because the readers return nothing, and both arms of a conditional expression must then be void.
// A new kind needs its pair here and its types in TypesRead, or else the check for unknown
// parameters is given up for steps that use it.
void V2_ScriptStepXML::RunEntry(const StepParameterEntry& entry, bool serialize) {
    using enum StepParameterKind;
    Node* node = mNode;
    switch (entry.kind) {
        case kSaveAsXMLOptions:
            serialize ? (void)SerializeSaXMLJSONOptions(node) : DeserializeSaXMLJSONOptions(node);
            break;
        case kFindRequests:
            serialize ? (void)SerializeSpecifyFindRequests(node) : DeserializeSpecifyFindRequests(node);
            break;
        case kDataSourceReference:
            // The entry's flag goes to the writer only; the reader is called with the element
            // alone.
            serialize ? (void)SerializeDataSourceReference(node, entry.flag) : DeserializeDataSourceReference(node);
            break;
        case kDataSource:
            serialize ? (void)SerializeSpecifyDataSource(node) : DeserializeSpecifyDataSource(node);
            break;
        case kImportFields:
            serialize ? (void)SerializeSpecifyImportField(node) : DeserializeSpecifyImportField(node);
            break;
        case kExportFieldOrder:
            serialize ? (void)SerializeSpecifyFieldOrderForExport(node) : DeserializeSpecifyFieldOrderForExport(node);
            break;
        case kSendEvent: serialize ? (void)SerializeSendEvent(node) : DeserializeSendEvent(node); break;
        case kPauseOptions:
            serialize ? (void)SerializePauseResumeOptions(node) : DeserializePauseResumeOptions(node);
            break;
        case kDDETopic: serialize ? (void)SerializeDDEExecuteTopic(node) : DeserializeDDEExecuteTopic(node); break;
        case kSpeakOptions: serialize ? (void)SerializeSpeakOptions(node) : DeserializeSpeakOptions(node); break;
        case kAppleScriptOptions:
            serialize ? (void)SerializeSendAppleScriptOptions(node) : DeserializeSendAppleScriptOptions(node);
            break;
        case kCustomDialog:
            serialize ? (void)SerializeShowCustomDialog(node) : DeserializeShowCustomDialog(node);
            break;
        case kComment: serialize ? (void)SerializeComment(node) : DeserializeComment(node); break;
        case kReplaceFieldContents:
            serialize ? (void)SerializeReplaceFieldContents(node) : DeserializeReplaceFieldContents(node);
            break;
        case kSQLQuery: serialize ? (void)SerializeSpecifySQLQuery(node) : DeserializeSpecifySQLQuery(node); break;
        case kFindReplace:
            serialize ? (void)SerializePerformFindReplace(node) : DeserializePerformFindReplace(node);
            break;
        case kAddAccount: serialize ? (void)SerializeAddAccount(node) : DeserializeAddAccount(node); break;
        case kResetAccountSwitch:
            serialize ? (void)SerializeResetAccountBoolean(node) : DeserializeResetAccountBoolean(node);
            break;
        case kEnableAccountSwitch:
            serialize ? (void)SerializeEnableAccountBoolean(node) : DeserializeEnableAccountBoolean(node);
            break;
        case kMenuSet: serialize ? (void)SerializeInstallMenuSet(node) : DeserializeInstallMenuSet(node); break;
        case kSpreadsheetOptions:
            serialize ? (void)SerializeSaveRecordsAsExcelOptions(node) : DeserializeSaveRecordsAsExcelOptions(node);
            break;
        case kRecordsAsPDF:
            serialize ? (void)SerializeSaveRecordsAsPDF(node) : DeserializeSaveRecordsAsPDF(node);
            break;
        case kWebViewerAction:
            serialize ? (void)SerializeWebViewerAction(node) : DeserializeWebViewerAction(node);
            break;
        case kScriptPicker:
            // The index is passed in both directions, so that a picker is read back under the same
            // index it was written with.
            serialize ? (void)SerializeSpecifyScript(node, entry.index) : DeserializeSpecifyScript(node, entry.index);
            break;
        case kListOrSpecify: serialize ? (void)SerializeListOrSpecify(node) : DeserializeListOrSpecify(node); break;
        case kMediaPlay: serialize ? (void)SerializeAVPlayerPlay(node) : DeserializeAVPlayerPlay(node); break;
        case kMediaOptions:
            serialize ? (void)SerializeAVPlayerSetOptions(node) : DeserializeAVPlayerSetOptions(node);
            break;
        case kRegionMonitor:
            serialize ? (void)SerializeConfigureRegionMonitorScript(node)
                      : DeserializeConfigureRegionMonitorScript(node);
            break;
        case kPlugInOptions:
            serialize ? (void)SerializeExternalPluginOptions(node) : DeserializeExternalPluginOptions(node);
            break;
        case kLocalNotification:
            serialize ? (void)SerializeConfigureLocalNotification(node) : DeserializeConfigureLocalNotification(node);
            break;
        case kFileEncoding:
            serialize ? (void)SerializeUserFileEncoding(node) : DeserializeUserFileEncoding(node);
            break;
        case kNFCReader: serialize ? (void)SerializeNFCTagReader(node) : DeserializeNFCTagReader(node); break;
        case kModelConfiguration:
            serialize ? (void)SerializeConfigureCoreML(node) : DeserializeConfigureCoreML(node);
            break;
        case kCallbackScriptState:
            serialize ? (void)SerializeCallbackScriptState(node) : DerializeCallbackScriptState(node);
            break;
        case kCallbackScript: serialize ? (void)SerializeCallbackScript(node) : DeserializeCallbackScript(node); break;
        case kCallbackScriptParameter:
            serialize ? (void)SerializeCallbackScriptParameter(node) : DeserializeCallbackScriptParameter(node);
            break;
        case kModelAccount: serialize ? (void)SerializeSetLLMAccount(node) : DeserializeSetLLMAccount(node); break;
        case kFineTuning: serialize ? (void)SerializeFineTuneLLM(node) : DeserializeFineTuneLLM(node); break;
        case kModelRequest: serialize ? (void)SerializeLLMRequest(node) : DeserializeLLMRequest(node); break;
        case kEmbedding: serialize ? (void)SerializeLLMEmbedding(node) : DeserializeLLMEmbedding(node); break;
        case kBulkEmbedding:
            serialize ? (void)SerializeLLMBulkEmbedding(node) : DeserializeLLMBulkEmbedding(node);
            break;
        case kCallLog: serialize ? (void)SerializeLLMDebugLog(node) : DeserializeLLMDebugLog(node); break;
        case kSemanticSearch: serialize ? (void)SerializeLLMSearch(node) : DeserializeLLMSearch(node); break;
        case kRetrievalSpace: serialize ? (void)SerializeRAGSpace(node) : DeserializeRAGSpace(node); break;
        case kModelRequestWithTools:
            serialize ? (void)SerializeLLMRequestWithTools(node) : DeserializeLLMRequestWithTools(node);
            break;
        case kFindFromModel: serialize ? (void)SerializeLLMCreateFind(node) : DeserializeLLMCreateFind(node); break;
        case kModelTraining: serialize ? (void)SerializeLLMTrain(node) : DeserializeLLMTrain(node); break;
        case kJSONLines: serialize ? (void)SerializeSaveAsJSONL(node) : DeserializeSaveAsJSONL(node); break;
        case kPromptTemplate:
            serialize ? (void)SerializeConfigureLLMTemplate(node) : DeserializeConfigureLLMTemplate(node);
            break;
        case kRetrievalAccount: serialize ? (void)SerializeCfgRAGAccount(node) : DeserializeCfgRAGAccount(node); break;
        case kRecordList: serialize ? (void)SerializeGoToRecordList(node) : DeserializeGoToRecordList(node); break;
        case kScriptValidation:
            serialize ? (void)SerializeValidateScript(node) : DeserializeValidateScript(node);
            break;
        case kCreatePDFFile: serialize ? (void)SerializeCreatePDFFile(node) : DeserializeCreatePDFFile(node); break;
        case kAppendPDFFile: serialize ? (void)SerializeAppendPDFFile(node) : DeserializeAppendPDFFile(node); break;
        case kClosePDFFile: serialize ? (void)SerializeClosePDFFile(node) : DeserializeClosePDFFile(node); break;
        case kOpenPDFFile: serialize ? (void)SerializeOpenPDFFile(node) : DeserializeOpenPDFFile(node); break;
        // Kinds without a case above are left to the base class, so a kind that needs newer
        // behaviour must be listed in this switch.
        default: ScriptStepXML::RunEntry(entry, serialize); break;
    }
}

// Parameters that no reader of the step takes

namespace {

using Types = std::vector<std::u16string_view>;

/// The types of "Parameter" that the reader of an entry takes; none for the kinds whose readers choose among types
/// of their own, which are then not checked.
std::optional<Types> TypesRead(const StepParameterEntry& entry) {
    using enum StepParameterKind;
    // The result separates two cases: a list means that the types are known and can be checked,
    // while an empty optional means they cannot be told. The views do not own their text; they
    // refer to the vocabulary constants or to the name in the entry.
    switch (entry.kind) {
        case kPerformScript: return Types{kXMLEngine_List_Value};
        case kScriptParameter:
        case kWebScriptParameter: return Types{kXMLEngine_Parameter_Tag};
        case kLayoutReference: return Types{kXMLEngine_LayoutReferenceContainer_Tag};
        case kTransitionAnimation: return Types{kXMLEngine_Animation_Tag};
        case kBoolean:
        case kResetAccountSwitch:
        case kEnableAccountSwitch: return Types{kXMLEngine_Boolean_Value};
        case kField: return Types{kXMLEngine_FieldReference_Tag};
        case kTarget:
        case kOwnTarget: return Types{kXMLEngine_Target_Value};
        // These two kinds have no fixed type: the entry's own name is the type of the "Parameter",
        // so two calculations of one step can be told apart.
        case kCalculation:
        case kText: return Types{entry.name};
        case kFileNames: return Types{kXMLEngine_UniversalPathList_Tag};
        case kList: return Types{kXMLEngine_List_Value};
        case kRestore: return Types{kXMLEngine_Restore_Tag};
        case kSort: return Types{kXMLEngine_SortSpecification_Tag};
        case kPageSetup: return Types{kXMLEngine_PageSetup_Tag};
        case kPrint: return Types{kXMLEngine_Print_Tag};
        case kInsertFileOptions:
        case kPauseOptions:
        case kAppleScriptOptions: return Types{kXMLEngine_Options_Tag};
        case kGoToRecord: return Types{kXMLEngine_Records_Tag};
        case kGoToPortalRow: return Types{kXMLEngine_Portal_Tag};
        case kGoToObject: return Types{kXMLEngine_Object_Tag};
        case kSetVariable: return Types{kXMLEngine_Variable_Tag};
        case kSendMail: return Types{kXMLEngine_Email_Tag};
        case kGoToRelatedRecord: return Types{kXMLEngine_Related_Value};
        case kURL: return Types{kXMLEngine_URL_Tag};
        case kSetSelection: return Types{kXMLEngine_Select_Tag};
        case kWindowOptions:
        case kNewWindow: return Types{kXMLEngine_WindowReference_Tag};
        case kPersistentData: return Types{kXMLEngine_PersistentStore_Tag};
        case kSaveAsXMLOptions: return Types{kXMLEngine_JSONOutput_Tag};
        case kDataSourceReference: return Types{kXMLEngine_DataSourceReference_Tag};
        case kDDETopic: return Types{kXMLEngine_Topic_Tag};
        case kSpeakOptions: return Types{kXMLEngine_Wait_Tag, kXMLEngine_Voice_Tag};
        case kComment: return Types{kXMLEngine_HiddenStepsCount_Tag};
        case kAddAccount:
            return Types{kXMLEngine_AccountType_Tag, kXMLEngine_Name_Tag, kXMLEngine_Password_Tag,
                         kXMLEngine_PrivilegeSetReference_Tag, kXMLEngine_Boolean_Value};
        case kMenuSet: return Types{kXMLEngine_CustomMenuSet_Tag};
        case kScriptPicker: return Types{kXMLEngine_ScriptReference_Tag};
        case kCallbackScriptState: return Types{kXMLEngine_CallbackScriptState_Tag};
        case kCallbackScript: return Types{kXMLEngine_CallbackScriptReference_Tag, kXMLEngine_CallbackScriptByName_Tag};
        case kCallbackScriptParameter: return Types{kXMLEngine_CallbackScriptParameter_Tag};
        case kRecordList:
            return Types{kXMLEngine_Calculation_Tag, kXMLEngine_LayoutReferenceContainer_Tag, kXMLEngine_Animation_Tag,
                         kXMLEngine_WindowReference_Tag};
        case kAppendPDFFile:
        case kOpenPDFFile:
            return Types{kXMLEngine_From_Tag, kXMLEngine_PDFPwd_Tag, kXMLEngine_Target_Value, kXMLEngine_Boolean_Value,
                         kXMLEngine_UniversalPathList_Tag};
        case kClosePDFFile:
            return Types{kXMLEngine_SaveTo_Tag, kXMLEngine_PDFName_Tag, kXMLEngine_Target_Value,
                         kXMLEngine_Boolean_Value, kXMLEngine_UniversalPathList_Tag};
        case kFindRequests: return Types{kXMLEngine_FindRequest_Tag};
        case kDataSource: return Types{kXMLEngine_DataSourceReference_Tag};
        case kImportFields: return Types{kXMLEngine_ImportField_Tag};
        case kExportFieldOrder: return Types{kXMLEngine_Export_Tag};
        case kSQLQuery: return Types{kXMLEngine_SQL_Tag};
        case kListOrSpecify: return Types{kXMLEngine_List_Value};
        case kCreatePDFFile: return Types{kXMLEngine_Restore_Tag, kXMLEngine_Options_Tag};
        default:
            // The test asks whether a list is present, not whether it has elements, so an empty
            // list from DeviceTypesRead is returned too. Only when there is none are the model,
            // dialog, PDF, spreadsheet and plug-in families asked, and their missing answer is
            // passed on as it is.
            if (std::optional<Types> types = V2_ScriptStepXML::DeviceTypesRead(entry.kind)) return types;
            return StepForms::FamilyTypesRead(entry.kind);
    }
}

}  // namespace

// Joins the types of all entries into one list and hands it on. Types that occur twice, such as
// "List" from two list entries, do no harm, since the list is only searched for a match.
void V2_ScriptStepXML::LogUnknownParameters(std::span<const StepParameterEntry> entries) {
    std::vector<std::u16string_view> known;
    for (const StepParameterEntry& entry : entries) {
        const std::optional<Types> types = TypesRead(entry);
        // One entry with unknown types ends the whole check. Going on without it would report that
        // entry's own parameters as skipped although its reader may have taken them.
        if (!types) return;
        known.insert(known.end(), types->begin(), types->end());
    }
    LogParametersOutside(known);
}

// Takes the list by value because it adds a type of its own. Only the type of a "Parameter" is
// compared, without regard to case, so a parameter of a known type with unexpected content is not
// reported.
void V2_ScriptStepXML::LogParametersOutside(std::vector<std::u16string_view> known) {
    // The cast gives null both when no transfer object is set and when it is of another class;
    // either way there is no logger and the check is left out.
    auto* transfer = dynamic_cast<ObjectTransferBase*>(mTransfer);
    const std::shared_ptr<DBLogger> logger = transfer ? transfer->GetXMLDeserializeLogger() : nullptr;
    if (!logger || !mXML || !mNode) return;
    // Accepted for every step, whatever list the caller passes, so callers need not name it
    // themselves.
    known.push_back(kXMLEngine_HiddenStepsCount_Tag);
    for (const Node* node = mXML->GetFirstChild(mNode); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
        const unistring type = Attribute(kXMLEngine_type_Attribute, node);
        const bool taken = std::any_of(known.begin(), known.end(),
                                       [&](std::u16string_view name) { return type.CaseInsensitiveEqual(name); });
        // Logs the step's name and the type, once for each such "Parameter"; repeated ones give
        // repeated entries.
        if (!taken) logger->Log(StringId::kTransferStepParameterSkipped, 0, mStep.GetName(), type);
    }
}

// Print to PDF

namespace {

/// Whether a target of the step is set: a variable with a name, or a field of a known table.
bool IsTargetGiven(const DBCatalogItemList& list, const ScriptStep& step, const DBFieldSpec& field,
                   int16_t variableSlot) {
    // A variable counts as given once the text in its slot is not empty. A field needs both keys:
    // one with a known table but a field key of KUnknown is not a target.
    if (ScriptStep::IsVariable(field)) return !step.GetTextData(list, variableSlot).empty();
    return field.GetTableKey() != KUnknown && field.GetFieldKey() != KUnknown;
}

/// What the step prints to when nothing is stored: a file when it keeps a path, else a container.
constexpr int32_t kPrintToFile = 1;
constexpr int32_t kPrintToContainer = 2;

}  // namespace

// Handles both directions for the print step: the reader fills the step and returns early, and the
// rest of the method is the writer. A parameter added to one half needs its counterpart in the
// other, and its type in the list given to LogParametersOutside.
void V2_ScriptStepXML::ProcessPrintPDF(bool serialize) {
    namespace Flag = StepFlag::PDFFile;
    namespace Slot = StepSlot::PrintPDF;
    Node* node = mNode;
    if (!serialize) {
        // The list value is stored only when both the "Parameter" and its "List" child are found.
        // Otherwise the slot is left alone, and the writer later falls back on whether the step
        // keeps a path.
        if (Node* destination = FindParameter(node, kXMLEngine_PDFtoPrint_Tag)) {
            if (Node* list = mXML->GetNextChildByName(kXMLEngine_List_Value, destination)) {
                mStep.SetListValue(mList, Slot::kSource,
                                   static_cast<int32_t>(AttributeNumber(kXMLEngine_value_Attribute, list)));
            }
        }
        DeserializeFileNames(node, 0);
        if (Node* source = FindParameter(node, kXMLEngine_Source_Tag)) {
            // The source keeps its field in slot 0 and its variable in kTargetVariableSlot. The
            // two print option targets below use a single slot for both, so the numbers passed
            // here must match those in the writer.
            Older().DeserializeSpecifyTarget(source, 0, ScriptStep::kTargetVariableSlot);
        }
        DeserializeRestore(node);
        // The switches of this step share the type "Boolean", so the label id is what tells them
        // apart. This is also why that type stands only once in the list of known types below.
        DeserializeBoolean(node, StringId::kStepOpenPassword.id, Flag::kPassword);
        DeserializeCalculation(node, Slot::kPassword, unistring(kXMLEngine_Password_Tag));
        DeserializeBoolean(node, StringId::kStepSavePrintOptionsTo.id, Flag::kSavePrintOptionsTo);
        if (Node* saveTo = FindParameter(node, kXMLEngine_SavePrintSettingsAs_Tag)) {
            Older().DeserializeSpecifyTarget(saveTo, Slot::kSavePrintOptionsTo, Slot::kSavePrintOptionsTo);
        }
        DeserializeBoolean(node, StringId::kStepUsePrintOptionsFrom.id, Flag::kUsePrintOptionsFrom);
        if (Node* useFrom = FindParameter(node, kXMLEngine_UsePrintSettingsFrom_Tag)) {
            Older().DeserializeSpecifyTarget(useFrom, Slot::kUsePrintOptionsFrom, Slot::kUsePrintOptionsFrom);
        }
        // The dialog switch is kept in the step as kNoInteract, the same flag the writer passes
        // with this label.
        DeserializeBoolean(node, StringId::kStepWithDialog.id, StepFlag::kNoInteract);
        // The page setup is written from the file's page format, which the step does not keep.
        LogParametersOutside({kXMLEngine_PDFtoPrint_Tag, kXMLEngine_UniversalPathList_Tag, kXMLEngine_Source_Tag,
                              kXMLEngine_Restore_Tag, kXMLEngine_Boolean_Value, kXMLEngine_Password_Tag,
                              kXMLEngine_SavePrintSettingsAs_Tag, kXMLEngine_UsePrintSettingsFrom_Tag,
                              kXMLEngine_PageSetup_Tag});
        return;
    }

    // Written from the last item of the document to the first.
    const auto writeTarget = [&](View type, int16_t slot, uint32_t flag) {
        const DBFieldSpec field = mStep.GetFieldSpec(mList, slot);
        // Both conditions are tested before AddParameter is called, so a target that is switched
        // off or incomplete leaves no empty "Parameter" behind. IsTargetGiven gets the same slot
        // for the variable as was used for the field.
        if (!mStep.Has(flag) || !IsTargetGiven(mList, mStep, field, slot)) return;
        Older().SerializeSpecifyTarget(AddParameter(node, type), field, slot);
    };
    SerializeBoolean(node, StringId::kStepWithDialog.id, StepFlag::kNoInteract);
    // Because of the reversed order, each target is written before its switch and so stands after
    // it in the document. Swapping the two calls would swap them in the XML.
    writeTarget(kXMLEngine_UsePrintSettingsFrom_Tag, Slot::kUsePrintOptionsFrom, Flag::kUsePrintOptionsFrom);
    SerializeBoolean(node, StringId::kStepUsePrintOptionsFrom.id, Flag::kUsePrintOptionsFrom);
    writeTarget(kXMLEngine_SavePrintSettingsAs_Tag, Slot::kSavePrintOptionsTo, Flag::kSavePrintOptionsTo);
    SerializeBoolean(node, StringId::kStepSavePrintOptionsTo.id, Flag::kSavePrintOptionsTo);
    SerializeCalculation(node, DBDataType::kText, Slot::kPassword, unistring(kXMLEngine_Password_Tag));
    SerializeBoolean(node, StringId::kStepOpenPassword.id, Flag::kPassword);
    SerializePageSetup(node, false);
    SerializeRestore(node);

    // The first value is a default: 1 when the step has a path, 2 when it has none. GetListValue
    // then puts a stored choice over it, so a step with a path but a stored 2 is written as
    // printing to a container and its file names are left out.
    int32_t destination = mStep.Has(StepFlag::kPath) ? kPrintToFile : kPrintToContainer;
    mStep.GetListValue(mList, Slot::kSource, destination);
    if (destination == kPrintToFile) {
        SerializeFileNames(node, 0);
    } else if (mStep.Has(StepFlag::kField)) {
        const DBFieldSpec field = mStep.GetFieldSpec(mList, 0);
        if (IsTargetGiven(mList, mStep, field, ScriptStep::kTargetVariableSlot)) {
            // A variable is written from kTargetVariableSlot and a field from slot 0, the same two
            // places that the reader fills. A step with kField set but an incomplete target gets
            // no source parameter.
            Older().SerializeSpecifyTarget(AddParameter(node, kXMLEngine_Source_Tag), field,
                                           ScriptStep::IsVariable(field) ? ScriptStep::kTargetVariableSlot : 0);
        }
    }

    // Written last and so placed first among the parameters. The reader above uses only the number
    // in "value"; the label in "name" is not read back there.
    Node* list = mXML->AddChild(kXMLEngine_List_Value, {}, AddParameter(node, kXMLEngine_PDFtoPrint_Tag));
    SetAttribute(kXMLEngine_name_Attribute,
                 Label(destination == kPrintToFile ? StringId::kFrameFile.id : StringId::kStepPDFContainer.id), list);
    SetNumberAttribute(kXMLEngine_value_Attribute, destination, list);
}

}  // namespace Zelto
