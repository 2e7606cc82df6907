/*
 * Moves the options of script steps between a ScriptStep and its XML elements, driven by tables
 * that the caller passes in. The writing functions test the step's flags and skip what is not set.
 * The reading functions match a child by name or role, store its content and set the flag again,
 * so that a later write finds it, except for calculations whose table row turns that off. The
 * readers that return a bool answer false for a child outside their table, so a caller can try one
 * table after another. State is kept in the step alone.
 */
#include "engine/xml/classic/steps/OptionTables.h"

#include <algorithm>

#include "datacore/catalog/DBCatalogItemList.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/xml/classic/TF_XML_Translation.h"
#include "engine/xml/classic/steps/StepReferenceOptions.h"
#include "engine/xml/classic/steps/StepVocabulary.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"

namespace Zelto::StepXML {

int32_t StoredChoiceOr(const XMLScriptStep& writer, int16_t slot, int32_t readerDefault) {
    return writer.GetStep().GetListValueOr(writer.GetItems(), slot, readerDefault);
}

// An unlisted choice falls back to the caller's word; with the default empty `noWord` the element
// is still requested, with empty text.
TF_XML_Result* AppendChoiceText(XMLScriptStep& writer, TF_XML_Result* parent, std::u16string_view name,
                                std::span<const ChoiceWord> words, int32_t choice, std::u16string_view noWord) {
    const std::u16string_view word = WordOfChoice(words, choice);
    return writer.AppendElement(parent, name, word.empty() ? noWord : word);
}

void StoreChoiceText(XMLIScriptStep& reader, const TF_XML_Result* element, std::span<const ChoiceWord> words,
                     int16_t slot, int32_t fallback) {
    reader.GetStep().SetListValue(reader.GetItems(), slot, ChoiceOfWord(words, element->value, fallback));
}

void WriteFlaggedCalcs(XMLScriptStep& writer, TF_XML_Result* parent, std::span<const FlaggedCalc> calcs,
                       int32_t choice) {
    const ScriptStep& step = writer.GetStep();
    for (const FlaggedCalc& calc : calcs) {
        // Flag and choice must both fit. With `onlyFor` 2 and `choice` 1 the row is skipped even
        // though its flag is set; a call that leaves `choice` at kAnyChoice (-1) skips every row
        // tied to one choice.
        if (calc.flag != 0 && !step.Has(calc.flag)) continue;
        if (calc.onlyFor != FlaggedCalc::kAnyChoice && calc.onlyFor != choice) continue;
        writer.CreateCalcNode(parent, calc.slot, calc.name, false);
    }
}

bool ReadFlaggedCalc(XMLIScriptStep& reader, const TF_XML_Result* child, std::span<const FlaggedCalc> calcs) {
    const FlaggedCalc* calc = FindFlaggedCalc(calcs, child->name);
    if (!calc) return false;
    // Rows with `readerSetsFlag` false still have their calculation read below; only the flag
    // stays as it was.
    if (calc->flag != 0 && calc->readerSetsFlag) reader.GetStep().SetFlag(calc->flag, true);
    reader.GetStepDetailCalc(child, calc->slot, calc->type);
    return true;
}

void ReadFlaggedCalcs(XMLIScriptStep& reader, const TF_XML_Result* parent, std::span<const FlaggedCalc> calcs) {
    ForEachChild(reader, parent, [&](const TF_XML_Result* child) { ReadFlaggedCalc(reader, child, calcs); });
}

void WritePresenceFlags(XMLScriptStep& writer, TF_XML_Result* parent, std::span<const PresenceFlag> flags) {
    for (const PresenceFlag& flag : flags) {
        if (writer.GetStep().Has(flag.flag)) writer.AppendElement(parent, flag.name);
    }
}

bool ReadPresenceFlag(XMLIScriptStep& reader, const TF_XML_Result* child, std::span<const PresenceFlag> flags) {
    const auto found = std::ranges::find(flags, std::u16string_view(child->name), &PresenceFlag::name);
    if (found == flags.end()) return false;
    reader.GetStep().SetFlag(found->flag, true);
    return true;
}

TF_XML_Result* WriteContainerField(XMLScriptStep& writer, TF_XML_Result* container, const ContainerField& field) {
    const ScriptStep& step = writer.GetStep();
    if (!step.Has(field.flag)) return nullptr;
    const DBFieldSpec spec = step.GetFieldSpec(writer.GetItems(), field.fieldSlot);
    TF_XML_Result* element = StepReferenceOptions::GenerateField(writer, container, spec, false, field.textSlot);
    if (element && !field.role.empty()) writer.SetAttribute(element, kType, field.role);
    return element;
}

bool ReadTypedField(XMLIScriptStep& reader, const TF_XML_Result* child, std::span<const ContainerField> fields) {
    if (!IsNamed(child, kField)) return false;
    const unistring role = reader.GetResults()->GetAttribute(kType, child);
    // Rows with an empty role are passed over, so a "Field" without a type cannot match an untyped
    // row by comparing empty with empty.
    const auto found = std::ranges::find_if(
        fields, [&](const ContainerField& field) { return !field.role.empty() && role == field.role; });
    if (found == fields.end()) return false;

    ScriptStep& step = reader.GetStep();
    DBFieldSpec spec(KUnknown, KUnknown, 1);
    if (!StepReferenceOptions::GetField(reader, child, spec, nullptr, false)) {
        // The field reader found no reference. An empty text leaves both slots untouched; any
        // other text is taken as a variable name.
        if (child->value.empty()) {
            step.SetFlag(found->flag, true);
            return true;
        }
        spec = DBFieldSpec::Variable();
        step.SetTextData(reader.GetItems(), child->value, found->textSlot);
        unistring repetition;
        if (reader.GetAttribute(child, kRepetitionAttr, repetition)) {
            // The number is limited before the cast, which would otherwise wrap: 40000 becomes
            // 32767 instead of -25536.
            spec.SetRepetition(
                static_cast<int16_t>(std::clamp<int64_t>(repetition.StringToNum(), INT16_MIN, INT16_MAX)));
        }
    }
    step.SetFieldSpec(reader.GetItems(), spec, found->fieldSlot);
    step.SetFlag(found->flag, true);
    return true;
}

void ReadUntypedField(XMLIScriptStep& reader, const TF_XML_Result* child, const ContainerField& field) {
    ScriptStep& step = reader.GetStep();
    // The result of GetField is ignored on purpose: when it fails, whatever `spec` then holds is
    // stored, and the flag is set all the same.
    DBFieldSpec spec(KUnknown, KUnknown, 1);
    (void)StepReferenceOptions::GetField(reader, child, spec, nullptr, false);
    step.SetFieldSpec(reader.GetItems(), spec, field.fieldSlot);
    step.SetFlag(field.flag, true);
}

}  // namespace Zelto::StepXML
