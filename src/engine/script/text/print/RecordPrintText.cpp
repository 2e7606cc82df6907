// The steps that change fields and records, sort and find.

#include "engine/script/text/print/PrintFamilies.h"

namespace Zelto::PrintTexts {
namespace {

void FieldCommand(P& p) { EditorLine(p); }

// The pieces come out in the order of the calls, so moving a call moves text in the printed step.
// Flags and the update note go to the second line through the Below helpers, while the field and
// the replacement go into the brackets.
void ReplaceFieldContents(P& p) {
    namespace Replace = Slot::Replace;
    namespace With = StepChoice::Replacement;
    FlagsBelow(p);
    OwnField(p);
    // One replacement kind prints at most one piece here. A stored value that matches none of the
    // three cases adds nothing, and the checks after the switch still run.
    switch (p.step.GetNumericData<int32_t>(p.list, Replace::kKind)) {
        case With::kCalculation: Calc(p, Replace::kCalculation, StringId::kStepReplaceCalculated); break;
        case With::kCurrentContents: Add(p, StringId::kStepCurrentContents); break;
        case With::kSerialNumbers: {
            // The serial settings are gathered in a text of their own, so that they are joined
            // among themselves first and then enter the brackets as one piece under a single
            // label.
            Text serial;
            serial.SetDefaultStyle(csPlain);
            const bool entryOptions = p.step.GetNumericData<bool>(p.list, Replace::kUseFieldSerialOptions);
            ScriptStep::AppendString(serial, Localized(entryOptions ? StringId::kStepSerialEntryOptions
                                                                    : StringId::kStepSerialCustomValues));
            ScriptStep::AppendString(serial, p.step.GetTextData(p.list, Replace::kStartValue),
                                     StringId::kStepSerialInitialValue);
            ScriptStep::AppendString(
                serial, unistring::NumToString(p.step.GetNumericData<int32_t>(p.list, Replace::kIncrement)),
                StringId::kStepSerialIncrement);
            ScriptStep::AppendText(p.brackets, serial, StringId::kStepSerialNumbersLabel);
            break;
        }
        default: break;
    }
    if (p.step.GetNumericData<bool>(p.list, Replace::kUpdateNextSerial)) Below(p, StringId::kStepUpdateEntryOptions);
    // The note appears only when auto-enter is off and the step also carries the restore flag.
    // With auto-enter on, or without that flag, nothing is printed about it.
    if (!p.step.GetNumericData<bool>(p.list, Replace::kPerformAutoEnter) && p.step.Has(StepFlag::kRestore)) {
        Add(p, StringId::kStepSkipAutoEnter);
    }
}

void PerformFindReplace(P& p) { p.step.GetPrintFindReplace(p.list, p.brackets, p.secondLine); }

void SetSelection(P& p) {
    OwnField(p);
    Calc(p, Slot::SetSelection::kStart, StringId::kStepStartPosition);
    Calc(p, Slot::SetSelection::kEnd, StringId::kStepEndPosition);
}

void InsertFile(P& p) {
    Add(p, ScriptName(p));
    OwnField(p);
    FileName(p);
    p.step.AppendFileFilterSpec(p.list, p.brackets);
}

void SetFieldByName(P& p) {
    namespace SetField = Slot::SetFieldByName;
    // The target name is printed only when its flag is set, whereas the value is requested either
    // way. With the flag clear, the value is therefore the first piece in the brackets.
    if (p.step.Has(StepFlag::SetFieldByName::kTargetName)) Calc(p, SetField::kTargetName);
    Calc(p, SetField::kValue);
}

/// Sort Records by Field and Find Matching Records.
void ByField(P& p) {
    FlagsInBrackets(p);
    OwnField(p);
}

void InsertFromURL(P& p) {
    FlagsBelow(p);
    OwnField(p);
    Calc(p, Slot::InsertFromURL::kURL);
    Calc(p, Slot::InsertFromURL::kCURLOptions, StringId::kStepCURLOptions);
}

void TruncateTable(P& p) {
    FlagsInBrackets(p);
    // AppendBaseTableName appends to a plain string, so a local one collects the name before Add
    // puts it into the brackets. Its return value is ignored, since a name left empty adds no
    // piece.
    unistring table;
    (void)p.step.AppendBaseTableName(p.list, table, true);
    Add(p, table);
}

void SetDictionary(P& p) {
    // The external ID is cut to its low 16 bits before the lookup, so 65537 would be looked up as
    // 1. The two dictionary constants go along as the first and last choice.
    Below(p, RunText(StepTextRun::kDictionary, static_cast<uint16_t>(p.step.GetExternalID()),
                     StepChoice::Dictionary::kBrazilianPortuguese, StepChoice::Dictionary::kUKEnglish));
    if (p.step.Has(StepFlag::kPath)) FileName(p);
}

constexpr Entry kSteps[] = {
    {StepId::kFieldCommand, FieldCommand},
    {StepId::kReplaceFieldContents, ReplaceFieldContents},
    {StepId::kPerformFindReplace, PerformFindReplace},
    {StepId::kSetSelection, SetSelection},
    {StepId::kInsertFile, InsertFile},
    {StepId::kSetFieldByName, SetFieldByName},
    {StepId::kSortRecordsByField, ByField},
    {StepId::kFindMatchingRecords, ByField},
    {StepId::kInsertFromURL, InsertFromURL},
    {StepId::kTruncateTable, TruncateTable},
    {StepId::kSetDictionary, SetDictionary},
};

}  // namespace

// The span points into a constexpr array with static storage, so callers may keep it for the life
// of the program.
std::span<const Entry> RecordSteps() { return kSteps; }

}  // namespace Zelto::PrintTexts
