// The containers of the steps that embed texts and images, search by meaning, keep retrieval spaces, fine-tune and
// train models, save training data and caption images. They follow the rules of the other model containers: the
// writer leaves out what a flag or a choice excludes, and the reader only sets flags.

#include "engine/xml/classic/steps/ModelDataStepOptions.h"

#include <algorithm>

#include "datacore/calc/DBDataType.h"
#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/schema/DBTableAlias.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/XMLField.h"
#include "engine/xml/classic/steps/OptionTables.h"
#include "engine/xml/classic/steps/StepReferenceOptions.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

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
constexpr DBDataType kBinary = DBDataType::kContainer;
// For calculations that don't depend on a choice. It is spelled out only where a later argument of
// the entry has to be given as well.
constexpr int32_t kAny = FlaggedCalc::kAnyChoice;

constexpr Word kAccountName = u"AccountName";
constexpr Word kModel = u"Model";
constexpr Word kParameters = u"Parameters";
// Read for embeddings and fine-tuning, while the writers of these containers don't produce it. The
// two readers treat an unexpected word differently.
constexpr Word kSync = u"Sync";
// Shared by retrieval spaces and fine-tuning, each with its own list of words.
constexpr Word kDataSource = u"DataSource";

/// Whether a request waits for its answer.
constexpr int32_t kSyncOn = 1;
// Off is 2, not 0, so a stored value has to be compared with these constants and can't be tested
// as true or false.
constexpr int32_t kSyncOff = 2;

// Embeddings and captions, of one value or across the found set

const FlaggedCalc kEmbeddingCalcs[] = {
    {kAccountName, 0, Slot::LLM::kAccount},
    {kModel, 0, Slot::LLM::kModel},
    {u"InputText", 0, Slot::LLMEmbedding::kInput},
};
/// Embeddings only; captions take no parameters.
const FlaggedCalc kEmbeddingParameters[] = {
    {kParameters, Flag::LLMEmbedding::kParameters, Slot::LLMEmbedding::kParameters},
};

// Kept apart from kFoundSetParameters because the source field and the switches are written
// between the two.
const FlaggedCalc kFoundSetCalcs[] = {
    {kAccountName, 0, Slot::LLM::kAccount},
    {kModel, 0, Slot::LLM::kModel},
};
// Has no element name of its own. The reader recognises it by the general name of a field element,
// so a container can hold only one such field. The last slot is for the name when the target is a
// variable.
constexpr ContainerField kFoundSetSource{
    {}, Flag::LLMFoundSet::kSourceField, Slot::LLMFoundSet::kSourceField, ScriptStep::kTargetVariableSlot};
// Common to embeddings and captions, unlike the summary switch below.
constexpr PresenceFlag kFoundSetSwitches[] = {
    {u"Overwrite", Flag::LLMFoundSet::kOverwrite},
    {u"ContinueOnError", Flag::LLMFoundSet::kContinueOnError},
};
/// Embeddings only: captions show no summary.
constexpr PresenceFlag kFoundSetSummary[] = {
    {u"ShowSummary", Flag::LLMFoundSet::kShowSummary},
};
// Not interchangeable with kEmbeddingParameters: the element has the same name, but the flag and
// the slot are those of the found set steps.
const FlaggedCalc kFoundSetParameters[] = {
    {kParameters, Flag::LLMFoundSet::kParameters, Slot::LLMFoundSet::kParameters},
};

// Semantic find

namespace Search = Slot::LLMSemanticSearch;
namespace SearchFlag = Flag::LLMSemanticSearch;

// The names of the find are compared without regard to case, so no two of its children may differ
// by case alone.
constexpr Word kQuery = u"Query";
constexpr Word kCondition = u"Condition";
constexpr Word kRecords = u"Records";
constexpr Word kSaveResult = u"SaveResult";

/// The children of the find whose names are compared without regard to case, and the flag that each sets.
const FlaggedCalc kSearchCalcs[] = {
    {kAccountName, 0, Slot::LLM::kAccount},
    {u"LLMEmbeddingModel", 0, Search::kModel},
    {u"Text", 0, Search::kText},
    {u"File", 0, Search::kVector, kBinary},
    {u"Image", 0, Search::kImage, kBinary},
    {u"Count", SearchFlag::kCount, Search::kCount, kNumber},
    {u"Threshold", 0, Search::kThreshold, kNumber},
    {kParameters, SearchFlag::kParameters, Search::kParameters},
};

/// The choices that travel as the decimal "type" of an empty element.
struct TypedChoice {
    // Also the key for the reader, which goes through kSearchChoices to find the choice that a
    // child stands for.
    Word name;
    // Set by the reader whenever the element is present. The writer tests it for the condition and
    // the records, but writes the source without looking at it.
    uint32_t flag;
    // Holds the choice as a list value; when it is empty, the writer produces no element.
    int16_t slot;
};
constexpr TypedChoice kSearchSource{kQuery, SearchFlag::kSource, Search::kSource};
/// How the threshold applies, and which records are searched.
constexpr TypedChoice kSearchCondition{kCondition, SearchFlag::kThreshold, Search::kCondition};
constexpr TypedChoice kSearchRecords{kRecords, SearchFlag::kRecords, Search::kRecords};
// What the reader loops over. A choice added above but not here would be written and then ignored
// on reading.
constexpr TypedChoice kSearchChoices[] = {kSearchSource, kSearchCondition, kSearchRecords};

/// The calculations that name the query, by the kind of query.
struct SearchQueryCalcs {
    // A stored kind that isn't in kSearchQueries gets no query calculations at all.
    int32_t source;
    // Names of entries in kSearchCalcs, written in this order. A name that isn't in that table
    // would be skipped without any report.
    std::initializer_list<Word> names;
};
const SearchQueryCalcs kSearchQueries[] = {
    {C::SearchSource::kText, {kAccountName, u"LLMEmbeddingModel", u"Text"}},
    {C::SearchSource::kVector, {u"File"}},
    {C::SearchSource::kImage, {kAccountName, u"LLMEmbeddingModel", u"Image"}},
};

// Retrieval spaces

namespace RAG = Slot::RAGSpace;
namespace RAGFlag = Flag::RAGSpace;

constexpr Word kRAGSpaceAction = u"RAGSpaceAction";

// The action decides which other children are written, so a new action needs a case in
// GenerateRAGSpaceOptions besides its word here.
constexpr ChoiceWord kRAGActions[] = {
    {u"Add", C::RAGAction::kAdd},
    {u"Remove", C::RAGAction::kRemove},
    {u"Prompt", C::RAGAction::kPrompt},
};

// Only "FromText" brings a child with the input itself. The other four differ in the word alone as
// far as this container goes.
constexpr ChoiceWord kRAGSources[] = {
    {u"FromText", C::RAGSource::kText},
    {u"FromFile", C::RAGSource::kFile},
    {u"FromFileAsync", C::RAGSource::kFileAsync},
    {u"FromContainer", C::RAGSource::kContainer},
    {u"FromContainerAsync", C::RAGSource::kContainerAsync},
};

// Written before the action and whatever it is, even when the step has none.
const FlaggedCalc kRAGLeadingCalcs[] = {
    {u"RAGAccountName", 0, Slot::LLM::kAccount},
    {u"SpaceID", 0, RAG::kSpaceID},
};
// Written for the text source only, though the reader accepts it with any source.
const FlaggedCalc kRAGTextInput[] = {
    {u"InputText", 0, RAG::kInputText},
};
// Belongs to adding data, from whichever source, and appears only while its flag is set.
const FlaggedCalc kRAGChunking[] = {
    {u"RAGSpaceTokensPerTextChunk", RAGFlag::kTokensPerTextChunk, RAG::kTokensPerTextChunk, kNumber, kAny, false},
};
// The same element, flag and slot as the last entry of kRAGPromptCalcs, which is why the reader
// doesn't go through this list. An entry added here alone would be written but not read.
const FlaggedCalc kRAGRemoveCalcs[] = {
    {kParameters, RAGFlag::kParameters, RAG::kParameters},
};
const FlaggedCalc kRAGPromptCalcs[] = {
    {u"PromptMessage", 0, RAG::kPrompt},
    {u"AIAccountName", 0, RAG::kAIAccount},
    {kModel, 0, RAG::kModel},
    {u"TemplateName", RAGFlag::kTemplate, RAG::kTemplate},
    {kParameters, RAGFlag::kParameters, RAG::kParameters},
};
// Unlike the untyped fields, it has an element name of its own, which lets the reader tell it from
// other children.
constexpr ContainerField kRAGResponse{u"AddDataResponse", RAGFlag::kResponseTarget, RAG::kResponseTarget,
                                      RAG::kResponseVariable};

// Fine-tuning and its training data

namespace FineTune = Slot::FineTuneLLM;
namespace FineTuneFlag = Flag::FineTuneLLM;

constexpr ChoiceWord kFineTuneSources[] = {
    {u"DataTable", C::FineTuneSource::kTable},
    {u"TrainingFile", C::FineTuneSource::kFile},
};

const FlaggedCalc kFineTuneCalcs[] = {
    {kAccountName, 0, Slot::LLM::kAccount},
    {u"FineTuneBaseModelName", 0, Slot::LLM::kModel},
    {kParameters, FineTuneFlag::kParameters, FineTune::kParameters},
};
// The table's counterpart to a training file: the writer leaves it out while kFromFile is set.
constexpr ContainerField kFineTuneField{
    {}, FineTuneFlag::kTrainingField, FineTune::kTrainingField, ScriptStep::kTargetVariableSlot};

// All three prompts hang on the one flag of the fine-tuning format. That same flag, when off, lets
// the writer put kJSONLField in their place.
const FlaggedCalc kJSONLPrompts[] = {
    {u"SystemPrompt", Flag::SaveRecordsAsJSONL::kFineTuneFormat, Slot::SaveRecordsAsJSONL::kSystemPrompt, kText, kAny,
     false},
    {u"UserPrompt", Flag::SaveRecordsAsJSONL::kFineTuneFormat, Slot::SaveRecordsAsJSONL::kUserPrompt, kText, kAny,
     false},
    {u"AssistantPrompt", Flag::SaveRecordsAsJSONL::kFineTuneFormat, Slot::SaveRecordsAsJSONL::kAssistantPrompt, kText,
     kAny, false},
};
// Uses the general field flag and the main slot, not ones of its own.
constexpr ContainerField kJSONLField{{}, StepFlag::kField, Slot::kMain, ScriptStep::kTargetVariableSlot};

// Training

namespace Train = Slot::LLMTrain;
namespace TrainFlag = Flag::LLMTrain;

// The element of the same name in the menu table carries other words, such as
// "LLMTrainActionTrainModel" where this container has "LLMTrainTrainModel". That one is kept in
// the external id and this one as a list value, so neither list can stand in for the other.
constexpr Word kTrainAction = u"LLMTrainAction";
constexpr Word kAlgorithm = u"LLMAlgorithm";
/// The one algorithm, whatever the step holds.
constexpr Word kForest = u"LLMTrainAlgForest";

// The first entry is also what the writer falls back on when the stored action has no word here.
constexpr ChoiceWord kTrainActions[] = {
    {u"LLMTrainTrainModel", C::TrainAction::kTrain},
    {u"LLMTrainSaveModel", C::TrainAction::kSave},
    {u"LLMTrainLoadModel", C::TrainAction::kLoad},
    {u"LLMTrainUnloadModel", C::TrainAction::kUnload},
};

const FlaggedCalc kTrainName[] = {
    {u"LLMTrainModelName", 0, Train::kModelName},
};
const FlaggedCalc kTrainParameters[] = {
    {u"LLMTrainModelParameters", TrainFlag::kParameters, Train::kParameters},
};
constexpr PresenceFlag kTrainSwitches[] = {
    {u"LLMTrainSkipRecords", TrainFlag::kSkipEmptyRecords},
};

/// A field that an element wraps: always the field itself, never a variable.
struct WrappedField {
    Word name;
    // Decides alone whether the writer produces the wrapper; the reader sets it for every wrapper
    // it meets.
    uint32_t flag;
    int16_t slot;
};
// Written in this order: the vectors first, then the labels.
constexpr WrappedField kTrainFields[] = {
    {u"LLMTrainVectorsField", TrainFlag::kVectorField, Train::kVectorField},
    {u"LLMTrainLabelsField", TrainFlag::kTargetField, Train::kTargetField},
};

// What the writers and readers share

void StoreListValue(XMLIScriptStep& reader, int16_t slot, int32_t value) {
    // Stores the number only. Where a choice also has a flag, the caller has to set it separately.
    reader.GetStep().SetListValue(reader.GetItems(), slot, value);
}

/// The container's untyped field while its flag is set.
void WriteUntypedField(XMLScriptStep& writer, TF_XML_Result* container, const ContainerField& field) {
    StepXML::WriteContainerField(writer, container, field);
}

// Returns null and appends nothing when no number is stored; any flag is for the caller to test. A
// stored 2 becomes an empty element whose type is "2".
TF_XML_Result* WriteTypedChoice(XMLScriptStep& writer, TF_XML_Result* container, const TypedChoice& choice) {
    int32_t value = 0;
    // GetListValue returns true when there is no value, so this is the way out for an empty slot.
    // It must come before the element is appended.
    if (writer.GetStep().GetListValue(writer.GetItems(), choice.slot, value)) return nullptr;
    TF_XML_Result* element = writer.AppendElement(container, choice.name);
    writer.SetAttribute(element, StepXML::kType, unistring::NumToString(value));
    return element;
}

// An element without a type still counts as a choice: 0 is stored and the flag is set, just as for
// type "0".
void ReadTypedChoice(XMLIScriptStep& reader, const TF_XML_Result* element, const TypedChoice& choice) {
    unistring type;
    int32_t value = 0;
    if (reader.GetAttribute(element, StepXML::kType, type)) {
        // Out of range text is held at the limits before narrowing: "3000000000" is stored as
        // 2147483647 instead of wrapping to a negative number.
        value = static_cast<int32_t>(std::clamp<int64_t>(type.StringToNum(), INT32_MIN, INT32_MAX));
    }
    StoreListValue(reader, choice.slot, value);
    reader.GetStep().SetFlag(choice.flag, true);
}

/// The field of the find's result: a field, the variable that the text names, or, with neither, the flag alone.
void ReadSearchResult(XMLIScriptStep& reader, const TF_XML_Result* saveResult) {
    ScriptStep& step = reader.GetStep();
    const TF_XML_Result* field = nullptr;
    ForEachChild(reader, saveResult, [&](const TF_XML_Result* child) {
        // The first field counts and later ones are ignored.
        if (!field && child->name.CaseInsensitiveEqual(StepXML::kField)) field = child;
    });
    if (field) {
        // Starts as an unknown field at repetition 1, for GetField to fill in.
        DBFieldSpec spec(KUnknown, KUnknown, 1);
        bool store = StepReferenceOptions::GetField(reader, field, spec, nullptr, false);
        // GetField gave nothing to store, yet the element has text, so the text is taken as the
        // name of a variable. An element without text stores no target at all.
        if (!store && !field->value.empty()) {
            spec = DBFieldSpec::Variable();
            // The name goes under the same slot as the field spec below, because the spec says
            // only that the target is a variable and not which one.
            step.SetTextData(reader.GetItems(), field->value, Search::kResultTarget);
            unistring repetition;
            // Without the attribute, the repetition that DBFieldSpec::Variable() came with is
            // kept. A given one is clamped to 16 bits, so "40000" becomes 32767.
            if (reader.GetAttribute(field, StepXML::kRepetitionAttr, repetition)) {
                spec.SetRepetition(
                    static_cast<int16_t>(std::clamp<int64_t>(repetition.StringToNum(), INT16_MIN, INT16_MAX)));
            }
            store = true;
        }
        if (store) step.SetFieldSpec(reader.GetItems(), spec, Search::kResultTarget);
    }
    // Outside the test for a field on purpose: an empty "SaveResult" must still turn the option
    // on, so that the writer produces the element again.
    step.SetFlag(SearchFlag::kResultTarget, true);
    // A plug-in's step that carries such an element also has a target.
    if (reader.IsStep(StepId::kPlugIn)) step.SetFlag(Flag::PlugIn::kHasTarget, true);
}

// Returns null with nothing appended while the flag is off. With the flag on, the wrapper is
// written around whatever field the slot names.
TF_XML_Result* WriteWrappedField(XMLScriptStep& writer, TF_XML_Result* container, const WrappedField& wrapped) {
    const ScriptStep& step = writer.GetStep();
    if (!step.Has(wrapped.flag)) return nullptr;
    TF_XML_Result* element = writer.AppendElement(container, wrapped.name);
    const DBFieldSpec spec = step.GetFieldSpec(writer.GetItems(), wrapped.slot);
    const DBFileUser& file = writer.GetItems().GetFileUser();
    // The spec's table key serves twice: here it finds the table occurrence and in the next line
    // the catalog that the field is looked up in.
    const DBTableAlias occurrence(file.GetTableAliasCatalog(), spec.GetTableKey());
    const DBField field(file.GetFieldCatalog(spec.GetTableKey()), spec.GetFieldKey());
    XMLField(writer.GetResults(), field).GetNode(element, occurrence, true, spec.GetRepetition(), true, false);
    return element;
}

/// Whatever the wrapped element names is kept, an unknown field included, and marked.
void ReadWrappedField(XMLIScriptStep& reader, const TF_XML_Result* element, const WrappedField& wrapped) {
    // Remains unknown when the wrapper is empty, and is stored all the same. ReadSearchResult
    // differs here, since it leaves the slot alone when it finds no field.
    DBFieldSpec spec(KUnknown, KUnknown, 1);
    // Only the first child is looked at, whatever its name. The result of GetField is dropped
    // because the spec is kept either way.
    if (const TF_XML_Result* child = reader.GetResults()->GetFirstChild(element)) {
        (void)StepReferenceOptions::GetField(reader, child, spec, nullptr, false);
    }
    reader.GetStep().SetFieldSpec(reader.GetItems(), spec, wrapped.slot);
    reader.GetStep().SetFlag(wrapped.flag, true);
}

// The shared body of the embedding and the caption step, which use the same container name and
// differ only in the parameters.
TF_XML_Result* WriteEmbedding(XMLScriptStep& writer, TF_XML_Result* step, bool withParameters) {
    TF_XML_Result* container = writer.AppendElement(step, u"LLMEmbedding");
    StepXML::WriteFlaggedCalcs(writer, container, kEmbeddingCalcs);
    if (withParameters) StepXML::WriteFlaggedCalcs(writer, container, kEmbeddingParameters);
    return container;
}

// The counterpart of WriteEmbedding for the found set, where the summary switch and not the
// parameters makes the difference. The calls are in the order of the children, with the parameters
// last.
TF_XML_Result* WriteFoundSetEmbedding(XMLScriptStep& writer, TF_XML_Result* step, bool withSummary) {
    TF_XML_Result* container = writer.AppendElement(step, u"LLMBulkEmbedding");
    StepXML::WriteFlaggedCalcs(writer, container, kFoundSetCalcs);
    WriteUntypedField(writer, container, kFoundSetSource);
    StepXML::WritePresenceFlags(writer, container, kFoundSetSwitches);
    if (withSummary) StepXML::WritePresenceFlags(writer, container, kFoundSetSummary);
    StepXML::WriteFlaggedCalcs(writer, container, kFoundSetParameters);
    return container;
}

// Tests no flag, even if the entry has one; callers check the flag first where it matters. The
// entry also supplies the slot and the spelling of the element.
void WriteSearchCalc(XMLScriptStep& writer, TF_XML_Result* container, Word name) {
    const FlaggedCalc* calc = StepXML::FindFlaggedCalc(kSearchCalcs, name);
    // An unknown name ends here without an element or a report.
    if (calc) writer.CreateCalcNode(container, calc->slot, calc->name, false);
}

}  // namespace

TF_XML_Result* ModelDataStepOptions::GenerateLLMEmbeddingOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    return WriteEmbedding(writer, step, true);
}

TF_XML_Result* ModelDataStepOptions::GenerateInsertImageCaptionOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    return WriteEmbedding(writer, step, false);
}

// Accepts the parameters whatever the step, so it can read the container of a caption as well,
// which merely has none. Children that match nothing are passed over without a report.
void ModelDataStepOptions::GetLLMEmbeddingOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        // Each helper returns true once it has taken the child, and the return ends the work on
        // that child only, not the loop over the others.
        if (StepXML::ReadFlaggedCalc(reader, child, kEmbeddingCalcs)) return;
        if (StepXML::ReadFlaggedCalc(reader, child, kEmbeddingParameters)) return;
        if (IsNamed(child, kSync)) {
            // Waiting is the default here: only the exact word "Off" stores 2, while an empty or
            // misspelt value stores 1.
            StoreListValue(reader, Slot::LLMEmbedding::kSync, child->value == u"Off" ? kSyncOff : kSyncOn);
        }
    });
}

TF_XML_Result* ModelDataStepOptions::GenerateLLMBulkEmbeddingOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    return WriteFoundSetEmbedding(writer, step, true);
}

TF_XML_Result* ModelDataStepOptions::GenerateInsertImageCaptionInFoundSetOptions(XMLScriptStep& writer,
                                                                                 TF_XML_Result* step) {
    return WriteFoundSetEmbedding(writer, step, false);
}

// Reads the children in any order and takes the summary switch even if the step is a caption, for
// which the writer never produces it.
void ModelDataStepOptions::GetLLMBulkEmbeddingOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        if (StepXML::ReadFlaggedCalc(reader, child, kFoundSetCalcs)) return;
        if (StepXML::ReadFlaggedCalc(reader, child, kFoundSetParameters)) return;
        if (StepXML::ReadPresenceFlag(reader, child, kFoundSetSwitches)) return;
        if (StepXML::ReadPresenceFlag(reader, child, kFoundSetSummary)) return;
        // Tested last, after the helpers that look for specific names.
        if (IsNamed(child, StepXML::kField)) StepXML::ReadUntypedField(reader, child, kFoundSetSource);
    });
}

// The kind of query chooses which calculations are written, so a leftover image of a text query
// stays out of the result. The rest follows flags, except for the threshold.
TF_XML_Result* ModelDataStepOptions::GenerateLLMSearchOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& options = writer.GetStep();
    TF_XML_Result* container = writer.AppendElement(step, u"LLMSemanticFind");
    WriteTypedChoice(writer, container, kSearchSource);
    // Falls back on 0 when no kind is stored. WriteTypedChoice has then written no "Query" either,
    // since it reads the same slot.
    const int32_t source = StepXML::StoredChoiceOr(writer, Search::kSource, 0);
    const auto query = std::ranges::find(kSearchQueries, source, &SearchQueryCalcs::source);
    // For a kind without an entry, nothing is written in place of the query and the remaining
    // options still follow.
    if (query != std::end(kSearchQueries)) {
        for (const Word name : query->names) WriteSearchCalc(writer, container, name);
    }
    if (options.Has(SearchFlag::kCount)) WriteSearchCalc(writer, container, u"Count");
    // Two conditions apply: the flag here and, inside WriteTypedChoice, a stored number. The flag
    // alone produces no element.
    if (options.Has(kSearchCondition.flag)) WriteTypedChoice(writer, container, kSearchCondition);
    if (options.Has(kSearchRecords.flag)) WriteTypedChoice(writer, container, kSearchRecords);
    // Not guarded by a flag; the threshold flag governs the condition above. The entry in
    // kSearchCalcs accordingly carries 0 as its flag.
    WriteSearchCalc(writer, container, u"Threshold");
    if (options.Has(SearchFlag::kParameters)) WriteSearchCalc(writer, container, kParameters);
    if (options.Has(SearchFlag::kResultTarget)) {
        // The wrapper depends on the flag alone, which matches ReadSearchResult, where an empty
        // wrapper also sets it.
        TF_XML_Result* result = writer.AppendElement(container, kSaveResult);
        StepReferenceOptions::GenerateField(writer, result,
                                            options.GetFieldSpec(writer.GetItems(), Search::kResultTarget), false,
                                            Search::kResultTarget);
    }
    return container;
}

// Tries the typed choices, the result and then the calculations, and ends at the first match. It
// doesn't check that the calculations suit the kind of query: all are stored, and the writer later
// picks those that belong.
void ModelDataStepOptions::GetLLMSearchOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        const unistring& name = child->name;
        for (const TypedChoice& choice : kSearchChoices) {
            if (name.CaseInsensitiveEqual(choice.name)) return ReadTypedChoice(reader, child, choice);
        }
        if (name.CaseInsensitiveEqual(kSaveResult)) return ReadSearchResult(reader, child);
        for (const FlaggedCalc& calc : kSearchCalcs) {
            if (!name.CaseInsensitiveEqual(calc.name)) continue;
            // A flag of 0 means that the calculation has none, so presence is recorded only for
            // the count and the parameters.
            if (calc.flag != 0) reader.GetStep().SetFlag(calc.flag, true);
            // The type comes from the table: text by default, a container for "File" and "Image",
            // a number for "Count" and "Threshold".
            reader.GetStepDetailCalc(child, calc.slot, calc.type);
            return;
        }
    });
}

// The account and the space are followed by the action, which selects one of three sets of
// children. Values left over from another action stay in the step but are not written.
TF_XML_Result* ModelDataStepOptions::GenerateRAGSpaceOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* container = writer.AppendElement(step, u"RAGSpace");
    StepXML::WriteFlaggedCalcs(writer, container, kRAGLeadingCalcs);
    // Without an action the step is left as it was made, since the flag elements of the step follow the action too.
    int32_t action = 0;
    // True stands for no stored action. The container is returned with only its leading
    // calculations and not dropped, so the caller still gets an element.
    if (writer.GetStep().GetListValue(writer.GetItems(), RAG::kAction, action)) return container;
    AppendChoiceText(writer, container, kRAGSpaceAction, kRAGActions, action);
    switch (action) {
        case C::RAGAction::kAdd: {
            // A step that adds data but has no stored source is written as one that adds a text.
            const int32_t source = StepXML::StoredChoiceOr(writer, RAG::kDataSource, C::RAGSource::kText);
            AppendChoiceText(writer, container, kDataSource, kRAGSources, source);
            if (source == C::RAGSource::kText) StepXML::WriteFlaggedCalcs(writer, container, kRAGTextInput);
            // An unlisted source has no word, and the target for the response is then left out as
            // well. The chunk size below doesn't depend on this.
            if (!StepXML::WordOfChoice(kRAGSources, source).empty()) {
                StepXML::WriteContainerField(writer, container, kRAGResponse);
            }
            StepXML::WriteFlaggedCalcs(writer, container, kRAGChunking);
            break;
        }
        case C::RAGAction::kRemove: StepXML::WriteFlaggedCalcs(writer, container, kRAGRemoveCalcs); break;
        case C::RAGAction::kPrompt: StepXML::WriteFlaggedCalcs(writer, container, kRAGPromptCalcs); break;
        // A stored action outside the three adds no further children, though the container itself
        // is still returned.
        default: break;
    }
    return container;
}

// Doesn't depend on the action, so the action element may come before or after the children that
// belong to it. Whatever is present is stored.
void ModelDataStepOptions::GetRAGSpaceOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    // ReadTypedField takes a list of candidates, hence an array for the single field.
    const ContainerField responses[] = {kRAGResponse};
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        if (StepXML::ReadFlaggedCalc(reader, child, kRAGLeadingCalcs)) return;
        if (StepXML::ReadFlaggedCalc(reader, child, kRAGTextInput)) return;
        if (StepXML::ReadFlaggedCalc(reader, child, kRAGChunking)) return;
        // Covers "Parameters" for removal too, since both actions keep them under the same flag
        // and slot.
        if (StepXML::ReadFlaggedCalc(reader, child, kRAGPromptCalcs)) return;
        if (StepXML::ReadTypedField(reader, child, responses)) return;
        if (IsNamed(child, kRAGSpaceAction)) {
            // Add is handed over as the default for a word that isn't in the list, as text is for
            // the source below.
            StoreChoiceText(reader, child, kRAGActions, RAG::kAction, C::RAGAction::kAdd);
        } else if (IsNamed(child, kDataSource)) {
            StoreChoiceText(reader, child, kRAGSources, RAG::kDataSource, C::RAGSource::kText);
        }
    });
}

// Two stored values describe the source: the list value picks the word and the kFromFile flag
// decides on the field. They have to agree, or the word would name one source and the children
// another.
TF_XML_Result* ModelDataStepOptions::GenerateFineTuneLLMOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    const ScriptStep& options = writer.GetStep();
    TF_XML_Result* container = writer.AppendElement(step, u"FineTuneLLM");
    StepXML::WriteFlaggedCalcs(writer, container, kFineTuneCalcs);
    // Without a stored source the word is "DataTable", which fits a step whose file flag is off
    // and whose field is therefore written.
    AppendChoiceText(writer, container, kDataSource, kFineTuneSources,
                     StepXML::StoredChoiceOr(writer, FineTune::kDataSource, C::FineTuneSource::kTable));
    if (!options.Has(FineTuneFlag::kFromFile)) WriteUntypedField(writer, container, kFineTuneField);
    return container;
}

void ModelDataStepOptions::GetFineTuneLLMOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        if (StepXML::ReadFlaggedCalc(reader, child, kFineTuneCalcs)) return;
        if (IsNamed(child, kDataSource)) {
            const int32_t source = StepXML::ChoiceOfWord(kFineTuneSources, child->value, C::FineTuneSource::kTable);
            StoreListValue(reader, FineTune::kDataSource, source);
            // Keeps the flag in step with the list value stored just before. Only "TrainingFile"
            // sets it; any other word gives the table and leaves the flag as it was.
            if (source == C::FineTuneSource::kFile) reader.GetStep().SetFlag(FineTuneFlag::kFromFile, true);
        } else if (IsNamed(child, StepXML::kField)) {
            StepXML::ReadUntypedField(reader, child, kFineTuneField);
        } else if (IsNamed(child, kSync)) {
            // The reverse of the embedding's rule: here only the exact word "On" stores 1, and an
            // empty or unknown value stores 2.
            StoreListValue(reader, FineTune::kSync, child->value == u"On" ? kSyncOn : kSyncOff);
        }
    });
}

TF_XML_Result* ModelDataStepOptions::GenerateSaveAsJSONLOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* container = writer.AppendElement(step, u"SaveAsJSONL");
    StepXML::WriteFlaggedCalcs(writer, container, kJSONLPrompts);
    // The prompts and the field exclude each other through this one flag: while it is on, only
    // prompts can appear, and while it is off, only the field.
    if (!writer.GetStep().Has(Flag::SaveRecordsAsJSONL::kFineTuneFormat)) {
        WriteUntypedField(writer, container, kJSONLField);
    }
    return container;
}

// Takes prompts and field alike and doesn't enforce that exclusion; if both are present, both are
// stored.
void ModelDataStepOptions::GetSaveAsJSONLOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        if (StepXML::ReadFlaggedCalc(reader, child, kJSONLPrompts)) return;
        if (IsNamed(child, StepXML::kField)) StepXML::ReadUntypedField(reader, child, kJSONLField);
    });
}

TF_XML_Result* ModelDataStepOptions::GenerateLLMTrainOptions(XMLScriptStep& writer, TF_XML_Result* step) {
    TF_XML_Result* container = writer.AppendElement(step, u"LLMTrain");
    // The train action is used in two ways: as the number when none is stored and, through the
    // last argument, as the word for a number that the list doesn't have. "LLMTrainAction"
    // therefore always has a word.
    AppendChoiceText(writer, container, kTrainAction, kTrainActions,
                     StepXML::StoredChoiceOr(writer, Train::kAction, C::TrainAction::kTrain),
                     StepXML::WordOfChoice(kTrainActions, C::TrainAction::kTrain));
    // Nothing stored is consulted here, so the text is the same for every step.
    writer.AppendElement(container, kAlgorithm, kForest);
    StepXML::WriteFlaggedCalcs(writer, container, kTrainName);
    // Each field is tested by its own flag inside WriteWrappedField, so either, both or neither
    // may appear.
    for (const WrappedField& field : kTrainFields) WriteWrappedField(writer, container, field);
    StepXML::WriteFlaggedCalcs(writer, container, kTrainParameters);
    StepXML::WritePresenceFlags(writer, container, kTrainSwitches);
    return container;
}

void ModelDataStepOptions::GetLLMTrainOptions(XMLIScriptStep& reader, const TF_XML_Result* element) {
    ForEachChild(reader, element, [&](const TF_XML_Result* child) {
        if (StepXML::ReadFlaggedCalc(reader, child, kTrainName)) return;
        if (StepXML::ReadFlaggedCalc(reader, child, kTrainParameters)) return;
        if (StepXML::ReadPresenceFlag(reader, child, kTrainSwitches)) return;
        for (const WrappedField& field : kTrainFields) {
            // Returning from within the loop ends the work on this child, so the tests for the
            // action and the algorithm below are skipped.
            if (IsNamed(child, field.name)) return ReadWrappedField(reader, child, field);
        }
        if (IsNamed(child, kTrainAction)) {
            StoreChoiceText(reader, child, kTrainActions, Train::kAction, C::TrainAction::kTrain);
        } else if (IsNamed(child, kAlgorithm)) {
            // The text of the element isn't looked at: its mere presence stores the random forest,
            // and no other name is reported.
            StoreListValue(reader, Train::kAlgorithm, C::TrainAlgorithm::kRandomForest);
        }
    });
}

}  // namespace Zelto
