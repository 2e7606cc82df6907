/*
 * Writes and reads the parameters of four script steps that call a language model: the plain
 * request, the request with tools, script validation and the creation of a find request. Simple
 * parameters are described by constant Item entries, which WriteModelItem and ReadModelItem turn
 * into calculations or list values in the step's slots. The serializers write optional entries
 * just when the step's flag is on, and reading such an entry turns that flag on again, so the two
 * directions must agree on slot and flag. Parameters with nested content, such as table lists,
 * targets, the sliding window and the web viewer script, have code of their own.
 */
#include <vector>

#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/steps/ModelStepForms.h"
#include "strings/step_labels.h"

namespace Zelto {
namespace {

using Item = V2_ScriptStepXML::ModelItem;
using Type = DBDataType;
namespace LLMSlot = StepSlot::LLM;
namespace RequestFlag = StepFlag::LLMRequest;
namespace RequestSlot = StepSlot::LLMRequest;
namespace ToolsFlag = StepFlag::LLMRequestWithTools;
namespace ToolsSlot = StepSlot::LLMRequestWithTools;
namespace FindFlag = StepFlag::LLMCreateFind;
namespace FindSlot = StepSlot::LLMCreateFind;

// Being constexpr, it lets the label tables below be built at compile time from resource IDs.
constexpr int64_t L(ResourceId label) { return label.id; }

/// The model request whose answer needs no tables.
constexpr int32_t kActionWithoutTables = 30;
/// How a model request chooses its options and its tables.
constexpr int32_t kOptionsByName = 1;
// These are the numbers kept in the kTablesSelector slot. Because kTablesFromList is 0, a step
// with no stored selection is treated as taking its tables from the list.
enum TablesSelection : int32_t { kTablesFromList = 0, kTablesByName = 1, kTablesByDefinition = 2 };
/// The query action that sends its answer by mail has no name of its own among the labels.
constexpr int64_t kQueryAndMailLabel = 1825;
/// The two actions of a request with tools; their labels follow one another.
constexpr int64_t kToolsActionLabels = 1860;
/// Slots that the step slot names leave unnamed.
constexpr int16_t kToolsActionSlot = 18;
constexpr int16_t kFindTargetSlot = 6;

constexpr StepValueLabel kOptionsSelectionLabels[] = {{0, L(StringId::kStepFromList)},
                                                      {kOptionsByName, L(StringId::kStepOptionsByJSON)}};
// There is no entry for 0, so IsNoChoice makes ReadModelItem leave the slot alone when the
// document holds 0. Nor is there one for kActionWithoutTables: 30 is stored when read, and written
// with an empty label.
constexpr StepValueLabel kRequestActionLabels[] = {
    {1, L(StringId::kStepQuery)},  {2, L(StringId::kStepQueryDataOnly)}, {3, kQueryAndMailLabel},
    {4, L(StringId::kStepGetSQL)}, {5, L(StringId::kStepGetFirstSQL)},   {6, L(StringId::kStepGetDDL)},
};
// Here 0 has an entry of its own, so a 0 in the document is a real choice and is stored.
constexpr StepValueLabel kTablesSelectionLabels[] = {{kTablesFromList, L(StringId::kStepFromList)},
                                                     {kTablesByName, L(StringId::kStepTablesByName)},
                                                     {kTablesByDefinition, L(StringId::kStepTablesByDDL)}};
// Action 1 gets label 1860 and action 2 gets 1861; the entries depend on the two IDs staying
// adjacent.
constexpr StepValueLabel kToolsActionLabelList[] = {{1, kToolsActionLabels}, {2, kToolsActionLabels + 1}};
// Labels are found by value and not by position, which is why 30 can follow 2.
constexpr StepValueLabel kFindActionLabels[] = {{1, L(StringId::kStepFindFoundSet)},
                                                {2, L(StringId::kStepFindFoundSetAsJSON)},
                                                {30, L(StringId::kStepFindRequestAsJSON)}};

// The account and model entries are shared by the four steps through the common LLMSlot numbers.
// They carry no flag because the serializers write them unconditionally.
constexpr Item kAccount{kXMLEngine_LLMRequestAccountName_Tag, Item::kCalculation, LLMSlot::kAccount};
constexpr Item kModel{kXMLEngine_LLMRequestModelName_Tag, Item::kCalculation, LLMSlot::kModel};

// Model request
constexpr Item kRequestParameters{kXMLEngine_LLMParameters_Tag, Item::kCalculation, RequestSlot::kParameters,
                                  RequestFlag::kParameters};
// The flag links both directions: SerializeLLMRequest tests it before writing, and ReadModelItem
// sets it after reading. An optional entry that lacked it would be read into its slot but not
// written again.
constexpr Item kRequestTemplate{kXMLEngine_LLMRequestPromptTemplateName_Tag, Item::kCalculation, RequestSlot::kTemplate,
                                RequestFlag::kTemplate};
constexpr Item kRequestPrompt{kXMLEngine_LLMRequestPromptMessage_Tag, Item::kCalculation, RequestSlot::kPrompt};
// Left out of kRequestItems on purpose: one of its values must also switch on kOptionsByName,
// which an Item can't express, so DeserializeLLMRequest reads it by hand.
constexpr Item kOptionsSelection{kXMLEngine_LLMRequestOptionsSelection_Tag,
                                 Item::kList,
                                 RequestSlot::kOptionsSelector,
                                 0,
                                 Type::kText,
                                 kOptionsSelectionLabels};
constexpr Item kOptionsName{kXMLEngine_LLMRequestOptionsName_Tag, Item::kCalculation, RequestSlot::kOptions};
constexpr Item kRequestAction{
    kXMLEngine_LLMRequestAction_Tag, Item::kList, RequestSlot::kAction, 0, Type::kText, kRequestActionLabels};
/// Older documents named the action so.
constexpr Item kRequestSync{kXMLEngine_LLMRequestSync_Tag, Item::kList, RequestSlot::kAction};
constexpr Item kTablesSelection{kXMLEngine_LLMRequestTablesSelection_Tag,
                                Item::kList,
                                RequestSlot::kTablesSelector,
                                0,
                                Type::kText,
                                kTablesSelectionLabels};
constexpr Item kTablesName{kXMLEngine_LLMRequestTablesName_Tag, Item::kCalculation, RequestSlot::kTableNames};
constexpr Item kTablesDefinition{kXMLEngine_LLMRequestByDDL_Tag, Item::kCalculation, RequestSlot::kDDL};
// ReadModelItem goes by type name, so the order here has no effect on reading. The order in the
// document comes from the calls in SerializeLLMRequest.
constexpr Item kRequestItems[] = {kAccount,         kModel,       kRequestPrompt,   kRequestParameters,
                                  kRequestTemplate, kOptionsName, kRequestAction,   kRequestSync,
                                  kTablesSelection, kTablesName,  kTablesDefinition};

// Model request with tools
constexpr Item kUserPrompt{kXMLEngine_LLMRequestUserPrompt_Tag, Item::kCalculation, ToolsSlot::kPrompt};
constexpr Item kInstructions{kXMLEngine_LLMRequestInstruction_Tag, Item::kCalculation, ToolsSlot::kInstructions,
                             ToolsFlag::kInstructions};
// The number type matters when the calculation is written; ReadModelItem doesn't look at it.
constexpr Item kTemperature{kXMLEngine_LLMRequestTemperature_Tag, Item::kCalculation, ToolsSlot::kTemperature,
                            ToolsFlag::kTemperature, Type::kNumber};
constexpr Item kToolDefinitions{kXMLEngine_LLMRequestToolDefinitions_Tag, Item::kCalculation,
                                ToolsSlot::kToolDefinitions, ToolsFlag::kToolDefinitions};
constexpr Item kToolsAction{
    kXMLEngine_LLMRequestAction_Tag, Item::kList, kToolsActionSlot, 0, Type::kText, kToolsActionLabelList};
constexpr Item kToolsParameters{kXMLEngine_LLMParameters_Tag, Item::kCalculation, ToolsSlot::kParameters,
                                ToolsFlag::kParameters};
// The window's count and repetition sit inside the sliding window parameter, so they are missing
// from kToolsItems and are read one by one where that parameter is handled.
constexpr Item kWindowCount{kXMLEngine_LLMRequestSlidingWndCount_Tag, Item::kCalculation,
                            ToolsSlot::kSlidingWindowCount, 0, Type::kNumber};
constexpr Item kWindowRepetition{kXMLEngine_LLMRequestSlidingWindowVarRep_Tag, Item::kCalculation,
                                 ToolsSlot::kSlidingWindowRepetition, 0, Type::kNumber};
constexpr Item kToolsItems[] = {kAccount,     kModel,           kUserPrompt,  kInstructions,
                                kTemperature, kToolDefinitions, kToolsAction, kToolsParameters};

// Validate scripts
constexpr Item kValidateItems[] = {
    kAccount,
    kModel,
    {kXMLEngine_LLMRequestInstruction_Tag, Item::kCalculation, StepSlot::ValidateScript::kInstruction}};

// Find request from a model
constexpr Item kFindPrompt{kXMLEngine_LLMRequestPromptMessage_Tag, Item::kCalculation, FindSlot::kPrompt};
constexpr Item kFindAction{
    kXMLEngine_LLMRequestAction_Tag, Item::kList, FindSlot::kAction, 0, Type::kText, kFindActionLabels};
constexpr Item kFindParameters{kXMLEngine_LLMParameters_Tag, Item::kCalculation, FindSlot::kParameters,
                               FindFlag::kParameters};
// Has no flag, so SerializeLLMCreateFind writes it whether or not a target was given.
constexpr Item kFindTarget{kXMLEngine_Target_Value, Item::kCalculation, kFindTargetSlot};
constexpr Item kFindTemplate{kXMLEngine_ConfigureLLMTemplateName_Tag, Item::kCalculation, FindSlot::kTemplate,
                             FindFlag::kTemplate};
constexpr Item kFindItems[] = {kAccount, kModel, kFindPrompt, kFindAction, kFindParameters, kFindTarget, kFindTemplate};

/// A target of a request with tools kept in a parameter of its own: its field and the slot of its variable.
struct NestedTarget {
    // Type name of the parameter that wraps the target.
    std::u16string_view type;
    // Index in the step's list under which the target's field is kept.
    int16_t field;
    // Slot for the variable, used when the target is not a field.
    int16_t slot;
    // Decides whether the target is written, and is set once it has been read.
    uint32_t flag;
};
constexpr NestedTarget kMessages{kXMLEngine_LLMRequestMessages_Tag, ToolsSlot::kMessages, ToolsSlot::kMessagesVariable,
                                 ToolsFlag::kMessages};
constexpr NestedTarget kToolCalls{kXMLEngine_LLMRequestToolCalls_Tag, ToolsSlot::kToolCallTarget,
                                  ToolsSlot::kToolCallVariable, ToolsFlag::kToolCallTarget};

// Serves for writing the variable's text and for finding it again, so both sides must use this one
// name.
const unistring kWindowVariable{kXMLEngine_LLMRequestSlidingWndVar_Tag};
const unistring kWebViewerName{kXMLEngine_Name_Tag};
const unistring kWebViewerFunction{kXMLEngine_FunctionRef_Value};

/// The children of `element` named `name`, from the first one on.
template <class Act>
void ForEachChildNamed(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view name, Act act) {
    // The lookup finds the starting node, and the walk then follows the sibling links, where nodes
    // of other names can stand in between; hence the second comparison. `act` must not delete its
    // node, since `next` is read from it afterwards.
    for (TF_XML_Result* node = xml.GetNextChildByName(name, element); node; node = node->next) {
        if (node->name.CaseInsensitiveEqual(name)) act(node);
    }
}

}  // namespace

// What the model requests share: a script of a web viewer that the model may call

ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMWebScript(Node* element) {
    // The three parts go into one parameter of their own, so their names can't clash with
    // parameters of the step itself.
    Node* script = AddParameter(element, kXMLEngine_LLMRequestWebScript_Tag);
    SerializePerformWebScriptParameter(script);
    SerializeCalculation(script, Type::kText, LLMSlot::kWebViewerFunction, kWebViewerFunction);
    SerializeCalculation(script, Type::kText, LLMSlot::kWebViewerName, kWebViewerName);
    return script;
}

// The slots are the same for both request steps but the callback flags are not, so the caller
// passes the flag that its own serializer tests.
void V2_ScriptStepXML::DeserializeLLMWebScript(Node* parameter, uint32_t flag) {
    DeserializeCalculation(parameter, LLMSlot::kWebViewerName, kWebViewerName);
    DeserializeCalculation(parameter, LLMSlot::kWebViewerFunction, kWebViewerFunction);
    DeserializePerformWebScriptParameter(parameter);
    mStep.SetFlag(flag, true);
    MarkModified();
}

// Model request

ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMRequest(Node* element) {
    if (!element || !mXML) return nullptr;
    // Options and tables depend on earlier choices. Options chosen by name replace the action and
    // the tables altogether; otherwise the action decides whether tables follow, and the tables
    // selector decides in which form.
    WriteModelItem(element, kAccount);
    WriteModelItem(element, kModel);
    if (mStep.Has(RequestFlag::kParameters)) WriteModelItem(element, kRequestParameters);
    if (mStep.Has(RequestFlag::kTemplate)) WriteModelItem(element, kRequestTemplate);
    WriteModelItem(element, kRequestPrompt);
    WriteModelItem(element, kOptionsSelection);
    // The flag decides here, not the selector's list value written just above. That is why reading
    // a selection of 1 has to set the flag as well as the slot.
    if (mStep.Has(RequestFlag::kOptionsByName)) {
        WriteModelItem(element, kOptionsName);
    } else {
        WriteModelItem(element, kRequestAction);
        // With action 30 neither the selection nor the tables are written. An unset action counts
        // as 0 and does get them.
        if (mStep.GetListValueOr(mList, RequestSlot::kAction, 0) != kActionWithoutTables) {
            WriteModelItem(element, kTablesSelection);
            switch (mStep.GetListValueOr(mList, RequestSlot::kTablesSelector, 0)) {
                case kTablesByDefinition: WriteModelItem(element, kTablesDefinition); break;
                case kTablesByName: WriteModelItem(element, kTablesName); break;
                case kTablesFromList:
                    if (mStep.Has(RequestFlag::kTableList)) {
                        Node* tables = AddParameter(element, kXMLEngine_TableOccurrences_Tag);
                        TFFileUser* file = GetTFFileUser();
                        // Leaves just the switch: the empty parameter stays and the web viewer
                        // script below is still written.
                        if (!file) break;
                        DBTableAliasCatalog& occurrences = file->GetTableAliasCatalog();
                        const auto transfer =
                            MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
                        for (const HBAbstractKey& key : mStep.GetTableAliasesKey(mList, RequestSlot::kTableList)) {
                            // The node is added before the check, so an occurrence that no longer
                            // exists leaves an empty node. Three keys with the second one gone
                            // still give three nodes, and the others keep their positions.
                            Node* occurrence = mXML->AddChild(kXMLEngine_TableOccurrence_Tag, {}, tables);
                            if (!DBTableAlias(occurrences, key).Exists()) continue;
                            ObjectTransferUtility::EmbedTableAliasReference(transfer.get(), *mXML, occurrence,
                                                                            occurrences, &key, false);
                        }
                    }
                    break;
                default: break;
            }
        }
    }
    if (mStep.Has(RequestFlag::kWebViewerCallback)) SerializeLLMWebScript(element);
    // The result is the step's own element, because the parameters were added to it one after
    // another and no single one stands for the whole.
    return element;
}

void V2_ScriptStepXML::DeserializeLLMRequest(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
        // Returning here ends the work on this one parameter; ForEachParameter goes on with the
        // next. The branches below see just the types that kRequestItems doesn't cover.
        if (ReadModelItem(parameter, kRequestItems)) return;
        if (type.CaseInsensitiveEqual(kOptionsSelection.type)) {
            // A parameter without a list gives 0, which means options from the list.
            const int32_t selection = StepForms::ListValueOf(*mXML, parameter);
            mStep.SetListValue(mList, RequestSlot::kOptionsSelector, selection);
            if (selection == kOptionsByName) {
                mStep.SetFlag(RequestFlag::kOptionsByName, true);
                MarkModified();
            }
        } else if (type.CaseInsensitiveEqual(kXMLEngine_TableOccurrences_Tag)) {
            std::vector<HBAbstractKey> keys;
            if (TFFileUser* file = GetTFFileUser()) {
                const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &file->GetScriptCatalog());
                // The document lists the occurrences from the last to the first.
                ForEachChildNamed(*mXML, parameter, kXMLEngine_TableOccurrence_Tag, [&](Node* occurrence) {
                    // Inserting at the front turns the order round: nodes C, B, A become the keys
                    // A, B, C.
                    keys.insert(keys.begin(), ObjectTransferUtility::ExtractTableAliasReference(
                                                  transfer.get(), *mXML, occurrence, file->GetTableAliasCatalog(), {}));
                });
            }
            // The list and its flag are stored even if no key was found, so an empty list of
            // occurrences still counts as a list. Scripts are treated differently in
            // DeserializeValidateScript.
            mStep.SetTableAliasesKey(mList, keys, RequestSlot::kTableList);
            mStep.SetFlag(RequestFlag::kTableList, true);
            MarkModified();
        } else if (type.CaseInsensitiveEqual(kXMLEngine_LLMRequestWebScript_Tag)) {
            DeserializeLLMWebScript(parameter, RequestFlag::kWebViewerCallback);
        }
    });
}

// Model request with tools

ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMRequestWithTools(Node* element) {
    if (!element || !mXML) return nullptr;
    // Covers the two targets that have a parameter of their own. The field comes from the step's
    // list and the variable from its slot, and without the flag no parameter is added.
    const auto writeTarget = [&](const NestedTarget& target) {
        if (!mStep.Has(target.flag)) return;
        SerializeSpecifyTarget(AddParameter(element, target.type), mStep.GetFieldSpec(mList, target.field),
                               target.slot);
    };
    WriteModelItem(element, kAccount);
    WriteModelItem(element, kModel);
    WriteModelItem(element, kUserPrompt);
    if (mStep.Has(ToolsFlag::kInstructions)) WriteModelItem(element, kInstructions);
    writeTarget(kMessages);
    if (mStep.Has(ToolsFlag::kSlidingWindow)) {
        Node* window = AddParameter(element, kXMLEngine_LLMRequestSlidingWnd_Tag);
        // The attribute belongs to the variable's node, so it needs both that node and a stored
        // number; a step without the number gets no attribute.
        if (Node* variable = SerializeText(window, true, kWindowVariable, ToolsSlot::kSlidingWindowVariable);
            variable && mStep.HasNumericData(mList, ToolsSlot::kIncludeToolCalls)) {
            SetNumberAttribute(kXMLEngine_LLMRequestSlidingIncludeToolCalls_Attribute,
                               mStep.GetNumericData<int16_t>(mList, ToolsSlot::kIncludeToolCalls), variable);
        }
        // These two go into `window` and not into `element`, which is where the reader looks for
        // them.
        WriteModelItem(window, kWindowCount);
        WriteModelItem(window, kWindowRepetition);
    }
    if (mStep.Has(ToolsFlag::kTemperature)) WriteModelItem(element, kTemperature);
    if (mStep.Has(ToolsFlag::kToolDefinitions)) WriteModelItem(element, kToolDefinitions);
    writeTarget(kToolCalls);
    // Written without a flag: when no action is stored, the value is 0 with an empty label.
    WriteModelItem(element, kToolsAction);
    if (mStep.Has(ToolsFlag::kParameters)) WriteModelItem(element, kToolsParameters);
    if (mStep.Has(ToolsFlag::kWebViewerCallback)) SerializeLLMWebScript(element);
    return element;
}

void V2_ScriptStepXML::DeserializeLLMRequestWithTools(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
        if (ReadModelItem(parameter, kToolsItems)) return;
        // A match returns from the callback and not just from the loop, so a target parameter
        // never reaches the window and web script branches.
        for (const NestedTarget& target : {kMessages, kToolCalls}) {
            if (!type.CaseInsensitiveEqual(target.type)) continue;
            // DeserializeTargetAside keeps the step's general field flag as it was, since these
            // targets are not the step's own field.
            DeserializeTargetAside(parameter, target.field, target.slot);
            mStep.SetFlag(target.flag, true);
            MarkModified();
            return;
        }
        if (type.CaseInsensitiveEqual(kXMLEngine_LLMRequestSlidingWnd_Tag)) {
            DeserializeText(parameter, kWindowVariable, ToolsSlot::kSlidingWindowVariable);
            // Stays 0 if the window names no variable, and that 0 is stored, replacing an earlier
            // number in the slot.
            int16_t includeToolCalls = 0;
            if (Node* variable = FindParameter(parameter, kWindowVariable)) {
                includeToolCalls = static_cast<int16_t>(AttributeNumber(
                    kXMLEngine_LLMRequestSlidingIncludeToolCalls_Attribute, mXML->GetFirstChild(variable)));
            }
            mStep.SetNumericData<int16_t>(mList, includeToolCalls, ToolsSlot::kIncludeToolCalls);
            // The parameter has already been found by its type, so a span of one entry is enough
            // for ReadModelItem to store it in the right slot.
            ReadModelItem(FindParameter(parameter, kWindowCount.type), std::span(&kWindowCount, 1));
            ReadModelItem(FindParameter(parameter, kWindowRepetition.type), std::span(&kWindowRepetition, 1));
            // Set for the window as a whole, even if it holds no variable, count or repetition.
            mStep.SetFlag(ToolsFlag::kSlidingWindow, true);
            MarkModified();
        } else if (type.CaseInsensitiveEqual(kXMLEngine_LLMRequestWebScript_Tag)) {
            DeserializeLLMWebScript(parameter, ToolsFlag::kWebViewerCallback);
        }
    });
}

// Have a model validate scripts

ScriptStepXML::Node* V2_ScriptStepXML::SerializeValidateScript(Node* element) {
    if (!element || !mXML) return nullptr;
    for (const Item& item : kValidateItems) WriteModelItem(element, item);
    // Without the flag the three simple entries are the whole result and no script list is added.
    if (!mStep.Has(StepFlag::ValidateScript::kScripts)) return element;
    Node* scripts = AddParameter(element, kXMLEngine_Scripts_Tag);
    TFFileUser* file = GetTFFileUser();
    // The account, model and instruction are already written at this point, so the element is
    // returned and not null.
    if (!file) return element;
    TFScriptCatalog& catalog = file->GetScriptCatalog();
    const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &catalog);
    for (const HBAbstractKey& key : mStep.GetScriptsKey(mList, StepSlot::ValidateScript::kScripts)) {
        // As with table occurrences, a script that no longer exists keeps an empty node in its
        // place.
        Node* reference = mXML->AddChild(kXMLEngine_Script_Tag, {}, scripts);
        const TFScript script(catalog, key);
        if (script.Exists()) ObjectTransferUtility::EmbedScriptReference(transfer.get(), *mXML, reference, script);
    }
    return element;
}

void V2_ScriptStepXML::DeserializeValidateScript(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
        // Stops for parameters that ReadModelItem has dealt with and for unknown types, leaving
        // just the script list for the code below.
        if (ReadModelItem(parameter, kValidateItems) || !type.CaseInsensitiveEqual(kXMLEngine_Scripts_Tag)) return;
        TFFileUser* file = GetTFFileUser();
        if (!file) return;
        TFScriptCatalog& catalog = file->GetScriptCatalog();
        const auto transfer = MakeTransferObject(kObjectTransferType_ScriptSteps, &catalog);
        std::vector<HBAbstractKey> keys;
        // The document lists the scripts from the last to the first.
        ForEachChildNamed(*mXML, parameter, kXMLEngine_Script_Tag, [&](Node* script) {
            // Front insertion restores the step's order: with nodes for scripts 3, 2, 1 the keys
            // end up as 1, 2, 3.
            keys.insert(keys.begin(),
                        ObjectTransferUtility::ExtractScriptReference(transfer.get(), *mXML, script, catalog, {}));
        });
        // A list with no scripts leaves slot and flag as they were, so it is not written again as
        // an empty list.
        if (keys.empty()) return;
        mStep.SetScriptsKey(mList, keys, StepSlot::ValidateScript::kScripts);
        mStep.SetFlag(StepFlag::ValidateScript::kScripts, true);
        MarkModified();
    });
}

// Ask a model for a find request

ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMCreateFind(Node* element) {
    if (!element || !mXML) return nullptr;
    // This step has no nested parameters, so a run of WriteModelItem calls is enough. Just the
    // parameters and the template depend on a flag.
    WriteModelItem(element, kAccount);
    WriteModelItem(element, kModel);
    WriteModelItem(element, kFindPrompt);
    WriteModelItem(element, kFindAction);
    if (mStep.Has(FindFlag::kParameters)) WriteModelItem(element, kFindParameters);
    WriteModelItem(element, kFindTarget);
    if (mStep.Has(FindFlag::kTemplate)) WriteModelItem(element, kFindTemplate);
    return element;
}

void V2_ScriptStepXML::DeserializeLLMCreateFind(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    // The result of ReadModelItem is not needed, because no other branch follows; types missing
    // from kFindItems are passed over.
    StepForms::ForEachParameter(*mXML, element,
                                [&](Node* parameter, const unistring&) { ReadModelItem(parameter, kFindItems); });
}

}  // namespace Zelto
