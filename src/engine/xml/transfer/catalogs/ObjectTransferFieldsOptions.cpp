/*
 * Turns the option parts of a field (auto-enter, validation, storage, summary, furigana, display
 * names and annotation) into XML elements and reads them back. A writer adds its element under the
 * field's element and returns it, while the matching reader finds that element and changes the
 * DBField in place without committing it. The small word tables at the top serve both directions,
 * so a word added there is written and understood alike. The auto-enter, validation and storage
 * readers copy an option word, gather bits in the copy and store it in one go. Calculations go
 * through one shared reader, and the replay kind, which is member state, has to be set or cleared
 * just before each such call. References that the file cannot resolve yet are kept for the replay.
 */
#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <span>

#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/catalogs/ObjectTransferFields.h"

namespace Zelto {

namespace {

using Definition = DBFieldDefinition;
using Summary = DBField::SummaryDef;
using Operation = Summary::Operation;
using NoMatch = DBField::LookupDef::NoMatch;
namespace OTU = ObjectTransferUtility;

/// Names by number, for the small value tables of the options.
template <class Value>
struct Named {
    Value value;
    std::u16string_view text;
};

// Gives the empty view for a value that the table lacks, which the writer of a lookup tests for
// before it falls back to a default word.
template <class Value, size_t N>
std::u16string_view NameOf(const Named<Value> (&table)[N], Value value) {
    for (const Named<Value>& entry : table) {
        if (entry.value == value) return entry.text;
    }
    return {};
}

// Compares without regard to case and takes the first match. An empty optional keeps "no such
// word" apart from the table's first value, so that each caller can choose its own fallback.
template <class Value, size_t N>
std::optional<Value> ValueOf(const Named<Value> (&table)[N], const unistring& text) {
    for (const Named<Value>& entry : table) {
        if (text.CaseInsensitiveEqual(entry.text)) return entry.value;
    }
    return std::nullopt;
}

// Being in this table is what makes a "type" word an entry variable:
// SetAutoEnterOptionsFromTypeString sets kEnterVariable for these words and clears it for any
// other text.
constexpr Named<Definition::EntryVariable> kEntryVariableNames[] = {
    {Definition::EntryVariable::kCreationDate, kXMLEngine_CreationDate_Value},
    {Definition::EntryVariable::kCreationTime, kXMLEngine_CreationTime_Value},
    {Definition::EntryVariable::kCreationTimeStamp, kXMLEngine_CreationTimestamp_Value},
    {Definition::EntryVariable::kCreationName, kXMLEngine_CreationName_Value},
    {Definition::EntryVariable::kCreationAccountName, kXMLEngine_CreationAccountName_Value},
    {Definition::EntryVariable::kModificationDate, kXMLEngine_ModificationDate_Value},
    {Definition::EntryVariable::kModificationTime, kXMLEngine_ModificationTime_Value},
    {Definition::EntryVariable::kModificationTimeStamp, kXMLEngine_ModificationTimestamp_Value},
    {Definition::EntryVariable::kModificationName, kXMLEngine_ModificationName_Value},
    {Definition::EntryVariable::kModificationAccountName, kXMLEngine_ModificationAccountName_Value},
};

// A stored field whose "index" word is missing or not listed here is read as kNone.
constexpr Named<Definition::IndexChoice> kIndexChoiceNames[] = {
    {Definition::IndexChoice::kNone, kXMLEngine_None_Value},
    {Definition::IndexChoice::kMinimal, kXMLEngine_Minimal_Value},
    {Definition::IndexChoice::kAll, kXMLEngine_All_Value},
};

// A furigana element whose "inputMode" is missing or not listed here is read as kAsEntered.
constexpr Named<FuriganaMode> kFuriganaModeNames[] = {
    {FuriganaMode::kAsEntered, kXMLEngine_AsEntered_Value},
    {FuriganaMode::kHiragana, kXMLEngine_Hiragana_Value},
    {FuriganaMode::kFullWidthKatakana, kXMLEngine_2ByteKatakana_Value},
    {FuriganaMode::kFullWidthRoman, kXMLEngine_2ByteRoman_Value},
    {FuriganaMode::kHalfWidthKatakana, kXMLEngine_1ByteKatakana_Value},
    {FuriganaMode::kHalfWidthRoman, kXMLEngine_1ByteRoman_Value},
};

// A lookup whose word is missing or not listed here is read as kDoNotCopy, and the writer gives
// the same word for a value without a name. Only kConstant makes the writer add the constant's
// text to the element.
constexpr Named<NoMatch> kNoMatchNames[] = {
    {NoMatch::kDoNotCopy, kXMLEngine_DoNotCopy_Value},
    {NoMatch::kNextLower, kXMLEngine_NextLower_Value},
    {NoMatch::kNextHigher, kXMLEngine_NextHigher_Value},
    {NoMatch::kConstant, kXMLEngine_ConstantData_Value},
};

/// One summary operation's name, with or without the flag that varies it.
struct SummaryName {
    // One operation can stand in two rows that share a flag and differ in `flagSet`. For a row
    // whose flag is 0, `flagSet` is not looked at.
    Operation operation;
    uint8_t flag;  ///< 0: the name does not depend on a flag.
    bool flagSet;
    std::u16string_view text;
};

// Read in this order, so that the variant names are tried before the plain ones.
constexpr SummaryName kSummaryNames[] = {
    {Operation::kTotal, Summary::kRunning, true, kXMLEngine_RunningTotal_Value},
    {Operation::kTotal, Summary::kRunning, false, kXMLEngine_Total_Value},
    {Operation::kAverage, Summary::kVariant, true, kXMLEngine_WeightedAverage_Value},
    {Operation::kAverage, Summary::kVariant, false, kXMLEngine_Average_Value},
    {Operation::kCount, Summary::kRunning, true, kXMLEngine_RunningCount_Value},
    {Operation::kCount, Summary::kRunning, false, kXMLEngine_Count_Value},
    {Operation::kMinimum, 0, false, kXMLEngine_Minimum_Value},
    {Operation::kMaximum, 0, false, kXMLEngine_Maximum_Value},
    {Operation::kStandardDeviation, Summary::kVariant, true, kXMLEngine_StdDeviationByPopulation_Value},
    {Operation::kStandardDeviation, Summary::kVariant, false, kXMLEngine_StdDeviation_Value},
    {Operation::kFraction, Summary::kVariant, true, kXMLEngine_FractionalSubtotal_Value},
    {Operation::kFraction, Summary::kVariant, false, kXMLEngine_Fractional_Value},
    {Operation::kList, 0, false, kXMLEngine_List_Value},
};

/// The "Strict" names, in the order in which the writer looks for their bits.
constexpr Named<uint32_t> kStrictNames[] = {
    {Definition::kStrictNumber, kXMLEngine_Numeric_Value},
    {Definition::kStrictFourDigitYear, kXMLEngine_FourDigitYear_Value},
    {Definition::kStrictTimeOfDay, kXMLEngine_Time_Value},
};
// The mask that the validation reader clears before it sets the bit of one "Strict" word, so that
// an earlier strict rule does not stay on beside the new one.
constexpr uint32_t kAnyStrict =
    Definition::kStrictNumber | Definition::kStrictFourDigitYear | Definition::kStrictTimeOfDay;

/// The words of a table, in its order.
template <class Entry, size_t N>
std::array<std::u16string_view, N> WordsOf(const Entry (&table)[N]) {
    // The views point at the text of the table's entries, so nothing is copied. The array itself
    // is a temporary at the call sites and lasts until the call that it is passed to returns.
    std::array<std::u16string_view, N> words;
    for (size_t index = 0; index < N; ++index) words[index] = table[index].text;
    return words;
}

/// The word of the element's attribute by the table, noting a word that the table lacks (ObjectTransferUtility::
/// NoteUnknownWord); none for that or a missing attribute.
template <class Value, size_t N>
std::optional<Value> WordOf(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute,
                            const Named<Value> (&table)[N]) {
    // The lookup fails alike for a missing attribute and for an unknown word, and both are handed
    // to NoteUnknownWord. The caller sees no difference between them and supplies its default with
    // value_or.
    const std::optional<Value> value = ValueOf(table, xml.GetAttribute(attribute, element));
    if (!value) OTU::NoteUnknownWord(xml, element, attribute, WordsOf(table));
    return value;
}

/// Notes the word of the element's attribute when it is none of `words`.
void CheckWord(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute,
               std::initializer_list<std::u16string_view> words) {
    // This only reports. The value is not returned, and callers interpret the attribute
    // themselves, so a word that is noted here still gets whatever meaning their own comparison
    // gives it.
    const unistring value = xml.GetAttribute(attribute, element);
    if (std::ranges::none_of(words, [&](std::u16string_view word) { return value.CaseInsensitiveEqual(word); })) {
        OTU::NoteUnknownWord(xml, element, attribute, std::span(words.begin(), words.size()));
    }
}

// Sets or clears every bit of `bits` and leaves the others alone. With word 0b0101 and bits
// 0b0110, on gives 0b0111 and off gives 0b0001.
void SetBits(uint32_t& word, uint32_t bits, bool on) { word = on ? word | bits : word & ~bits; }

std::u16string_view Bool(bool value) { return ObjectTransferMemberBase::BoolText(value); }

/// The boolean attribute of the element, as ObjectTransferMemberBase::IsTrue reads it, for one that is true where it is
/// missing, as the "enable" of a calculation.
bool IsTrueOrMissing(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute) {
    // The default applies whenever ReadBoolean yields no value. An attribute that it does read as
    // false stays false.
    return OTU::ReadBoolean(xml, element, attribute).value_or(true);
}

/// The field's own table stands for the table KUnknown of a summary's fields.
DBFieldSpec InTable(const DBFieldSpec& spec, const HBAbstractKey& table) {
    // Replaces just the table and keeps the field key and the repetition. A spec that already
    // names a table is returned unchanged.
    return spec.GetTableKey() == KUnknown ? DBFieldSpec(table, spec.GetFieldKey(), spec.GetRepetition()) : spec;
}

}  // namespace

// Auto-enter

unistring ObjectTransferFields::GetAutoEnterTypeString(const DBField& field) {
    // The kinds are tested in a fixed order and the first that is on names the type, although
    // several bits can be set together. A field with both a serial number and a constant gets
    // "SerialNumber" as its type, while the writer still adds a child element for each of the two.
    const Definition definition = field.GetFieldDefinition();
    // This returns even when the variable has no name in the table, so the result is then the
    // empty text and not the name of a later kind.
    if (definition.Has(DBField::kEnterVariable))
        return unistring(NameOf(kEntryVariableNames, definition.entryVariable));
    if (definition.Has(DBField::kAnySerial)) return unistring(kXMLEngine_SerialNumber_Value);
    if (definition.Has(DBField::kEnterLastVisited)) return unistring(kXMLEngine_LastVisited_Value);
    if (definition.Has(DBField::kEnterConstant)) return unistring(kXMLEngine_ConstantData_Value);
    if (definition.Has(DBField::kEnterCalculation)) return unistring(kXMLEngine_Calculated_Value);
    if (definition.Has(DBField::kEnterLookup)) return unistring(kXMLEngine_Looked_up_Value);
    return {};
}

void ObjectTransferFields::SetAutoEnterOptionsFromTypeString(const unistring& text, DBField& field) {
    // Works on a copy of the option word and stores it at the end, so bits that this function does
    // not mention come through unchanged.
    uint32_t options = field.GetOptions();
    if (const auto variable = ValueOf(kEntryVariableNames, text)) {
        field.SetEntryVariable(*variable);
        options |= DBField::kEnterVariable;
    } else {
        // Serial number, constant, calculation and lookup get no bit from their type word.
        // XMLDeserialize_AutoEnterOptions turns them on when it meets their child elements.
        options &= ~DBField::kEnterVariable;
        if (text.CaseInsensitiveEqual(kXMLEngine_LastVisited_Value)) options |= DBField::kEnterLastVisited;
    }
    field.SetOptions(options);
}

void ObjectTransferFields::EmbedSwitchedCalculation(TF_XML_Results& xml, TF_XML_Result* parent, const DBField& field,
                                                    Selector selector, bool enabled, std::u16string_view name) {
    // Receives the context that GetCalculationText reports, which is not used further. The
    // calculation is written with KUnknown as its context.
    HBAbstractKey context = KUnknown;
    Text text;
    // A true result is an error, so a calculation whose text cannot be had is left out together
    // with its element.
    if (field.GetCalculationText(selector, context, text)) return;
    // A calculation that is switched off but still has a text is written with "enable" false, so
    // that the text is not lost on the way through a document. One that is switched on is written
    // even when its text is empty.
    if (!enabled && text.GetString().empty()) return;
    TF_XML_Result* calculated = xml.AddChild(name, {}, parent);
    XMLSerialize_CalcFormula_Internal(xml, calculated, field, selector, KUnknown);
    xml.SetAttribute(kXMLEngine_enable_Attribute, Bool(enabled), calculated);
}

TF_XML_Result* ObjectTransferFields::XMLSerialize_AutoEnterOptions(TF_XML_Results& xml, TF_XML_Result* element,
                                                                   const DBField& field) {
    // The element is added before any option is looked at, so a field without auto-enter options
    // still gets one, with an empty "type".
    TF_XML_Result* autoEnter = xml.AddChild(kXMLEngine_AutoEnter_Tag, {}, element);
    const Definition definition = field.GetFieldDefinition();
    // A calculated field has just the one attribute here. It returns before "type",
    // "prohibitModification" and the child elements, none of which is written for it.
    if (definition.IsCalculated()) {
        xml.SetAttribute(kXMLEngine_alwaysEvaluate_Attribute, Bool(definition.Has(DBField::kAlwaysEvaluate)),
                         autoEnter);
        return autoEnter;
    }
    // Both attributes are left out without an auto-enter calculation. The reader then finds no
    // value for them and keeps the field's two bits as they were.
    if (definition.Has(DBField::kEnterCalculation)) {
        xml.SetAttribute(kXMLEngine_alwaysEvaluate_Attribute, Bool(definition.Has(DBField::kAlwaysEvaluate)),
                         autoEnter);
        xml.SetAttribute(kXMLEngine_overwriteExisting_Attribute, Bool(definition.Has(DBField::kOverwriteExisting)),
                         autoEnter);
    }
    xml.SetAttribute(kXMLEngine_prohibitModification_Attribute, Bool(definition.Has(DBField::kProhibitModification)),
                     autoEnter);
    xml.SetAttribute(kXMLEngine_type_Attribute, GetAutoEnterTypeString(field), autoEnter);

    // From here on each kind is written independently of the others, so the children can say more
    // than "type" does.
    if (definition.Has(DBField::kAnySerial)) {
        TF_XML_Result* serial = xml.AddChild(kXMLEngine_SerialNumber_Value, {}, autoEnter);
        xml.SetAttribute(
            kXMLEngine_generate_Attribute,
            definition.Has(DBField::kSerialOnCommit) ? kXMLEngine_OnCommit_Value : kXMLEngine_OnCreation_Value, serial);
        xml.SetAttribute(kXMLEngine_nextvalue_Attribute, field.GetNextSerialValue(), serial);
        xml.SetAttribute(kXMLEngine_increment_Attribute, unistring::NumToString(definition.serialIncrement), serial);
    }
    if (definition.Has(DBField::kEnterConstant)) {
        xml.AddChild(kXMLEngine_ConstantData_Value, field.GetMemberText(KAutoValue), autoEnter);
    }
    EmbedSwitchedCalculation(xml, autoEnter, field, Selector::kAutoEnter, definition.Has(DBField::kEnterCalculation),
                             kXMLEngine_Calculated_Value);
    // Depends on a lookup definition being there, not on the option bit. A lookup that is switched
    // off keeps its occurrence, source and no-match choice in the document, and "enable" tells the
    // reader to leave the bit alone.
    if (const std::optional<DBField::LookupDef> lookup = field.GetLookupDef()) {
        TF_XML_Result* lookedUp = xml.AddChild(kXMLEngine_Looked_up_Value, {}, autoEnter);
        // KNull stands for a lookup without an occurrence of its own. No "Context" is written
        // then, and the reader leaves the context of its new definition at the default.
        if (lookup->context != KNull) {
            TF_XML_Result* context = xml.AddChild(kXMLEngine_Context_Tag, {}, lookedUp);
            OTU::EmbedTableAliasReference(this, xml, context, field.GetFileUser().GetTableAliasCatalog(),
                                          &lookup->context, false);
        }
        OTU::EmbedFieldReference(this, xml, lookedUp, lookup->source, field.GetFileUser(), true, false);
        // The constant's text is written only when the no-match choice uses it. A text that the
        // field still holds under another choice does not reach the document.
        if (lookup->noMatch == NoMatch::kConstant) {
            xml.AddChild(kXMLEngine_ConstantData_Value, field.GetMemberText(KLookupValue), lookedUp);
        }
        xml.SetAttribute(kXMLEngine_enable_Attribute, Bool(definition.Has(DBField::kEnterLookup)), lookedUp);
        const std::u16string_view noMatch = NameOf(kNoMatchNames, lookup->noMatch);
        xml.SetAttribute(kXMLEngine_noMatchCopyOption_Attribute, noMatch.empty() ? kXMLEngine_DoNotCopy_Value : noMatch,
                         lookedUp);
        // The attribute says the opposite of the member: copyEmpty true is written as
        // "dontCopyIfEmpty" false. The reader negates it again.
        xml.SetAttribute(kXMLEngine_dontCopyIfEmpty_Attribute, Bool(!lookup->copyEmpty), lookedUp);
    }
    return autoEnter;
}

void ObjectTransferFields::XMLDeserialize_AutoEnterOptions(TF_XML_Results& xml, TF_XML_Result* element,
                                                           DBField& field) {
    TF_XML_Result* autoEnter = xml.GetNextChildByName(kXMLEngine_AutoEnter_Tag, element);
    if (!autoEnter) return;
    // The type word is applied first and checked afterwards. The check leaves out the words of
    // entry variables, which ValueOf has already recognized.
    const unistring type = xml.GetAttribute(kXMLEngine_type_Attribute, autoEnter);
    SetAutoEnterOptionsFromTypeString(type, field);
    if (!ValueOf(kEntryVariableNames, type)) {
        CheckWord(xml, autoEnter, kXMLEngine_type_Attribute,
                  {kXMLEngine_SerialNumber_Value, kXMLEngine_LastVisited_Value, kXMLEngine_ConstantData_Value,
                   kXMLEngine_Calculated_Value, kXMLEngine_Looked_up_Value});
    }
    // Has to follow SetAutoEnterOptionsFromTypeString, which stores its bits in the field. A copy
    // taken earlier would lack them, and storing it at the end would undo them.
    uint32_t options = field.GetOptions();
    // Without these two, the field keeps what it had.
    if (const auto always = OTU::ReadBoolean(xml, autoEnter, kXMLEngine_alwaysEvaluate_Attribute))
        SetBits(options, DBField::kAlwaysEvaluate, *always);
    if (const auto overwrite = OTU::ReadBoolean(xml, autoEnter, kXMLEngine_overwriteExisting_Attribute))
        SetBits(options, DBField::kOverwriteExisting, *overwrite);
    SetBits(options, DBField::kProhibitModification, IsTrue(xml, autoEnter, kXMLEngine_prohibitModification_Attribute));

    // The children may come in any order and in any combination, as each turns on its own bit. A
    // bit whose child is missing is not cleared here, so a read over an existing field keeps that
    // kind.
    for (TF_XML_Result* child = xml.GetFirstChild(autoEnter); child; child = child->next) {
        if (IsNamed(child, kXMLEngine_SerialNumber_Value)) {
            CheckWord(xml, child, kXMLEngine_generate_Attribute,
                      {kXMLEngine_OnCommit_Value, kXMLEngine_OnCreation_Value});
            // Any word other than the one for commit, and a missing attribute too, means that the
            // number is generated on creation.
            const bool onCommit =
                xml.GetAttribute(kXMLEngine_generate_Attribute, child).CaseInsensitiveEqual(kXMLEngine_OnCommit_Value);
            options |= DBField::kEnterSerial;
            SetBits(options, DBField::kSerialOnCommit, onCommit);
            // The result is dropped on purpose of going on: a serial value that the field does not
            // take does not stop the rest of the options from being read.
            static_cast<void>(field.SetNextSerialValue(xml.GetAttribute(kXMLEngine_nextvalue_Attribute, child)));
            field.SetSerialIncrement(
                static_cast<int32_t>(xml.GetAttribute(kXMLEngine_increment_Attribute, child).StringToNum()));
        } else if (IsNamed(child, kXMLEngine_ConstantData_Value)) {
            static_cast<void>(field.SetMemberData(KAutoValue, child->value));
            options |= DBField::kEnterConstant;
        } else if (IsNamed(child, kXMLEngine_Calculated_Value)) {
            // "enable" decides about the bit alone. The calculation is read below in either case,
            // so the text of one that is switched off reaches the field as well.
            if (IsTrueOrMissing(xml, child, kXMLEngine_enable_Attribute)) options |= DBField::kEnterCalculation;
            // Has to come before the calculation is read, because a formula that names fields not
            // there yet is listed for the replay under the kind that is set at that moment.
            SetReplayKind(kReplayAutoEnter);
            XMLDeserialize_CalcFormula_Internal(xml, child, field, Selector::kAutoEnter);
        } else if (IsNamed(child, kXMLEngine_Looked_up_Value)) {
            if (IsTrueOrMissing(xml, child, kXMLEngine_enable_Attribute)) options |= DBField::kEnterLookup;
            DBTableAliasCatalog& occurrences = field.GetCatalog().GetTableAliasCatalog();
            // Starts from a new definition and not from the field's own, so an occurrence or
            // source that the field had before does not survive beside the new ones.
            DBField::LookupDef lookup;
            // A missing "dontCopyIfEmpty" counts as true, which makes copyEmpty false. Only an
            // explicit false makes the lookup copy empty values.
            lookup.copyEmpty = !IsTrueOrMissing(xml, child, kXMLEngine_dontCopyIfEmpty_Attribute);
            const std::optional<NoMatch> noMatch =
                WordOf(xml, child, kXMLEngine_noMatchCopyOption_Attribute, kNoMatchNames);
            lookup.noMatch = noMatch.value_or(NoMatch::kDoNotCopy);
            const TF_XML_Result* context = xml.GetNextChildByName(kXMLEngine_Context_Tag, child);
            // An empty one is how the writer gives a lookup that names no occurrence of its own.
            if (context && !xml.GetFirstChild(context)) context = nullptr;
            if (context)
                lookup.context = OTU::ExtractTableAliasReference(this, xml, context, occurrences, GetOwnerID());
            const DBFieldSpec source = OTU::ExtractFieldReference(this, xml, child, occurrences, GetOwnerID());
            // A source that does not resolve is not stored. The definition keeps its default
            // source, and the test below sees the same condition and hands the element to the
            // replay.
            if (source.GetFieldKey().IsRealSerialKey()) lookup.source = source;
            if (const TF_XML_Result* constant = xml.GetNextChildByName(kXMLEngine_ConstantData_Value, child)) {
                static_cast<void>(field.SetMemberData(KLookupValue, constant->value));
            }
            // Stored even when the occurrence or the source is still missing, so that the no-match
            // choice and the empty rule are in the field already while the references wait.
            field.SetLookupDef(lookup);
            // The document may bring the occurrences after its tables: what the lookup reads through waits for them.
            if (!source.GetFieldKey().IsRealSerialKey() || (context && lookup.context == KUnknown)) {
                // Two cases lead here: the source field was not found, or a "Context" was given
                // and its occurrence is unknown. A lookup without a context waits only for its
                // source.
                NoteLookup(xml, *child, field);
            }
        }
    }
    // The one place where the bits gathered above reach the field. A return added inside the loop
    // would lose them.
    field.SetOptions(options);
}

// Validation

TF_XML_Result* ObjectTransferFields::XMLSerialize_ValidationOptions(TF_XML_Results& xml, TF_XML_Result* element,
                                                                    const DBField& field) {
    TF_XML_Result* validation = xml.AddChild(kXMLEngine_Validation_Tag, {}, element);
    const Definition definition = field.GetFieldDefinition();
    // Shorthand for tests of the validation word. It names the rule's type, which sets these tests
    // apart from those of the auto-enter and storage options.
    const auto has = [&](Definition::Validation rule) { return definition.Has(rule); };

    // A calculated message has both bits set, so the second test keeps its fixed text from being
    // written as well. The calculation goes out further down under its own tag.
    if (has(DBField::kCustomMessage) && !has(DBField::kCalculatedMessage)) {
        xml.AddChild(kXMLEngine_Message_Tag, field.GetMemberText(KMessage), validation);
    }
    // At most one "Strict" element is written. If the bits for a number and for a time of day were
    // both set, the break after the first match would leave just the number's word, as it comes
    // first in the table.
    for (const Named<uint32_t>& strict : kStrictNames) {
        if ((definition.validation & strict.value) == 0) continue;
        xml.AddChild(kXMLEngine_Strict_Tag, strict.text, validation);
        break;
    }
    if (has(DBField::kInValueList)) {
        // KUnknown means that the rule is on without a known list. It is passed as a null pointer,
        // so the key itself is not taken for that of a list.
        const HBAbstractKey list = field.GetValidValueListKey();
        OTU::EmbedValueListReference(this, xml, validation, list == KUnknown ? nullptr : &list,
                                     field.GetFileUser().GetValueListCatalog());
    }
    if (has(DBField::kInRange)) {
        TF_XML_Result* range = xml.AddChild(kXMLEngine_Range_Tag, {}, validation);
        xml.SetAttribute(kXMLEngine_from_Attribute, field.GetMemberText(KMinValue), range);
        xml.SetAttribute(kXMLEngine_to_Attribute, field.GetMemberText(KMaxValue), range);
    }
    // The message calculation and the validation calculation below are written when they are on or
    // still have a text, so switching a rule off does not drop its formula from the document.
    EmbedSwitchedCalculation(xml, validation, field, Selector::kValidationMessage, has(DBField::kCalculatedMessage),
                             kXMLEngine_Message_Calc_Tag);
    EmbedSwitchedCalculation(xml, validation, field, Selector::kValidation, has(DBField::kValidateByCalculation),
                             kXMLEngine_Calculated_Value);
    if (has(DBField::kMaxLength)) {
        xml.AddChild(kXMLEngine_MaximumSize_Tag, unistring::NumToString(definition.maxDataLength), validation);
    }

    xml.SetAttribute(kXMLEngine_existing_Attribute, Bool(has(DBField::kExisting)), validation);
    xml.SetAttribute(kXMLEngine_unique_Attribute, Bool(has(DBField::kUnique)), validation);
    xml.SetAttribute(kXMLEngine_notEmpty_Attribute, Bool(has(DBField::kNotEmpty)), validation);
    // Stored as a prohibition but written as a permission: kNoOverride set gives "allowOverride"
    // false.
    xml.SetAttribute(kXMLEngine_allowOverride_Attribute, Bool(!has(DBField::kNoOverride)), validation);
    xml.SetAttribute(kXMLEngine_type_Attribute,
                     has(DBField::kValidateAlways) ? kXMLEngine_Always_Value : kXMLEngine_OnlyDuringDataEntry_Value,
                     validation);
    HBAbstractKey context = KUnknown;
    Text text;
    // The attribute is written only when the calculation's text could be fetched, as
    // GetCalculationText answers with an error otherwise. The reader in turn looks at it only
    // inside a "Calculated" element.
    if (!field.GetCalculationText(Selector::kValidation, context, text)) {
        xml.SetAttribute(kXMLEngine_alwaysValidate_Attribute, Bool(has(DBField::kValidateCalculationAlways)),
                         validation);
    }
    return validation;
}

void ObjectTransferFields::XMLDeserialize_ValidationOptions(TF_XML_Results& xml, TF_XML_Result* element,
                                                            DBField& field) {
    // A "FieldReference" element, which changes a field that exists, does not touch the
    // validation.
    if (!IsNamed(element, kXMLEngine_Field_Tag)) return;
    const FieldType type = field.GetFieldType();
    // Fields of any other type, such as summary fields, keep their validation untouched even if
    // the element has one.
    if (type != FieldType::kInvalid && type != FieldType::kNormal) return;
    TF_XML_Result* validation = xml.GetNextChildByName(kXMLEngine_Validation_Tag, element);
    if (!validation) return;

    // Begins with the rules that the field has. The five rules given by attributes are set or
    // cleared on every read, while the value list, range, length, calculation and message rules
    // are only ever turned on by their elements.
    uint32_t rules = field.GetValidationOptions();
    // A missing "allowOverride" counts as true, so kNoOverride is cleared. It takes an explicit
    // false to set the bit.
    SetBits(rules, DBField::kNoOverride, !IsTrueOrMissing(xml, validation, kXMLEngine_allowOverride_Attribute));
    SetBits(rules, DBField::kNotEmpty, IsTrue(xml, validation, kXMLEngine_notEmpty_Attribute));
    SetBits(rules, DBField::kUnique, IsTrue(xml, validation, kXMLEngine_unique_Attribute));
    SetBits(rules, DBField::kExisting, IsTrue(xml, validation, kXMLEngine_existing_Attribute));
    // Any word other than the one for always, or none at all, clears the bit. CheckWord below
    // merely notes a word that is neither of the two.
    SetBits(rules, DBField::kValidateAlways,
            xml.GetAttribute(kXMLEngine_type_Attribute, validation).CaseInsensitiveEqual(kXMLEngine_Always_Value));
    CheckWord(xml, validation, kXMLEngine_type_Attribute,
              {kXMLEngine_Always_Value, kXMLEngine_OnlyDuringDataEntry_Value});

    if (const TF_XML_Result* strict = xml.GetNextChildByName(kXMLEngine_Strict_Tag, validation)) {
        // Clearing comes first, so an element with an unknown word leaves no strict rule on.
        // Without the element, the field's strict rule stays.
        rules &= ~kAnyStrict;
        if (const auto bit = ValueOf(kStrictNames, strict->value)) rules |= *bit;
    }
    // The answer has three meanings here: a real key turns the rule on, KUnknown stands for a
    // reference whose list the file does not have, and KNull changes nothing. The KUnknown branch
    // fetches the reference element again by its tag.
    const HBAbstractKey list =
        OTU::ExtractValueListReference(this, xml, validation, field.GetFileUser().GetValueListCatalog());
    if (list != KNull && list != KUnknown) {
        field.SetValidValueListKey(list);
        rules |= DBField::kInValueList;
    } else if (list == KUnknown) {
        // The document may bring the list after its tables: the rule waits for it, as it was until then.
        NoteValueListReference(xml, *xml.GetNextChildByName(kXMLEngine_ValueListReference_Tag, validation), field);
    }
    if (const TF_XML_Result* range = xml.GetNextChildByName(kXMLEngine_Range_Tag, validation)) {
        // Both ends are set together from one element, so a read cannot change one limit and keep
        // the other from before.
        field.SetValidRangeValues(xml.GetAttribute(kXMLEngine_from_Attribute, range),
                                  xml.GetAttribute(kXMLEngine_to_Attribute, range));
        rules |= DBField::kInRange;
    }
    if (const TF_XML_Result* size = xml.GetNextChildByName(kXMLEngine_MaximumSize_Tag, validation)) {
        field.SetValidMaxDataLength(static_cast<uint32_t>(size->value.StringToNum()));
        rules |= DBField::kMaxLength;
    }
    if (TF_XML_Result* calculated = xml.GetNextChildByName(kXMLEngine_Calculated_Value, validation)) {
        if (IsTrueOrMissing(xml, calculated, kXMLEngine_enable_Attribute)) rules |= DBField::kValidateByCalculation;
        // Names the kind under which the replay would set this formula again, and so has to stand
        // before the call that reads it.
        SetReplayKind(kReplayValidation);
        XMLDeserialize_CalcFormula_Internal(xml, calculated, field, Selector::kValidation);
        // Read only along with a calculation, to match the writer. Without a "Calculated" element
        // the bit stays as it was.
        if (IsTrue(xml, validation, kXMLEngine_alwaysValidate_Attribute)) rules |= DBField::kValidateCalculationAlways;
    }
    if (const TF_XML_Result* message = xml.GetNextChildByName(kXMLEngine_Message_Tag, validation)) {
        static_cast<void>(field.SetMemberData(KMessage, message->value));
        rules |= DBField::kCustomMessage;
    }
    if (TF_XML_Result* messageCalc = xml.GetNextChildByName(kXMLEngine_Message_Calc_Tag, validation)) {
        if (IsTrueOrMissing(xml, messageCalc, kXMLEngine_enable_Attribute)) {
            // Both bits belong together: the writer takes kCustomMessage without
            // kCalculatedMessage for a fixed text. Since this comes after the "Message" element,
            // the calculated message prevails when a document has both.
            rules |= DBField::kCustomMessage | DBField::kCalculatedMessage;
        }
        // No replay kind exists for message calculations. Without the reset, kReplayValidation
        // from the block above could still be in force, and the message's text could be listed as
        // the validation formula.
        ClearReplayKind();
        XMLDeserialize_CalcFormula_Internal(xml, messageCalc, field, Selector::kValidationMessage);
    }
    // The rules take effect here in one go, after the values that they refer to, such as the list,
    // the range and the length, have been given to the field.
    field.SetValidationOptions(rules);
}

// Storage

TF_XML_Result* ObjectTransferFields::XMLSerialize_StorageOptions(TF_XML_Results& xml, TF_XML_Result* element,
                                                                 const DBField& field) {
    TF_XML_Result* storage = xml.AddChild(kXMLEngine_Storage_Tag, {}, element);
    const Definition definition = field.GetFieldDefinition();
    // Containers have no index language and no index attributes, and only they can have the
    // "Remote" element, so this decides most of the branches below.
    const bool container = definition.IsContainer();

    if (!container) {
        if (!mUseFileIndexLanguage || definition.indexLanguage == LocaleType::kUnicode) {
            OTU::EmbedLanguageReference(this, xml, storage, definition.indexLanguage);
        }
    } else if (definition.Has(DBField::kExternalStorage)) {
        // Open storage has a location calculation, and secure storage has the "securefolder"
        // choice instead. Each is written for its own kind only, while both kinds name a base
        // directory.
        const bool open = definition.Has(DBField::kOpenStorage);
        TF_XML_Result* remote = xml.AddChild(kXMLEngine_Remote_Tag, {}, storage);
        if (open) {
            TF_XML_Result* location = xml.AddChild(kXMLEngine_Location_Tag, {}, remote);
            XMLSerialize_CalcFormula_Internal(xml, location, field, Selector::kStorageLocation, KUnknown);
        }
        const DBBaseDirectoryEntry entry(field.GetFileUser().GetBaseDirectoryCatalog(),
                                         HBInt32Key(field.GetBaseDirectory()));
        OTU::EmbedBaseDirectoryReference(this, xml, remote, entry);
        xml.SetAttribute(kXMLEngine_type_Attribute, open ? kXMLEngine_Open_Value : kXMLEngine_Secure_Value, remote);
        if (!open) {
            xml.SetAttribute(kXMLEngine_securefolder_Attribute, Bool(definition.Has(DBField::kFewerFolders)), remote);
        }
    }

    xml.SetAttribute(kXMLEngine_maxRepetitions_Attribute, unistring::NumToString(definition.repetitions), storage);
    xml.SetAttribute(kXMLEngine_global_Attribute, Bool(definition.IsGlobal()), storage);
    // The same conditions guard the reading of "index". A field that is global, unstored or a
    // container gets neither of the two index attributes.
    if (!container && !definition.Has(DBField::kGlobal) && !definition.Has(DBField::kUnstored)) {
        const std::u16string_view index = NameOf(kIndexChoiceNames, definition.indexChoice);
        xml.SetAttribute(kXMLEngine_index_Attribute, index, storage);
        // With kAll the attribute is left out, and the reader takes a missing "autoIndex" as true,
        // which clears kNoAutoIndex.
        if (definition.indexChoice != Definition::IndexChoice::kAll) {
            xml.SetAttribute(kXMLEngine_autoIndex_Attribute, Bool(!definition.Has(DBField::kNoAutoIndex)), storage);
        }
    }
    // For other fields the attribute is left out, which the reader takes as stored, so kUnstored
    // is cleared for them.
    if (definition.IsCalculated() && !definition.IsGlobal()) {
        xml.SetAttribute(kXMLEngine_storeCalculationResults_Attribute, Bool(!definition.Has(DBField::kUnstored)),
                         storage);
    }
    return storage;
}

void ObjectTransferFields::XMLDeserialize_StorageOptions(TF_XML_Results& xml, TF_XML_Result* element, DBField& field) {
    // Summary fields are left alone here, as are the fields that a "FieldReference" element stands
    // for.
    if (!IsNamed(element, kXMLEngine_Field_Tag) || field.GetFieldType() == FieldType::kSummary) return;
    TF_XML_Result* storage = xml.GetNextChildByName(kXMLEngine_Storage_Tag, element);
    if (!storage) return;
    const unistring repetitions = xml.GetAttribute(kXMLEngine_maxRepetitions_Attribute, storage);
    // Without the attribute the field keeps its number of repetitions, where a conversion of the
    // empty text would have overwritten it.
    if (!repetitions.empty()) field.SetMaxRepetitions(static_cast<uint16_t>(repetitions.StringToNum()));
    const LocaleType language = OTU::ExtractLanguageReference(this, xml, storage);
    // kNone means that the element gave no language, so the field keeps the one it has.
    if (language != LocaleType::kNone) field.SetIndexLanguage(language);

    uint32_t options = field.GetOptions();
    SetBits(options, DBField::kGlobal, IsTrue(xml, storage, kXMLEngine_global_Attribute));
    // Negated, with a missing attribute counting as true: no "storeCalculationResults" gives true,
    // and so kUnstored is cleared. "autoIndex" below works the same way with kNoAutoIndex.
    SetBits(options, DBField::kUnstored, !IsTrueOrMissing(xml, storage, kXMLEngine_storeCalculationResults_Attribute));
    SetBits(options, DBField::kNoAutoIndex, !IsTrueOrMissing(xml, storage, kXMLEngine_autoIndex_Attribute));

    // Without a "Remote" element the bits for external and open storage stay as the field had
    // them.
    if (TF_XML_Result* remote = xml.GetNextChildByName(kXMLEngine_Remote_Tag, storage)) {
        DBBaseDirectoryCatalog& directories = field.GetFileUser().GetBaseDirectoryCatalog();
        unistring path;
        bool relative = false;
        // The call receives `path` and `relative` as well as giving the id. A path that is still
        // empty afterwards means there is no directory to create from the document, which the
        // branches below rely on.
        uint32_t id = OTU::ExtractBaseDirectoryReference(this, xml, remote, directories, path, relative, GetOwnerID());
        // Open answers with an error, so the block runs only if the catalog could be opened. Each
        // way through it ends in Commit or Abort, and a new branch has to do the same so that the
        // catalog is not left open.
        if (!directories.Open(false)) {
            if (!path.empty()) {
                if (!directories.CreateNewEntry(path, relative, id)) {
                    static_cast<void>(directories.Commit(true, nullptr));
                    // The field is pointed at the directory only after the entry could be created.
                    // When creation fails, the catalog is put back and the field keeps its base
                    // directory.
                    field.SetBaseDirectory(id);
                } else {
                    directories.Abort();
                }
            } else if (GetProcessingMode() == ObjectTransferProcessingMode::kSaveAsXMLForTools ||
                       (IsReplacing() && (options & DBField::kExternalStorage))) {
                // A saved document brings the file's base directories itself; a default entry here would be named
                // after the file that the document is read into, which is made under a name of its own. A field that
                // a replace, or the pass that sets again what an add read, finds stored outside already keeps its
                // place as it is.
                directories.Abort();
            } else if (!directories.CreateDefaultEntry(id)) {
                static_cast<void>(directories.Commit(true, nullptr));
            } else {
                directories.Abort();
            }
        }
        CheckWord(xml, remote, kXMLEngine_type_Attribute, {kXMLEngine_Open_Value, kXMLEngine_Secure_Value});
        // Only the word for open storage leads here. Any other word, and a missing one, is read as
        // secure storage, whose branch clears kOpenStorage in case the field was open before.
        if (xml.GetAttribute(kXMLEngine_type_Attribute, remote).CaseInsensitiveEqual(kXMLEngine_Open_Value)) {
            // Set ahead of the location's formula, so that the replay restores it as a storage
            // location if it cannot be read yet.
            SetReplayKind(kReplayStorageLocation);
            XMLDeserialize_CalcFormula_Internal(xml, xml.GetNextChildByName(kXMLEngine_Location_Tag, remote), field,
                                                Selector::kStorageLocation);
            options |= DBField::kExternalStorage | DBField::kOpenStorage;
        } else {
            if (IsTrue(xml, remote, kXMLEngine_securefolder_Attribute)) options |= DBField::kFewerFolders;
            options = (options & ~DBField::kOpenStorage) | DBField::kExternalStorage;
        }
    }
    // Has to come before the definition is fetched below. The test for an index asks whether the
    // field is global or unstored, and it has to see the values just read and not the earlier
    // ones.
    field.SetOptions(options);

    const Definition definition = field.GetFieldDefinition();
    if (!definition.IsGlobal() && !definition.Has(DBField::kUnstored) && !definition.IsContainer()) {
        // Reached only by fields that can have an index, so for the others a missing "index" is
        // not noted as an unknown word and their index choice is not changed.
        const std::optional<Definition::IndexChoice> choice =
            WordOf(xml, storage, kXMLEngine_index_Attribute, kIndexChoiceNames);
        field.SetIndexingChoice(choice.value_or(Definition::IndexChoice::kNone));
    }
}

// Summary

unistring ObjectTransferFields::GetSummaryOperationString(const Summary& summary) {
    // The flag picks between the two rows of an operation. For kTotal with kRunning set, the first
    // row matches. With kRunning clear, that row fails on `flagSet` and the next one gives the
    // plain total. A row with flag 0, such as kMinimum, matches at once.
    for (const SummaryName& name : kSummaryNames) {
        if (name.operation != summary.operation) continue;
        if (name.flag == 0 || summary.Has(static_cast<Summary::Flag>(name.flag)) == name.flagSet) {
            return unistring(name.text);
        }
    }
    return {};
}

TF_XML_Result* ObjectTransferFields::XMLSerialize_SummaryOptions(TF_XML_Results& xml, TF_XML_Result* element,
                                                                 const DBField& field) {
    TF_XML_Result* summaryInfo = xml.AddChild(kXMLEngine_SummaryInfo_Tag, {}, element);
    const Summary summary = field.GetSummaryDef();
    // The summarized field's table is settled first, because the additional field below falls back
    // to that table and not directly to the field's own.
    const DBFieldSpec summarized = InTable(summary.field, field.GetTableKey());
    // The additional field is written for two reasons: the operation itself needs it, or the
    // summary restarts for each group. For other summaries the whole element is left out.
    if (summary.NeedsAuxField() || summary.Has(Summary::kRestartPerGroup)) {
        TF_XML_Result* additional = xml.AddChild(kXMLEngine_AdditionalField_Tag, {}, summaryInfo);
        OTU::EmbedFieldReference(this, xml, additional, InTable(summary.auxField, summarized.GetTableKey()),
                                 field.GetFileUser(), true, true);
    }
    TF_XML_Result* summaryField = xml.AddChild(kXMLEngine_SummaryField_Tag, {}, summaryInfo);
    OTU::EmbedFieldReference(this, xml, summaryField, summarized, field.GetFileUser(), true, false);
    xml.SetAttribute(kXMLEngine_operation_Attribute, GetSummaryOperationString(summary), summaryInfo);
    xml.SetAttribute(
        kXMLEngine_summarizeRepetition_Attribute,
        summary.Has(Summary::kIndividualRepetitions) ? kXMLEngine_Individually_Value : kXMLEngine_Together_Value,
        summaryInfo);
    xml.SetAttribute(kXMLEngine_restartEachGroup_Attribute, Bool(summary.Has(Summary::kRestartPerGroup)), summaryInfo);
    return summaryInfo;
}

void ObjectTransferFields::XMLDeserialize_SummaryOptions_Flags(TF_XML_Results& xml, TF_XML_Result* summaryInfo,
                                                               DBField&, Summary& summary) {
    const unistring operation = xml.GetAttribute(kXMLEngine_operation_Attribute, summaryInfo);
    // This pass only reports. The loop below goes through the table again to apply the word.
    if (std::ranges::none_of(kSummaryNames,
                             [&](const SummaryName& name) { return operation.CaseInsensitiveEqual(name.text); })) {
        OTU::NoteUnknownWord(xml, summaryInfo, kXMLEngine_operation_Attribute, WordsOf(kSummaryNames));
    }
    // The fallback for a missing or unknown word. The flags are not touched in that case, so
    // kRunning stays as the caller passed it in.
    summary.operation = Operation::kTotal;
    for (const SummaryName& name : kSummaryNames) {
        if (!operation.CaseInsensitiveEqual(name.text)) continue;
        summary.operation = name.operation;
        // A word sets or clears just the flag of its row. The word for a running total sets
        // kRunning and the one for a plain total clears it, while a word such as the one for a
        // minimum has flag 0 and leaves all flags alone.
        if (name.flag) summary.flags = name.flagSet ? summary.flags | name.flag : summary.flags & ~name.flag;
        break;
    }
    const unistring repetitions = xml.GetAttribute(kXMLEngine_summarizeRepetition_Attribute, summaryInfo);
    CheckWord(xml, summaryInfo, kXMLEngine_summarizeRepetition_Attribute,
              {kXMLEngine_Individually_Value, kXMLEngine_Together_Value});
    // The two words are tested separately, so that a missing or unknown one leaves the flag as it
    // was. The restart flag below differs, as it is cleared when its attribute is missing.
    if (repetitions.CaseInsensitiveEqual(kXMLEngine_Individually_Value))
        summary.flags |= Summary::kIndividualRepetitions;
    if (repetitions.CaseInsensitiveEqual(kXMLEngine_Together_Value)) summary.flags &= ~Summary::kIndividualRepetitions;
    if (IsTrue(xml, summaryInfo, kXMLEngine_restartEachGroup_Attribute)) {
        summary.flags |= Summary::kRestartPerGroup;
    } else {
        summary.flags &= ~Summary::kRestartPerGroup;
    }
}

void ObjectTransferFields::XMLDeserialize_SummaryOptions(TF_XML_Results& xml, TF_XML_Result* element, DBField& field) {
    // Works only once the field is a summary field, so the field type has to be set before these
    // options are read.
    if (!IsNamed(element, kXMLEngine_Field_Tag) || field.GetFieldType() != FieldType::kSummary) return;
    TF_XML_Result* summaryInfo = xml.GetNextChildByName(kXMLEngine_SummaryInfo_Tag, element);
    if (!summaryInfo) return;
    // Remembered here and set again after SetSummaryDef, so that the field ends with the data type
    // it had before, whatever the new summary does to it.
    const DBDataType dataType = field.GetDataType();
    Summary summary = field.GetSummaryDef();
    XMLDeserialize_SummaryOptions_Flags(xml, summaryInfo, field, summary);
    bool unresolved = false;
    // Shared by both references. A missing holder leaves the spec as the field had it, whereas a
    // holder that is present overwrites it even if its field is not found.
    const auto read = [&](std::u16string_view name, DBFieldSpec& spec) {
        TF_XML_Result* holder = xml.GetNextChildByName(name, summaryInfo);
        if (!holder) return;
        spec = OTU::ExtractFieldReference(this, xml, holder, field.GetCatalog(), GetOwnerID());
        const TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_FieldReference_Tag, holder);
        // Only a reference with a name can be waited for. One that is empty or absent names
        // nothing that the rest of the document could bring, so it does not mark the summary as
        // unresolved.
        const bool named = reference && !xml.GetAttribute(kXMLEngine_name_Attribute, reference).empty();
        if (named && !spec.GetFieldKey().IsRealSerialKey()) unresolved = true;
    };
    read(kXMLEngine_SummaryField_Tag, summary.field);
    read(kXMLEngine_AdditionalField_Tag, summary.auxField);
    // Stored even with an unresolved field, so that the operation and flags are in place. If
    // either reference is unresolved, the whole element is then kept once and both fields are read
    // again in the replay.
    field.SetSummaryDef(summary);
    field.SetDataType(dataType);
    // A copy document names the fields through its occurrences, which may come after its tables: the summary waits.
    if (unresolved) KeepForReplay(xml, *summaryInfo, field, kReplaySummary);
}

// Furigana, display names and annotation

TF_XML_Result* ObjectTransferFields::XMLSerialize_FuriganaOptions(TF_XML_Results& xml, TF_XML_Result* element,
                                                                  const DBField& field) {
    TF_XML_Result* furigana = xml.AddChild(kXMLEngine_Furigana_Tag, {}, element);
    const std::optional<DBField::YomiganaDef> input = field.GetYomiganaInput();
    // A field without furigana input gets the bare element, with neither a field reference nor an
    // "inputMode".
    if (!input) return furigana;
    const DBField source(field.GetCatalog(), input->field);
    OTU::EmbedFieldReference(this, xml, furigana, source, field.GetTableKey(), 1, false);
    xml.SetAttribute(kXMLEngine_inputMode_Attribute, NameOf(kFuriganaModeNames, input->mode), furigana);
    return furigana;
}

void ObjectTransferFields::XMLDeserialize_FuriganaOptions(TF_XML_Results& xml, TF_XML_Result* element, DBField& field) {
    if (!IsNamed(element, kXMLEngine_Field_Tag) || field.GetFieldType() == FieldType::kSummary) return;
    TF_XML_Result* furigana = xml.GetNextChildByName(kXMLEngine_Furigana_Tag, element);
    if (!furigana) return;
    field.SetOption(DBField::kEnterFurigana);
    // A missing or unknown mode does not stop the read: the source is still taken from the
    // element, with kAsEntered as the mode.
    const std::optional<FuriganaMode> mode = WordOf(xml, furigana, kXMLEngine_inputMode_Attribute, kFuriganaModeNames);
    const DBFieldSpec source = OTU::ExtractFieldReference(this, xml, furigana, field.GetCatalog(), GetOwnerID());
    // Only the field key is passed on, so a table or repetition in the reference has no effect
    // here.
    field.SetYomiganaInput(mode.value_or(FuriganaMode::kAsEntered), source.GetFieldKey());
}

TF_XML_Result* ObjectTransferFields::XMLSerialize_DisplayNamesOptions(TF_XML_Results& xml, TF_XML_Result* element,
                                                                      const DBField& field) {
    TF_XML_Result* displayNames = xml.AddChild(kXMLEngine_DisplayNames_Tag, {}, element);
    const bool enabled = field.HasDisplayNames();
    HBAbstractKey context = KUnknown;
    Text text;
    // GetCalculationText answers with an error, so the formula is written if it could be fetched
    // and is either in use or not empty. A name calculation that is switched off therefore keeps
    // its text in the document.
    if (!field.GetCalculationText(Selector::kDisplayName, context, text) && (enabled || !text.GetString().empty())) {
        XMLSerialize_CalcFormula_Internal(xml, displayNames, field, Selector::kDisplayName, KUnknown);
    }
    // Written in every case, also when the element holds no formula.
    xml.SetAttribute(kXMLEngine_enable_Attribute, Bool(enabled), displayNames);
    return displayNames;
}

void ObjectTransferFields::XMLDeserialize_DisplayNamesOptions(TF_XML_Results& xml, TF_XML_Result* element,
                                                              DBField& field) {
    if (!IsNamed(element, kXMLEngine_Field_Tag)) return;
    TF_XML_Result* displayNames = xml.GetNextChildByName(kXMLEngine_DisplayNames_Tag, element);
    if (!displayNames) return;
    // Only turns the option on. A false or missing "enable" leaves the field's setting as it is,
    // and the formula is read regardless.
    if (IsTrue(xml, displayNames, kXMLEngine_enable_Attribute)) field.SetHasDisplayNames(true);
    // Display names have no replay kind either. A kind left over from an auto-enter, validation or
    // storage calculation would otherwise be attached to this formula.
    ClearReplayKind();
    XMLDeserialize_CalcFormula_Internal(xml, displayNames, field, Selector::kDisplayName);
}

TF_XML_Result* ObjectTransferFields::XMLSerialize_AnnotationOptions(TF_XML_Results& xml, TF_XML_Result* element,
                                                                    const DBField& field) {
    TF_XML_Result* annotation = xml.AddChild(kXMLEngine_Annotation_Tag, {}, element);
    const unistring text = field.GetMemberText(KAIAnnotation);
    // An empty annotation is written as an element without "Text".
    if (!text.empty()) xml.AddChild(kXMLEngine_Text_Tag, text, annotation);
    return annotation;
}

void ObjectTransferFields::XMLDeserialize_AnnotationOptions(TF_XML_Results& xml, TF_XML_Result* element,
                                                            DBField& field) {
    if (!IsNamed(element, kXMLEngine_Field_Tag)) return;
    const TF_XML_Result* annotation = xml.GetNextChildByName(kXMLEngine_Annotation_Tag, element);
    const TF_XML_Result* text = xml.GetNextChildByName(kXMLEngine_Text_Tag, annotation);
    // The annotation changes only if there is a "Text" child, so reading an element without one
    // keeps the annotation that the field has.
    if (text) static_cast<void>(field.SetMemberData(KAIAnnotation, text->value));
}

}  // namespace Zelto
