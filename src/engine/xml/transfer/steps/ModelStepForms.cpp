/*
 * Provides the shared means by which model-related script steps are written to and read from XML.
 * WriteModelItem and ReadModelItem interpret an item's description: its form selects a calculation
 * or a list value, its slot says where the step keeps it, and its labels give the text for a list
 * value. The StepForms functions support them with label lookup, list reading and a table of the
 * parameter types read for a family of steps. The remaining methods handle bare calculations,
 * targets, fields and table occurrences, which need more than a slot.
 */
#include "engine/xml/transfer/steps/ModelStepForms.h"

#include <algorithm>

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepFlags.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"

namespace Zelto {
namespace {

// Name under which the bare calculation methods write and read, so that one finds what the other
// wrote.
const unistring kCalculationName{kXMLEngine_Calculation_Tag};

}  // namespace

namespace StepForms {

// A value without an entry gives an empty text and not an error. With entries for 1 to 6, for
// instance, 30 yields an empty label while the number itself is still written by WriteModelItem.
unistring LabelOf(std::span<const StepValueLabel> labels, int32_t value) {
    for (const StepValueLabel& entry : labels) {
        if (entry.value == value) return ScriptStepXML::Label(entry.label);
    }
    return {};
}

// Tells which parameter types a family reads. An empty list and nullopt differ: the first says
// that the family reads no typed parameter, the second that no fixed list can be given. The result
// holds views of the vocabulary's names, not copies.
std::optional<std::vector<std::u16string_view>> FamilyTypesRead(StepParameterKind kind) {
    using Types = std::vector<std::u16string_view>;
    using enum StepParameterKind;
    // The default case catches a newly added kind without a compiler warning, so a new family
    // needs its case here or it is reported as having no fixed list.
    switch (kind) {
        case kModelAccount:
            return Types{kXMLEngine_SetLLMAccountName_Tag, kXMLEngine_SetLLMEndpoint_Tag, kXMLEngine_SetLLMAPIKey_Tag};
        case kCallLog: return Types{kXMLEngine_LLMDebugLogFileName_Tag};
        case kPromptTemplate:
            return Types{
                kXMLEngine_ConfigureLLMTemplateName_Tag,         kXMLEngine_ConfigureLLMModelProvider_Tag,
                kXMLEngine_ConfigureLLMTemplateTemplateType_Tag, kXMLEngine_ConfigureLLMTemplateQueryCustom_Tag,
                kXMLEngine_ConfigureLLMTemplateNLECustom_Tag,    kXMLEngine_ConfigureLLMTemplateCreateFind_Tag,
                kXMLEngine_ConfigureLLMTemplateRAGPrompt_Tag};
        case kFineTuning:
            return Types{kXMLEngine_FineTuneLLMAccountName_Tag, kXMLEngine_FineTuneLLMBaseModelName_Tag,
                         kXMLEngine_FineTuneLLMDataSource_Tag,  kXMLEngine_UniversalPathList_Tag,
                         kXMLEngine_FineTuneLLMTable_Tag,       kXMLEngine_FineTuneLLMDataCplField_Tag,
                         kXMLEngine_FineTuneLLMParameters_Tag};
        case kJSONLines:
            return Types{kXMLEngine_SaveAsJONLTable_Tag, kXMLEngine_SaveAsJONLDataCplField_Tag,
                         kXMLEngine_SaveAsJSONLSystemPrompt_Tag, kXMLEngine_SaveAsJSONLUserPrompt_Tag,
                         kXMLEngine_SaveAsJSONLAssistantPrompt_Tag};
        case kModelTraining:
            return Types{kXMLEngine_LLMTrainActions_Tag,     kXMLEngine_LLMTrainAlg_Tag,
                         kXMLEngine_LLMTrainModelName_Tag,   kXMLEngine_LLMTrainVectorsField_Tag,
                         kXMLEngine_LLMTrainLabelsField_Tag, kXMLEngine_LLMTrainModelParameters_Tag};
        case kRetrievalAccount:
            return Types{kXMLEngine_RAGSpaceAccountName_Tag, kXMLEngine_CgfRAGAccountEndpoint_Tag,
                         kXMLEngine_CgfRAGAccountAPIKey_Tag};
        case kRetrievalSpace:
            return Types{kXMLEngine_RAGSpaceAccountName_Tag,
                         kXMLEngine_RAGSpaceSpaceID_Tag,
                         kXMLEngine_RAGSpaceAIAccountName_Tag,
                         kXMLEngine_RAGSpaceModel_Tag,
                         kXMLEngine_RAGSpaceAction_Tag,
                         kXMLEngine_RAGSpaceDataSource_Tag,
                         kXMLEngine_UniversalPathList_Tag,
                         kXMLEngine_RAGSpaceInputText_Tag,
                         kXMLEngine_RAGSpaceAddDataResponse_Tag,
                         kXMLEngine_RAGSpaceTokensPerTextChunk_Tag,
                         kXMLEngine_FieldReference_Tag,
                         kXMLEngine_LLMRequestPromptMessage_Tag,
                         kXMLEngine_ConfigureLLMTemplateName_Tag,
                         kXMLEngine_RAGSpacePromptParameters_Tag,
                         kXMLEngine_Target_Value,
                         kXMLEngine_Boolean_Value};
        // Must match what DeserializeLLMRequest handles: the entries of kRequestItems plus the
        // options selection, the table occurrences and the web script. A type added there belongs
        // here as well.
        case kModelRequest:
            return Types{kXMLEngine_LLMRequestAccountName_Tag,
                         kXMLEngine_LLMRequestModelName_Tag,
                         kXMLEngine_LLMRequestPromptMessage_Tag,
                         kXMLEngine_LLMParameters_Tag,
                         kXMLEngine_LLMRequestPromptTemplateName_Tag,
                         kXMLEngine_LLMRequestOptionsSelection_Tag,
                         kXMLEngine_LLMRequestOptionsName_Tag,
                         kXMLEngine_LLMRequestAction_Tag,
                         kXMLEngine_LLMRequestSync_Tag,
                         kXMLEngine_LLMRequestTablesSelection_Tag,
                         kXMLEngine_LLMRequestTablesName_Tag,
                         kXMLEngine_LLMRequestByDDL_Tag,
                         kXMLEngine_TableOccurrences_Tag,
                         kXMLEngine_LLMRequestWebScript_Tag};
        // Lists the outer parameters only. The sliding window's variable, count and repetition are
        // nested within its parameter and so don't appear.
        case kModelRequestWithTools:
            return Types{kXMLEngine_LLMRequestAccountName_Tag,     kXMLEngine_LLMRequestModelName_Tag,
                         kXMLEngine_LLMRequestUserPrompt_Tag,      kXMLEngine_LLMParameters_Tag,
                         kXMLEngine_LLMRequestInstruction_Tag,     kXMLEngine_LLMRequestMessages_Tag,
                         kXMLEngine_LLMRequestTemperature_Tag,     kXMLEngine_LLMRequestSlidingWnd_Tag,
                         kXMLEngine_LLMRequestToolDefinitions_Tag, kXMLEngine_LLMRequestToolCalls_Tag,
                         kXMLEngine_LLMRequestAction_Tag,          kXMLEngine_LLMRequestWebScript_Tag};
        // The three entries of kValidateItems and the script list.
        case kScriptValidation:
            return Types{kXMLEngine_LLMRequestAccountName_Tag, kXMLEngine_LLMRequestModelName_Tag,
                         kXMLEngine_LLMRequestInstruction_Tag, kXMLEngine_Scripts_Tag};
        // The same types as kFindItems, which is all that DeserializeLLMCreateFind reads.
        case kFindFromModel:
            return Types{kXMLEngine_LLMRequestAccountName_Tag,   kXMLEngine_LLMRequestModelName_Tag,
                         kXMLEngine_LLMRequestPromptMessage_Tag, kXMLEngine_LLMRequestAction_Tag,
                         kXMLEngine_LLMParameters_Tag,           kXMLEngine_Target_Value,
                         kXMLEngine_ConfigureLLMTemplateName_Tag};
        case kEmbedding:
            return Types{kXMLEngine_LLMEmbeddingAccountName_Tag, kXMLEngine_LLMEmbeddingModelName_Tag,
                         kXMLEngine_LLMEmbeddingInputText_Tag, kXMLEngine_LLMParameters_Tag};
        case kBulkEmbedding:
            return Types{kXMLEngine_LLMEmbeddingAccountName_Tag, kXMLEngine_LLMEmbeddingModelName_Tag,
                         kXMLEngine_LLMBulkEmbeddingField_Tag, kXMLEngine_LLMParameters_Tag};
        case kSemanticSearch:
            return Types{
                kXMLEngine_Query_Tag,          kXMLEngine_Condition_Tag,    kXMLEngine_Records_Tag,
                kXMLEngine_LLMParameters_Tag,  kXMLEngine_AccountName_Tag,  kXMLEngine_LLMEmbeddingModelName_Tag,
                kXMLEngine_Text_Tag,           kXMLEngine_File_Tag,         kXMLEngine_Image_Tag,
                kXMLEngine_Boolean_Value,      kXMLEngine_Count_Value,      kXMLEngine_Threshold_Value,
                kXMLEngine_FieldReference_Tag, kXMLEngine_SaveResult_Value, kXMLEngine_Target_Value};
        // For this family and the two after it, the parameter types are named by the vocabulary's
        // attribute constants and not by its tags.
        case kWebViewerAction: return Types{kXMLEngine_action_Attribute};
        case kFindReplace:
            return Types{kXMLEngine_perform_Attribute, kXMLEngine_direction_Attribute, kXMLEngine_across_Attribute,
                         kXMLEngine_within_Attribute,  kXMLEngine_case_Attribute,      kXMLEngine_whole_Attribute,
                         kXMLEngine_find_Attribute,    kXMLEngine_replace_Attribute};
        case kReplaceFieldContents: return Types{kXMLEngine_replace_Attribute};
        case kRecordsAsPDF:
            return Types{kXMLEngine_SaveResult_Value,      kXMLEngine_Target_Value, kXMLEngine_Boolean_Value,
                         kXMLEngine_UniversalPathList_Tag, kXMLEngine_Options_Tag,  kXMLEngine_Restore_Tag};
        case kSpreadsheetOptions: return Types{kXMLEngine_Options_Tag};
        // The encoding stands beside the parameters, in no "Parameter" of its own.
        case kFileEncoding: return Types{};
        case kPlugInOptions: return Types{kXMLEngine_Calculation_Tag, kXMLEngine_Boolean_Value, kXMLEngine_List_Value};
        // A dialog's buttons and fields are numbered, and an event's one parameter has no type.
        default: return std::nullopt;
    }
}

// Tells a 0 that means nothing was chosen from a 0 that is a choice. Labels for 1 and 2 alone make
// 0 no choice; labels for 0, 1 and 2 make it a valid one. With no labels there is nothing to judge
// by, so the answer is false and the 0 is kept.
bool IsNoChoice(std::span<const StepValueLabel> labels, int32_t value) {
    return value == 0 && !labels.empty() &&
           std::ranges::none_of(labels, [](const StepValueLabel& label) { return label.value == 0; });
}

// A missing parameter, or one without a list, gives 0, the same as a list whose value is 0.
// Callers that must tell these apart can't do so from the result.
int32_t ListValueOf(const TF_XML_Results& xml, const TF_XML_Result* parameter) {
    const TF_XML_Result* list = parameter ? xml.GetNextChildByName(kXMLEngine_List_Value, parameter) : nullptr;
    return list ? static_cast<int32_t>(xml.GetAttribute(kXMLEngine_value_Attribute, list).StringToNum()) : 0;
}

}  // namespace StepForms

// Writes the item without looking at its flag, so the caller must test the flag of an optional
// item first.
ScriptStepXML::Node* V2_ScriptStepXML::WriteModelItem(Node* element, const ModelItem& item) {
    if (!element || !mXML) return nullptr;
    if (item.form == ModelItem::kCalculation) {
        return SerializeCalculation(element, item.dataType, item.slot, unistring(item.type));
    }
    // A slot with no list value is written as 0, with a label only if the item's labels have an
    // entry for 0.
    const int32_t value = mStep.GetListValueOr(mList, item.slot, 0);
    return SerializeListValueItem(element, item.type, value, StepForms::LabelOf(item.labels, value));
}

// Returns whether the parameter's type belongs to one of the items, which lets a caller try its
// own branches on false. The first matching item wins, so a type should occur once in `items`.
bool V2_ScriptStepXML::ReadModelItem(Node* parameter, std::span<const ModelItem> items) {
    const unistring type = Attribute(kXMLEngine_type_Attribute, parameter);
    if (type.empty()) return false;
    for (const ModelItem& item : items) {
        if (!type.CaseInsensitiveEqual(item.type)) continue;
        // The calculation is read by its common name inside the parameter; the item's type has
        // done its work in the comparison above.
        if (item.form == ModelItem::kCalculation) {
            ReadCalculationIn(parameter, item.slot);
        } else {
            const int32_t value = StepForms::ListValueOf(*mXML, parameter);
            // A skipped 0 leaves the earlier list value in the slot, yet the parameter still
            // counts as handled and true is returned.
            if (!StepForms::IsNoChoice(item.labels, value)) mStep.SetListValue(mList, item.slot, value);
        }
        // Items without a flag are those that the serializers don't make depend on one.
        if (item.flag != 0) {
            mStep.SetFlag(item.flag, true);
            MarkModified();
        }
        return true;
    }
    return false;
}

// Leaves the reading to the object behind Older(), which gets the slot and the calculation's
// common name.
void V2_ScriptStepXML::ReadCalculationIn(Node* element, int16_t slot) {
    Older().DeserializeCalculation(element, slot, kCalculationName);
}

void V2_ScriptStepXML::WriteBareCalculation(Node* element, int16_t slot) {
    // Must come before the call and stay alive through it, as InnerForm works by its lifetime. The
    // data type is fixed as text here, unlike in WriteModelItem.
    InnerForm inner(*this);
    SerializeCalculation(element, DBDataType::kText, slot, kCalculationName);
}

// Uses the same InnerForm and the same name as WriteBareCalculation; changing one without the
// other would break the pairing.
void V2_ScriptStepXML::ReadBareCalculation(Node* element, int16_t slot) {
    InnerForm inner(*this);
    DeserializeCalculation(element, slot, kCalculationName);
}

// Reads a target that is not the step's main one. The kField flag is saved first and put back
// afterwards, so a step that had it off still has it off, even though a field may now be stored at
// `fieldIndex`.
void V2_ScriptStepXML::DeserializeTargetAside(Node* element, int32_t fieldIndex, int16_t slot) {
    const bool ownField = mStep.Has(StepFlag::kField);
    DeserializeSpecifyTarget(element, fieldIndex, slot);
    mStep.SetFlag(StepFlag::kField, ownField);
}

ScriptStepXML::Node* V2_ScriptStepXML::EmbedStepField(Node* element, View type, const DBFieldSpec& field,
                                                      bool omitRepetition) {
    if (!element || !mXML) return nullptr;
    DBFileUser& file = mList.GetFileUser();
    Node* parameter = AddParameter(element, type);
    // The transfer object is built on the field catalog of the field's own table, so `field` must
    // carry the right table key before the call.
    const auto transfer = MakeTransferObject(kObjectTransferType_Fields, &file.GetFieldCatalog(field.GetTableKey()));
    ObjectTransferUtility::EmbedFieldReference(transfer.get(), *mXML, parameter, field, file, omitRepetition, false);
    return parameter;
}

// Changes `field` only on success. With a missing parameter, or a field key that is KUnknown or
// KNull, the caller's value survives and false is returned.
bool V2_ScriptStepXML::ExtractStepField(Node* parameter, DBFieldSpec& field) {
    if (!parameter) return false;
    const auto transfer = MakeOccurrenceTransferObject();
    const DBFieldSpec found = ObjectTransferUtility::ExtractFieldReference(
        transfer.get(), *mXML, parameter, mList.GetFileUser().GetTableAliasCatalog(), {});
    if (found.GetFieldKey() == KUnknown || found.GetFieldKey() == KNull) return false;
    field = found;
    return true;
}

ScriptStepXML::Node* V2_ScriptStepXML::EmbedStepTableOccurrence(Node* element, View type,
                                                                const HBAbstractKey& occurrence) {
    if (!element || !mXML) return nullptr;
    Node* parameter = AddParameter(element, type);
    // Without a file the parameter is still added and returned, but holds no reference.
    if (TFFileUser* file = GetTFFileUser()) {
        const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
        ObjectTransferUtility::EmbedTableAliasReference(transfer.get(), *mXML, parameter, file->GetTableAliasCatalog(),
                                                        &occurrence, false);
    }
    return parameter;
}

// KNull stands for a missing file or parameter, so a caller can pass on the result of a search
// without testing it first.
HBAbstractKey V2_ScriptStepXML::ExtractStepTableOccurrence(Node* parameter) {
    TFFileUser* file = GetTFFileUser();
    if (!file || !parameter) return KNull;
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
    return ObjectTransferUtility::ExtractTableAliasReference(transfer.get(), *mXML, parameter,
                                                             file->GetTableAliasCatalog(), {});
}

}  // namespace Zelto
