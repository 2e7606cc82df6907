/*
 * Writes and reads the parameters of three AI script steps: setting an account, logging AI calls
 * to a file and configuring a prompt template. Constant items tie an XML tag to a step slot and,
 * for some, to a step flag. The writers pick items one by one in a fixed sequence, leaving some
 * out according to the step's provider id, template type or flags. The readers apply no such
 * filter: they hand each parameter of the element to ReadModelItem along with the step's whole
 * item table.
 */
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
namespace TemplateSlot = StepSlot::LLMTemplate;
namespace TemplateFlag = StepFlag::LLMTemplate;

/// The provider whose endpoint an account gives itself.
constexpr int16_t kCustomProvider = 20;

constexpr int64_t L(ResourceId label) { return label.id; }

// Values are matched, not used as positions: the custom provider's 20 follows directly after 2.
constexpr StepValueLabel kProviderLabels[] = {
    {0, L(StringId::kStepProviderOpenAI)},
    {1, L(StringId::kStepProviderAnthropic)},
    {2, L(StringId::kStepProviderCohere)},
    {kCustomProvider, L(StringId::kStepProviderOther)},
};

/// The kinds of prompt template, each with its prompts.
enum TemplateType : int32_t { kQueryTemplate = 1, kFindTemplate = 2, kRetrievalTemplate = 3 };

// No entry has the value 0, which SerializeConfigureLLMTemplate uses as its fallback for a step
// that holds no type.
constexpr StepValueLabel kTemplateTypeLabels[] = {
    {kQueryTemplate, L(StringId::kStepTemplateSQL)},
    {kFindTemplate, L(StringId::kStepTemplateFind)},
    {kRetrievalTemplate, L(StringId::kStepTemplateRetrieval)},
};

constexpr Item kAccountName{kXMLEngine_SetLLMAccountName_Tag, Item::kCalculation, AccountSlot::kName};
constexpr Item kEndpoint{kXMLEngine_SetLLMEndpoint_Tag, Item::kCalculation, AccountSlot::kEndpoint};
constexpr Item kAPIKey{kXMLEngine_SetLLMAPIKey_Tag, Item::kCalculation, AccountSlot::kAPIKey};
// The reader gets all three items whatever the provider; only the writer makes the endpoint
// conditional.
constexpr Item kAccountItems[] = {kAccountName, kEndpoint, kAPIKey};

// An array of one, because the reader passes a table to ReadModelItem while the writer takes
// element 0.
constexpr Item kLogFileItems[] = {{kXMLEngine_LLMDebugLogFileName_Tag, Item::kCalculation,
                                   StepSlot::LLMDebugLog::kFileName, StepFlag::LLMDebugLog::kFileName}};

constexpr Item kTemplateName{kXMLEngine_ConfigureLLMTemplateName_Tag, Item::kCalculation, TemplateSlot::kName};
constexpr Item kProvider{kXMLEngine_ConfigureLLMModelProvider_Tag,
                         Item::kList,
                         TemplateSlot::kProvider,
                         0,
                         DBDataType::kText,
                         kProviderLabels};
constexpr Item kTemplateType{kXMLEngine_ConfigureLLMTemplateTemplateType_Tag,
                             Item::kList,
                             TemplateSlot::kRequestType,
                             0,
                             DBDataType::kText,
                             kTemplateTypeLabels};
// A prompt names a flag as well as a slot. The template writer tests that same flag before it
// writes the item, so the two must stay paired.
constexpr Item kSQLPrompt{kXMLEngine_ConfigureLLMTemplateQueryCustom_Tag, Item::kCalculation,
                          TemplateSlot::kQueryPrompt, TemplateFlag::kQueryPrompt};
constexpr Item kNaturalLanguagePrompt{kXMLEngine_ConfigureLLMTemplateNLECustom_Tag, Item::kCalculation,
                                      TemplateSlot::kNaturalLanguagePrompt, TemplateFlag::kNaturalLanguagePrompt};
constexpr Item kFindPrompt{kXMLEngine_ConfigureLLMTemplateCreateFind_Tag, Item::kCalculation, TemplateSlot::kFindPrompt,
                           TemplateFlag::kFindPrompt};
constexpr Item kRAGPrompt{kXMLEngine_ConfigureLLMTemplateRAGPrompt_Tag, Item::kCalculation, TemplateSlot::kRAGPrompt,
                          TemplateFlag::kRAGPrompt};
constexpr Item kTemplateItems[] = {kTemplateName,          kProvider,   kTemplateType, kSQLPrompt,
                                   kNaturalLanguagePrompt, kFindPrompt, kRAGPrompt};

}  // namespace

// Set AI Account

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSetLLMAccount(Node* element) {
    if (!element || !mXML) return nullptr;
    WriteModelItem(element, kAccountName);
    // With provider id 20 the step writes name, endpoint and key; with id 1 it writes just name
    // and key, even if its endpoint slot is filled.
    if (mStep.GetExternalID() == kCustomProvider) WriteModelItem(element, kEndpoint);
    WriteModelItem(element, kAPIKey);
    return element;
}

void V2_ScriptStepXML::DeserializeSetLLMAccount(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    StepForms::ForEachParameter(*mXML, element,
                                [&](Node* parameter, const unistring&) { ReadModelItem(parameter, kAccountItems); });
}

// AI Call Log

ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMDebugLog(Node* element) {
    if (!element || !mXML) return nullptr;
    WriteModelItem(element, kLogFileItems[0]);
    return element;
}

void V2_ScriptStepXML::DeserializeLLMDebugLog(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    StepForms::ForEachParameter(*mXML, element,
                                [&](Node* parameter, const unistring&) { ReadModelItem(parameter, kLogFileItems); });
}

// Configure Prompt Template

ScriptStepXML::Node* V2_ScriptStepXML::SerializeConfigureLLMTemplate(Node* element) {
    if (!element || !mXML) return nullptr;
    WriteModelItem(element, kTemplateName);
    WriteModelItem(element, kProvider);
    WriteModelItem(element, kTemplateType);
    // A step without a type yields 0 and reaches the default case, so it writes name, provider and
    // type items but no prompt. The type also outranks the flags: type 2 with both the find and
    // the RAG flag set writes only the find prompt.
    switch (mStep.GetListValueOr(mList, TemplateSlot::kRequestType, 0)) {
        case kRetrievalTemplate:
            if (mStep.Has(TemplateFlag::kRAGPrompt)) WriteModelItem(element, kRAGPrompt);
            break;
        case kFindTemplate:
            if (mStep.Has(TemplateFlag::kFindPrompt)) WriteModelItem(element, kFindPrompt);
            break;
        case kQueryTemplate:
            // A query template can carry two prompts, each tested on its own flag, so either may
            // appear without the other.
            if (mStep.Has(TemplateFlag::kQueryPrompt)) WriteModelItem(element, kSQLPrompt);
            if (mStep.Has(TemplateFlag::kNaturalLanguagePrompt)) WriteModelItem(element, kNaturalLanguagePrompt);
            break;
        default: break;
    }
    return element;
}

void V2_ScriptStepXML::DeserializeConfigureLLMTemplate(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    StepForms::ForEachParameter(*mXML, element,
                                [&](Node* parameter, const unistring&) { ReadModelItem(parameter, kTemplateItems); });
}

}  // namespace Zelto
