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
namespace AccountSlot = StepSlot::LLMAccount;
namespace SpaceFlag = StepFlag::RAGSpace;
namespace SpaceSlot = StepSlot::RAGSpace;

constexpr int64_t L(ResourceId label) { return label.id; }

/// What a step does with its retrieval space.
enum SpaceAction : int32_t { kAddData = 1, kRemoveData = 2, kSendPrompt = 3 };
/// Where added data come from: a text, files (2 and 3) or a field (4 and 5).
enum DataSource : int32_t {
    kFromText = 1,
    kFromFile = 2,
    kFromFileInBackground = 3,
    kFromField = 4,
    kFromFieldInBackground = 5
};

constexpr StepValueLabel kActionLabels[] = {{kAddData, L(StringId::kStepAddData)},
                                            {kRemoveData, L(StringId::kStepRemoveData)},
                                            {kSendPrompt, L(StringId::kStepSendPrompt)}};
constexpr StepValueLabel kDataSourceLabels[] = {{kFromText, L(StringId::kStepFromText)},
                                                {kFromFile, L(StringId::kStepFromFile)},
                                                {kFromFileInBackground, L(StringId::kStepFromFileAsync)},
                                                {kFromField, L(StringId::kStepFromContainer)},
                                                {kFromFieldInBackground, L(StringId::kStepFromContainerAsync)}};

constexpr Item kRAGAccountItems[] = {
    {kXMLEngine_RAGSpaceAccountName_Tag, Item::kCalculation, AccountSlot::kName},
    {kXMLEngine_CgfRAGAccountEndpoint_Tag, Item::kCalculation, AccountSlot::kEndpoint},
    {kXMLEngine_CgfRAGAccountAPIKey_Tag, Item::kCalculation, AccountSlot::kAPIKey},
};

constexpr Item kAccountName{kXMLEngine_RAGSpaceAccountName_Tag, Item::kCalculation, StepSlot::LLM::kAccount};
constexpr Item kSpaceID{kXMLEngine_RAGSpaceSpaceID_Tag, Item::kCalculation, SpaceSlot::kSpaceID};
constexpr Item kAction{
    kXMLEngine_RAGSpaceAction_Tag, Item::kList, SpaceSlot::kAction, 0, DBDataType::kText, kActionLabels};
constexpr Item kPrompt{kXMLEngine_LLMRequestPromptMessage_Tag, Item::kCalculation, SpaceSlot::kPrompt};
constexpr Item kAIAccount{kXMLEngine_RAGSpaceAIAccountName_Tag, Item::kCalculation, SpaceSlot::kAIAccount};
constexpr Item kModel{kXMLEngine_RAGSpaceModel_Tag, Item::kCalculation, SpaceSlot::kModel};
constexpr Item kTemplate{kXMLEngine_ConfigureLLMTemplateName_Tag, Item::kCalculation, SpaceSlot::kTemplate,
                         SpaceFlag::kTemplate};
constexpr Item kPromptParameters{kXMLEngine_RAGSpacePromptParameters_Tag, Item::kCalculation, SpaceSlot::kParameters,
                                 SpaceFlag::kParameters};
constexpr Item kDataSource{
    kXMLEngine_RAGSpaceDataSource_Tag, Item::kList, SpaceSlot::kDataSource, 0, DBDataType::kText, kDataSourceLabels};
constexpr Item kInputText{kXMLEngine_RAGSpaceInputText_Tag, Item::kCalculation, SpaceSlot::kInputText};
constexpr Item kTokensPerChunk{kXMLEngine_RAGSpaceTokensPerTextChunk_Tag, Item::kCalculation,
                               SpaceSlot::kTokensPerTextChunk, SpaceFlag::kTokensPerTextChunk, DBDataType::kNumber};
constexpr Item kSpaceItems[] = {kAccountName, kSpaceID,    kPrompt,    kAIAccount,        kModel,
                                kTemplate,    kDataSource, kInputText, kPromptParameters, kTokensPerChunk};

}  // namespace

// Configure a retrieval account

ScriptStepXML::Node* V2_ScriptStepXML::SerializeCfgRAGAccount(Node* element) {
    if (!element || !mXML) return nullptr;
    for (const Item& item : kRAGAccountItems) WriteModelItem(element, item);
    return element;
}

void V2_ScriptStepXML::DeserializeCfgRAGAccount(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    StepForms::ForEachParameter(*mXML, element,
                                [&](Node* parameter, const unistring&) { ReadModelItem(parameter, kRAGAccountItems); });
}

// Work on a retrieval space

ScriptStepXML::Node* V2_ScriptStepXML::SerializeRAGSpace(Node* element) {
    if (!element || !mXML) return nullptr;
    WriteModelItem(element, kAccountName);
    WriteModelItem(element, kSpaceID);
    WriteModelItem(element, kAction);
    switch (mStep.GetListValueOr(mList, SpaceSlot::kAction, 0)) {
        case kSendPrompt:
            WriteModelItem(element, kPrompt);
            WriteModelItem(element, kAIAccount);
            WriteModelItem(element, kModel);
            SerializeSpecifyTarget(element, DBFieldSpec(), ScriptStep::kTargetVariableSlot);
            SerializeBoolean(element, L(StringId::kStepStream), SpaceFlag::kStream);
            if (mStep.Has(SpaceFlag::kTemplate)) WriteModelItem(element, kTemplate);
            if (mStep.Has(SpaceFlag::kParameters)) WriteModelItem(element, kPromptParameters);
            break;
        case kRemoveData:
            if (mStep.Has(SpaceFlag::kParameters)) WriteModelItem(element, kPromptParameters);
            break;
        case kAddData: {
            const int32_t source = mStep.GetListValueOr(mList, SpaceSlot::kDataSource, 0);
            Node* sourceParameter = AddParameter(element, kDataSource.type);
            Node* sourceList = mXML->AddChild(kXMLEngine_List_Value, {}, sourceParameter);
            SetNumberAttribute(kXMLEngine_value_Attribute, source, sourceList);
            if (source == kFromText) {
                WriteModelItem(element, kInputText);
            } else if (source == kFromFile || source == kFromFileInBackground) {
                SerializeFileNames(element, 0);
            } else if (source == kFromField || source == kFromFieldInBackground) {
                SerializeSpecifyField(element);
            }
            SetAttribute(kXMLEngine_name_Attribute, StepForms::LabelOf(kDataSourceLabels, source), sourceList);
            if (source != kFromText) {
                SerializeBoolean(element, L(StringId::kStepDetectVerticalText), SpaceFlag::kDetectVertical);
            }
            if (source >= kFromText && source <= kFromFieldInBackground && mStep.Has(SpaceFlag::kResponseTarget)) {
                SerializeSpecifyTarget(AddParameter(element, kXMLEngine_RAGSpaceAddDataResponse_Tag),
                                       mStep.GetFieldSpec(mList, SpaceSlot::kResponseTarget),
                                       SpaceSlot::kResponseVariable);
            }
            if (mStep.Has(SpaceFlag::kTokensPerTextChunk)) WriteModelItem(element, kTokensPerChunk);
            break;
        }
        default: break;
    }
    return element;
}

void V2_ScriptStepXML::DeserializeRAGSpace(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
        if (ReadModelItem(parameter, kSpaceItems)) return;
        if (type.CaseInsensitiveEqual(kAction.type)) {
            const int32_t action = StepForms::ListValueOf(*mXML, parameter);
            if (!StepForms::IsNoChoice(kActionLabels, action)) mStep.SetListValue(mList, SpaceSlot::kAction, action);
            if (action == kAddData) {
                DeserializeBoolean(element, L(StringId::kStepDetectVerticalText), SpaceFlag::kDetectVertical);
            } else if (action == kSendPrompt) {
                DeserializeSpecifyTarget(element, 0, ScriptStep::kTargetVariableSlot);
                DeserializeBoolean(element, L(StringId::kStepStream), SpaceFlag::kStream);
            }
        } else if (type.CaseInsensitiveEqual(kXMLEngine_UniversalPathList_Tag)) {
            DeserializeFileNames(element, 0);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_RAGSpaceAddDataResponse_Tag)) {
            DeserializeTargetAside(parameter, SpaceSlot::kResponseTarget, SpaceSlot::kResponseVariable);
            mStep.SetFlag(SpaceFlag::kResponseTarget, true);
            MarkModified();
        } else if (type.CaseInsensitiveEqual(kXMLEngine_FieldReference_Tag)) {
            DeserializeSpecifyField(element);
        }
    });
}

}  // namespace Zelto
