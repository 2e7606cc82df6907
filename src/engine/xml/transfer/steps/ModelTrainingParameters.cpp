/*
 * Writes and reads the parameters of three script steps: fine-tuning a model, saving records as
 * JSON lines, and training a local model. Constant ModelItem tables tie the type of a "Parameter"
 * to a slot and, for some, a flag of the step, and writers and readers share them so that both
 * directions agree. A writer looks at the step's flags to choose which optional parameters go out.
 * A reader walks the "Parameter" children with ForEachParameter, offers each to ReadModelItem
 * first, and handles the tables, fields, file lists and the training source itself.
 */
#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/steps/ModelStepForms.h"
#include "strings/step_labels.h"

namespace Zelto {
namespace {

using Item = V2_ScriptStepXML::ModelItem;
namespace FineTuneFlag = StepFlag::FineTuneLLM;
namespace FineTuneSlot = StepSlot::FineTuneLLM;
namespace JSONLFlag = StepFlag::SaveRecordsAsJSONL;
namespace JSONLSlot = StepSlot::SaveRecordsAsJSONL;
namespace TrainFlag = StepFlag::LLMTrain;
namespace TrainSlot = StepSlot::LLMTrain;

// Turns a resource label into the int64_t that StepValueLabel holds, at compile time, so that the
// label tables below can be constexpr.
constexpr int64_t L(ResourceId label) { return label.id; }

/// Where the training data of a fine-tuning come from.
constexpr int32_t kTrainingFromTable = 1;
constexpr int32_t kTrainingFromFile = 2;
/// The one table occurrence of the training steps, and the only action that trains.
constexpr int16_t kSourceTableSlot = 0;
constexpr int16_t kTrainingChoice = 0;

// Only 1 and 2 are named here, so a 0 that is read counts as no choice. The item below keeps a
// span onto this table, not a copy, so the table must live as long as the item.
constexpr StepValueLabel kTrainingSourceLabels[] = {{kTrainingFromTable, L(StringId::kStepTrainingTable)},
                                                    {kTrainingFromFile, L(StringId::kStepTrainingFile)}};
// Unlike the training source, 0 is a named value here, so IsNoChoice does not treat a 0 read for
// the action as a missing choice.
constexpr StepValueLabel kTrainActionLabels[] = {{0, L(StringId::kStepTrainModel)},
                                                 {1, L(StringId::kStepSaveModel)},
                                                 {2, L(StringId::kStepLoadModel)},
                                                 {3, L(StringId::kStepUnloadModel)}};
constexpr StepValueLabel kAlgorithmLabels[] = {{0, L(StringId::kStepRandomForest)}};

constexpr Item kFineTuneAccount{kXMLEngine_FineTuneLLMAccountName_Tag, Item::kCalculation, StepSlot::LLM::kAccount};
constexpr Item kBaseModel{kXMLEngine_FineTuneLLMBaseModelName_Tag, Item::kCalculation, StepSlot::LLM::kModel};
constexpr Item kTrainingSource{kXMLEngine_FineTuneLLMDataSource_Tag,
                               Item::kList,
                               FineTuneSlot::kDataSource,
                               0,
                               DBDataType::kText,
                               kTrainingSourceLabels};
constexpr Item kFineTuneParameters{kXMLEngine_FineTuneLLMParameters_Tag, Item::kCalculation, FineTuneSlot::kParameters,
                                   FineTuneFlag::kParameters};
// The training source is not in this list. If ReadModelItem took it, the reader would return at
// once and kFromFile would not be set from the value.
constexpr Item kFineTuneItems[] = {kFineTuneAccount, kBaseModel, kFineTuneParameters};

constexpr Item kSystemPrompt{kXMLEngine_SaveAsJSONLSystemPrompt_Tag, Item::kCalculation, JSONLSlot::kSystemPrompt};
constexpr Item kUserPrompt{kXMLEngine_SaveAsJSONLUserPrompt_Tag, Item::kCalculation, JSONLSlot::kUserPrompt};
constexpr Item kAssistantPrompt{kXMLEngine_SaveAsJSONLAssistantPrompt_Tag, Item::kCalculation,
                                JSONLSlot::kAssistantPrompt};
constexpr Item kJSONLItems[] = {kSystemPrompt, kUserPrompt, kAssistantPrompt};

constexpr Item kTrainActionItem{
    kXMLEngine_LLMTrainActions_Tag, Item::kList, TrainSlot::kAction, 0, DBDataType::kText, kTrainActionLabels};
constexpr Item kAlgorithm{kXMLEngine_LLMTrainAlg_Tag, Item::kList,     TrainSlot::kAlgorithm, 0,
                          DBDataType::kText,          kAlgorithmLabels};
constexpr Item kModelName{kXMLEngine_LLMTrainModelName_Tag, Item::kCalculation, TrainSlot::kModelName};
constexpr Item kModelParameters{kXMLEngine_LLMTrainModelParameters_Tag, Item::kCalculation, TrainSlot::kParameters,
                                TrainFlag::kParameters};
constexpr Item kTrainItems[] = {kTrainActionItem, kAlgorithm, kModelName, kModelParameters};

/// A field of a training step, read back into its slot with its flag.
struct TrainingField {
    std::u16string_view type;
    int16_t slot;
    uint32_t flag;
};
// Writer and reader both loop over these rows, which keeps type, slot and flag paired in both
// directions. A row's type must differ from those in kTrainItems, because the reader tries those
// items first.
constexpr TrainingField kTrainingFields[] = {
    {kXMLEngine_LLMTrainVectorsField_Tag, TrainSlot::kVectorField, TrainFlag::kVectorField},
    {kXMLEngine_LLMTrainLabelsField_Tag, TrainSlot::kTargetField, TrainFlag::kTargetField},
};

}  // namespace

// Fine-tune a model

ScriptStepXML::Node* V2_ScriptStepXML::SerializeFineTuneLLM(Node* element) {
    if (!element || !mXML) return nullptr;
    WriteModelItem(element, kFineTuneAccount);
    WriteModelItem(element, kBaseModel);
    WriteModelItem(element, kTrainingSource);
    // The flag decides here, not the stored list value. A step with kFromFile set writes its file
    // names and leaves out the table and field, even when their own flags are set.
    if (!mStep.Has(FineTuneFlag::kFromFile)) {
        if (mStep.Has(FineTuneFlag::kTable)) {
            EmbedStepTableOccurrence(element, kXMLEngine_FineTuneLLMTable_Tag,
                                     mStep.GetTableAliasKey(mList, kSourceTableSlot));
        }
        if (mStep.Has(FineTuneFlag::kTrainingField)) {
            EmbedStepField(element, kXMLEngine_FineTuneLLMDataCplField_Tag,
                           mStep.GetFieldSpec(mList, FineTuneSlot::kTrainingField), true);
        }
    } else {
        SerializeFileNames(element, 0);
    }
    // Reading this item sets the same flag through kFineTuneParameters, so parameters that were
    // read are written again.
    if (mStep.Has(FineTuneFlag::kParameters)) WriteModelItem(element, kFineTuneParameters);
    return element;
}

void V2_ScriptStepXML::DeserializeFineTuneLLM(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    // A return inside this lambda ends only the current "Parameter"; the walk goes on with the
    // next. A type that matches nothing changes nothing.
    StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
        if (ReadModelItem(parameter, kFineTuneItems)) return;
        if (type.CaseInsensitiveEqual(kTrainingSource.type)) {
            const int32_t source = StepForms::ListValueOf(*mXML, parameter);
            // A value of 2 is stored and sets kFromFile; 1 is stored and clears it; 0 is not
            // stored, yet still clears the flag, so the writer then takes the table and field
            // branch.
            if (!StepForms::IsNoChoice(kTrainingSourceLabels, source)) {
                mStep.SetListValue(mList, FineTuneSlot::kDataSource, source);
            }
            mStep.SetFlag(FineTuneFlag::kFromFile, source == kTrainingFromFile);
            MarkModified();
        } else if (type.CaseInsensitiveEqual(kXMLEngine_UniversalPathList_Tag)) {
            DeserializeFileNames(element, 0);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_FineTuneLLMTable_Tag)) {
            mStep.SetTableAliasKey(mList, ExtractStepTableOccurrence(parameter), kSourceTableSlot);
            mStep.SetFlag(FineTuneFlag::kTable, true);
            MarkModified();
        } else if (type.CaseInsensitiveEqual(kXMLEngine_FineTuneLLMDataCplField_Tag)) {
            DBFieldSpec field;
            // On failure the slot and flag stay as they were. Setting the flag regardless would
            // make the writer embed a field that was never read.
            if (!ExtractStepField(parameter, field)) return;
            mStep.SetFieldSpec(mList, field, FineTuneSlot::kTrainingField);
            mStep.SetFlag(FineTuneFlag::kTrainingField, true);
            MarkModified();
        }
    });
}

// Save Records as JSON lines

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSaveAsJSONL(Node* element) {
    if (!element || !mXML) return nullptr;
    if (mStep.Has(JSONLFlag::kTable)) {
        EmbedStepTableOccurrence(element, kXMLEngine_SaveAsJONLTable_Tag,
                                 mStep.GetTableAliasKey(mList, kSourceTableSlot));
    }
    // Prompts and field exclude each other: in the fine-tuning format a field is not written even
    // if kField is set. The field is the step's own, fetched without a slot, unlike the training
    // field of SerializeFineTuneLLM.
    if (mStep.Has(JSONLFlag::kFineTuneFormat)) {
        for (const Item& prompt : kJSONLItems) WriteModelItem(element, prompt);
    } else if (mStep.Has(StepFlag::kField)) {
        EmbedStepField(element, kXMLEngine_SaveAsJONLDataCplField_Tag, mStep.GetFieldSpec(), true);
    }
    return element;
}

void V2_ScriptStepXML::DeserializeSaveAsJSONL(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
        if (ReadModelItem(parameter, kJSONLItems)) return;
        if (type.CaseInsensitiveEqual(kXMLEngine_SaveAsJONLTable_Tag)) {
            mStep.SetTableAliasKey(mList, ExtractStepTableOccurrence(parameter), kSourceTableSlot);
            mStep.SetFlag(JSONLFlag::kTable, true);
            MarkModified();
        } else if (type.CaseInsensitiveEqual(kXMLEngine_SaveAsJONLDataCplField_Tag)) {
            DBFieldSpec field;
            if (!ExtractStepField(parameter, field)) return;
            mStep.SetFieldSpec(field);
            mStep.SetFlag(StepFlag::kField, true);
            MarkModified();
        }
    });
}

// Train, save, load or unload a local model

ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMTrain(Node* element) {
    if (!element || !mXML) return nullptr;
    WriteModelItem(element, kTrainActionItem);
    WriteModelItem(element, kAlgorithm);
    WriteModelItem(element, kModelName);
    // For the other choices the element ends with action, algorithm and model name; the two fields
    // and the model parameters are written for training only.
    if (mStep.GetExternalID() != kTrainingChoice) return element;
    for (const TrainingField& field : kTrainingFields) {
        if (mStep.Has(field.flag)) EmbedStepField(element, field.type, mStep.GetFieldSpec(mList, field.slot), false);
    }
    if (mStep.Has(TrainFlag::kParameters)) WriteModelItem(element, kModelParameters);
    return element;
}

void V2_ScriptStepXML::DeserializeLLMTrain(Node* element) {
    if (!element || !mStep.IsStepIDValid() || mStep.GetExternalID() != kTrainingChoice) return;
    StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
        if (ReadModelItem(parameter, kTrainItems)) return;
        // A type fits at most one row, so the lambda returns after the match. It also returns when
        // the field cannot be extracted, and then neither slot nor flag is touched.
        for (const TrainingField& field : kTrainingFields) {
            if (!type.CaseInsensitiveEqual(field.type)) continue;
            DBFieldSpec found;
            if (!ExtractStepField(parameter, found)) return;
            mStep.SetFieldSpec(mList, found, field.slot);
            mStep.SetFlag(field.flag, true);
            MarkModified();
            return;
        }
    });
}

}  // namespace Zelto
