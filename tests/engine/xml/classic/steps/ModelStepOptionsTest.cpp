// The containers of the AI steps, copied into another file and read from hand-written documents.

#include <functional>
#include <string>
#include <vector>

#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

#include "StepXMLFixture.h"

namespace Zelto::Test {
namespace {

using S = StepId;
namespace C = StepChoice;
namespace Flag = StepFlag;
namespace Slot = StepSlot;

// The formula goes in raw, without escaping or a CDATA section, so it must hold no markup
// characters of its own. Calc("P1", "\"a\"") gives an element P1 whose Calculation child holds "a"
// with its quotes. The writer under test does use CDATA, which is why expected output in these
// tests looks different from input built here.
std::string Calc(const std::string& name, const std::string& formula) {
    return "<" + name + "><Calculation>" + formula + "</Calculation></" + name + ">";
}

using ModelStepOptionsTest = StepFieldTest;

using Value = std::pair<int16_t, int32_t>;

/// A variable as a field reference: its slot, the text slot of its name, and the name.
struct Variable {
    int16_t field;
    // Field references and texts are stored apart, so this number may equal the field slot: the
    // semantic search row passes kResultTarget for both, while the tools row needs kMessages and
    // kMessagesVariable.
    int16_t text;
    const char16_t* name;
};

/// One step with every option that its container writes in that configuration.
struct ModelCase {
    StepId id;
    // Option bits joined with OR and set in one call. They have to agree with the slots listed
    // below, since an option whose bit and data disagree may not come back as it was stored.
    uint32_t flags;
    // Slots only. The formula is made from the number, so slot 5 receives the text "c5" in quotes.
    std::vector<int16_t> calcs;
    // Pairs of slot and chosen value. The default initializers from here down let a row stop after
    // its last non-empty list; an empty pair of braces only holds a place for a later one.
    std::vector<Value> lists = {};
    std::vector<Value> numbers = {};
    // Slots that receive the fixture's mField and must come back as mOtherField.
    std::vector<int16_t> fields = {};
    std::vector<Variable> variables = {};
};

// Round trip in three stages: a step is filled from its row, written from the source file and read
// into the other one, then written and read there once more. A step kind has several rows where
// its selectors exclude one another, such as the query with options by JSON, with a DDL, and with
// no action.
TEST_F(ModelStepOptionsTest, EveryContainerComesBackWithAllItHolds) {
    namespace Query = Slot::LLMRequest;
    namespace QueryFlag = Flag::LLMRequest;
    namespace Tools = Slot::LLMRequestWithTools;
    namespace ToolFlag = Flag::LLMRequestWithTools;
    namespace Search = Slot::LLMSemanticSearch;
    namespace SearchFlag = Flag::LLMSemanticSearch;
    namespace RAG = Slot::RAGSpace;
    namespace RAGFlag = Flag::RAGSpace;
    namespace Train = Slot::LLMTrain;
    namespace TrainFlag = Flag::LLMTrain;
    namespace FoundSet = Flag::LLMFoundSet;
    namespace Template = Slot::LLMTemplate;
    // Web viewer parameters take consecutive slots from this one. The first query row therefore
    // lists web and web + 1 beside a parameter count of 2, and the tools row lists web alone
    // beside a count of 1.
    const int16_t web = Slot::LLM::kWebViewerFirstParameter;
    // Members are positional: id, flags, formulas, list values, numbers, fields, variables. A new
    // row must name just what its container writes for the chosen selectors, because data that the
    // writer skips would be in the source step but not in the pasted one, and the comparison would
    // fail.
    const std::vector<ModelCase> cases = {
        {S::kSetLLMAccount, 0, {1, 2, 3}},
        {S::kConfigureRAGAccount, 0, {1, 2, 3}},
        {S::kLLMRequest,
         QueryFlag::kParameters | QueryFlag::kTemplate | QueryFlag::kWebViewerCallback,
         {1, 2, Query::kParameters, Query::kPrompt, Query::kTemplate, Query::kTableNames, 20, 21, web, web + 1},
         {{Query::kOptionsSelector, C::QueryOptions::kFromList},
          {Query::kAction, C::QueryAction::kEmail},
          {Query::kTablesSelector, C::QueryTables::kByName}},
         {{Slot::LLM::kWebViewerParameterCount, 2}}},
        {S::kLLMRequest,
         QueryFlag::kOptionsByName,
         {1, 2, Query::kPrompt, Query::kOptions},
         {{Query::kOptionsSelector, C::QueryOptions::kByJSON}}},
        {S::kLLMRequest,
         0,
         {1, Query::kDDL},
         {{Query::kOptionsSelector, C::QueryOptions::kFromList},
          {Query::kAction, C::QueryAction::kGetSQL},
          {Query::kTablesSelector, C::QueryTables::kDDL}}},
        {S::kLLMRequest,
         0,
         {1},
         {{Query::kOptionsSelector, C::QueryOptions::kFromList}, {Query::kAction, C::QueryAction::kNone}}},
        // Its "Set" element, as every "Set", also marks the step as a switch.
        {S::kLLMRequestWithTools,
         StepFlag::kHasSwitch | ToolFlag::kInstructions | ToolFlag::kMessages | ToolFlag::kSlidingWindow |
             ToolFlag::kToolDefinitions | ToolFlag::kToolCallTarget | ToolFlag::kTemperature | ToolFlag::kParameters |
             ToolFlag::kWebViewerCallback,
         {1, 2, Tools::kPrompt, Tools::kInstructions, Tools::kSlidingWindowCount, Tools::kSlidingWindowRepetition,
          Tools::kToolDefinitions, Tools::kTemperature, Tools::kParameters, 20, web},
         {},
         {{Slot::LLM::kWebViewerParameterCount, 1}, {Tools::kIncludeToolCalls, 1}},
         {Tools::kToolCallTarget},
         {{Tools::kMessages, Tools::kMessagesVariable, u"$messages"}}},
        {S::kLLMCreateFind,
         Flag::LLMCreateFind::kParameters | Flag::LLMCreateFind::kTemplate,
         {1, 2, 3, 5, 6, 7},
         {{Slot::LLMCreateFind::kAction, C::FindAction::kFoundSetAsJSON}}},
        {S::kValidateScript, 0, {1, 2, Slot::ValidateScript::kInstruction}},
        {S::kConfigureLLMTemplate,
         Flag::LLMTemplate::kQueryPrompt | Flag::LLMTemplate::kNaturalLanguagePrompt,
         {Template::kName, Template::kQueryPrompt, Template::kNaturalLanguagePrompt},
         {{Template::kProvider, C::LLMProvider::kGoogle}, {Template::kRequestType, C::TemplateType::kSQLQuery}}},
        {S::kConfigureLLMTemplate,
         Flag::LLMTemplate::kRAGPrompt,
         {Template::kName, Template::kRAGPrompt},
         {{Template::kProvider, C::LLMProvider::kCustom}, {Template::kRequestType, C::TemplateType::kRAGPrompt}}},
        {S::kLLMDebugLog, Flag::LLMDebugLog::kFileName | Flag::LLMDebugLog::kVerbose, {1}},
        {S::kLLMEmbedding, Flag::LLMEmbedding::kParameters, {1, 2, 3, 5}},
        {S::kInsertImageCaption, 0, {1, 2, 3}},
        {S::kLLMBulkEmbedding,
         FoundSet::kSourceField | FoundSet::kOverwrite | FoundSet::kContinueOnError | FoundSet::kShowSummary |
             FoundSet::kParameters,
         {1, 2, 4},
         {},
         {},
         {3}},
        {S::kInsertImageCaptionInFoundSet, FoundSet::kSourceField | FoundSet::kContinueOnError, {1, 2}, {}, {}, {3}},
        {S::kLLMSemanticSearch,
         SearchFlag::kSource | SearchFlag::kCount | SearchFlag::kThreshold | SearchFlag::kRecords |
             SearchFlag::kParameters | SearchFlag::kResultTarget,
         {1, Search::kText, Search::kCount, Search::kModel, Search::kThreshold, Search::kParameters},
         {{Search::kSource, C::SearchSource::kText},
          {Search::kCondition, C::SearchCondition::kGreaterOrEqual},
          {Search::kRecords, C::SearchRecords::kFoundSet}},
         {},
         {},
         {{Search::kResultTarget, Search::kResultTarget, u"$found"}}},
        {S::kLLMSemanticSearch,
         SearchFlag::kSource | SearchFlag::kResultTarget,
         {Search::kVector},
         {{Search::kSource, C::SearchSource::kVector}},
         {},
         {Search::kResultTarget}},
        {S::kRAGSpace,
         RAGFlag::kResponseTarget | RAGFlag::kTokensPerTextChunk,
         {1, RAG::kSpaceID, RAG::kInputText, RAG::kTokensPerTextChunk},
         {{RAG::kAction, C::RAGAction::kAdd}, {RAG::kDataSource, C::RAGSource::kText}},
         {},
         {RAG::kResponseTarget}},
        {S::kRAGSpace,
         RAGFlag::kParameters,
         {1, RAG::kSpaceID, RAG::kParameters},
         {{RAG::kAction, C::RAGAction::kRemove}}},
        {S::kRAGSpace,
         RAGFlag::kParameters | RAGFlag::kTemplate | RAGFlag::kStream,
         {1, RAG::kSpaceID, RAG::kPrompt, RAG::kAIAccount, RAG::kModel, RAG::kTemplate, RAG::kParameters},
         {{RAG::kAction, C::RAGAction::kPrompt}}},
        {S::kFineTuneLLM,
         Flag::FineTuneLLM::kParameters | Flag::FineTuneLLM::kTrainingField,
         {1, 2, Slot::FineTuneLLM::kParameters},
         {{Slot::FineTuneLLM::kDataSource, C::FineTuneSource::kTable}},
         {},
         {Slot::FineTuneLLM::kTrainingField}},
        {S::kFineTuneLLM,
         Flag::FineTuneLLM::kFromFile,
         {1, 2},
         {{Slot::FineTuneLLM::kDataSource, C::FineTuneSource::kFile}}},
        {S::kSaveRecordsAsJSONL, StepFlag::kField, {}, {}, {}, {Slot::kMain}},
        {S::kSaveRecordsAsJSONL,
         Flag::SaveRecordsAsJSONL::kFineTuneFormat,
         {Slot::SaveRecordsAsJSONL::kSystemPrompt, Slot::SaveRecordsAsJSONL::kUserPrompt,
          Slot::SaveRecordsAsJSONL::kAssistantPrompt}},
        {S::kLLMTrain,
         TrainFlag::kVectorField | TrainFlag::kTargetField | TrainFlag::kParameters | TrainFlag::kSkipEmptyRecords,
         {Train::kModelName, Train::kParameters},
         {{Train::kAction, C::TrainAction::kSave}, {Train::kAlgorithm, C::TrainAlgorithm::kRandomForest}},
         {},
         {Train::kVectorField, Train::kTargetField}},
    };
    for (const ModelCase& c : cases) {
        ScriptStep& step = AddStep(c.id, false);
        step.SetFlag(c.flags, true);
        // Text that differs by slot makes a mix-up visible: if the reader put the formula of slot
        // 2 into slot 3, the comparison would find "c2" where "c3" belongs.
        for (const int16_t slot : c.calcs) SetFormula(step, slot, u"\"c" + unistring::NumToString(slot) + u"\"");
        for (const auto& [slot, value] : c.lists) step.SetListValue(*mList, slot, value);
        // The argument order differs from SetListValue above: here the value comes before the
        // slot. Both are plain integers, so swapping them would still compile.
        for (const auto& [slot, value] : c.numbers) step.SetNumericData<int32_t>(*mList, value, slot);
        for (const int16_t slot : c.fields) step.SetFieldSpec(*mList, mField, slot);
        for (const Variable& variable : c.variables) {
            // A variable target needs two entries: the marker that says the reference is a
            // variable, and the name as text in its own slot.
            step.SetFieldSpec(*mList, DBFieldSpec::Variable(), variable.field);
            step.SetTextData(*mList, variable.name, variable.text);
        }
        const std::string written = Write(step);
        const ScriptStep& pasted = Read(written);
        // Both sides are reduced to their stored form, each through its own file, before they are
        // compared. The written document is the failure message, as it shows whether the writer or
        // the reader lost something.
        EXPECT_EQ(StoredPasted(pasted), Stored(step)) << written;
        // The field is checked by itself because its expected value changes on the way: the source
        // step refers to mField, and the copy has to refer to the matching field of the other
        // file.
        for (const int16_t slot : c.fields) EXPECT_EQ(pasted.GetFieldSpec(Pasted(), slot), mOtherField) << written;
        for (const Variable& variable : c.variables) {
            // Unlike a real field, the variable marker belongs to no file, so the same value is
            // expected on both sides.
            EXPECT_EQ(pasted.GetFieldSpec(Pasted(), variable.field), DBFieldSpec::Variable()) << written;
        }
        // Written again from the other file, with its own keys, the step reads back the same.
        const std::string again = WritePasted(pasted);
        // The second document is compared with itself after another pass and not with the first
        // one, since the ids in it come from the other file.
        EXPECT_EQ(WritePasted(Read(again)), again);
    }
}

// Each step here is given more data than its choices allow, and the exact text of its container
// shows what the writer dropped. The expected strings also fix the order of the elements, so
// moving one in the writer breaks this test even when the content is the same.
TEST_F(ModelStepOptionsTest, WhatAContainerLeavesOutByItsChoices) {
    namespace Query = Slot::LLMRequest;
    // Options given as JSON leave out the action and the tables.
    ScriptStep& json = AddStep(S::kLLMRequest, false);
    json.SetFlag(Flag::LLMRequest::kOptionsByName, true);
    json.SetListValue(*mList, Query::kOptionsSelector, C::QueryOptions::kByJSON);
    // This and the table choice are valid values, set on purpose: their absence from the expected
    // text shows that the options selector decides, not missing data.
    json.SetListValue(*mList, Query::kAction, C::QueryAction::kEmail);
    json.SetListValue(*mList, Query::kTablesSelector, C::QueryTables::kByName);
    SetFormula(json, Query::kOptions, u"\"{}\"");
    SetFormula(json, Query::kPrompt, u"\"How many?\"");
    // The prompt comes before the options although it was set after them; the order is the
    // writer's and does not follow the calls.
    EXPECT_EQ(ElementNamed(Write(json), "PerformSQLQuerybyNaturalLanguage"),
              "<PerformSQLQuerybyNaturalLanguage><PromptMessage><Calculation><![CDATA[\"How many?\"]]></Calculation>"
              "</PromptMessage><OptionsSelectionType>By JSON data</OptionsSelectionType><OptionsName><Calculation><!["
              "CDATA[\"{}\"]]></Calculation></OptionsName></PerformSQLQuerybyNaturalLanguage>");

    // Tables outside the three choices are left out, and so is their choice.
    ScriptStep& odd = AddStep(S::kLLMRequest, false);
    // None of the three numbers is a named choice, and each falls back in its own way: 7 leaves an
    // empty options word, 12 becomes the action Query, and 9 drops the table element. The action
    // still appears, so an unknown options selector does not suppress it as the JSON choice does.
    odd.SetListValue(*mList, Query::kOptionsSelector, 7);
    odd.SetListValue(*mList, Query::kAction, 12);
    odd.SetListValue(*mList, Query::kTablesSelector, 9);
    EXPECT_EQ(ElementNamed(Write(odd), "PerformSQLQuerybyNaturalLanguage"),
              "<PerformSQLQuerybyNaturalLanguage><OptionsSelectionType></OptionsSelectionType><Action>Query</Action>"
              "</PerformSQLQuerybyNaturalLanguage>");

    // A template asked for a find writes only its find prompt; a provider without a word writes none.
    ScriptStep& find = AddStep(S::kConfigureLLMTemplate, false);
    // Both prompts are flagged and both have a formula. The request type set below picks the find
    // prompt, so the "sql" text must not reach the document.
    find.SetFlag(Flag::LLMTemplate::kQueryPrompt | Flag::LLMTemplate::kFindPrompt, true);
    // This provider has no word, yet its element is still written, just empty.
    find.SetListValue(*mList, Slot::LLMTemplate::kProvider, C::LLMProvider::kAFM);
    find.SetListValue(*mList, Slot::LLMTemplate::kRequestType, C::TemplateType::kFindRequest);
    SetFormula(find, Slot::LLMTemplate::kQueryPrompt, u"\"sql\"");
    SetFormula(find, Slot::LLMTemplate::kFindPrompt, u"\"find\"");
    EXPECT_EQ(ElementNamed(Write(find), "ConfigurePromptTemplate"),
              "<ConfigurePromptTemplate><ModelProvider></ModelProvider><RequestType>FindRequest</RequestType>"
              "<FindRequestPrompt><Calculation><![CDATA[\"find\"]]></Calculation></FindRequestPrompt>"
              "</ConfigurePromptTemplate>");

    // A retrieval space that removes writes its parameters and nothing of adding or prompting.
    ScriptStep& remove = AddStep(S::kRAGSpace, false);
    // The response target has both its flag and a field here, so its absence below can only come
    // from the Remove action. The input text gets a formula for the same purpose.
    remove.SetFlag(Flag::RAGSpace::kParameters | Flag::RAGSpace::kResponseTarget, true);
    remove.SetListValue(*mList, Slot::RAGSpace::kAction, C::RAGAction::kRemove);
    remove.SetFieldSpec(*mList, mField, Slot::RAGSpace::kResponseTarget);
    SetFormula(remove, Slot::RAGSpace::kParameters, u"\"p\"");
    SetFormula(remove, Slot::RAGSpace::kInputText, u"\"text\"");
    EXPECT_EQ(ElementNamed(Write(remove), "RAGSpace"),
              "<RAGSpace><RAGSpaceAction>Remove</RAGSpaceAction><Parameters><Calculation><![CDATA[\"p\"]]>"
              "</Calculation></Parameters></RAGSpace>");

    // Captions across the found set show no summary, and a caption takes no parameters.
    ScriptStep& captions = AddStep(S::kInsertImageCaptionInFoundSet, false);
    // The container is the one that bulk embedding uses, but the summary flag counts only there.
    // Overwrite shows how such a flag is written: an empty element whose presence is the whole
    // message.
    captions.SetFlag(Flag::LLMFoundSet::kShowSummary | Flag::LLMFoundSet::kOverwrite, true);
    EXPECT_EQ(ElementNamed(Write(captions), "LLMBulkEmbedding"),
              "<LLMBulkEmbedding><Overwrite></Overwrite></LLMBulkEmbedding>");
    ScriptStep& caption = AddStep(S::kInsertImageCaption, false);
    // Flag and formula are both set, so the empty container proves that the step kind, not a lack
    // of data, leaves the parameters out. The kLLMEmbedding row in the first test has the same
    // flag and does write them.
    caption.SetFlag(Flag::LLMEmbedding::kParameters, true);
    SetFormula(caption, Slot::LLMEmbedding::kParameters, u"\"p\"");
    EXPECT_EQ(ElementNamed(Write(caption), "LLMEmbedding"), "<LLMEmbedding></LLMEmbedding>");

    // Training always names its one algorithm.
    ScriptStep& train = AddStep(S::kLLMTrain, false);
    // Action 9 and algorithm 3 are not named choices. The writer answers with the training action
    // and the forest algorithm instead of empty words, unlike the provider and the options
    // selector above.
    train.SetListValue(*mList, Slot::LLMTrain::kAction, 9);
    train.SetListValue(*mList, Slot::LLMTrain::kAlgorithm, 3);
    EXPECT_EQ(ElementNamed(Write(train), "LLMTrain"),
              "<LLMTrain><LLMTrainAction>LLMTrainTrainModel</LLMTrainAction><LLMAlgorithm>LLMTrainAlgForest"
              "</LLMAlgorithm></LLMTrain>");
}

// A parameter is known by its position, so gaps must survive. The document declares three
// parameters but gives one; the count stays 3, and writing fills in P2 and P3 as empty formulas.
// Shortening the list to the one that is present would change the number of arguments.
TEST_F(ModelStepOptionsTest, WebViewerParametersKeepTheirPlaces) {
    namespace LLM = Slot::LLM;
    const std::string document =
        StepDocument(214, "<PerformSQLQuerybyNaturalLanguage><WebScript>" + Calc("ObjectName", "\"viewer\"") +
                              "<WebScriptParameters Count=\"3\">" + Calc("P1", "\"a\"") +
                              "</WebScriptParameters></WebScript>"
                              "</PerformSQLQuerybyNaturalLanguage>");
    const ScriptStep& step = Read(document);
    // Reading the group sets the callback flag, and the writer needs that mark to give the group
    // back when the step is written below.
    EXPECT_TRUE(step.Has(Flag::LLMRequest::kWebViewerCallback));
    const StoredStep stored = StoredPasted(step);
    EXPECT_EQ(stored.numbers.at(LLM::kWebViewerParameterCount), 3);
    EXPECT_EQ(stored.calculations.at(LLM::kWebViewerFirstParameter), "\"a\"");
    const std::string written = WritePasted(step);
    // Only this part is searched for, so the test does not depend on the rest of the step's
    // document. P1 returns in a CDATA section although it was read as plain text.
    EXPECT_NE(written.find("<WebScriptParameters Count=\"3\"><P1><Calculation><![CDATA[\"a\"]]></Calculation></P1>"
                           "<P2><Calculation></Calculation></P2><P3><Calculation></Calculation></P3>"
                           "</WebScriptParameters>"),
              std::string::npos)
        << written;

    // No count reads no parameter; a count of 0 stores 0; both still mark the group.
    for (const auto& [parameters, count] :
         {std::pair<const char*, int64_t>{"<WebScriptParameters Count=\"0\"/>", 0}, {"<WebScriptParameters/>", -1}}) {
        // This document gives neither an object nor a function name, so the flag checked below
        // comes from the WebScript element itself.
        const ScriptStep& empty = Read(StepDocument(
            220, std::string("<LLMRequestWithTools><WebScript>") + parameters + "</WebScript></LLMRequestWithTools>"));
        EXPECT_TRUE(empty.Has(Flag::LLMRequestWithTools::kWebViewerCallback));
        // The -1 is no stored value; it marks the case where nothing may be stored. Count 0 makes
        // the comparison true and expects an entry, -1 makes it false and expects none.
        EXPECT_EQ(empty.HasNumericData(Pasted(), LLM::kWebViewerParameterCount), count >= 0) << parameters;
    }
}

// The opposite mismatch to the test before: more parameters stand in the list than its count says.
// Taken together, the larger number wins: a count of 3 with one parameter gives 3, a count of 1
// with two parameters gives 2, and no count with two parameters also gives 2.
TEST_F(ModelStepOptionsTest, EveryWebViewerParameterThatStandsInTheListIsRead) {
    namespace LLM = Slot::LLM;
    // The attribute text starts with a space because it is joined straight to the element's name;
    // the empty string gives the element without a count.
    for (const std::string count : {" Count=\"1\"", ""}) {
        const ScriptStep& step = Read(StepDocument(
            220, "<LLMRequestWithTools><WebScript><WebScriptParameters" + count + ">" + Calc("P1", "\"a\"") +
                     Calc("P2", "\"b\"") + "</WebScriptParameters></WebScript></LLMRequestWithTools>"));
        const StoredStep stored = StoredPasted(step);
        EXPECT_EQ(stored.numbers.at(LLM::kWebViewerParameterCount), 2) << count;
        // P2 belongs one slot after the first parameter. Trusting the count of 1 would have lost
        // it.
        EXPECT_EQ(stored.calculations.at(LLM::kWebViewerFirstParameter + 1), "\"b\"") << count;
    }
}

TEST_F(ModelStepOptionsTest, AHugeWebViewerParameterCountStopsAtTheLastSlot) {
    // A count past the 16-bit slots would run on for billions of parameters and wrap onto the viewer's names.
    namespace LLM = Slot::LLM;
    // The count is the largest int32_t, so it parses as a valid number and only the limit on slots
    // can stop it. The two names stand before the parameters: a slot number that wrapped around
    // would be written later and replace them.
    const ScriptStep& step =
        Read(StepDocument(220, "<LLMRequestWithTools><WebScript>" + Calc("ObjectName", "\"viewer\"") +
                                   Calc("FunctionName", "\"draw\"") + "<WebScriptParameters Count=\"2147483647\">" +
                                   Calc("P1", "\"one\"") + "</WebScriptParameters></WebScript></LLMRequestWithTools>"));
    // The stored number is the cut one, not the one in the document, so a later write loops no
    // further than the slots reach.
    EXPECT_EQ(step.GetNumericData<int32_t>(Pasted(), LLM::kWebViewerParameterCount), 32738);
    // Fixing the constant as well catches a change to the slot layout that would move the limit
    // and the reader together.
    EXPECT_EQ(LLM::kMaxWebViewerParameters, 32738);
    const StoredStep stored = StoredPasted(step);
    // These two would be the first casualties of a wrapped slot number, and the parameter below
    // shows that cutting the count does not discard what was really given.
    EXPECT_EQ(stored.calculations.at(LLM::kWebViewerName), "\"viewer\"");
    EXPECT_EQ(stored.calculations.at(LLM::kWebViewerFunction), "\"draw\"");
    EXPECT_EQ(stored.calculations.at(LLM::kWebViewerFirstParameter), "\"one\"");
}

// Covers input that the writer would not produce: old spellings, unknown words, elements in an
// unusual order, missing text. Each row pairs a document with the check of what the reader made of
// it, so a new reading rule needs one more row and no new test.
TEST_F(ModelStepOptionsTest, HandWrittenContainersAreReadByTheirOwnRules) {
    namespace Query = Slot::LLMRequest;
    namespace Tools = Slot::LLMRequestWithTools;
    namespace Search = Slot::LLMSemanticSearch;
    struct Case {
        // The numeric id of the step as it stands in the document. It must fit the container in
        // children, since the containers differ by step.
        int id;
        std::string children;
        // Receives the step twice: the live one for flags and field references, and its stored
        // form for list values, formulas and texts. Lambdas that call Pasted() have to capture
        // this.
        std::function<void(const ScriptStep&, const StoredStep&)> check;
    };
    const std::vector<Case> cases = {
        // Older documents misspell the account's container and its name.
        {212, "<SetLLMAccout>" + Calc("AccoutName", "\"main\"") + "</SetLLMAccout>",
         [](const ScriptStep&, const StoredStep& s) { EXPECT_EQ(s.calculations.at(1), "\"main\""); }},
        // Names are compared exactly.
        {212, "<SetLLMAccount>" + Calc("accountname", "\"main\"") + "</SetLLMAccount>",
         [](const ScriptStep&, const StoredStep& s) { EXPECT_FALSE(s.calculations.contains(1)); }},
        // The action is read only after a choice of options from a list.
        {214,
         "<PerformSQLQuerybyNaturalLanguage><Action>Get DDL</Action><OptionsSelectionType>By List"
         "</OptionsSelectionType>" +
             Calc("Model", "\"m\"") +
             "<Action>Email</Action><Sync>Off</Sync><TablesSelectionType>By Name</TablesSelectionType>" +
             Calc("ByDDL", "\"ddl\"") + Calc("ContextNumber", "5") + "</PerformSQLQuerybyNaturalLanguage>",
         [](const ScriptStep&, const StoredStep& s) {
             // The document has two actions. "Get DDL" stands before the options choice and is
             // ignored; "Email" follows "By List" and is kept. A reader that took the first match
             // would store the wrong one.
             EXPECT_EQ(s.listValues.at(Query::kAction), C::QueryAction::kEmail);
             EXPECT_EQ(s.listValues.at(Query::kSync), 2);
             EXPECT_EQ(s.listValues.at(Query::kTablesSelector), C::QueryTables::kByName);
             // The formula is in the document but the tables are chosen by name, so it is not
             // taken. The names themselves are absent from the document, hence the next check.
             EXPECT_FALSE(s.calculations.contains(Query::kDDL));
             EXPECT_FALSE(s.calculations.contains(Query::kTableNames));
             EXPECT_EQ(s.calculations.at(Query::kContextNumber), "5");
         }},
        {214,
         "<PerformSQLQuerybyNaturalLanguage><OptionsSelectionType>Other</OptionsSelectionType><Action>Email"
         "</Action><TablesSelectionType>By DDL</TablesSelectionType></PerformSQLQuerybyNaturalLanguage>",
         [](const ScriptStep&, const StoredStep& s) {
             // An unknown selector is stored as 0, not left out. As that is not the list choice,
             // the valid word "Email" after it is not read, while the table choice still gets an
             // entry.
             EXPECT_EQ(s.listValues.at(Query::kOptionsSelector), 0);
             EXPECT_FALSE(s.listValues.contains(Query::kAction));
             EXPECT_EQ(s.listValues.at(Query::kTablesSelector), 0);
         }},
        // A variable named by the text of a typed field, and a typed field with neither name nor text.
        {220,
         "<LLMRequestWithTools><Field type=\"Messages\" repetition=\"2\">$chat</Field><Field type=\"ToolCalls\"/>"
         "<Field type=\"AddDataResponse\">$ignored</Field><SlidingWindowVariable IncludeToolCalls=\"\">$w"
         "</SlidingWindowVariable></LLMRequestWithTools>",
         [this](const ScriptStep& step, const StoredStep& s) {
             namespace F = Flag::LLMRequestWithTools;
             EXPECT_TRUE(step.Has(F::kMessages | F::kToolCallTarget | F::kSlidingWindow));
             // The 2 comes from the repetition attribute of the field element, while its text
             // becomes the variable's name in a separate slot.
             EXPECT_EQ(step.GetFieldSpec(Pasted(), Tools::kMessages), DBFieldSpec::Variable(2));
             EXPECT_EQ(s.texts.at(Tools::kMessagesVariable), "$chat");
             EXPECT_EQ(s.texts.at(Tools::kSlidingWindowVariable), "$w");
             // The ToolCalls field is present but empty, so there is no name to store.
             EXPECT_FALSE(s.texts.contains(Tools::kToolCallVariable));
             // An empty attribute counts as no value: no number is stored, not even 0.
             EXPECT_FALSE(step.HasNumericData(Pasted(), Tools::kIncludeToolCalls));
             // The two texts are $chat and $w. The exact size proves that $ignored, from a field
             // type that this step does not take, ended up in no slot at all.
             EXPECT_EQ(s.texts.size(), 2u);
         }},
        // The semantic find compares its names without regard to case; a result without a field only sets its flag.
        {218,
         "<LLMSemanticFind><QUERY type=\"3\"/><image><Calculation>\"i\"</Calculation></image><Condition/>"
         "<SaveResult><Other/></SaveResult></LLMSemanticFind>",
         [this](const ScriptStep& step, const StoredStep& s) {
             namespace F = Flag::LLMSemanticSearch;
             EXPECT_TRUE(step.Has(F::kSource | F::kThreshold | F::kResultTarget));
             // Type 3 in the upper-case QUERY element selects the image source, and the lower-case
             // image element then supplies its formula.
             EXPECT_EQ(s.listValues.at(Search::kSource), C::SearchSource::kImage);
             // A condition without content is stored as 0 instead of being skipped.
             EXPECT_EQ(s.listValues.at(Search::kCondition), 0);
             EXPECT_EQ(s.calculations.at(Search::kImage), "\"i\"");
             // SaveResult holds an element but no field, so the reference stays at its default
             // value.
             EXPECT_EQ(step.GetFieldSpec(Pasted(), Search::kResultTarget), DBFieldSpec());
         }},
        // An untyped field in the variable form names no field, and is still marked.
        {216, "<LLMBulkEmbedding><Field>$source</Field></LLMBulkEmbedding>",
         [this](const ScriptStep& step, const StoredStep& s) {
             EXPECT_TRUE(step.Has(Flag::LLMFoundSet::kSourceField));
             // Here the reader did meet a field element, so the reference is one of unknown keys
             // with a 1, not the default expected for the empty SaveResult above.
             EXPECT_EQ(step.GetFieldSpec(Pasted(), Slot::LLMFoundSet::kSourceField),
                       DBFieldSpec(KUnknown, KUnknown, 1));
             // The name $source is dropped: without a type, the text of the field is not kept as a
             // variable name.
             EXPECT_TRUE(s.texts.empty());
         }},
        // "Sync" defaults differ between embeddings and fine-tuning; a training file sets its flag.
        {215, "<LLMEmbedding><Sync>Later</Sync></LLMEmbedding>",
         [](const ScriptStep&, const StoredStep& s) { EXPECT_EQ(s.listValues.at(Slot::LLMEmbedding::kSync), 1); }},
        {213, "<FineTuneLLM><Sync>Later</Sync><DataSource>TrainingFile</DataSource></FineTuneLLM>",
         [](const ScriptStep& step, const StoredStep& s) {
             // The same unknown word "Later" gave 1 for the embedding step just above. The default
             // belongs to the step, so the two readers cannot share one fallback.
             EXPECT_EQ(s.listValues.at(Slot::FineTuneLLM::kSync), 2);
             EXPECT_EQ(s.listValues.at(Slot::FineTuneLLM::kDataSource), C::FineTuneSource::kFile);
             EXPECT_TRUE(step.Has(Flag::FineTuneLLM::kFromFile));
         }},
        // Unknown words give the first choice; any algorithm is the one there is.
        {222,
         "<LLMTrain><LLMTrainAction>Bake</LLMTrainAction><LLMAlgorithm>Boosting</LLMAlgorithm>"
         "<LLMTrainVectorsField/></LLMTrain>",
         [this](const ScriptStep& step, const StoredStep& s) {
             // "Bake" falls back to training, the same action that the writer gives for an unknown
             // number.
             EXPECT_EQ(s.listValues.at(Slot::LLMTrain::kAction), C::TrainAction::kTrain);
             EXPECT_EQ(s.listValues.at(Slot::LLMTrain::kAlgorithm), C::TrainAlgorithm::kRandomForest);
             EXPECT_TRUE(step.Has(Flag::LLMTrain::kVectorField));
             // An empty field element still sets the flag and leaves a reference of unknown keys,
             // as the untyped field of bulk embedding does.
             EXPECT_EQ(step.GetFieldSpec(Pasted(), Slot::LLMTrain::kVectorField), DBFieldSpec(KUnknown, KUnknown, 1));
         }},
        {219, "<RAGSpace><RAGSpaceAction></RAGSpaceAction><DataSource>FromCloud</DataSource></RAGSpace>",
         [](const ScriptStep&, const StoredStep& s) {
             // An empty word and an unknown one are treated alike: the empty action becomes kAdd,
             // and "FromCloud" becomes kText.
             EXPECT_EQ(s.listValues.at(Slot::RAGSpace::kAction), C::RAGAction::kAdd);
             EXPECT_EQ(s.listValues.at(Slot::RAGSpace::kDataSource), C::RAGSource::kText);
         }},
        {226,
         "<ConfigurePromptTemplate><ModelProvider>Custom</ModelProvider><RequestType>FindRequest</RequestType>" +
             Calc("SQLPrompt", "\"sql\"") + "</ConfigurePromptTemplate>",
         [](const ScriptStep& step, const StoredStep& s) {
             EXPECT_EQ(s.listValues.at(Slot::LLMTemplate::kProvider), C::LLMProvider::kCustom);
             // The request type asks for a find, yet the SQL prompt is read and flagged. The
             // reader takes the prompts it meets; picking one by request type happens when the
             // step is written.
             EXPECT_EQ(s.calculations.at(Slot::LLMTemplate::kQueryPrompt), "\"sql\"");
             EXPECT_TRUE(step.Has(Flag::LLMTemplate::kQueryPrompt));
         }},
    };
    for (const Case& c : cases) {
        const ScriptStep& step = Read(StepDocument(c.id, c.children));
        // Adds the row's document to failures inside the check, which otherwise would not say
        // which input was read.
        SCOPED_TRACE(c.children);
        c.check(step, StoredPasted(step));
    }
}

// A list of table occurrences is written with the id and the name of each. The id is the key in
// the source file, so the reader has to arrive at the other file's own key.
TEST_F(ModelStepOptionsTest, AQueryFindsItsTableOccurrencesByName) {
    namespace Query = Slot::LLMRequest;
    ScriptStep& step = AddStep(S::kLLMRequest, false);
    step.SetFlag(Flag::LLMRequest::kTableList, true);
    // The table list is reached through three choices in turn: options from a list, an action that
    // queries, and tables from a list. With options by JSON, for one, the writer would leave the
    // tables out.
    step.SetListValue(*mList, Query::kOptionsSelector, C::QueryOptions::kFromList);
    step.SetListValue(*mList, Query::kAction, C::QueryAction::kQuery);
    step.SetListValue(*mList, Query::kTablesSelector, C::QueryTables::kFromList);
    const HBAbstractKey occurrences[] = {mField.GetTableKey()};
    step.SetTableAliasesKey(*mList, occurrences, Query::kTableList);
    const std::string written = Write(step);
    // The id is built from the key at run time, so the test does not rely on how keys are handed
    // out; the name "Items" is fixed text.
    EXPECT_NE(written.find("<TablesSelectionType>By List</TablesSelectionType><TableAliases><Table id=\"" +
                           std::to_string(mField.GetTableKey().GetSerialKeyValue()) +
                           "\" name=\"Items\"></Table></TableAliases>"),
              std::string::npos)
        << written;
    const ScriptStep& pasted = Read(written);
    EXPECT_TRUE(pasted.Has(Flag::LLMRequest::kTableList));
    // Expects exactly one key, that of the occurrence in the other file. Copying the source key
    // over unchanged is not enough.
    EXPECT_EQ(pasted.GetTableAliasesKey(Pasted(), Query::kTableList),
              std::vector<HBAbstractKey>{mOtherField.GetTableKey()});
}

TEST_F(ModelStepOptionsTest, AScriptListFindsItsScriptsByName) {
    const HBAbstractKey source = AddScript(u"Checked");
    // Added before "Checked" so that the script's position differs between the files; a reader
    // that went by the source key would not end at the right script. The qualified name is needed
    // because the fixture has an AddScript of its own, which hides the free function.
    Zelto::Test::AddScript(mOther.File(), u"Spare");
    const HBAbstractKey destination = Zelto::Test::AddScript(mOther.File(), u"Checked");
    ScriptStep& step = AddStep(S::kValidateScript, false);
    step.SetFlag(Flag::ValidateScript::kScripts, true);
    const HBAbstractKey scripts[] = {source};
    step.SetScriptsKey(*mList, scripts, Slot::ValidateScript::kScripts);
    const ScriptStep& pasted = Read(Write(step));
    EXPECT_TRUE(pasted.Has(Flag::ValidateScript::kScripts));
    // The whole list is compared, so "Spare" must not slip in beside or instead of the script that
    // was named.
    EXPECT_EQ(pasted.GetScriptsKey(Pasted(), Slot::ValidateScript::kScripts), std::vector<HBAbstractKey>{destination});
}

}  // namespace
}  // namespace Zelto::Test
