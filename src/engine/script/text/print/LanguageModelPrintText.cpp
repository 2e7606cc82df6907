// The steps that work with language models, embeddings, semantic search and retrieval spaces. API keys print as the
// mask.

#include "datacore/schema/DBTableAlias.h"
#include "engine/script/RunMode.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/script/text/print/PrintFamilies.h"
#include "engine/session/TFFileUser.h"

namespace Zelto::PrintTexts {
namespace {

namespace LLM = Slot::LLM;

// Shared opening for the steps that keep the account and model in the common LLM slots and use the
// plain model label. Steps that call the model something else, such as a base or an embedding
// model, make the two Calc calls themselves, so a change here does not reach them.
void AccountAndModel(P& p) {
    Calc(p, LLM::kAccount, StringId::kStepModelAccount);
    Calc(p, LLM::kModel, StringId::kStepModel);
}

/// "Yes" or "No" by a flag, in the words of these steps.
void YesOrNo(P& p, uint32_t flag, ResourceId label) {
    Add(p, p.step.Has(flag) ? StringId::kStepModelYes : StringId::kStepModelNo, label);
}

/// The inline field, after its label and ": ".
void TargetField(P& p, ResourceId label, char16_t separator = u';', const unistring& after = u": ") {
    // The separator goes to PlainFieldName and the label is joined to `after`, so a caller can
    // change either one alone. With the defaults the label "Target" would give "Target: " in front
    // of the field.
    AddLabelled(p, PlainFieldName(p, separator), Localized(label) + after);
}

// Counterpart of TargetField for a field that is kept in a numbered slot of the step. It passes 0
// as the separator where TargetField defaults to a semicolon. LLMTrain overrides `after` with a
// single space, so its labels get no colon from here.
void SourceField(P& p, int16_t slot, ResourceId label, const unistring& after = u": ") {
    AddLabelled(p, IndexFieldName(p, slot, 0), Localized(label) + after);
}

/// The web viewer that receives a streamed response, and its function.
void WebViewerCallback(P& p) {
    Calc(p, LLM::kWebViewerName, StringId::kStepWebViewerName);
    // The test is on the whole bracket text gathered so far, not just on the name. The two
    // Unchanged pieces are therefore added only when neither the caller nor the name above has
    // printed anything.
    if (p.brackets.empty()) {
        Unchanged(p, StringId::kStepWebViewerName);
        Unchanged(p, StringId::kStepActiveObject);
    }
    Calc(p, LLM::kWebViewerFunction, StringId::kStepFunctionName);
}

void SetLLMAccount(P& p) {
    namespace Account = Slot::LLMAccount;
    // The name comes before the flags here, while ConfigureRAGAccount puts its flags last. The
    // order of the calls is the order of the pieces in the printed step, so moving a line changes
    // the text.
    Calc(p, Account::kName, StringId::kStepModelAccount);
    FlagsInBrackets(p);
    // The provider is read from the step's external ID rather than from a list slot. The endpoint
    // is printed for the custom provider only; for the others the slot is passed over even if it
    // holds something.
    if (p.step.GetExternalID() == StepChoice::LLMProvider::kCustom) {
        Calc(p, Account::kEndpoint, StringId::kStepEndpoint);
    }
    // This has to go through Secret and not Calc, because Calc is the route for calculations that
    // are meant to be read in the printed script.
    Secret(p, Account::kAPIKey, StringId::kStepAPIKey);
}

void ConfigureRAGAccount(P& p) {
    namespace Account = Slot::LLMAccount;
    // Unlike SetLLMAccount, the endpoint is printed without looking at a provider.
    Calc(p, Account::kName, StringId::kStepModelAccount);
    Calc(p, Account::kEndpoint, StringId::kStepEndpoint);
    Secret(p, Account::kAPIKey, StringId::kStepAPIKey);
    FlagsInBrackets(p);
}

void FineTuneLLM(P& p) {
    namespace Flag = StepFlag::FineTuneLLM;
    namespace Tune = Slot::FineTuneLLM;
    // The account and model come from the same slots that AccountAndModel uses, but the model is
    // labelled as the base model, so that helper cannot be used here.
    Calc(p, LLM::kAccount, StringId::kStepModelAccount);
    Calc(p, LLM::kModel, StringId::kStepBaseModel);
    // A step that never had its list built reads as the list's own default.
    const int32_t source = ListValue(p, Tune::kDataSource, StepChoice::FineTuneSource::kTable);
    // The label's own ID is also the base of the choices: a source of 2 picks the string two
    // places after kStepTrainingData. The strings must stay consecutive and in the order of the
    // stored numbers, or the wrong source is named.
    Choice(p, StringId::kStepTrainingData, StringId::kStepTrainingData + source);
    // What follows the source depends on the flags and not on the number read above. With the file
    // flag set, the table and training field are never printed, and the file name still needs the
    // path flag. Without it, table and field each depend on a flag of their own.
    if (p.step.Has(Flag::kFromFile)) {
        if (p.step.Has(StepFlag::kPath)) FileName(p);
    } else {
        if (p.step.Has(Flag::kTable)) Add(p, TableName(p));
        if (p.step.Has(Flag::kTrainingField)) {
            Add(p, IndexFieldName(p, Tune::kTrainingField, 0, Localized(StringId::kStepTrainingField)));
        }
    }
    // The response target is independent of the data source, so it is printed after either branch.
    if (p.step.Has(StepFlag::kField)) Add(p, PlainFieldName(p, 0, Localized(StringId::kStepResponseTarget)));
    if (p.step.Has(Flag::kParameters)) Calc(p, Tune::kParameters, StringId::kStepFineTuneParameters);
}

void LLMRequest(P& p) {
    namespace Flag = StepFlag::LLMRequest;
    namespace Request = Slot::LLMRequest;
    namespace Action = StepChoice::QueryAction;
    AccountAndModel(p);
    Calc(p, Request::kPrompt, StringId::kStepPrompt);
    // Options come either as one calculation or as choices picked from lists. The first branch
    // prints only that calculation, so the action, the tables and the streaming choice appear just
    // for the list form.
    if (p.step.Has(Flag::kOptionsByName)) {
        Choice(p, StringId::kStepOptionsSpecified, StringId::kStepOptionsByJSON);
        Calc(p, Request::kOptions);
    } else {
        Choice(p, StringId::kStepOptionsSpecified, StringId::kStepFromList);
        const int32_t action = ListValue(p, Request::kAction, Action::kQuery);
        // kNone has a string of its own outside the consecutive run, so it is picked out before
        // the offset is added. Any other action is an offset: 1 gives the string right after
        // kStepQueryAction.
        Choice(p, StringId::kStepQueryAction,
               action == Action::kNone ? StringId::kStepQueryNone : StringId::kStepQueryAction + action);
        // A request without a query action prints nothing about tables, even if the step still
        // stores a table list, names or DDL.
        if (action != Action::kNone) {
            switch (ListValue(p, Request::kTablesSelector, StepChoice::QueryTables::kFromList)) {
                // The braces give `names` its own scope, which C++ needs because later case labels
                // would otherwise jump past its initialization.
                case StepChoice::QueryTables::kFromList: {
                    std::vector<unistring> names;
                    for (const HBAbstractKey& key : p.step.GetTableAliasesKey(p.list, Request::kTableList)) {
                        DBTableAlias table(p.list.GetFileUser(), key);
                        // An alias whose table no longer exists is left out instead of leaving a
                        // gap. With three stored keys and one deleted table, two names are
                        // printed; with none left, the list piece is still added with an empty set
                        // of names.
                        if (table.Exists()) names.push_back(table.GetName());
                    }
                    Add(p, NameList(Localized(StringId::kStepDataTables) + u": " + Localized(StringId::kStepFromList),
                                    u';', names));
                    break;
                }
                case StepChoice::QueryTables::kByName:
                    Choice(p, StringId::kStepDataTables, StringId::kStepTablesByName);
                    Calc(p, Request::kTableNames);
                    break;
                case StepChoice::QueryTables::kDDL:
                    Choice(p, StringId::kStepDataTables, StringId::kStepTablesByDDL);
                    Calc(p, Request::kDDL);
                    break;
                // A selector outside the three known values adds no table piece, and printing goes
                // on with the streaming choice.
                default: break;
            }
        }
        YesOrNo(p, Flag::kStream, StringId::kStepStreamLabel);
    }
    // From here on the pieces are common to both forms of options. Template and parameters appear
    // only when their flags are set, whatever their slots contain, while the response target is
    // printed without a flag.
    if (p.step.Has(Flag::kTemplate)) Calc(p, Request::kTemplate, StringId::kStepPromptTemplate);
    if (p.step.Has(Flag::kParameters)) Calc(p, Request::kParameters, StringId::kStepModelParameters);
    AddLabelled(p, PlainFieldName(p, u';'), Localized(StringId::kStepResponseTarget));
    if (p.step.Has(Flag::kWebViewerCallback)) WebViewerCallback(p);
}

void LLMEmbedding(P& p) {
    namespace Embedding = Slot::LLMEmbedding;
    // Not AccountAndModel, because the model is labelled as an embedding model here.
    Calc(p, LLM::kAccount, StringId::kStepModelAccount);
    Calc(p, LLM::kModel, StringId::kStepEmbeddingModel);
    Calc(p, Embedding::kInput, StringId::kStepInput);
    if (p.step.Has(StepFlag::LLMEmbedding::kParameters)) {
        Calc(p, Embedding::kParameters, StringId::kStepModelParameters);
    }
    TargetField(p, StringId::kStepResultTarget);
}

/// Embeddings and image captions across the found set.
void AcrossFoundSet(P& p, bool showSummary) {
    namespace Flag = StepFlag::LLMFoundSet;
    namespace FoundSet = Slot::LLMFoundSet;
    // Source field, overwrite, continue and parameters each hang on a flag from LLMFoundSet, which
    // both callers share. The target field alone is printed without a flag.
    if (p.step.Has(Flag::kSourceField)) SourceField(p, FoundSet::kSourceField, StringId::kStepSourceField);
    TargetField(p, StringId::kStepTargetField);
    if (p.step.Has(Flag::kOverwrite)) Add(p, StringId::kStepReplaceTargetContents);
    if (p.step.Has(Flag::kContinueOnError)) Add(p, StringId::kStepContinueOnError);
    // Both conditions are needed: the caller says whether its step has a summary option at all,
    // and the flag says whether it is switched on.
    if (showSummary && p.step.Has(Flag::kShowSummary)) Add(p, StringId::kStepShowSummary);
    if (p.step.Has(Flag::kParameters)) Calc(p, FoundSet::kParameters, StringId::kStepModelParameters);
}

void LLMBulkEmbedding(P& p) {
    Calc(p, LLM::kAccount, StringId::kStepModelAccount);
    Calc(p, LLM::kModel, StringId::kStepEmbeddingModel);
    // True lets the summary option through; the account and the model must already be printed,
    // since AcrossFoundSet adds neither.
    AcrossFoundSet(p, true);
}

void InsertImageCaptionInFoundSet(P& p) {
    AccountAndModel(p);
    // False keeps the summary piece out of the caption step even when its flag bit is set.
    AcrossFoundSet(p, false);
}

void InsertImageCaption(P& p) {
    AccountAndModel(p);
    // The input is read from the slot defined for LLMEmbedding, so the two steps share this
    // layout. Renumbering that slot for one of them changes what the other prints.
    Calc(p, Slot::LLMEmbedding::kInput, StringId::kStepInput);
    TargetField(p, StringId::kStepResultTarget);
}

void LLMDebugLog(P& p) {
    namespace Flag = StepFlag::LLMDebugLog;
    // The general flags come first; the file name and the two logging options follow in a fixed
    // order, each only when its own flag is set.
    FlagsInBrackets(p);
    if (p.step.Has(Flag::kFileName)) Calc(p, Slot::LLMDebugLog::kFileName, StringId::kStepLogFileName);
    if (p.step.Has(Flag::kVerbose)) Add(p, StringId::kStepVerbose);
    if (p.step.Has(Flag::kTruncateMessages)) Add(p, StringId::kStepTruncateMessages);
}

/// The comparisons of a similarity condition, by their stored number.
ResourceId ConditionText(int32_t condition) {
    namespace Condition = StepChoice::SearchCondition;
    // The default covers greater-than and also any number that is not listed, so a caller gets a
    // usable string for every input and needs no check of its own.
    switch (condition) {
        case Condition::kLess: return StringId::kStepLessThan;
        case Condition::kEqual: return StringId::kStepEqualTo;
        case Condition::kGreaterOrEqual: return StringId::kStepGreaterThanOrEqual;
        case Condition::kLessOrEqual: return StringId::kStepLessThanOrEqual;
        default: return StringId::kStepGreaterThan;
    }
}

void LLMSemanticSearch(P& p) {
    namespace Flag = StepFlag::LLMSemanticSearch;
    namespace Search = Slot::LLMSemanticSearch;
    namespace Source = StepChoice::SearchSource;
    // The source decides which inputs are printed. Text and image searches need an account and a
    // model to turn the input into an embedding, while a ready vector prints alone. An unreadable
    // source counts as text, and an unknown number prints none of these pieces.
    switch (ListValue(p, Search::kSource, Source::kText)) {
        case Source::kText:
            Calc(p, LLM::kAccount, StringId::kStepModelAccount);
            Calc(p, Search::kModel, StringId::kStepSearchModel);
            Calc(p, Search::kText, StringId::kStepText);
            break;
        case Source::kVector: Calc(p, Search::kVector, StringId::kStepQueryVector, u":"); break;
        case Source::kImage:
            Calc(p, LLM::kAccount, StringId::kStepModelAccount);
            Calc(p, Search::kModel, StringId::kStepSearchModel);
            Calc(p, Search::kImage, StringId::kStepQueryImage, u":");
            break;
        default: break;
    }
    int32_t records = 0;
    // GetListValue reports trouble with a nonzero result, so the value is used only when the call
    // returns zero. Reading through ListValue would put a default in the text; here a failed read
    // adds no piece at all. Any number other than kFoundSet prints as all records.
    if (!p.step.GetListValue(p.list, Search::kRecords, records)) {
        Add(p, records == StepChoice::SearchRecords::kFoundSet ? StringId::kStepFoundSet : StringId::kStepAllRecords);
    }
    OwnField(p);
    if (p.step.Has(Flag::kCount)) Calc(p, Search::kCount, StringId::kStepReturnCount, u": ");
    int32_t condition = 0;
    // The comparison is printed only if the threshold flag is set and the stored condition can be
    // read. The order of the two tests means the list is not touched when the flag is off.
    if (p.step.Has(Flag::kThreshold) && !p.step.GetListValue(p.list, Search::kCondition, condition)) {
        unistring piece;
        // Labelled builds the text in a local piece first, so the comparison and its label reach
        // the brackets as one item.
        Labelled(piece, Localized(ConditionText(condition)), StringId::kStepCondition);
        Add(p, piece);
    }
    Calc(p, Search::kThreshold, StringId::kStepValue);
    if (p.step.Has(Flag::kParameters)) Calc(p, Search::kParameters, StringId::kStepModelParameters);
    if (p.step.Has(Flag::kResultTarget)) {
        // The result target sits in a numbered slot and not in the step's plain field, hence
        // IndexFieldName. OwnField above is a separate piece.
        AddLabelled(p, IndexFieldName(p, Search::kResultTarget, u';'), Localized(StringId::kStepTarget));
    }
}

void RAGSpace(P& p) {
    namespace Flag = StepFlag::RAGSpace;
    namespace Space = Slot::RAGSpace;
    namespace Action = StepChoice::RAGAction;
    namespace Source = StepChoice::RAGSource;
    Calc(p, LLM::kAccount, StringId::kStepModelAccount);
    Calc(p, Space::kSpaceID, StringId::kStepSpaceID);
    // A step that never had its list built reads as the list's own default.
    const int32_t action = ListValue(p, Space::kAction, Action::kAdd);
    // The choice is an offset from the label's ID, so an action of 1 names the string right after
    // kStepRetrievalAction. New actions need their strings at the matching place in that run.
    Choice(p, StringId::kStepRetrievalAction, StringId::kStepRetrievalAction + action);
    // Only the prompt action talks to a model, which is why it has a second account and a model of
    // its own next to the retrieval account printed above.
    if (action == Action::kPrompt) {
        Calc(p, Space::kPrompt, StringId::kStepPrompt);
        Calc(p, Space::kAIAccount, StringId::kStepAIAccount);
        Calc(p, Space::kModel, StringId::kStepModel);
        YesOrNo(p, Flag::kStream, StringId::kStepStreamLabel);
        if (p.step.Has(Flag::kTemplate)) Calc(p, Space::kTemplate, StringId::kStepPromptTemplate);
        AddLabelled(p, PlainFieldName(p, u';'), Localized(StringId::kStepResponseTarget));
    } else if (action == Action::kAdd) {
        const int32_t source = ListValue(p, Space::kDataSource, Source::kText);
        // Same offset scheme as for the action, this time from kStepRetrievalData. The switch
        // below then prints the input that belongs to the source.
        Choice(p, StringId::kStepRetrievalData, StringId::kStepRetrievalData + source);
        switch (source) {
            case Source::kFile:
            case Source::kFileAsync:
                if (p.step.Has(StepFlag::kPath)) {
                    // kAll is ruled out before the bit test, because a mode that stands for
                    // everything would otherwise be able to match the web canvas bit as well. The
                    // last argument is thus true only for a narrower mode that includes that bit.
                    const uint32_t mode = ScriptStep::GetCompatibilityMode();
                    p.step.AppendFileName(p.list, p.brackets, {}, Slot::kMain,
                                          mode != RunMode::kAll && (mode & RunMode::kWebCanvas) != 0);
                }
                break;
            case Source::kContainer:
            case Source::kContainerAsync:
                // The container is the step's plain field, the same place from which the prompt
                // action prints its response target. The action decides which meaning applies.
                if (p.step.Has(StepFlag::kField)) Add(p, PlainFieldName(p, u';'));
                break;
            case Source::kText: Calc(p, Space::kInputText); break;
            default: break;
        }
        // Plain text has no such option, so the Yes or No piece is skipped for it. Every other
        // source prints one or the other, so an unset flag shows as No.
        if (source != Source::kText) YesOrNo(p, Flag::kDetectVertical, StringId::kStepDetectVertical);
        if (p.step.Has(Flag::kTokensPerTextChunk)) {
            // Label and value are added separately: the label brings its own colon, and the
            // calculation is then printed with an empty label.
            Add(p, Localized(StringId::kStepTokensPerChunk) + u":");
            Calc(p, Space::kTokensPerTextChunk, {}, {}, 0);
        }
        // The two asynchronous sources are missing from this test on purpose of the text: for them
        // no response target is printed, even if the flag is set.
        if ((source == Source::kText || source == Source::kFile || source == Source::kContainer) &&
            p.step.Has(Flag::kResponseTarget)) {
            Add(p, IndexFieldName(p, Space::kResponseTarget, 0, Localized(StringId::kStepResponseTarget)));
        }
        // Adding data ends here, so the parameters below are printed for the prompt action and for
        // the remaining actions, but not for this one. A piece meant for every action has to go
        // above the branches.
        return;
    }
    if (p.step.Has(Flag::kParameters)) Calc(p, Space::kParameters, StringId::kStepRetrievalParameters);
}

void LLMRequestWithTools(P& p) {
    namespace Flag = StepFlag::LLMRequestWithTools;
    namespace Request = Slot::LLMRequestWithTools;
    AccountAndModel(p);
    Calc(p, Request::kPrompt, StringId::kStepUserPrompt);
    // Agentic mode and streaming are printed both when on and when off, unlike the flagged pieces
    // around them, which vanish when their flag is clear.
    YesOrNo(p, Flag::kAgenticMode, StringId::kStepAgenticModeLabel);
    AddLabelled(p, PlainFieldName(p, u';'), Localized(StringId::kStepResponse));
    // The tool call target and the messages field have numbered slots because the step's plain
    // field is already taken by the response.
    if (p.step.Has(Flag::kToolCallTarget)) {
        Add(p, IndexFieldName(p, Request::kToolCallTarget, 0, Localized(StringId::kStepToolCallTarget)));
    }
    if (p.step.Has(Flag::kInstructions)) Calc(p, Request::kInstructions, StringId::kStepInstructions);
    if (p.step.Has(Flag::kMessages)) {
        Add(p, IndexFieldName(p, Request::kMessages, 0, Localized(StringId::kStepMessages)));
    }
    if (p.step.Has(Flag::kSlidingWindow)) {
        unistring variable;
        // The history is kept in a variable, so its text is built from two slots, one for the
        // variable and one for its repetition, and appended to the label as one piece.
        p.step.GetVariableStringWithStoreIndex(p.list, variable, Request::kSlidingWindowVariable,
                                               Request::kSlidingWindowRepetition);
        Add(p, Localized(StringId::kStepSaveMessageHistory) + variable);
        Calc(p, Request::kSlidingWindowCount, StringId::kStepMessageHistoryCount);
        // Whether tool calls are included is stored as a number in the list and not as a step
        // flag. It is read only inside this block, so it has no effect on the text when the
        // sliding window is off.
        if (p.step.GetNumericData<int32_t>(p.list, Request::kIncludeToolCalls) != 0) {
            Add(p, StringId::kStepIncludeToolCalls);
        }
    }
    if (p.step.Has(Flag::kTemperature)) Calc(p, Request::kTemperature, StringId::kStepTemperature);
    if (p.step.Has(Flag::kToolDefinitions)) Calc(p, Request::kToolDefinitions, StringId::kStepToolDefinitions);
    YesOrNo(p, Flag::kStream, StringId::kStepStreamLabel);
    if (p.step.Has(Flag::kParameters)) Calc(p, Request::kParameters, StringId::kStepModelParameters);
    // The callback comes last, after the streaming choice it belongs to, and prints nothing when
    // its flag is clear. The flag for streaming is not consulted here.
    if (p.step.Has(Flag::kWebViewerCallback)) WebViewerCallback(p);
}

void LLMCreateFind(P& p) {
    namespace Find = Slot::LLMCreateFind;
    namespace Action = StepChoice::FindAction;
    AccountAndModel(p);
    Calc(p, Find::kPrompt, StringId::kStepFindPromptText);
    // Each result is mapped to its string by name and not by an offset, so these strings need not
    // be consecutive. A step without a readable action prints as the found set, and an unknown
    // number adds no piece.
    switch (ListValue(p, Find::kAction, Action::kFoundSet)) {
        case Action::kFoundSet: Choice(p, StringId::kStepFindResult, StringId::kStepFindFoundSet); break;
        case Action::kFoundSetAsJSON: Choice(p, StringId::kStepFindResult, StringId::kStepFindFoundSetAsJSON); break;
        case Action::kRequestAsJSON: Choice(p, StringId::kStepFindResult, StringId::kStepFindRequestAsJSON); break;
        default: break;
    }
    if (p.step.Has(StepFlag::LLMCreateFind::kParameters)) {
        Calc(p, Find::kParameters, StringId::kStepModelParameters);
    }
    // The target is printed for every action, including the found set.
    AddLabelled(p, PlainFieldName(p, u';'), Localized(StringId::kStepFindResponseTarget));
    if (p.step.Has(StepFlag::LLMCreateFind::kTemplate)) Calc(p, Find::kTemplate, StringId::kStepTemplateName);
}

void LLMTrain(P& p) {
    namespace Flag = StepFlag::LLMTrain;
    namespace Train = Slot::LLMTrain;
    namespace Action = StepChoice::TrainAction;
    // The cast makes a negative number very large: -1 becomes 4294967295. The single upper bound
    // on the next line then rejects bad values at both ends.
    auto action = static_cast<uint32_t>(ListValue(p, Train::kAction));
    if (action <= Action::kUnload) Choice(p, StringId::kStepTrainAction, StepTextRun::kTrainAction + action);
    Calc(p, Train::kModelName, StringId::kStepModelName);
    // Unloading needs nothing but the model's name, so the field and the training options are left
    // out.
    if (action == Action::kUnload) return;
    if (action == Action::kTrain) {
        action = static_cast<uint32_t>(ListValue(p, Train::kAlgorithm));
        // An algorithm that this version does not know goes unnamed.
        unistring algorithm = Localized(StringId::kStepAlgorithmLabel) + u" ";
        if (action == StepChoice::TrainAlgorithm::kRandomForest) algorithm += Localized(StringId::kStepRandomForest);
        Add(p, algorithm);
        // The vector and target fields come from numbered slots and are printed only for training,
        // each under its own flag.
        if (p.step.Has(Flag::kVectorField)) {
            SourceField(p, Train::kVectorField, StringId::kStepTrainingVectorsField, u" ");
        }
        if (p.step.Has(Flag::kTargetField)) {
            SourceField(p, Train::kTargetField, StringId::kStepTrainingTargetField, u" ");
        }
        if (p.step.Has(Flag::kSkipEmptyRecords)) Add(p, StringId::kStepSkipEmptyRecords);
        if (p.step.Has(Flag::kParameters)) Calc(p, Train::kParameters, StringId::kStepTrainingParameters);
    }
    unistring label;
    if (action <= 1) {
        label = Localized(StringId::kStepSaveModelTo);
    } else if (action == 2) {
        label = Localized(StringId::kStepLoadModelFrom);
    } else if (action == 3) {
        label = Localized(StringId::kStepTrainingTargetField);
    }
    AddLabelled(p, PlainFieldName(p, u';'), label + u" ");
}

void ConfigureLLMTemplate(P& p) {
    namespace Flag = StepFlag::LLMTemplate;
    namespace Template = Slot::LLMTemplate;
    namespace Provider = StepChoice::LLMProvider;
    namespace Type = StepChoice::TemplateType;
    Calc(p, Template::kName, StringId::kStepTemplateName);
    FlagsInBrackets(p);
    int32_t provider = 0;
    // No default is assumed for the provider. If the list cannot be read, or holds a number not
    // listed below, the step prints without a provider.
    if (!p.step.GetListValue(p.list, Template::kProvider, provider)) {
        switch (provider) {
            case Provider::kOpenAI: Choice(p, StringId::kStepTemplateProvider, StringId::kStepProviderOpenAI); break;
            case Provider::kAnthropic:
                Choice(p, StringId::kStepTemplateProvider, StringId::kStepProviderAnthropic);
                break;
            case Provider::kCohere: Choice(p, StringId::kStepTemplateProvider, StringId::kStepProviderCohere); break;
            case Provider::kCustom: Choice(p, StringId::kStepTemplateProvider, StringId::kStepProviderOther); break;
            default: break;
        }
    }
    const int32_t type = ListValue(p, Template::kRequestType);
    // The range test must come before the offset. Without it an unset or unknown type would name
    // some unrelated string; within it, a type of 1 picks the string right after
    // kStepTemplateType.
    if (type >= Type::kSQLQuery && type <= Type::kRAGPrompt) {
        Choice(p, StringId::kStepTemplateType, StringId::kStepTemplateType + type);
    }
    // Prompts are printed only for the type that uses them, so one left over from another type
    // stays hidden. The SQL type is the one with two prompts, one for the query and one for the
    // answer, each with its own flag.
    switch (type) {
        case Type::kSQLQuery:
            if (p.step.Has(Flag::kQueryPrompt)) Calc(p, Template::kQueryPrompt, StringId::kStepSQLPrompt);
            if (p.step.Has(Flag::kNaturalLanguagePrompt)) {
                Calc(p, Template::kNaturalLanguagePrompt, StringId::kStepAnswerPrompt);
            }
            break;
        case Type::kFindRequest:
            if (p.step.Has(Flag::kFindPrompt)) Calc(p, Template::kFindPrompt, StringId::kStepFindRequestPrompt);
            break;
        case Type::kRAGPrompt:
            if (p.step.Has(Flag::kRAGPrompt)) Calc(p, Template::kRAGPrompt, StringId::kStepCustomRetrievalPrompt);
            break;
        default: break;
    }
}

void ValidateScript(P& p) {
    AccountAndModel(p);
    Calc(p, Slot::ValidateScript::kInstruction, StringId::kStepInstruction);
    std::vector<unistring> names;
    // The script catalog is reached through TFFileUser, so the pointer cast checks the kind of
    // file user first and yields null for any other. In that case no names are gathered, but the
    // step still prints.
    if (const auto* file = dynamic_cast<const TFFileUser*>(&p.list.GetFileUser())) {
        for (const HBAbstractKey& key : p.step.GetScriptsKey(p.list, Slot::ValidateScript::kScripts)) {
            // As with the tables of LLMRequest, a key whose script is gone is dropped from the
            // list. Exists is tested before the flags and the name are asked for.
            TFScript script(file->GetScriptCatalog(), key);
            // The start and end markers of folders are not scripts.
            if (script.Exists() && (script.GetMemberFlags() & DBCatalogMember::kFolderMarker) == 0) {
                names.push_back(script.GetName());
            }
        }
    }
    // The list is added even when `names` is empty, so the label does not depend on a script being
    // found.
    Add(p, NameList(Localized(StringId::kStepScriptsLabel) + u": ", 0, names));
    AddLabelled(p, PlainFieldName(p, u';'), Localized(StringId::kStepResponse));
}

// Ties each step ID to the function that prints it. A new step needs both the function and a row
// here, since the functions have internal linkage and are reached from outside only through this
// table.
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

// The span refers to the static table above and copies nothing, so it stays valid for the whole
// run of the program.
std::span<const Entry> LanguageModelSteps() { return kSteps; }

}  // namespace Zelto::PrintTexts
