// The options of Perform Find/Replace: what it does, in which direction, across and within what, and how it matches.

#include <algorithm>

#include "datacore/catalog/DBCatalogItemList.h"
#include "engine/script/StepChoices.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto {

namespace {

using Word = std::u16string_view;

/// Where the six options are kept, each a number of its own.
namespace Position {
// OptionAt finds rows for 0 to 3; the two match settings, 4 and 5, have no row in kOptions and go
// through the boolean methods instead.
enum : int16_t { kOperation = 0, kDirection = 1, kAcross = 2, kWithin = 3, kMatchCase = 4, kMatchWholeWords = 5 };
}

namespace Direction {
enum : int32_t { kForward = 0, kBackward = 1, kAll = 2 };
}

/// What is searched across (records) and within (fields).
namespace Scope {
enum : int32_t { kAll = 0, kCurrent = 1 };
}

struct Choice {
    int32_t number;
    const char* word;
};

/// The writer names any other number by the last entry; the reader takes only the words listed.
constexpr Choice kOperations[] = {
    {StepChoice::FindReplace::kReplaceAndFind, "ReplaceAndFind"},
    {StepChoice::FindReplace::kReplace, "Replace"},
    {StepChoice::FindReplace::kReplaceAll, "ReplaceAll"},
    {StepChoice::FindReplace::kFindNext, "FindNext"},
};
// kForward stands last because WordOf falls back to the last entry: a stored 7 is written as
// "Forward", the same direction that an unknown word is read as.
constexpr Choice kDirections[] = {
    {Direction::kBackward, "Backward"},
    {Direction::kAll, "All"},
    {Direction::kForward, "Forward"},
};
// Used for both records and fields. An unlisted number is written as "All", the last entry, while
// an unlisted word is read as kCurrent, from the option's own row.
constexpr Choice kScopes[] = {
    {Scope::kCurrent, "Current"},
    {Scope::kAll, "All"},
};

/// The attribute of each option, with its words and what an unknown word stores.
struct Option {
    Word attribute;
    int16_t position;
    std::span<const Choice> choices;
    // Stored when the word read is not among the choices, so a bad word still leaves the step with
    // a valid number.
    int32_t unknown;
};
// Writer and reader both walk this table, so a new row is written and read without further code,
// provided its position is free.
const Option kOptions[] = {
    {StepXML::kType, Position::kOperation, kOperations, StepChoice::FindReplace::kFindNext},
    {u"direction", Position::kDirection, kDirections, Direction::kForward},
    {u"AcrossOptions", Position::kAcross, kScopes, Scope::kCurrent},
    {u"WithinOptions", Position::kWithin, kScopes, Scope::kCurrent},
};

const char* WordOf(std::span<const Choice> choices, int32_t number) {
    const auto found = std::ranges::find(choices, number, &Choice::number);
    return found != choices.end() ? found->word : choices.back().word;
}

// The result of the search is dereferenced unchecked, so the position must be one that kOptions
// lists.
const Option& OptionAt(int16_t position) { return *std::ranges::find(kOptions, position, &Option::position); }

}  // namespace

const char* XMLScriptStep::GetFindReplaceTypeValue() const { return GetFindReplaceOptionsValue(Position::kOperation); }

const char* XMLScriptStep::GetFindReplaceDirectionValue() const {
    return GetFindReplaceOptionsValue(Position::kDirection);
}

// Null means that the step holds no number at this position, which differs from a number that is
// not listed: that one still gets the fallback word.
const char* XMLScriptStep::GetFindReplaceOptionsValue(int16_t position) const {
    int32_t number = 0;
    if (!mStep.GetNumericData(*mItems, number, position)) return nullptr;
    return WordOf(OptionAt(position).choices, number);
}

const char* XMLScriptStep::GetFindReplaceMatchOptionValue(int16_t position) const {
    bool on = false;
    if (!mStep.GetNumericData(*mItems, on, position)) return nullptr;
    return on ? "True" : "False";
}

TF_XML_Result* XMLScriptStep::GenerateStepFindReplaceOperation(TF_XML_Result* step) {
    if (!IsStep(StepId::kPerformFindReplace)) return nullptr;
    TF_XML_Result* element = AppendElement(step, u"FindReplaceOperation");
    unistring scratch;
    for (const Option& option : kOptions) {
        SetIfNotEmpty(element, option.attribute, GetFindReplaceOptionsValue(option.position), scratch);
    }
    SetIfNotEmpty(element, u"MatchCase", GetFindReplaceMatchOptionValue(Position::kMatchCase), scratch);
    SetIfNotEmpty(element, u"MatchWholeWords", GetFindReplaceMatchOptionValue(Position::kMatchWholeWords), scratch);
    return element;
}

int32_t XMLIScriptStep::GetFindReplaceType(const unistring& word) {
    return GetFindReplaceOptions(word, Position::kOperation);
}

int32_t XMLIScriptStep::GetFindReplaceDirection(const unistring& word) {
    return GetFindReplaceOptions(word, Position::kDirection);
}

// The comparison is exact, case included: "replaceall" matches nothing, is logged with the
// attribute's name, and yields kFindNext for the operation.
int32_t XMLIScriptStep::GetFindReplaceOptions(const unistring& word, int16_t position) {
    const Option& option = OptionAt(position);
    for (const Choice& choice : option.choices) {
        if (word == unistring::FromUTF8(choice.word)) return choice.number;
    }
    LogError(unistring(option.attribute), DBError(Error::kInvalidName), word);
    return option.unknown;
}

void XMLIScriptStep::GetStepFindReplaceOperation(const TF_XML_Result* element) {
    for (const Option& option : kOptions) {
        // An attribute that is absent leaves the step's number as it was; the row's unknown value
        // is meant for a word that is present but not listed.
        if (!GetAttribute(element, option.attribute, smScratchUnistring2)) continue;
        // The word is passed by reference to the shared scratch string, so GetFindReplaceOptions
        // must not write to that string before it has finished with the word.
        mStep.SetNumericData<int32_t>(*mItems, GetFindReplaceOptions(smScratchUnistring2, option.position),
                                      option.position);
    }
    GetStepNumericDataFromBoolAttrib(element, u"MatchCase", Position::kMatchCase);
    GetStepNumericDataFromBoolAttrib(element, u"MatchWholeWords", Position::kMatchWholeWords);
}

}  // namespace Zelto
