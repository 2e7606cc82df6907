// The steps that work with language models: accounts and prompt templates, requests, embeddings and semantic search,
// retrieval spaces, fine-tuning and training, and image captions.

#include "basekit/process/Debug.h"
#include "basekit/text/Text.h"
#include "datacore/llm/TFLLMHelper.h"
#include "engine/script/RunMode.h"
#include "engine/script/text/lists/steps/StepFamilies.h"

namespace Zelto::StepLists {
namespace {

namespace Slot = StepSlot;
using TFLLM::LLMType;

/// Offers a provider that is still being tried out.
constexpr int kDebugAFMProvider = 146;

// EscapedDefault puts this sign where a prompt breaks its line, because the prompt is stored
// inside a quoted text constant.
constexpr unistring::View kLineBreakInLiteral = u"¶";

/// The providers, in the editor's order.
void AddProviders(ListParameter& list) {
    // The number of a choice is the value of the provider's enumerator. SetLLMAccount compares the
    // selection with that value, and ConfigureLLMTemplate removes choices by it, so numbering the
    // list by position would break both.
    const auto add = [&list](LLMType provider, ResourceId name) {
        Factory::AddChoice(list, static_cast<int32_t>(provider), Localized(name));
    };
    add(LLMType::kOpenAI, StringId::kStepProviderOpenAI);
    add(LLMType::kAnthropic, StringId::kStepProviderAnthropic);
    add(LLMType::kCohere, StringId::kStepProviderCohere);
    // The choice is added only while the debug bit is set. It stands in the middle of the list,
    // but the numbers of the others do not shift, since they come from the enumerators.
    if (Debug::HasBit(kDebugAFMProvider)) add(LLMType::kAFM, StringId::kStepProviderAFM);
    add(LLMType::kGoogle, StringId::kStepProviderGoogle);
    add(LLMType::kOther, StringId::kStepProviderOther);
}

// The name goes into one slot whichever step asks for it, so the retrieval steps differ just in
// their label. The caller passes the argument number.
void AppendAccountName(Factory& f, uint32_t argument, ResourceId label = StringId::kStepModelAccount) {
    f.AppendCalcDialog({.label = label, .slot = Slot::LLM::kAccount, .argument = argument, .importance = kAlways});
}

// The label and the number can vary, but the slot is fixed. The semantic search and the retrieval
// space keep their model in slots of their own and so append their own dialogs.
void AppendModel(Factory& f, ResourceId label = StringId::kStepModel, uint32_t argument = 2) {
    f.AppendCalcDialog({.label = label, .slot = Slot::LLM::kModel, .argument = argument, .importance = kAlways});
}

// The flag and the slot come from the caller, because each step stores its parameters in its own
// place. The flag tells whether the checkbox is on, and the slot holds the calculation.
void AppendParameters(Factory& f, uint32_t flag, int16_t slot, ResourceId popover = StringId::kStepModelParameters) {
    f.AppendCalcDialog_withCheckbox(
        {.label = StringId::kStepModelParameters, .flag = flag, .slot = slot, .argument = 2, .popover = popover});
}

// The dialog is returned so that a caller can go on setting it up, as LLMSemanticSearch does to
// give it a slot. A step with several targets passes a flag to tell them apart; the others leave
// it at 0.
Factory::DialogPtr AppendResultTarget(Factory& f, ResourceId label, uint32_t argument = 2, uint32_t flag = 0) {
    return f.AppendTargetPickerDialog_GotoTargetCheckbox({.label = label, .flag = flag, .argument = argument});
}

/// The key is masked, as it is in every text that shows the step.
void AppendAPIKey(Factory& f) {
    // The key's text is read just to see whether there is one. What goes on to the placeholder is
    // a yes or no: an empty key gives false, any other gives true.
    unistring key;
    f.Step().GetCalculationString(f.List(), key, Slot::LLMAccount::kAPIKey);
    f.AppendCalcDialog(
         {.label = StringId::kStepAPIKey, .slot = Slot::LLMAccount::kAPIKey, .argument = 2, .importance = kAlways})
        ->SetPlaceholder(!key.empty());
}

/// Where the answer streams to, when a web viewer's function receives it.
void AppendWebViewerCallbackLabels(Factory& f, uint32_t flag) {
    // Without the callback flag nothing is appended, even if a viewer or function name is still
    // stored in its slot.
    if (!f.Has(flag)) return;
    // Both labels get the same mark, worked out once: they count as incompatible when the check
    // covers the server or the custom web mode.
    const bool incompatible = Factory::IsCheckedFor(RunMode::kServer | RunMode::kCustomWeb);
    unistring viewer = f.CalcText(Slot::LLM::kWebViewerName);
    // An empty viewer name stands for the active object, so the label shows that text after its
    // colon.
    if (viewer.empty()) viewer = Localized(StringId::kStepActiveObject);
    if (const unistring head = Factory::RemoveTrailingColonForLabel(StringId::kStepWebViewerName); !head.empty()) {
        f.AppendLabel(head + u": " + viewer, incompatible);
    }
    if (const unistring function = f.CalcText(Slot::LLM::kWebViewerFunction); !function.empty()) {
        f.AppendLabel(Factory::RemoveTrailingColonForLabel(StringId::kStepFunctionName) + u": " + function,
                      incompatible);
    }
}

// Accounts and templates

void SetLLMAccount(Factory& f) {
    namespace Account = Slot::LLMAccount;
    AppendAccountName(f, 1);
    // The list is created empty and filled through the returned pointer, so that this step and
    // ConfigureLLMTemplate share one set of providers in one order. OpenAI is the default.
    AddProviders(*f.AppendChoiceList(StringId::kStepModelProvider, static_cast<int32_t>(LLMType::kOpenAI), {}));
    // An endpoint and the certificate switch are asked for only with the provider "other". For
    // OpenAI, for example, the list goes from the provider straight to the key.
    if (f.Selection() == static_cast<int16_t>(LLMType::kOther)) {
        f.AppendCalcDialog(
            {.label = StringId::kStepEndpoint, .slot = Account::kEndpoint, .argument = 2, .importance = kAlways});
        f.AppendVerifyCertificatesSwitch();
    }
    AppendAPIKey(f);
}

void ConfigureRAGAccount(Factory& f) {
    namespace Account = Slot::LLMAccount;
    // The account name and endpoint use the same slots as SetLLMAccount, with a label for
    // retrieval accounts. There is no choice of provider here, so the endpoint is asked for
    // without a condition.
    AppendAccountName(f, 1, StringId::kStepRetrievalAccount);
    f.AppendCalcDialog(
        {.label = StringId::kStepEndpoint, .slot = Account::kEndpoint, .argument = 2, .importance = kAlways});
    AppendAPIKey(f);
    f.AppendVerifyCertificatesSwitch();
}

/// A prompt of a template, and the default that the provider is given in its place.
struct TemplatePrompt {
    // The template type that the prompt belongs to. The loops below skip rows whose type differs
    // from the one chosen in the step.
    int32_t requestType;
    // Where the step stores the prompt's calculation. No two rows may share a slot, or one prompt
    // would overwrite the other.
    int16_t slot;
    TFLLM::CustomTemplateType kind;
    uint32_t flag;  ///< Set while the template words the prompt itself.
    /// Whether a prompt that still reads as the default follows the default when that changes.
    bool followsDefault;
    // The label names the prompt in the list and the popover names it while it is edited; for the
    // find request they are the same text.
    ResourceId label;
    ResourceId popover;
};

// An SQL template has two rows and so shows two prompts: one for the query and one for the answer.
// The other types have one row each. The order of the rows is the order of the dialogs, and a new
// prompt needs just a row here, because both loops run over this table.
constexpr TemplatePrompt kTemplatePrompts[] = {
    {StepChoice::TemplateType::kSQLQuery, Slot::LLMTemplate::kQueryPrompt, TFLLM::CustomTemplateType::kQuery,
     StepFlag::LLMTemplate::kQueryPrompt, true, StringId::kStepSQLPrompt, StringId::kStepSpecifySQLPrompt},
    {StepChoice::TemplateType::kSQLQuery, Slot::LLMTemplate::kNaturalLanguagePrompt,
     TFLLM::CustomTemplateType::kNaturalLanguage, StepFlag::LLMTemplate::kNaturalLanguagePrompt, false,
     StringId::kStepAnswerPrompt, StringId::kStepSpecifyAnswerPrompt},
    {StepChoice::TemplateType::kFindRequest, Slot::LLMTemplate::kFindPrompt, TFLLM::CustomTemplateType::kCreateFind,
     StepFlag::LLMTemplate::kFindPrompt, true, StringId::kStepFindRequestPrompt, StringId::kStepFindRequestPrompt},
    {StepChoice::TemplateType::kRAGPrompt, Slot::LLMTemplate::kRAGPrompt, TFLLM::CustomTemplateType::kRetrieval,
     StepFlag::LLMTemplate::kRAGPrompt, false, StringId::kStepRetrievalPrompt, StringId::kStepCustomRetrievalPrompt},
};

/// The default as the body of a text constant: line breaks as pilcrows, quotes escaped.
unistring EscapedDefault(LLMType provider, TFLLM::CustomTemplateType kind) {
    // As an example, a default that reads Say "hi", a carriage return and then Bye becomes Say
    // \"hi\"¶Bye. The outer quotes are not added here but by ApplyDefaultPrompts, since the
    // comparison in ReadsAsDefault needs the text without them.
    unistring text = TFLLM::TFLLMHelper::GetModelPromptDefaults(provider, kind);
    text.ReplaceAll(u"\r", kLineBreakInLiteral);
    // The two replacements do not disturb each other: the first puts in no quotes, and this one
    // puts in no line breaks.
    text.ReplaceAll(u"\"", u"\\\"");
    return text;
}

bool ReadsAsDefault(const Factory& f, const TemplatePrompt& prompt, const unistring& escapedDefault) {
    unistring formula;
    f.Step().GetCalculationString(f.List(), formula, prompt.slot);
    // The stored constant has quotes around it, and the default to compare with has none, so the
    // first and last characters are dropped. A formula of 5 characters, "abc" with its quotes,
    // gives substr(1, 3), which is abc. Anything under 3 characters is compared as it stands.
    if (formula.size() >= 3) formula = unistring(formula.view().substr(1, formula.size() - 2));
    // Case is ignored, so a prompt that differs from the default only in upper and lower case
    // still counts as the default.
    return formula.CaseInsensitiveEqual(escapedDefault);
}

/// Keeps the prompts that the template leaves to the provider at the provider's defaults. The default is stored as a
/// text constant, which is what a prompt calculation must be, and what the comparison above expects.
void ApplyDefaultPrompts(Factory& f, int32_t requestType, LLMType provider) {
    ScriptStep& step = f.Step();
    for (const auto& prompt : kTemplatePrompts) {
        // Prompts of the other types are not touched, so what they hold survives a change of type
        // and is there again on changing back.
        if (prompt.requestType != requestType) continue;
        const unistring escaped = EscapedDefault(provider, prompt.kind);
        const bool worded = step.Has(prompt.flag);
        // Three cases meet here. A prompt without its flag gets the default. A worded prompt whose
        // row follows the default gets it only while it still reads as the default. Other worded
        // prompts are kept: an answer prompt with its flag set stays as it is, since its row has
        // followsDefault false.
        if (worded && !(prompt.followsDefault && ReadsAsDefault(f, prompt, escaped))) continue;
        // The quotes make the escaped text a constant; without them the prompt would be read as a
        // formula. The calculation takes the table alias key of the main slot.
        step.SetCalculation(f.List(), step.GetTableAliasKey(f.List(), StepSlot::kMain), Text(u"\"" + escaped + u"\""),
                            DBDataType::kText, prompt.slot);
    }
}

void ConfigureLLMTemplate(Factory& f) {
    namespace Template = Slot::LLMTemplate;
    namespace Type = StepChoice::TemplateType;
    f.AppendCalcDialog(
        {.label = StringId::kStepTemplateName, .slot = Template::kName, .argument = 1, .importance = kAlways});
    // The provider list is kept in a variable because it is filled next and may lose choices
    // further down, once the template type is known.
    const auto providers = f.AppendValueList({.label = StringId::kStepTemplateProvider,
                                              .slot = Template::kProvider,
                                              .readThrough = true,
                                              .popover = StringId::kStepSpecifyProvider},
                                             {});
    AddProviders(*providers);
    f.AppendValueList({.label = StringId::kStepTemplateType,
                       .slot = Template::kRequestType,
                       .byDefault = Type::kSQLQuery,
                       .readThrough = true},
                      {{Type::kSQLQuery, StringId::kStepTemplateSQL},
                       {Type::kFindRequest, StringId::kStepTemplateFind},
                       {Type::kRAGPrompt, StringId::kStepTemplateRetrieval}});
    // The type has to be settled before the providers are narrowed and before a row of the table
    // is chosen, since both depend on it. A step without a stored type becomes an SQL template.
    const int32_t requestType = f.StoreDefault(Template::kRequestType, Type::kSQLQuery);
    // Not const, because a provider that does not go with the type is replaced below.
    auto provider = static_cast<LLMType>(f.StoreDefault(Template::kProvider, static_cast<int32_t>(LLMType::kOpenAI)));
    if (requestType == Type::kRAGPrompt) {
        // These providers answer no retrieval prompts.
        for (const LLMType excluded : {LLMType::kAnthropic, LLMType::kCohere}) {
            // The choice is found by the same enumerator value that AddProviders gave it. It goes
            // from the list whether or not the step uses it.
            providers->RemoveParameter(static_cast<uint16_t>(excluded));
            // With Cohere stored, the pass for Anthropic ends here, and the pass for Cohere goes
            // on to switch to OpenAI. OpenAI is not among the excluded ones, so one switch is
            // enough.
            if (provider != excluded) continue;
            provider = LLMType::kOpenAI;
            // The change is written back to the step. Otherwise the step would keep a provider
            // that its own list no longer offers, and the default prompts would be for a different
            // one than the stored one.
            f.Step().SetListValue(f.List(), Template::kProvider, static_cast<int32_t>(provider));
        }
    }
    // This comes after the provider is final, since the default text depends on it, and before the
    // dialogs, so that they are appended over slots already holding the right prompt.
    ApplyDefaultPrompts(f, requestType, provider);
    // An SQL template gets two dialogs from this loop; a find request or a retrieval prompt gets
    // one.
    for (const auto& prompt : kTemplatePrompts) {
        if (prompt.requestType != requestType) continue;
        f.AppendCalcDialog_withCheckbox({.label = prompt.label,
                                         .flag = prompt.flag,
                                         .slot = prompt.slot,
                                         .argument = 2,
                                         .popover = prompt.popover});
    }
}

void LLMDebugLog(Factory& f) {
    namespace Flag = StepFlag::LLMDebugLog;
    f.AppendOnOffSwitch();
    // The file name has its own checkbox flag, apart from the on/off state above, so a name can
    // stay stored while it is not in use.
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepLogFileName,
                                     .flag = Flag::kFileName,
                                     .slot = Slot::LLMDebugLog::kFileName,
                                     .argument = 5});
    f.AppendBoolean({.label = StringId::kStepVerbose, .flag = Flag::kVerbose, .importance = kAlways});
    // With verbose on, the truncate option is offered. With verbose off, a truncate flag that is
    // still set is cleared in the step, so turning verbose on again starts without it.
    if (f.Has(Flag::kVerbose)) {
        f.AppendBoolean(
            {.label = StringId::kStepTruncateMessages, .flag = Flag::kTruncateMessages, .importance = kAlways});
    } else if (f.Has(Flag::kTruncateMessages)) {
        // Only a verbose log has messages to cut.
        f.Step().SetFlag(Flag::kTruncateMessages, false);
    }
}

// Requests

void LLMRequest(Factory& f) {
    namespace Flag = StepFlag::LLMRequest;
    namespace Request = Slot::LLMRequest;
    namespace Tables = StepChoice::QueryTables;
    namespace Action = StepChoice::QueryAction;
    // The account is numbered 2 here although it comes first; the list follows the order of the
    // calls and not the numbers.
    AppendAccountName(f, 2);
    AppendModel(f);
    f.AppendCalcDialog({.label = StringId::kStepPrompt, .slot = Request::kPrompt, .importance = kAlways});
    f.AppendValueList(
        {.label = StringId::kStepOptionsSpecified, .slot = Request::kOptionsSelector, .readThrough = true},
        {{StepChoice::QueryOptions::kFromList, StringId::kStepFromList},
         {StepChoice::QueryOptions::kByJSON, StringId::kStepOptionsByJSON}});
    // The call is made for what it stores, and its result is not used. The branch below goes by
    // the flag kOptionsByName and not by this selector, so both have to agree about where the
    // options come from.
    f.StoreDefault(Request::kOptionsSelector, StepChoice::QueryOptions::kFromList);
    if (f.Has(Flag::kOptionsByName)) {
        // Options given as JSON replace the single entries: action, tables and streaming are then
        // not listed, as they would have to come from that calculation.
        f.AppendCalcDialog({.slot = Request::kOptions, .importance = kAlways});
    } else {
        f.AppendValueList({.label = StringId::kStepQueryAction, .slot = Request::kAction, .byDefault = Action::kQuery},
                          {{Action::kQuery, StringId::kStepQuery},
                           {Action::kDataOnly, StringId::kStepQueryDataOnly},
                           {Action::kGetSQL, StringId::kStepGetSQL},
                           {Action::kGetFirstSQL, StringId::kStepGetFirstSQL},
                           {Action::kGetDDL, StringId::kStepGetDDL}});
        // kNone is not among the choices above, but a step can hold it. Such a step is shown
        // without any question about tables.
        if (f.StoreDefault(Request::kAction, Action::kQuery) != Action::kNone) {
            f.AppendValueList(
                {.label = StringId::kStepDataTables, .slot = Request::kTablesSelector, .readThrough = true},
                {{Tables::kFromList, StringId::kStepFromList},
                 {Tables::kByName, StringId::kStepTablesByName},
                 {Tables::kDDL, StringId::kStepTablesByDDL}});
            // The choice decides both which entry follows and the table list flag. That flag is
            // true for a list and false for names or DDL, so the cases that set it must stay in
            // line with the selector.
            switch (f.StoreDefault(Request::kTablesSelector, Tables::kFromList)) {
                case Tables::kFromList:
                    // The flag is set before the dialog that carries it is appended, so the dialog
                    // belongs to a list that is already switched on.
                    f.Step().SetFlag(Flag::kTableList, true);
                    f.AppendDialog(DialogType::kTables, {.flag = Flag::kTableList, .importance = kAlways});
                    break;
                case Tables::kByName: {
                    // Clearing the flag keeps an earlier table list from counting beside the names
                    // that are now given.
                    f.Step().SetFlag(Flag::kTableList, false);
                    const auto names = f.AppendCalcDialog({.slot = Request::kTableNames, .importance = kAlways});
                    // Choosing tables by name without giving a name is marked as a missing table
                    // on this entry. The check uses the calculation's text, so it sees whether
                    // something was entered, not whether the tables exist.
                    if (f.CalcText(Request::kTableNames).empty()) names->SetProblem(Error::kTableMissing);
                    break;
                }
                case Tables::kDDL:
                    f.Step().SetFlag(Flag::kTableList, false);
                    // The DDL entry uses its own slot, so names that were entered earlier are not
                    // shown as DDL.
                    f.AppendCalcDialog({.slot = Request::kDDL, .importance = kAlways});
                    break;
                default: break;
            }
        }
        // Streaming is a separate entry only when the options are set one by one; it stands inside
        // this branch for that reason.
        f.AppendBoolean({.label = StringId::kStepStream, .flag = Flag::kStream, .popover = StringId::kStepStream});
    }
    // From here on the entries do not depend on how the options were given, so they stand outside
    // the branch.
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepPromptTemplate,
                                     .flag = Flag::kTemplate,
                                     .slot = Request::kTemplate,
                                     .argument = 2,
                                     .popover = StringId::kStepPromptTemplate});
    AppendParameters(f, Flag::kParameters, Request::kParameters);
    AppendResultTarget(f, StringId::kStepResponseTarget);
    // This adds labels just when the callback flag is set; the dialog after it is appended in both
    // cases.
    AppendWebViewerCallbackLabels(f, Flag::kWebViewerCallback);
    f.AppendStepSpecificDialog();
}

void LLMRequestWithTools(Factory& f) {
    namespace Flag = StepFlag::LLMRequestWithTools;
    namespace Request = Slot::LLMRequestWithTools;
    AppendAccountName(f, 2);
    AppendModel(f);
    // The user prompt has a slot in this step's own group and not the one that LLMRequest uses, so
    // the two steps cannot share code that names the prompt slot.
    f.AppendCalcDialog(
        {.label = StringId::kStepUserPrompt, .slot = Request::kPrompt, .argument = 1, .importance = kAlways});
    f.AppendBoolean(
        {.label = StringId::kStepAgenticMode, .flag = Flag::kAgenticMode, .popover = StringId::kStepAgenticMode});
    // The answer's target passes no flag, whereas the targets for tool calls and for messages each
    // pass one. The numbers are the same, 2, so the flags are what distinguishes the three.
    AppendResultTarget(f, StringId::kStepResponse);
    AppendResultTarget(f, StringId::kStepToolCallTarget, 2, Flag::kToolCallTarget);
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepInstructions,
                                     .flag = Flag::kInstructions,
                                     .slot = Request::kInstructions,
                                     .argument = 2});
    AppendResultTarget(f, StringId::kStepMessages, 2, Flag::kMessages);
    // The labels sum up a history that is being saved: the variable, the number of messages and
    // whether tool calls are kept. Without the flag they are left out, even if the slots still
    // hold values.
    if (f.Has(Flag::kSlidingWindow)) {
        unistring variable;
        // The variable is read from two slots, its name and its repetition, and comes back as one
        // text for the label.
        f.Step().GetVariableStringWithStoreIndex(f.List(), variable, Request::kSlidingWindowVariable,
                                                 Request::kSlidingWindowRepetition);
        f.AppendLabel(Factory::RemoveTrailingColonForLabel(StringId::kStepSaveMessageHistory) + u": " + variable);
        f.AppendStandardCalcAsLabel(StringId::kStepMessageHistoryCount, Request::kSlidingWindowCount);
        // The label needs both a successful read and a value other than zero. A step that has no
        // such number, or has 0, shows nothing here.
        if (int32_t included = 0;
            f.Step().GetNumericData(f.List(), included, Request::kIncludeToolCalls) && included != 0) {
            f.AppendLabel(StringId::kStepIncludeToolCalls);
        }
    }
    // Unlike the labels, this entry is appended whether or not the history is saved, since its
    // checkbox is where the saving is switched on.
    f.AppendStepSpecificDialog_GenericCheckbox(
        {.flag = Flag::kSlidingWindow, .argument = 2, .popover = StringId::kStepSaveMessageHistory},
        Flag::kSlidingWindow);
    // The temperature is the one numeric calculation in this step; instructions, tool definitions
    // and parameters keep the default type.
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepTemperature,
                                     .flag = Flag::kTemperature,
                                     .slot = Request::kTemperature,
                                     .type = DBDataType::kNumber,
                                     .argument = 2});
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepToolDefinitions,
                                     .flag = Flag::kToolDefinitions,
                                     .slot = Request::kToolDefinitions,
                                     .argument = 2});
    f.AppendBoolean({.label = StringId::kStepStream, .flag = Flag::kStream, .popover = StringId::kStepStream});
    // Written out here and not through AppendParameters, which would also set a popover text.
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepModelParameters,
                                     .flag = Flag::kParameters,
                                     .slot = Request::kParameters,
                                     .argument = 2});
    AppendWebViewerCallbackLabels(f, Flag::kWebViewerCallback);
    f.AppendStepSpecificDialog();
}

void LLMCreateFind(Factory& f) {
    namespace Flag = StepFlag::LLMCreateFind;
    namespace Find = Slot::LLMCreateFind;
    namespace Action = StepChoice::FindAction;
    AppendAccountName(f, 2);
    AppendModel(f);
    f.AppendCalcDialog(
        {.label = StringId::kStepFindPromptText, .slot = Find::kPrompt, .argument = 1, .importance = kAlways});
    f.AppendValueList({.label = StringId::kStepFindResult, .slot = Find::kAction, .byDefault = Action::kFoundSet},
                      {{Action::kFoundSet, StringId::kStepFindFoundSet},
                       {Action::kFoundSetAsJSON, StringId::kStepFindFoundSetAsJSON},
                       {Action::kRequestAsJSON, StringId::kStepFindRequestAsJSON}});
    // The result is read before the parameters are appended but used after them, so that the
    // response target follows the parameters in the list.
    const int32_t action = f.StoreDefault(Find::kAction, Action::kFoundSet);
    AppendParameters(f, Flag::kParameters, Find::kParameters);
    // The JSON goes somewhere; a found set stays in the window.
    if (action == Action::kFoundSetAsJSON || action == Action::kRequestAsJSON) {
        AppendResultTarget(f, StringId::kStepFindResponseTarget);
    }
    // The template is offered for each kind of result, so it stands after the condition.
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepPromptTemplateName,
                                     .flag = Flag::kTemplate,
                                     .slot = Find::kTemplate,
                                     .argument = 2,
                                     .popover = StringId::kStepPromptTemplateName});
}

void ValidateScript(Factory& f) {
    AppendAccountName(f, 2);
    AppendModel(f);
    f.AppendCalcDialog({.label = StringId::kStepInstructions,
                        .slot = Slot::ValidateScript::kInstruction,
                        .argument = 2,
                        .importance = kAlways});
    // The scripts to check are picked in a dialog of their own, tied to a flag and not to a
    // calculation slot.
    f.AppendDialog(DialogType::kScripts, {.flag = StepFlag::ValidateScript::kScripts, .importance = kAlways});
    AppendResultTarget(f, StringId::kStepResponse);
}

// Embeddings and search

void LLMEmbedding(Factory& f) {
    namespace Embedding = Slot::LLMEmbedding;
    AppendAccountName(f, 1);
    AppendModel(f, StringId::kStepEmbeddingModel);
    // The type is left as kUnknown and not fixed to text. InsertImageCaption asks for its input
    // through the same slot and type, so a change to one should be weighed against the other.
    f.AppendCalcDialog(
        {.label = StringId::kStepInput, .slot = Embedding::kInput, .type = DBDataType::kUnknown, .argument = 2});
    AppendParameters(f, StepFlag::LLMEmbedding::kParameters, Embedding::kParameters);
    AppendResultTarget(f, StringId::kStepResultTarget);
}

/// What the steps that fill a field for every record of the found set share.
void AppendFoundSetFields(Factory& f) {
    // The flags come from one group, LLMFoundSet, for both steps that call this. The source field
    // is told apart by its flag, while the target field goes through the general field picker and
    // names none.
    f.AppendDialog(DialogType::kField,
                   {.label = StringId::kStepSourceField, .flag = StepFlag::LLMFoundSet::kSourceField, .argument = 2});
    f.AppendFieldPickerDialog_GotoFieldCheckbox({.label = StringId::kStepTargetField, .argument = 2});
    f.AppendBoolean({.label = StringId::kStepReplaceTargetContents, .flag = StepFlag::LLMFoundSet::kOverwrite});
    f.AppendBoolean({.label = StringId::kStepContinueOnError, .flag = StepFlag::LLMFoundSet::kContinueOnError});
}

void LLMBulkEmbedding(Factory& f) {
    namespace Flag = StepFlag::LLMFoundSet;
    AppendAccountName(f, 1);
    AppendModel(f, StringId::kStepEmbeddingModel);
    AppendFoundSetFields(f);
    // The summary is offered just for embeddings; this entry is why the two found set steps do not
    // share one function.
    f.AppendBoolean(
        {.label = StringId::kStepShowSummary, .flag = Flag::kShowSummary, .popover = StringId::kStepShowSummary});
    AppendParameters(f, Flag::kParameters, Slot::LLMFoundSet::kParameters);
}

void InsertImageCaptionInFoundSet(Factory& f) {
    AppendAccountName(f, 1);
    AppendModel(f);
    // The fields come after the account and the model, as in LLMBulkEmbedding, so the two lists
    // read alike up to this point.
    AppendFoundSetFields(f);
    AppendParameters(f, StepFlag::LLMFoundSet::kParameters, Slot::LLMFoundSet::kParameters);
}

void InsertImageCaption(Factory& f) {
    AppendAccountName(f, 1);
    AppendModel(f);
    f.AppendCalcDialog({.label = StringId::kStepInput,
                        .slot = Slot::LLMEmbedding::kInput,
                        .type = DBDataType::kUnknown,
                        .argument = 2});
    AppendResultTarget(f, StringId::kStepResultTarget);
}

void LLMSemanticSearch(Factory& f) {
    namespace Flag = StepFlag::LLMSemanticSearch;
    namespace Search = Slot::LLMSemanticSearch;
    namespace Source = StepChoice::SearchSource;
    namespace Condition = StepChoice::SearchCondition;
    f.AppendValueList({.label = StringId::kStepQueryBy,
                       .slot = Search::kSource,
                       .gateFlag = Flag::kSource,
                       .byDefault = Source::kText},
                      {{Source::kText, StringId::kStepQueryText},
                       {Source::kVector, StringId::kStepQueryVector},
                       {Source::kImage, StringId::kStepQueryImage}});
    // Text and image queries both need an account and a model, so they share this. A vector query
    // asks for neither. The model has a slot in this step's own group, so AppendModel cannot be
    // used.
    const auto appendModel = [&f] {
        AppendAccountName(f, 1);
        f.AppendCalcDialog(
            {.label = StringId::kStepSearchModel, .slot = Search::kModel, .argument = 2, .importance = kAlways});
    };
    // A step that stores no source is treated as a text query, which matches the default of the
    // list above. The two must stay the same, or the list would name one source and ask for the
    // input of another.
    switch (f.Step().GetListValueOr(f.List(), Search::kSource, Source::kText)) {
        case Source::kText:
            appendModel();
            f.AppendCalcDialog(
                {.label = StringId::kStepText, .slot = Search::kText, .argument = 3, .importance = kAlways});
            break;
        case Source::kVector:
            // The vector is the whole input of this case. Its type is container, like the image's,
            // while the text query keeps the default type.
            f.AppendCalcDialog({.label = StringId::kStepVector,
                                .slot = Search::kVector,
                                .type = DBDataType::kContainer,
                                .importance = kAlways});
            break;
        case Source::kImage:
            appendModel();
            f.AppendCalcDialog({.label = StringId::kStepQueryImage,
                                .slot = Search::kImage,
                                .type = DBDataType::kContainer,
                                .argument = 3,
                                .importance = kAlways});
            break;
        // A stored value outside the three sources shows no input, and the rest of the list still
        // follows.
        default: break;
    }
    f.AppendValueList({.label = StringId::kStepRecordSet,
                       .slot = Search::kRecords,
                       .gateFlag = Flag::kRecords,
                       .byDefault = StepChoice::SearchRecords::kAll,
                       .importance = kOptional,
                       .popover = StringId::kStepRecordSet},
                      {{StepChoice::SearchRecords::kAll, StringId::kStepAllRecords},
                       {StepChoice::SearchRecords::kFoundSet, StringId::kStepFoundSet}});
    // The search field stays in the list but is hidden until the step has the field flag.
    f.AppendDialog(DialogType::kField,
                   {.label = StringId::kStepSearchField, .argument = 4, .popover = StringId::kStepSearchField})
        ->Hide(!f.Has(StepFlag::kField));
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepReturnCount,
                                     .flag = Flag::kCount,
                                     .slot = Search::kCount,
                                     .type = DBDataType::kNumber,
                                     .argument = 5});
    // The condition and the value after it make up one setting, with one flag as the gate. The
    // list is kept so that the two can be shown or hidden together.
    const auto condition = f.AppendValueList({.label = StringId::kStepSimilarityCondition,
                                              .slot = Search::kCondition,
                                              .gateFlag = Flag::kThreshold,
                                              .byDefault = Condition::kGreater,
                                              .importance = kOptional,
                                              .popover = StringId::kStepSimilarityCondition},
                                             {{Condition::kGreater, StringId::kStepGreaterThan},
                                              {Condition::kLess, StringId::kStepLessThan},
                                              {Condition::kEqual, StringId::kStepEqualTo},
                                              {Condition::kGreaterOrEqual, StringId::kStepGreaterThanOrEqual},
                                              {Condition::kLessOrEqual, StringId::kStepLessThanOrEqual}});
    // The state is reset by the flag before IsSpecified() is asked below. In the other order, the
    // decision to hide would rest on the state before the reset.
    f.ResetByFlag(*condition, Flag::kThreshold);
    const auto threshold = f.AppendCalcDialog({.label = StringId::kStepSimilarityValue,
                                               .slot = Search::kThreshold,
                                               .type = DBDataType::kNumber,
                                               .argument = 6});
    // Without a threshold neither part is of use: a comparison such as "greater than" needs its
    // value, and a value needs its comparison. Both are hidden together but stay in the list.
    if (!condition->IsSpecified()) {
        condition->Hide();
        threshold->Hide();
    }
    AppendParameters(f, Flag::kParameters, Search::kParameters);
    // The shared helper sets no slot, so the returned dialog is given one here. The flag makes
    // saving the result a choice of its own, and the number 7 follows the 6 of the threshold.
    AppendResultTarget(f, StringId::kStepSaveResult, 7, Flag::kResultTarget)->SetSlot(Search::kResultTarget);
}

// Retrieval spaces

void AppendRetrievalPrompt(Factory& f) {
    namespace Flag = StepFlag::RAGSpace;
    namespace Space = Slot::RAGSpace;
    f.AppendCalcDialog({.label = StringId::kStepPrompt, .slot = Space::kPrompt, .argument = 2, .importance = kAlways});
    // This is a second account: RAGSpace has already appended the one for retrieval. They lie in
    // different slots, and using AppendAccountName here would show the retrieval account again.
    f.AppendCalcDialog(
        {.label = StringId::kStepAIAccount, .slot = Space::kAIAccount, .argument = 2, .importance = kAlways});
    f.AppendCalcDialog({.label = StringId::kStepModel, .slot = Space::kModel, .argument = 2, .importance = kAlways});
    f.AppendBoolean({.label = StringId::kStepStream,
                     .flag = Flag::kStream,
                     .importance = kAlways,
                     .popover = StringId::kStepStream});
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepPromptTemplateName,
                                     .flag = Flag::kTemplate,
                                     .slot = Space::kTemplate,
                                     .argument = 2,
                                     .popover = StringId::kStepPromptTemplateName});
    // The answer's target passes no flag, while the target in AppendRetrievalData has one and so
    // is optional there.
    AppendResultTarget(f, StringId::kStepResponseTarget);
}

void AppendRetrievalData(Factory& f) {
    namespace Flag = StepFlag::RAGSpace;
    namespace Space = Slot::RAGSpace;
    namespace Source = StepChoice::RAGSource;
    const bool inBrowser = ScriptStep::IsWebCanvasCompatible();
    // The list is kept because its mark depends on the source, which is known only after the next
    // call.
    const auto sources = f.AppendValueList(
        {.label = StringId::kStepRetrievalData, .slot = Space::kDataSource, .byDefault = Source::kText},
        {{Source::kText, StringId::kStepFromText},
         {Source::kFile, StringId::kStepFromFile},
         {Source::kFileAsync, StringId::kStepFromFileAsync},
         {Source::kContainer, StringId::kStepFromContainer},
         {Source::kContainerAsync, StringId::kStepFromContainerAsync}});
    const int32_t source = f.StoreDefault(Space::kDataSource, Source::kText);
    // In the browser, just the file source that is not asynchronous marks the list itself. An
    // asynchronous file leaves the list unmarked, but the file dialog below is marked for both.
    sources->MarkIncompatibleIf(inBrowser && source == Source::kFile);
    switch (source) {
        case Source::kContainer:
        // The asynchronous kinds ask for the same input as their plain counterparts, so each pair
        // shares a case.
        case Source::kContainerAsync:
            f.AppendFieldPickerDialog_GotoFieldCheckbox({.label = StringId::kStepContainerField, .argument = 2});
            break;
        case Source::kFile:
        case Source::kFileAsync:
            f.AppendFileReferenceDialog_GenericCheckbox(StringId::kStepSpecifyInputFile)->MarkIncompatibleIf(inBrowser);
            break;
        // Text is the default source, and a stored value outside the list is also asked for text.
        default: f.AppendCalcDialog({.slot = Space::kInputText, .argument = 2, .importance = kAlways}); break;
    }
    // Only documents and pictures have text to detect.
    if (source != Source::kText) {
        f.AppendBoolean({.label = StringId::kStepDetectVerticalText,
                         .flag = Flag::kDetectVertical,
                         .popover = StringId::kStepDetectVerticalText});
    }
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepTokensPerChunk,
                                     .flag = Flag::kTokensPerTextChunk,
                                     .slot = Space::kTokensPerTextChunk,
                                     .type = DBDataType::kNumber,
                                     .argument = 2});
    // The target has a flag of its own here, so adding data can do without one.
    AppendResultTarget(f, StringId::kStepResponseTarget, 2, Flag::kResponseTarget);
}

void RAGSpace(Factory& f) {
    namespace Space = Slot::RAGSpace;
    namespace Action = StepChoice::RAGAction;
    AppendAccountName(f, 2, StringId::kStepRetrievalAccount);
    f.AppendCalcDialog(
        {.label = StringId::kStepSpaceID, .slot = Space::kSpaceID, .argument = 2, .importance = kAlways});
    f.AppendValueList({.label = StringId::kStepRetrievalAction, .slot = Space::kAction, .byDefault = Action::kAdd},
                      {{Action::kAdd, StringId::kStepAddData},
                       {Action::kPrompt, StringId::kStepSendPrompt},
                       {Action::kRemove, StringId::kStepRemoveData}});
    // The action decides what follows. Adding data is both the default of the list and the value
    // used for a step that stores none.
    const auto action = f.StoreDefault(Space::kAction, Action::kAdd);
    if (action == Action::kPrompt) {
        AppendRetrievalPrompt(f);
    } else if (action == Action::kAdd) {
        AppendRetrievalData(f);
        // Adding data has its own chunk setting and no general parameters, so the list ends here.
        // Sending a prompt and removing data go on to the entry below, which for removal is the
        // only one after the action.
        return;
    }
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepRetrievalParameters,
                                     .flag = StepFlag::RAGSpace::kParameters,
                                     .slot = Space::kParameters,
                                     .argument = 2,
                                     .popover = StringId::kStepRetrievalParameters});
}

// Training

void FineTuneLLM(Factory& f) {
    namespace Flag = StepFlag::FineTuneLLM;
    namespace Tune = Slot::FineTuneLLM;
    namespace Source = StepChoice::FineTuneSource;
    AppendAccountName(f, 2);
    AppendModel(f, StringId::kStepBaseModel);
    f.AppendValueList({.label = StringId::kStepTrainingData, .slot = Tune::kDataSource, .byDefault = Source::kTable},
                      {{Source::kTable, StringId::kStepTrainingTable}, {Source::kFile, StringId::kStepTrainingFile}});
    // Called for the default that it stores; the result is not used. The branch reads the flag
    // kFromFile, so the flag and this choice have to say the same.
    f.StoreDefault(Tune::kDataSource, Source::kTable);
    // Training data comes either from a file or from a table with a field, and only the entries
    // for one of them are appended.
    if (f.Has(Flag::kFromFile)) {
        f.AppendFileReferenceDialog_GenericCheckbox(StringId::kStepSpecifyTrainingFile);
    } else {
        f.AppendTablePickerDialog_withCheckbox({.flag = Flag::kTable, .argument = 2});
        // The dialog is kept because it may have to be disabled once the table has been looked at.
        const auto field = f.AppendDialog(DialogType::kField, {.label = StringId::kStepTrainingField,
                                                               .flag = Flag::kTrainingField,
                                                               .argument = 2,
                                                               .popover = StringId::kStepTrainingField});
        // The completion field belongs to the chosen table.
        if (!f.Has(Flag::kTable)) {
            // Without a table the step loses its training field flag, so building the list can
            // change the step. SaveRecordsAsJSONL treats its completion field in the same way:
            // clear the flag, keep the entry, disable it.
            f.Step().SetFlag(Flag::kTrainingField, false);
            field->SetEnabled(false);
        }
    }
    // The target and the parameters apply to both kinds of training data and so follow the branch.
    AppendResultTarget(f, StringId::kStepResponseTarget);
    f.AppendCalcDialog_withCheckbox({.label = StringId::kStepFineTuneParameters,
                                     .flag = Flag::kParameters,
                                     .slot = Tune::kParameters,
                                     .argument = 2,
                                     .popover = StringId::kStepSpecifyFineTuneParameters});
}

void LLMTrain(Factory& f) {
    namespace Flag = StepFlag::LLMTrain;
    namespace Train = Slot::LLMTrain;
    namespace Action = StepChoice::TrainAction;
    f.AppendValueList({.label = StringId::kStepTrainAction, .slot = Train::kAction},
                      {{Action::kTrain, StringId::kStepTrainModel},
                       {Action::kSave, StringId::kStepSaveModel},
                       {Action::kLoad, StringId::kStepLoadModel},
                       {Action::kUnload, StringId::kStepUnloadModel}});
    // The list names no default, so this call settles it: a step without a stored action is taken
    // as training.
    const int32_t action = f.StoreDefault(Train::kAction, Action::kTrain);
    // The model name comes before the switch because each action needs it; for unloading it is the
    // last entry.
    f.AppendCalcDialog(
        {.label = StringId::kStepModelName, .slot = Train::kModelName, .argument = 1, .importance = kAlways});
    switch (action) {
        case Action::kTrain:
            f.AppendValueList({.label = StringId::kStepAlgorithm, .slot = Train::kAlgorithm},
                              {{StepChoice::TrainAlgorithm::kRandomForest, StringId::kStepRandomForest}});
            // There is one algorithm to choose from. Its value is still settled through
            // StoreDefault, and the result is not needed, as nothing here branches on it.
            f.StoreDefault(Train::kAlgorithm, StepChoice::TrainAlgorithm::kRandomForest);
            // The vectors and the target are two field dialogs with the same number, so each needs
            // its own flag to be told apart.
            f.AppendDialog(DialogType::kField,
                           {.label = StringId::kStepTrainingVectorsField, .flag = Flag::kVectorField, .argument = 2});
            f.AppendDialog(DialogType::kField,
                           {.label = StringId::kStepTrainingTargetField, .flag = Flag::kTargetField, .argument = 2});
            f.AppendBoolean({.label = StringId::kStepSkipEmptyRecords, .flag = Flag::kSkipEmptyRecords});
            f.AppendCalcDialog_withCheckbox({.label = StringId::kStepTrainingParameters,
                                             .flag = Flag::kParameters,
                                             .slot = Train::kParameters,
                                             .argument = 2,
                                             .popover = StringId::kStepTrainingParameters});
            // Training numbers its target 3, while saving and loading use the helper's default of
            // 2.
            AppendResultTarget(f, StringId::kStepSaveModelTo, 3);
            break;
        case Action::kSave: AppendResultTarget(f, StringId::kStepSaveModelTo); break;
        // The entry is the same as for saving, but the label reverses its role: the model is read
        // from the target and not put there.
        case Action::kLoad: AppendResultTarget(f, StringId::kStepLoadModelFrom); break;
        // Unloading needs nothing beyond the name, and a value outside the list is treated the
        // same way.
        default: break;
    }
}

// Helpers such as AppendFoundSetFields and RAGSpace's two parts have no row, because they fill
// just a part of a list. A function that fills a whole list has to be named here to be reached
// from outside.
constexpr Entry kSteps[] = {
    {StepId::kSetLLMAccount, SetLLMAccount},
    {StepId::kFineTuneLLM, FineTuneLLM},
    {StepId::kLLMRequest, LLMRequest},
    {StepId::kLLMEmbedding, LLMEmbedding},
    {StepId::kLLMBulkEmbedding, LLMBulkEmbedding},
    {StepId::kLLMDebugLog, LLMDebugLog},
    {StepId::kLLMSemanticSearch, LLMSemanticSearch},
    {StepId::kRAGSpace, RAGSpace},
    {StepId::kLLMRequestWithTools, LLMRequestWithTools},
    {StepId::kLLMCreateFind, LLMCreateFind},
    {StepId::kLLMTrain, LLMTrain},
    {StepId::kConfigureLLMTemplate, ConfigureLLMTemplate},
    {StepId::kConfigureRAGAccount, ConfigureRAGAccount},
    {StepId::kValidateScript, ValidateScript},
    {StepId::kInsertImageCaptionInFoundSet, InsertImageCaptionInFoundSet},
    {StepId::kInsertImageCaption, InsertImageCaption},
};

}  // namespace

// The view refers to the constant table above and does not copy it, so it can be kept without
// owning anything.
std::span<const Entry> LanguageModelSteps() { return kSteps; }

}  // namespace Zelto::StepLists
