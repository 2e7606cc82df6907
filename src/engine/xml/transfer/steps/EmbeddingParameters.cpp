/*
 * Converts the embedding, found-set embedding and semantic search steps between their stored form
 * in mStep and mList and XML parameters. Constant items tie an element type to a step slot, a kind
 * and, where needed, a flag, a data type and value labels, so that writing and reading share one
 * description. The writers emit items in a fixed order and test the flags of optional ones
 * themselves. The two embedding readers offer each parameter to ReadModelItem, while the search
 * reader does so for its flagged items alone and fetches its calculations by type and slot.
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
using Type = DBDataType;
namespace LLMSlot = StepSlot::LLM;
namespace EmbedFlag = StepFlag::LLMEmbedding;
namespace EmbedSlot = StepSlot::LLMEmbedding;
namespace FoundSetFlag = StepFlag::LLMFoundSet;
namespace FoundSetSlot = StepSlot::LLMFoundSet;
namespace SearchFlag = StepFlag::LLMSemanticSearch;
namespace SearchSlot = StepSlot::LLMSemanticSearch;

// Reduces a label to its number at compile time, which lets the tables below be constexpr.
constexpr int64_t L(ResourceId label) { return label.id; }

/// What a semantic search compares the embeddings with.
enum QueryKind : int32_t { kQueryText = 1, kQueryFile = 2, kQueryImage = 3 };
/// The query of a text has no label of its own among the step labels.
constexpr int64_t kQueryTextLabel = 1394;

// The first number is the value that the step stores, the second its label: a stored 4 is written
// with the label of "greater than or equal".
constexpr StepValueLabel kConditionLabels[] = {{1, L(StringId::kStepGreaterThan)},
                                               {2, L(StringId::kStepLessThan)},
                                               {3, L(StringId::kStepEqualTo)},
                                               {4, L(StringId::kStepGreaterThanOrEqual)},
                                               {5, L(StringId::kStepLessThanOrEqual)}};
constexpr StepValueLabel kRecordsLabels[] = {{1, L(StringId::kStepAllRecords)}, {2, L(StringId::kStepFoundSet)}};
constexpr StepValueLabel kQueryLabels[] = {{kQueryText, kQueryTextLabel},
                                           {kQueryFile, L(StringId::kStepQueryVector)},
                                           {kQueryImage, L(StringId::kStepQueryImage)}};

constexpr Item kAccount{kXMLEngine_LLMEmbeddingAccountName_Tag, Item::kCalculation, LLMSlot::kAccount};
constexpr Item kModel{kXMLEngine_LLMEmbeddingModelName_Tag, Item::kCalculation, LLMSlot::kModel};

constexpr Item kInput{kXMLEngine_LLMEmbeddingInputText_Tag, Item::kCalculation, EmbedSlot::kInput};
constexpr Item kEmbeddingParameters{kXMLEngine_LLMParameters_Tag, Item::kCalculation, EmbedSlot::kParameters,
                                    EmbedFlag::kParameters};
constexpr Item kEmbeddingItems[] = {kAccount, kModel, kInput, kEmbeddingParameters};

// Bears the same type as kEmbeddingParameters, but the slot and the flag belong to the found-set
// step, so the two items can't stand in for each other.
constexpr Item kFoundSetParameters{kXMLEngine_LLMParameters_Tag, Item::kCalculation, FoundSetSlot::kParameters,
                                   FoundSetFlag::kParameters};
constexpr Item kFoundSetItems[] = {kAccount, kModel, kFoundSetParameters};

/// The items of a semantic search, each with its own "type".
constexpr Item kSearchParameters{kXMLEngine_LLMParameters_Tag, Item::kCalculation, SearchSlot::kParameters,
                                 SearchFlag::kParameters};
// Fills the same slot as kAccount under another type. kSearchModel is the reverse case: the type
// of kModel with a slot of the search's own.
constexpr Item kSearchAccount{kXMLEngine_AccountName_Tag, Item::kCalculation, LLMSlot::kAccount};
constexpr Item kSearchModel{kXMLEngine_LLMEmbeddingModelName_Tag, Item::kCalculation, SearchSlot::kModel};
constexpr Item kQueryTextItem{kXMLEngine_Text_Tag, Item::kCalculation, SearchSlot::kText};
// The 0 stands where other items have their flag: this item is chosen by the stored query kind
// instead.
constexpr Item kQueryFileItem{kXMLEngine_File_Tag, Item::kCalculation, SearchSlot::kVector, 0, Type::kContainer};
constexpr Item kQueryImageItem{kXMLEngine_Image_Tag, Item::kCalculation, SearchSlot::kImage, 0, Type::kContainer};
constexpr Item kCount{kXMLEngine_Count_Value, Item::kCalculation, SearchSlot::kCount, 0, Type::kNumber};
constexpr Item kThreshold{kXMLEngine_Threshold_Value, Item::kCalculation, SearchSlot::kThreshold, 0, Type::kNumber};
/// The lists of a search, each written only under its flag.
constexpr Item kCondition{kXMLEngine_Condition_Tag, Item::kList, SearchSlot::kCondition,
                          SearchFlag::kThreshold,   Type::kText, kConditionLabels};
constexpr Item kRecords{kXMLEngine_Records_Tag, Item::kList, SearchSlot::kRecords,
                        SearchFlag::kRecords,   Type::kText, kRecordsLabels};
constexpr Item kQuery{kXMLEngine_Query_Tag, Item::kList, SearchSlot::kSource,
                      SearchFlag::kSource,  Type::kText, kQueryLabels};
// The four search items that have a flag, which includes the parameters calculation beside the
// three lists. DeserializeLLMSearch reads the remaining items one by one.
constexpr Item kSearchListItems[] = {kQuery, kCondition, kRecords, kSearchParameters};

}  // namespace

// Embed a text or an image, and caption an image

ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMEmbedding(Node* element) {
    if (!element || !mXML) return nullptr;
    WriteModelItem(element, kAccount);
    WriteModelItem(element, kModel);
    WriteModelItem(element, kInput);
    // Account, model and input are written whatever the flags say; the parameters need theirs.
    if (mStep.Has(EmbedFlag::kParameters)) WriteModelItem(element, kEmbeddingParameters);
    return element;
}

void V2_ScriptStepXML::DeserializeLLMEmbedding(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    // The result of ReadModelItem is dropped, so a parameter that matches none of the items is
    // passed over.
    StepForms::ForEachParameter(*mXML, element,
                                [&](Node* parameter, const unistring&) { ReadModelItem(parameter, kEmbeddingItems); });
}

// The same across a found set

ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMBulkEmbedding(Node* element) {
    if (!element || !mXML) return nullptr;
    WriteModelItem(element, kAccount);
    WriteModelItem(element, kModel);
    // The source field is a field reference and not a model item, so it is written apart, between
    // the model and the parameters.
    if (mStep.Has(FoundSetFlag::kSourceField)) {
        EmbedStepField(element, kXMLEngine_LLMBulkEmbeddingField_Tag,
                       mStep.GetFieldSpec(mList, FoundSetSlot::kSourceField), false);
    }
    if (mStep.Has(FoundSetFlag::kParameters)) WriteModelItem(element, kFoundSetParameters);
    return element;
}

void V2_ScriptStepXML::DeserializeLLMBulkEmbedding(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
        // A parameter that one of the items has taken needs no further look; what remains can only
        // be the source field.
        if (ReadModelItem(parameter, kFoundSetItems)) return;
        DBFieldSpec field;
        // The type is compared first, so extraction is tried only on a parameter of the field's
        // type, and a failed extraction leaves the step as it was.
        if (!type.CaseInsensitiveEqual(kXMLEngine_LLMBulkEmbeddingField_Tag) || !ExtractStepField(parameter, field)) {
            return;
        }
        mStep.SetFieldSpec(mList, field, FoundSetSlot::kSourceField);
        // SerializeLLMBulkEmbedding tests this flag before it writes the field, so storing the
        // field without it would lose the field on the next write.
        mStep.SetFlag(FoundSetFlag::kSourceField, true);
        MarkModified();
    });
}

// Find records by the similarity of their embeddings

ScriptStepXML::Node* V2_ScriptStepXML::SerializeLLMSearch(Node* element) {
    if (!element || !mXML) return nullptr;
    // A list goes only under its flag, and only when the step holds its value.
    const auto writeList = [&](const Item& list) {
        int32_t value = 0;
        // Both tests are needed: a set flag with no readable value would otherwise be written as
        // the initial 0.
        if (!mStep.Has(list.flag) || !mStep.GetListValue(mList, list.slot, value).IsOK()) return;
        SerializeListValueItem(element, list.type, value, StepForms::LabelOf(list.labels, value));
    };
    // The target sits inside a "SaveResult" parameter, and at top level SerializeSpecifyTarget
    // adds its own parameter within that one. The reader unpacks them in the same order.
    if (mStep.Has(SearchFlag::kResultTarget)) {
        SerializeSpecifyTarget(AddParameter(element, kXMLEngine_SaveResult_Value),
                               mStep.GetFieldSpec(mList, SearchSlot::kResultTarget), SearchSlot::kResultTarget);
    }
    SerializeSpecifyField(element);
    WriteModelItem(element, kThreshold);
    writeList(kCondition);
    WriteModelItem(element, kCount);
    // SearchFlag::kCount is the switch for returning a count and is independent of the item
    // kCount, the calculation written just above.
    SerializeBoolean(element, L(StringId::kStepReturnCount), SearchFlag::kCount);
    writeList(kRecords);
    // Goes by the stored kind and falls back to 0, which matches no case and writes no query. An
    // image or a text is accompanied by model and account, a file (kind 2) by neither.
    switch (mStep.GetListValueOr(mList, SearchSlot::kSource, 0)) {
        case kQueryImage:
            WriteModelItem(element, kQueryImageItem);
            WriteModelItem(element, kSearchModel);
            WriteModelItem(element, kSearchAccount);
            break;
        case kQueryFile: WriteModelItem(element, kQueryFileItem); break;
        case kQueryText:
            WriteModelItem(element, kQueryTextItem);
            WriteModelItem(element, kSearchModel);
            WriteModelItem(element, kSearchAccount);
            break;
        default: break;
    }
    // Records the kind itself, which the switch above has only used to select the calculations;
    // unlike the switch, this also requires SearchFlag::kSource.
    writeList(kQuery);
    if (mStep.Has(SearchFlag::kParameters)) WriteModelItem(element, kSearchParameters);
    return element;
}

void V2_ScriptStepXML::DeserializeLLMSearch(Node* element) {
    if (!element || !mXML || !mStep.IsStepIDValid()) return;
    StepForms::ForEachParameter(*mXML, element,
                                [&](Node* parameter, const unistring&) { ReadModelItem(parameter, kSearchListItems); });
    // Tries the calculations of the three query kinds without first asking which kind is stored.
    // The slot is passed as well as the type because DeserializeCalculation matches a parameter by
    // both.
    for (const Item& calculation : {kSearchAccount, kSearchModel, kQueryTextItem, kQueryFileItem, kQueryImageItem}) {
        DeserializeCalculation(element, calculation.slot, unistring(calculation.type));
    }
    // The switch is found by its mask; DeserializeBoolean ignores the label given here.
    DeserializeBoolean(element, L(StringId::kStepReturnCount), SearchFlag::kCount);
    DeserializeCalculation(element, kCount.slot, unistring(kCount.type));
    DeserializeCalculation(element, kThreshold.slot, unistring(kThreshold.type));
    DeserializeSpecifyField(element);
    Node* result = FindParameter(element, kXMLEngine_SaveResult_Value);
    // The mere presence of "SaveResult" turns the flag on, which SerializeLLMSearch needs to write
    // the target again.
    if (result) {
        mStep.SetFlag(SearchFlag::kResultTarget, true);
        MarkModified();
    }
    // Without a "SaveResult" parameter the target is looked for in the step element itself.
    DeserializeTargetAside(result ? result : element, SearchSlot::kResultTarget, SearchSlot::kResultTarget);
}

}  // namespace Zelto
