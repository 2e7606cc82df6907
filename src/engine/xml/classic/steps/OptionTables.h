#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "datacore/calc/DBDataType.h"
#include "engine/foundation/xml/TF_XML_Result.h"

// Tables that the option writers and readers of the newer steps share: the words of a choice, and the calculations that
// an option element holds while its flag is set.

namespace Zelto {
class XMLIScriptStep;
class XMLScriptStep;
}  // namespace Zelto

namespace Zelto::StepXML {

/// One word of a choice that an option element carries as its text or its "value".
struct ChoiceWord {
    std::u16string_view word;
    int32_t value;
};

/// The word of `value`; empty when it has none.
inline std::u16string_view WordOfChoice(std::span<const ChoiceWord> words, int32_t value) {
    const auto found = std::ranges::find(words, value, &ChoiceWord::value);
    return found == words.end() ? std::u16string_view() : found->word;
}

/// The value of `word`, compared exactly; `fallback` for a word that is not listed.
inline int32_t ChoiceOfWord(std::span<const ChoiceWord> words, std::u16string_view word, int32_t fallback) {
    const auto found = std::ranges::find(words, word, &ChoiceWord::word);
    return found == words.end() ? fallback : found->value;
}

/// A calculation that an option element holds while `flag` is set (always, for 0), read with the result `type`.
/// `onlyFor` names the one choice under which the writer writes it; kAnyChoice for all of them. Unless
/// `readerSetsFlag` is false, reading the element sets the flag.
struct FlaggedCalc {
    static constexpr int32_t kAnyChoice = -1;

    std::u16string_view name;
    uint32_t flag;
    int16_t slot;
    DBDataType type = DBDataType::kText;
    int32_t onlyFor = kAnyChoice;
    bool readerSetsFlag = true;
};

/// An empty element that stands for a flag.
struct PresenceFlag {
    std::u16string_view name;
    uint32_t flag;
};

/// A "Field" that a container holds while `flag` is set: field reference `fieldSlot`, or the variable named by text
/// value `textSlot`. A typed one carries its `role` as its "type"; an untyped one has an empty role.
struct ContainerField {
    std::u16string_view role;
    uint32_t flag;
    int16_t fieldSlot;
    int16_t textSlot;
};

inline const FlaggedCalc* FindFlaggedCalc(std::span<const FlaggedCalc> calcs, std::u16string_view name) {
    const auto found = std::ranges::find(calcs, name, &FlaggedCalc::name);
    return found == calcs.end() ? nullptr : &*found;
}

/// The stored choice of list value `slot`; when the step holds none, `readerDefault`, the choice that the reader gives
/// a word it does not know, so that the text written reads back as it was written.
int32_t StoredChoiceOr(const XMLScriptStep& writer, int16_t slot, int32_t readerDefault);
/// An element whose text is the word of the choice; `noWord` stands for a choice without one.
TF_XML_Result* AppendChoiceText(XMLScriptStep& writer, TF_XML_Result* parent, std::u16string_view name,
                                std::span<const ChoiceWord> words, int32_t choice, std::u16string_view noWord = {});
/// Stores in list value `slot` the choice that the element's text names, `fallback` for any other text.
void StoreChoiceText(XMLIScriptStep& reader, const TF_XML_Result* element, std::span<const ChoiceWord> words,
                     int16_t slot, int32_t fallback);

/// Calls `visit` with each child of `parent`, in order.
template <typename Reader, typename Visit>
void ForEachChild(const Reader& reader, const TF_XML_Result* parent, Visit visit) {
    for (const TF_XML_Result* child = reader.GetResults()->GetFirstChild(parent); child;
         child = reader.GetResults()->GetNextPeer(child)) {
        visit(child);
    }
}

/// Writes, in table order, each calculation whose flag is set and whose choice fits, leaving out empty ones.
void WriteFlaggedCalcs(XMLScriptStep& writer, TF_XML_Result* parent, std::span<const FlaggedCalc> calcs,
                       int32_t choice = FlaggedCalc::kAnyChoice);
/// Reads each child of `parent` that the table names, whatever the choice: sets its flag and reads its calculation.
/// Other children are skipped.
void ReadFlaggedCalcs(XMLIScriptStep& reader, const TF_XML_Result* parent, std::span<const FlaggedCalc> calcs);
/// The same for one child; whether the table names it.
bool ReadFlaggedCalc(XMLIScriptStep& reader, const TF_XML_Result* child, std::span<const FlaggedCalc> calcs);

/// Appends each element whose flag is set.
void WritePresenceFlags(XMLScriptStep& writer, TF_XML_Result* parent, std::span<const PresenceFlag> flags);
/// Sets the flag of a child that the table names; whether it names it.
bool ReadPresenceFlag(XMLIScriptStep& reader, const TF_XML_Result* child, std::span<const PresenceFlag> flags);

/// The "Field" of the container's field while its flag is set, typed by its role; null, writing nothing, otherwise.
TF_XML_Result* WriteContainerField(XMLScriptStep& writer, TF_XML_Result* container, const ContainerField& field);
/// A "Field" child whose "type" is the role of one of the typed `fields`: its reference, or without a "name" the
/// variable that its text names, and the flag. Without a name or a text only the flag is set. Whether it was one.
bool ReadTypedField(XMLIScriptStep& reader, const TF_XML_Result* child, std::span<const ContainerField> fields);
/// An untyped "Field" child: whatever reference the field reader makes of it, a variable giving an unknown one, and
/// the flag.
void ReadUntypedField(XMLIScriptStep& reader, const TF_XML_Result* child, const ContainerField& field);

}  // namespace Zelto::StepXML
