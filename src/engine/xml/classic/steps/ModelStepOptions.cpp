// The containers of the steps that set up model accounts and prompt templates, ask a model in natural language, with
// tools or for a find, validate scripts and log model calls. A container holds calculations, words of choices, empty
// elements for switches and typed fields; only its reader sets flags, and never clears one.

#include "engine/xml/classic/steps/ModelStepOptions.h"

#include <algorithm>

#include "basekit/text/Text.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/steps/ImportExportStepOptions.h"
#include "engine/xml/classic/steps/OptionTables.h"
#include "engine/xml/classic/steps/StepReferenceOptions.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptUtils.h"

namespace Zelto {

namespace {

using StepXML::AppendChoiceText;
using StepXML::ChoiceWord;
using StepXML::ContainerField;
using StepXML::FlaggedCalc;
using StepXML::ForEachChild;
using StepXML::PresenceFlag;
using StepXML::StoreChoiceText;
using Word = std::u16string_view;
namespace C = StepChoice;
namespace Flag = StepFlag;
namespace Slot = StepSlot;

constexpr DBDataType kText = DBDataType::kText;
constexpr DBDataType kNumber = DBDataType::kNumber;
// Spelled out only in rows that must fill the columns after it, since the column for the choice
// comes before the last one.
constexpr int32_t kAny = FlaggedCalc::kAnyChoice;

// These names are shared by the tables of several containers, so changing one changes the format
// of each step that uses it, for writing and for reading.
constexpr Word kAccountName = u"AccountName";
constexpr Word kModel = u"Model";
constexpr Word kParameters = u"Parameters";
constexpr Word kTemplateName = u"TemplateName";
constexpr Word kAction = u"Action";

// Accounts

/// Older documents misspell the account step's container and its name.
constexpr Word kAccountNameMisspelt = u"AccoutName";

// The columns are the element's name, the flag tied to it and the slot of its calculation; 0
// stands where a row names no flag. Writer and reader use the same rows, which keeps the two
// directions in step.
const FlaggedCalc kAccountCalcs[] = {
    {kAccountName, 0, Slot::LLMAccount::kName},
    {u"Endpoint", 0, Slot::LLMAccount::kEndpoint},
    {u"AccessAPIKey", 0, Slot::LLMAccount::kAPIKey},
};

// Uses the same three slots as the other account step. Only the first element's name differs, so
// the two tables cannot stand in for each other when a document is read.
const FlaggedCalc kRAGAccountCalcs[] = {
    {u"RAGAccountName", 0, Slot::LLMAccount::kName},
    {u"Endpoint", 0, Slot::LLMAccount::kEndpoint},
    {u"AccessAPIKey", 0, Slot::LLMAccount::kAPIKey},
};

// Query by natural language

constexpr Word kOptionsSelectionType = u"OptionsSelectionType";
constexpr Word kOptionsName = u"OptionsName";
constexpr Word kTablesSelectionType = u"TablesSelectionType";
constexpr Word kTableAliases = u"TableAliases";
constexpr Word kTablesName = u"TablesName";
constexpr Word kByDDL = u"ByDDL";
constexpr Word kSync = u"Sync";
// The one word that turns waiting off. The comparison is exact, so any other text, "off" in small
// letters included, reads as on.
constexpr Word kSyncOff = u"Off";

// The words are the document's format and the constants are what the step stores. Both directions
// look up this table, so a changed word would no longer match documents that already hold the old
// one.
constexpr ChoiceWord kOptionsSources[] = {
    {u"By List", C::QueryOptions::kFromList},
    {u"By JSON data", C::QueryOptions::kByJSON},
};

// "Query" doubles as the default: the writer falls back on it when no action is stored, and the
// reader passes the same choice as its fallback.
constexpr ChoiceWord kQueryActions[] = {
    {u"Query", C::QueryAction::kQuery},
    {u"Query for Data Only", C::QueryAction::kDataOnly},
    {u"Email", C::QueryAction::kEmail},
    {u"Get SQL", C::QueryAction::kGetSQL},
    {u"Get First SQL Only", C::QueryAction::kGetFirstSQL},
    {u"Get DDL", C::QueryAction::kGetDDL},
    {u"None", C::QueryAction::kNone},
};

// A choice added here also needs a row in kTableSourceElements and a case in both switches over
// the source; otherwise its word is kept but the element after it is neither written nor read.
constexpr ChoiceWord kTableSources[] = {
    {u"By List", C::QueryTables::kFromList},
    {u"By Name", C::QueryTables::kByName},
    {u"By Customized DDL", C::QueryTables::kDDL},
};

/// Whether the query's answer is awaited: a "Sync" of "Off" does not wait.
constexpr int32_t kSyncOn = 1;
// Off is stored as 2 and not as 0, so the stored number must be compared with these constants and
// not tested as true or false.
constexpr int32_t kSyncOffValue = 2;

/// The element that follows a choice of the tables, by that choice.
struct TableSourceElement {
    // Compared with the choice that the word gave, before any fallback is applied to it.
    int32_t source;
    Word name;
};
// The reader accepts a following element only if its name is the one listed for the choice: after
// "By Name" it takes TablesName, and a ByDDL in that place is left unread.
constexpr TableSourceElement kTableSourceElements[] = {
    {C::QueryTables::kFromList, kTableAliases},
    {C::QueryTables::kByName, kTablesName},
    {C::QueryTables::kDDL, kByDDL},
};

// Only the parameters and the template carry a flag of their own; the other rows have 0 in that
// column.
const FlaggedCalc kQueryCalcs[] = {
    {kAccountName, 0, Slot::LLM::kAccount},
    {kModel, 0, Slot::LLM::kModel},
    {kParameters, Flag::LLMRequest::kParameters, Slot::LLMRequest::kParameters},
    {kTemplateName, Flag::LLMRequest::kTemplate, Slot::LLMRequest::kTemplate},
    {u"PromptMessage", 0, Slot::LLMRequest::kPrompt},
};
/// Read, never written.
const FlaggedCalc kQueryContext[] = {
    {u"ContextNumber", 0, Slot::LLMRequest::kContextNumber, kNumber},
};

// The web viewer whose function a model's answer is handed to

constexpr Word kWebScript = u"WebScript";
constexpr Word kWebScriptParameters = u"WebScriptParameters";
constexpr Word kCount = u"Count";

// These slots belong to the group that the plain query and the request with tools share. The flag
// that says a web viewer is used differs between the two, so it is passed in by the caller and not
// listed here.
const FlaggedCalc kWebScriptCalcs[] = {
    {u"ObjectName", 0, Slot::LLM::kWebViewerName},
    {u"FunctionName", 0, Slot::LLM::kWebViewerFunction},
};

// Requests with tools

constexpr Word kSlidingWindowVariable = u"SlidingWindowVariable";
constexpr Word kIncludeToolCalls = u"IncludeToolCalls";

namespace Tools = Slot::LLMRequestWithTools;
namespace ToolFlag = Flag::LLMRequestWithTools;

// The calculations of this step are split over three tables because other elements are written
// between them: the messages field after this table, the tool calls field before the last one.
const FlaggedCalc kToolsLeadingCalcs[] = {
    {kAccountName, 0, Slot::LLM::kAccount},
    {kModel, 0, Slot::LLM::kModel},
    {u"UserPrompt", 0, Tools::kPrompt},
    {u"Instructions", ToolFlag::kInstructions, Tools::kInstructions},
};
// The first two rows carry the same flag as the SlidingWindowVariable element, which is written
// separately just before this table because it is plain text with an attribute and not a
// calculation.
const FlaggedCalc kToolsWindowCalcs[] = {
    {u"SlidingWindowMessageCount", ToolFlag::kSlidingWindow, Tools::kSlidingWindowCount, kNumber, kAny, false},
    {u"SlidingWindowVariableRepetition", ToolFlag::kSlidingWindow, Tools::kSlidingWindowRepetition, kNumber, kAny,
     false},
    {u"ToolDefinitions", ToolFlag::kToolDefinitions, Tools::kToolDefinitions},
};
const FlaggedCalc kToolsTrailingCalcs[] = {
    {u"Temperature", ToolFlag::kTemperature, Tools::kTemperature, kNumber},
    {kParameters, ToolFlag::kParameters, Tools::kParameters},
};

// A field names one flag and two slots, one of them for a variable, unlike a calculation row with
// its single slot.
constexpr ContainerField kMessagesField{u"Messages", ToolFlag::kMessages, Tools::kMessages, Tools::kMessagesVariable};
constexpr ContainerField kToolCallsField{u"ToolCalls", ToolFlag::kToolCallTarget, Tools::kToolCallTarget,
                                         Tools::kToolCallVariable};
// The reader tries both fields at once through this list, while the writer names each one
// separately because they stand at different places in the container.
constexpr ContainerField kToolsFields[] = {kMessagesField, kToolCallsField};

// Finds by natural language

const FlaggedCalc kFindCalcs[] = {
    {kAccountName, 0, Slot::LLM::kAccount},
    {kModel, 0, Slot::LLM::kModel},
    {u"PromptMessage", 0, Slot::LLMCreateFind::kPrompt},
    {kParameters, Flag::LLMCreateFind::kParameters, Slot::LLMCreateFind::kParameters},
    {kTemplateName, Flag::LLMCreateFind::kTemplate, Slot::LLMCreateFind::kTemplate},
};
// Kept apart from kFindCalcs so that the action can be written between the two.
const FlaggedCalc kFindTarget[] = {
    {u"Target", 0, Slot::LLMCreateFind::kTarget},
};

// The word "Query" also appears in kQueryActions, where it gives a different constant. Each step
// must therefore be read and written with its own table, although both call the element Action.
constexpr ChoiceWord kFindActions[] = {
    {u"Query", C::FindAction::kFoundSet},
    {u"Data API", C::FindAction::kFoundSetAsJSON},
    {u"None", C::FindAction::kRequestAsJSON},
};

// Script validation

constexpr Word kScripts = u"Scripts";

// The scripts to validate are not calculations, so they have no row here and are handled through
// StepReferenceOptions.
const FlaggedCalc kValidateCalcs[] = {
    {kAccountName, 0, Slot::LLM::kAccount},
    {kModel, 0, Slot::LLM::kModel},
    {u"Instruction", 0, Slot::ValidateScript::kInstruction},
};

// Prompt templates

constexpr Word kModelProvider = u"ModelProvider";
constexpr Word kRequestType = u"RequestType";

// The stored word need not resemble the constant: kOpenAI is written as "ChatGPT", and that is the
// word a document must hold to be read as this choice.
constexpr ChoiceWord kProviders[] = {
    {u"ChatGPT", C::LLMProvider::kOpenAI}, {u"Anthropic", C::LLMProvider::kAnthropic},
    {u"Cohere", C::LLMProvider::kCohere},  {u"Google", C::LLMProvider::kGoogle},
    {u"Custom", C::LLMProvider::kCustom},
};

constexpr ChoiceWord kRequestTypes[] = {
    {u"SQLQuery", C::TemplateType::kSQLQuery},
    {u"FindRequest", C::TemplateType::kFindRequest},
    {u"RAGPromptRequest", C::TemplateType::kRAGPrompt},
};

namespace TemplateFlag = Flag::LLMTemplate;
namespace TemplateSlot = Slot::LLMTemplate;

// A table of one row, so that the name can be written before the provider and the request type,
// and the prompts after them.
const FlaggedCalc kTemplateNameCalc[] = {
    {kTemplateName, 0, TemplateSlot::kName},
};
// The last column ties each prompt to a request type. Two rows carry kSQLQuery, so that type has
// both a query prompt and a natural language prompt, while the other two types have one each.
const FlaggedCalc kTemplatePrompts[] = {
    {u"SQLPrompt", TemplateFlag::kQueryPrompt, TemplateSlot::kQueryPrompt, kText, C::TemplateType::kSQLQuery},
    {u"NaturalLanguagePrompt", TemplateFlag::kNaturalLanguagePrompt, TemplateSlot::kNaturalLanguagePrompt, kText,
     C::TemplateType::kSQLQuery},
    {u"FindRequestPrompt", TemplateFlag::kFindPrompt, TemplateSlot::kFindPrompt, kText, C::TemplateType::kFindRequest},
    {u"RAGPrompt", TemplateFlag::kRAGPrompt, TemplateSlot::kRAGPrompt, kText, C::TemplateType::kRAGPrompt},
};

// The call log

const FlaggedCalc kLogCalcs[] = {
    {u"FileName", Flag::LLMDebugLog::kFileName, Slot::LLMDebugLog::kFileName},
};
// Each row pairs the name of an empty element with a flag, so there is no slot and no value to
// convert.
constexpr PresenceFlag kLogSwitches[] = {
    {u"VerboseMode", Flag::LLMDebugLog::kVerbose},
    {u"TruncateEmbeddingVectorsMode", Flag::LLMDebugLog::kTruncateMessages},
};

// What the writers and readers of the containers share

using Results = XMLIScriptStep::Results;

TF_XML_Result* AppendContainer(XMLScriptStep& writer, TF_XML_Result* step, Word name) {
    return writer.AppendElement(step, name);
}

/// The numeric value of an attribute, as a signed 32-bit number; nothing for an absent or empty one.
bool GetNumberAttribute(const XMLIScriptStep& reader, const TF_XML_Result* element, Word name, int64_t low,
                        int64_t high, int32_t& number) {
    unistring text;
    // On false the caller's number is left untouched, so callers set it to a default before the
    // call.
    if (!reader.GetAttribute(element, name, text)) return false;
    // The limits are applied to the 64-bit value before it is narrowed. With INT32_MAX as the
    // upper limit, 3000000000 becomes 2147483647, where narrowing first would turn it into a
    // negative number.
    number = static_cast<int32_t>(std::clamp<int64_t>(text.StringToNum(), low, high));
    return true;
}

// Writes the element only when the caller's flag is set and returns null otherwise. The flag is
// the caller's because two steps share this code and its slots, each with a flag of its own.
TF_XML_Result* WriteWebScript(XMLScriptStep& writer, TF_XML_Result* container, uint32_t flag) {
    const ScriptStep& step = writer.GetStep();
    if (!step.Has(flag)) return nullptr;
    TF_XML_Result* webScript = writer.AppendElement(container, kWebScript);
    StepXML::WriteFlaggedCalcs(writer, webScript, kWebScriptCalcs);
    TF_XML_Result* parameters = writer.AppendElement(webScript, kWebScriptParameters);
    // Without a data key there is no stored count to ask for, so the parameters element stays
    // empty and has no Count. Reading such an element back stores no count either.
    if (!step.HasDataKey()) return webScript;
    // The cap keeps the slot numbers computed below within the range set aside for parameters. A
    // count of 0 still writes the Count attribute but no parameter elements.
    const int32_t count = std::min(step.GetNumericData<int32_t>(writer.GetItems(), Slot::LLM::kWebViewerParameterCount),
                                   Slot::LLM::kMaxWebViewerParameters);
    writer.SetAttribute(parameters, kCount, unistring::NumToString(count));
    // Every position keeps its element, so that the parameters after an empty one stay where they are.
    for (int32_t n = 1; n <= count; ++n) {
        // Names count from 1 and slots from the first parameter: n = 1 gives P1 in
        // kWebViewerFirstParameter, and n = 3 gives P3 two slots further on.
        const auto slot = static_cast<int16_t>(Slot::LLM::kWebViewerFirstParameter - 1 + n);
        writer.CreateCalcNode(parameters, slot, u"P" + unistring::NumToString(n), true);
    }
    return webScript;
}

// Walks the list twice: once to learn how many elements there are, then again to store them. The
// final count is needed first, because it decides how many slots are filled or emptied.
void ReadWebScriptParameters(XMLIScriptStep& reader, const TF_XML_Result* parameters) {
    ScriptStep& step = reader.GetStep();
    const Results& results = reader.GetResults();
    int32_t listed = 0;
    // Children are counted whatever they are called. Their position and not a name such as P2
    // decides the slot, so the order in the document matters.
    for (const TF_XML_Result* child = results->GetFirstChild(parameters); child; child = results->GetNextPeer(child)) {
        ++listed;
    }
    // Starts at 0 so that, when the attribute is absent, the larger of count and listed is simply
    // the number of elements.
    int32_t count = 0;
    // Every parameter that stands in the list is read, whatever the count says. The slots end at the last 16-bit
    // index, so a larger count would wrap onto other calculations.
    const bool counted =
        GetNumberAttribute(reader, parameters, kCount, INT32_MIN, Slot::LLM::kMaxWebViewerParameters, count);
    // With neither a Count nor any element there is nothing to go by, so the stored count and the
    // parameter slots stay as they are. A Count of 0 is different: it goes on and stores 0.
    if (!counted && listed == 0) return;
    // The larger of the two wins, then the cap applies. Count 2 with four elements gives 4; Count
    // 5 with three gives 5, the last two being emptied; a negative Count with no elements gives 0.
    count = std::min(std::max(count, listed), Slot::LLM::kMaxWebViewerParameters);
    step.SetNumericData<int32_t>(reader.GetItems(), count, Slot::LLM::kWebViewerParameterCount);
    const TF_XML_Result* child = results->GetFirstChild(parameters);
    for (int32_t n = 0; n < count; ++n) {
        // Here n counts from 0, so there is no "- 1" as there is in the writer; both put the first
        // parameter into kWebViewerFirstParameter.
        const auto slot = static_cast<int16_t>(Slot::LLM::kWebViewerFirstParameter + n);
        // The calculation is the element's first child. A position without one gets an empty
        // calculation in its slot instead of being skipped, so that no earlier value remains there
        // and later parameters keep their places.
        if (const TF_XML_Result* calculation = results->GetFirstChild(child)) {
            reader.GetStepCalc(calculation, slot, kText);
        } else {
            (void)step.SetCalculation(reader.GetItems(), KUnknown, Text(), kText, slot);
        }
        // Stays null once the list has run out, while the loop goes on over the positions that
        // Count promises beyond the last element.
        child = child ? results->GetNextPeer(child) : nullptr;
    }
}

// Both steps with a web viewer read through here. Children may come in any order, because each is
// recognised by its name.
void ReadWebScript(XMLIScriptStep& reader, const TF_XML_Result* webScript, uint32_t flag) {
    ForEachChild(reader, webScript, [&](const TF_XML_Result* child) {
        if (IsNamed(child, kWebScriptParameters)) {
            ReadWebScriptParameters(reader, child);
        } else {
            StepXML::ReadFlaggedCalc(reader, child, kWebScriptCalcs);
        }
    });
    // The presence of the element sets the flag, even when it has no children. This mirrors the
    // writer, which creates the element only when the flag is set.
    reader.GetStep().SetFlag(flag, true);
}

// Writes the choice of the tables and right after it the element that belongs to that choice. The
// reader looks only at the next peer, so nothing may be put between the two.
void WriteQueryTables(XMLScriptStep& writer, TF_XML_Result* container) {
    // -1 stands for no stored choice. It has no word in the table, so the function then writes
    // nothing at all instead of a default.
    const int32_t source = StepXML::StoredChoiceOr(writer, Slot::LLMRequest::kTablesSelector, -1);
    const Word word = StepXML::WordOfChoice(kTableSources, source);
    if (word.empty()) return;
    writer.AppendElement(container, kTablesSelectionType, word);
    switch (source) {
        case C::QueryTables::kFromList: ImportExportStepOptions::GenerateStepTables(writer, container); break;
        case C::QueryTables::kByName:
            writer.CreateCalcNode(container, Slot::LLMRequest::kTableNames, kTablesName, false);
            break;
        case C::QueryTables::kDDL: writer.CreateCalcNode(container, Slot::LLMRequest::kDDL, kByDDL, false); break;
        default: break;
    }
}

/// The choice of the tables and, when its element follows it, what that choice names.
void ReadQueryTables(XMLIScriptStep& reader, const TF_XML_Result* choice) {
    // An unknown word gives -1. The step then stores the list as its choice, but source itself
    // stays -1, so the lookup below finds no row and the element that follows is not read.
    const int32_t source = StepXML::ChoiceOfWord(kTableSources, choice->value, -1);
    reader.GetStep().SetListValue(reader.GetItems(), Slot::LLMRequest::kTablesSelector,
                                  source < 0 ? C::QueryTables::kFromList : source);
    const auto named = std::ranges::find(kTableSourceElements, source, &TableSourceElement::source);
    if (named == std::end(kTableSourceElements)) return;
    // Only the immediate neighbour counts. A matching element further along is not taken, and the
    // choice then stands without its tables.
    const TF_XML_Result* next = reader.GetResults()->GetNextPeer(choice);
    if (!next || next->name != named->name) return;
    switch (source) {
        case C::QueryTables::kFromList: ImportExportStepOptions::GetStepTables(reader, next); break;
        case C::QueryTables::kByName: reader.GetStepDetailCalc(next, Slot::LLMRequest::kTableNames, kText); break;
        case C::QueryTables::kDDL: reader.GetStepDetailCalc(next, Slot::LLMRequest::kDDL, kText); break;
        default: break;
    }
}

/// The choice of the options: from a list, which the elements after it give, or as JSON data that follows it.
void ReadQueryOptions(XMLIScriptStep& reader, const TF_XML_Result* choice) {
    ScriptStep& step = reader.GetStep();
    DBCatalogItemList& items = reader.GetItems();
    const int32_t source = StepXML::ChoiceOfWord(kOptionsSources, choice->value, -1);
    // As with the tables, an unknown word stores the list as the choice while source stays -1.
    // Neither branch below is then taken, so Action and Sync are left unread too.
    step.SetListValue(items, Slot::LLMRequest::kOptionsSelector, source < 0 ? C::QueryOptions::kFromList : source);
    const Results& results = reader.GetResults();
    if (source == C::QueryOptions::kFromList) {
        // Looks through all the peers after the choice, not just the next one. The container's own
        // loop has no branch for Action or Sync, so either of them standing before the choice has
        // no effect.
        for (const TF_XML_Result* next = results->GetNextPeer(choice); next; next = results->GetNextPeer(next)) {
            if (IsNamed(next, kAction)) {
                StoreChoiceText(reader, next, kQueryActions, Slot::LLMRequest::kAction, C::QueryAction::kQuery);
            } else if (IsNamed(next, kSync)) {
                // Nothing is stored when the element is absent, so a missing Sync remains distinct
                // from one that says on. GenerateLLMRequestOptions writes no such element.
                step.SetListValue(items, Slot::LLMRequest::kSync, next->value == kSyncOff ? kSyncOffValue : kSyncOn);
            }
        }
    } else if (source == C::QueryOptions::kByJSON) {
        // This flag, and not the stored choice, makes the writer put out OptionsName instead of
        // the action and the tables, so it must be set along with the choice. It is set even if no
        // OptionsName follows.
        step.SetFlag(Flag::LLMRequest::kOptionsByName, true);
        const TF_XML_Result* next = results->GetNextPeer(choice);
        if (next && IsNamed(next, kOptionsName)) {
            reader.GetStepDetailCalc(next, Slot::LLMRequest::kOptions, kText);
        }
    }
}

}  // namespace

TF_XML_Result* ModelStepOptions::GenerateSetLLMAccountOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* container = AppendContainer(writer, step, u"SetLLMAccount");
    StepXML::WriteFlaggedCalcs(writer, container, kAccountCalcs);
    return container;
}

// The misspelt name has no row in the table and is handled first. It fills the same slot as the
// correct one, so if a document holds both, the later one is stored last.
void ModelStepOptions::GetSetLLMAccountOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        if (IsNamed(child, kAccountNameMisspelt)) {
            reader.GetStepDetailCalc(child, Slot::LLMAccount::kName, kText);
        } else {
            StepXML::ReadFlaggedCalc(reader, child, kAccountCalcs);
        }
    });
}

TF_XML_Result* ModelStepOptions::GenerateCfgRAGAccountOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* container = AppendContainer(writer, step, u"ConfigureRAGAccount");
    StepXML::WriteFlaggedCalcs(writer, container, kRAGAccountCalcs);
    return container;
}

// Goes by the table alone; the misspelt account name is accepted only by the other account step.
void ModelStepOptions::GetCfgRAGAccountOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    StepXML::ReadFlaggedCalcs(reader, element, kRAGAccountCalcs);
}

// The order of the elements is part of the format: the reader finds OptionsName and the tables'
// element only directly after their choices, and the action only somewhere after the choice of the
// options.
TF_XML_Result* ModelStepOptions::GenerateLLMRequestOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& options = writer.GetStep();
    TF_XML_Result* container = AppendContainer(writer, step, u"PerformSQLQuerybyNaturalLanguage");
    StepXML::WriteFlaggedCalcs(writer, container, kQueryCalcs);
    AppendChoiceText(writer, container, kOptionsSelectionType, kOptionsSources,
                     StepXML::StoredChoiceOr(writer, Slot::LLMRequest::kOptionsSelector, C::QueryOptions::kFromList));
    // The options as JSON replace the action and the tables, so the two branches never both appear
    // in one container.
    if (options.Has(Flag::LLMRequest::kOptionsByName)) {
        writer.CreateCalcNode(container, Slot::LLMRequest::kOptions, kOptionsName, false);
    } else {
        const int32_t action = StepXML::StoredChoiceOr(writer, Slot::LLMRequest::kAction, C::QueryAction::kQuery);
        AppendChoiceText(writer, container, kAction, kQueryActions, action,
                         StepXML::WordOfChoice(kQueryActions, C::QueryAction::kQuery));
        // With no action there is nothing to ask of any table, so the tables are left out even if
        // a choice of them is stored.
        if (action != C::QueryAction::kNone) WriteQueryTables(writer, container);
    }
    WriteWebScript(writer, container, Flag::LLMRequest::kWebViewerCallback);
    return container;
}

// Each child goes to the first handler that takes it, and a true result ends the turn. TablesName,
// OptionsName, Action and the like match nothing here: they are reached from the choice that
// stands before them.
void ModelStepOptions::GetLLMRequestOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        if (StepXML::ReadFlaggedCalc(reader, child, kQueryCalcs)) return;
        if (StepXML::ReadFlaggedCalc(reader, child, kQueryContext)) return;
        if (IsNamed(child, kTablesSelectionType)) {
            ReadQueryTables(reader, child);
        } else if (IsNamed(child, kOptionsSelectionType)) {
            ReadQueryOptions(reader, child);
        } else if (IsNamed(child, kWebScript)) {
            ReadWebScript(reader, child, Flag::LLMRequest::kWebViewerCallback);
        }
    });
}

// Alternates between tables and single elements to keep a fixed order: leading calculations,
// messages, sliding window, tool calls, trailing calculations and last the web viewer.
TF_XML_Result* ModelStepOptions::GenerateLLMRequestWithToolsOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* container = AppendContainer(writer, step, u"LLMRequestWithTools");
    StepXML::WriteFlaggedCalcs(writer, container, kToolsLeadingCalcs);
    GenerateStepLLMRequestWithToolsMessagesField(writer, container);
    const ScriptStep& options = writer.GetStep();
    if (options.Has(ToolFlag::kSlidingWindow)) {
        TF_XML_Result* window = writer.CreateTextNode(container, Tools::kSlidingWindowVariable, kSlidingWindowVariable);
        // The attribute comes from numeric data, which is asked for only when the step has a data
        // key. Otherwise the element carries the variable's name alone.
        if (options.HasDataKey()) {
            const auto include = options.GetNumericData<int32_t>(writer.GetItems(), Tools::kIncludeToolCalls);
            writer.SetAttribute(window, kIncludeToolCalls, unistring::NumToString(include));
        }
    }
    // Stands outside the test for the sliding window because the table also holds the tool
    // definitions, which have a flag of their own and may be present without a window.
    StepXML::WriteFlaggedCalcs(writer, container, kToolsWindowCalcs);
    GenerateStepLLMRequestWithToolsToolCallsField(writer, container);
    StepXML::WriteFlaggedCalcs(writer, container, kToolsTrailingCalcs);
    WriteWebScript(writer, container, ToolFlag::kWebViewerCallback);
    return container;
}

// Ties the messages field to the shared field writer, so that its place in the container is
// decided by the caller and its flag and slots by kMessagesField.
TF_XML_Result* ModelStepOptions::GenerateStepLLMRequestWithToolsMessagesField(XMLScriptStep& writer,
                                                                              TF_XML_Result* container) {
    return StepXML::WriteContainerField(writer, container, kMessagesField);
}

TF_XML_Result* ModelStepOptions::GenerateStepLLMRequestWithToolsToolCallsField(XMLScriptStep& writer,
                                                                               TF_XML_Result* container) {
    return StepXML::WriteContainerField(writer, container, kToolCallsField);
}

// The three tables and the two fields have no element name in common, so the order in which they
// are tried does not change the result.
void ModelStepOptions::GetLLMRequestWithToolsOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ScriptStep& step = reader.GetStep();
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        if (StepXML::ReadFlaggedCalc(reader, child, kToolsLeadingCalcs)) return;
        if (StepXML::ReadFlaggedCalc(reader, child, kToolsWindowCalcs)) return;
        if (StepXML::ReadFlaggedCalc(reader, child, kToolsTrailingCalcs)) return;
        if (StepXML::ReadTypedField(reader, child, kToolsFields)) return;
        if (IsNamed(child, kSlidingWindowVariable)) {
            step.SetTextData(reader.GetItems(), child->value, Tools::kSlidingWindowVariable);
            // The element alone turns the window on, even with an empty variable name.
            step.SetFlag(ToolFlag::kSlidingWindow, true);
            int32_t include = 0;
            // The limits are the full 32-bit range, so the clamp only guards the narrowing.
            // Without the attribute nothing is stored, and the 0 above is not written over an
            // existing value.
            if (GetNumberAttribute(reader, child, kIncludeToolCalls, INT32_MIN, INT32_MAX, include)) {
                step.SetNumericData<int32_t>(reader.GetItems(), include, Tools::kIncludeToolCalls);
            }
        } else if (IsNamed(child, kWebScript)) {
            ReadWebScript(reader, child, ToolFlag::kWebViewerCallback);
        }
    });
}

TF_XML_Result* ModelStepOptions::GenerateLLMCreateFindOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* container = AppendContainer(writer, step, u"LLMCreateFind");
    StepXML::WriteFlaggedCalcs(writer, container, kFindCalcs);
    // An unset action is written as kFoundSet, the same choice that the reader passes as its
    // fallback, so both directions agree on the default.
    AppendChoiceText(writer, container, kAction, kFindActions,
                     StepXML::StoredChoiceOr(writer, Slot::LLMCreateFind::kAction, C::FindAction::kFoundSet),
                     StepXML::WordOfChoice(kFindActions, C::FindAction::kFoundSet));
    StepXML::WriteFlaggedCalcs(writer, container, kFindTarget);
    return container;
}

// No element here depends on its neighbours, so unlike the natural language query this container
// can be read in any order.
void ModelStepOptions::GetLLMCreateFindOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        if (StepXML::ReadFlaggedCalc(reader, child, kFindCalcs)) return;
        if (StepXML::ReadFlaggedCalc(reader, child, kFindTarget)) return;
        if (IsNamed(child, kAction)) {
            StoreChoiceText(reader, child, kFindActions, Slot::LLMCreateFind::kAction, C::FindAction::kFoundSet);
        }
    });
}

TF_XML_Result* ModelStepOptions::GenerateValidateScriptOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* container = AppendContainer(writer, step, u"ValidateScript");
    StepXML::WriteFlaggedCalcs(writer, container, kValidateCalcs);
    // The list of scripts is written by the code for step references, which also reads it back, so
    // the format of its entries is not settled here.
    StepReferenceOptions::GenerateStepScripts(writer, container);
    return container;
}

void ModelStepOptions::GetValidateScriptOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        if (StepXML::ReadFlaggedCalc(reader, child, kValidateCalcs)) return;
        // Only an element named Scripts is handed on; other names that the table does not know are
        // ignored.
        if (IsNamed(child, kScripts)) StepReferenceOptions::GetStepScripts(reader, child);
    });
}

TF_XML_Result* ModelStepOptions::GenerateConfigureLLMTemplateOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* container = AppendContainer(writer, step, u"ConfigurePromptTemplate");
    StepXML::WriteFlaggedCalcs(writer, container, kTemplateNameCalc);
    AppendChoiceText(writer, container, kModelProvider, kProviders,
                     StepXML::StoredChoiceOr(writer, TemplateSlot::kProvider, C::LLMProvider::kOpenAI));
    // Kept in a variable because it is used twice: its word is written as RequestType, and it is
    // passed with the prompts to match the type in each row. Both uses must see the same default
    // of kSQLQuery.
    const int32_t type = StepXML::StoredChoiceOr(writer, TemplateSlot::kRequestType, C::TemplateType::kSQLQuery);
    AppendChoiceText(writer, container, kRequestType, kRequestTypes, type);
    StepXML::WriteFlaggedCalcs(writer, container, kTemplatePrompts, type);
    return container;
}

// The request type is not passed on when prompts are read, so RequestType need not come before
// them in the document.
void ModelStepOptions::GetConfigureLLMTemplateOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        if (StepXML::ReadFlaggedCalc(reader, child, kTemplateNameCalc)) return;
        if (StepXML::ReadFlaggedCalc(reader, child, kTemplatePrompts)) return;
        if (IsNamed(child, kModelProvider)) {
            StoreChoiceText(reader, child, kProviders, TemplateSlot::kProvider, C::LLMProvider::kOpenAI);
        } else if (IsNamed(child, kRequestType)) {
            StoreChoiceText(reader, child, kRequestTypes, TemplateSlot::kRequestType, C::TemplateType::kSQLQuery);
        }
    });
}

TF_XML_Result* ModelStepOptions::GenerateLLMDebugLogOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* container = AppendContainer(writer, step, u"LLMDebugLog");
    StepXML::WriteFlaggedCalcs(writer, container, kLogCalcs);
    // The switches follow the file name as empty elements. One that is off is recognised by its
    // absence, not by a value.
    StepXML::WritePresenceFlags(writer, container, kLogSwitches);
    return container;
}

void ModelStepOptions::GetLLMDebugLogOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        // A child is tried as a switch only if the table of calculations did not take it; one that
        // matches neither is passed over.
        if (!StepXML::ReadFlaggedCalc(reader, child, kLogCalcs)) StepXML::ReadPresenceFlag(reader, child, kLogSwitches);
    });
}

}  // namespace Zelto
