/*
 * Carries the settings of four script steps (Set Web Viewer, Perform Find/Replace, Replace Field
 * Contents, Show Custom Dialog) to XML and back. Each step has a writer that hangs typed parameter
 * elements under the step's element and a reader that finds them again by their type attribute and
 * stores them in the step. Both halves work on the same numbered slots of mStep, reached mostly
 * through mList, so a slot, type name or nesting changed in one half must change in the other.
 * Readers do nothing for a step whose ID is not valid.
 */
#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/steps/ModelStepForms.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {
namespace {

namespace ReplaceSlot = StepSlot::Replace;
namespace DialogSlot = StepSlot::CustomDialog;

// Being constexpr, this lets the label tables below be built at compile time from plain numbers.
constexpr int64_t L(ResourceId label) { return label.id; }

/// The web viewer action that goes to a URL, which it keeps as a calculation.
constexpr int32_t kGoToURL = 5;
/// The labels of the web viewer actions 1 to 5 follow one another.
constexpr int64_t kWebViewerActionLabels = L(StringId::kStepTextWebViewerReset);

/// The options of Perform Find/Replace, kept as numbers beside its two calculations.
namespace FindReplaceSlot {
// The writer and the reader of Perform Find/Replace both index the step's numeric data with these
// values, so renumbering one would make existing steps read the wrong option.
enum : int16_t {
    kOperation = 0,
    kDirection = 1,
    kAcrossRecords = 2,
    kWithinFields = 3,
    kMatchCase = 4,
    kWholeWords = 5
};
}
// An operation without an entry here, such as 0, is named Find Next by the writer.
constexpr StepValueLabel kOperationLabels[] = {
    {1, L(StringId::kStepReplaceAndFind)}, {2, L(StringId::kStepReplace)}, {3, L(StringId::kStepReplaceAll)}};
// A direction without an entry here is named All Directions by the writer.
constexpr StepValueLabel kDirectionLabels[] = {{1, L(StringId::kStepTextForward)}, {2, L(StringId::kStepTextBackward)}};

/// How Replace Field Contents replaces.
constexpr int32_t kSerialNumbers = 2;
// A mode that is neither this nor kSerialNumbers is written under the Current Contents label and
// carries no calculation or serial settings.
constexpr int32_t kCalculatedResult = 3;

}  // namespace

// Set Web Viewer

ScriptStepXML::Node* V2_ScriptStepXML::SerializeWebViewerAction(Node* element) {
    if (!element || !mXML) return nullptr;
    // The action lives in the step's external ID rather than in a data slot. The cast keeps it
    // between 0 and 65535, so it can't turn negative before the range test below.
    const int32_t action = static_cast<uint16_t>(mStep.GetExternalID());
    Node* list = mXML->AddChild(kXMLEngine_List_Value, {}, AddParameter(element, kXMLEngine_action_Attribute));
    if (action == kGoToURL) WriteBareCalculation(list, StepSlot::SetWebViewer::kURL);
    // Action 3, for example, takes the label at kWebViewerActionLabels + 2. An action outside 1 to
    // 5 gets an empty name, but its number is still written, so the reader can restore it.
    SetAttribute(kXMLEngine_name_Attribute,
                 action >= 1 && action <= kGoToURL ? Label(kWebViewerActionLabels + action - 1) : unistring(), list);
    SetNumberAttribute(kXMLEngine_value_Attribute, action, list);
    return element;
}

// Without an action parameter the step keeps the action it had. Otherwise the number is stored
// first, and the URL is read only when the action is the one that uses it.
void V2_ScriptStepXML::DeserializeWebViewerAction(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* parameter = FindParameter(element, kXMLEngine_action_Attribute);
    if (!parameter) return;
    Node* list = mXML->GetNextChildByName(kXMLEngine_List_Value, parameter);
    // The external ID is set from 16 bits. The comparison with kGoToURL below widens through
    // uint16_t, as the writer does, so both sides judge the same action number.
    const auto action = static_cast<int16_t>(StepForms::ListValueOf(*mXML, parameter));
    mStep.SetExternalID(action);
    MarkModified();
    if (static_cast<uint16_t>(action) == kGoToURL && list) ReadBareCalculation(list, StepSlot::SetWebViewer::kURL);
}

// Perform Find/Replace

ScriptStepXML::Node* V2_ScriptStepXML::SerializePerformFindReplace(Node* element) {
    namespace Slot = FindReplaceSlot;
    if (!element || !mXML) return nullptr;
    // A step without a data key has no stored options, so its element goes back with no parameters
    // added, which is not treated as a failure.
    if (!mStep.HasDataKey()) return element;
    const auto number = [&](int16_t slot) { return mStep.GetNumericData<int32_t>(mList, slot); };
    // Builds one parameter holding a list element with both the label and the number. The label
    // depends on the language, so the number is what lets the choice be restored.
    const auto addList = [&](View type, int32_t value, const unistring& name) {
        Node* list = mXML->AddChild(kXMLEngine_List_Value, {}, AddParameter(element, type));
        SetAttribute(kXMLEngine_name_Attribute, name, list);
        SetNumberAttribute(kXMLEngine_value_Attribute, value, list);
    };
    // Builds one parameter holding a Boolean element; the label goes in the type attribute of that
    // inner element, while the outer parameter's type is what the reader matches.
    const auto addSwitch = [&](View type, int16_t slot, const ResourceId& label) {
        Node* value = mXML->AddChild(kXMLEngine_Boolean_Value, {}, AddParameter(element, type));
        SetAttribute(kXMLEngine_type_Attribute, Label(label.id), value);
        SetAttribute(kXMLEngine_value_Attribute, TrueFalse(mStep.GetNumericData<bool>(mList, slot)), value);
    };

    // Any non-zero number is labelled as the current field only, but the number is written
    // unchanged: a stored 2 gets that label and the value 2. The across option below works the
    // same way.
    const int32_t within = number(Slot::kWithinFields);
    addList(kXMLEngine_within_Attribute, within,
            Label(within != 0 ? L(StringId::kStepTextCurrentFieldOnly) : L(StringId::kStepTextAllFields)));
    const int32_t across = number(Slot::kAcrossRecords);
    addList(kXMLEngine_across_Attribute, across,
            Label(across != 0 ? L(StringId::kStepTextCurrentRecordOnly) : L(StringId::kStepTextAllRecords)));
    addSwitch(kXMLEngine_whole_Attribute, Slot::kWholeWords, StringId::kStepTextWholeWords);
    addSwitch(kXMLEngine_case_Attribute, Slot::kMatchCase, StringId::kStepTextMatchCase);
    // The empty name returned for a number outside the table selects the fallback label: 2 gives
    // Backward, 0 gives All Directions.
    const int32_t direction = number(Slot::kDirection);
    const unistring directionName = StepForms::LabelOf(kDirectionLabels, direction);
    addList(kXMLEngine_direction_Attribute, direction,
            directionName.empty() ? Label(L(StringId::kStepTextAllDirections)) : directionName);
    // The two calculations sit directly in their parameters, with no list between, and the reader
    // likewise hands the parameter itself to ReadBareCalculation.
    WriteBareCalculation(AddParameter(element, kXMLEngine_replace_Attribute), StepSlot::FindReplace::kReplace);
    WriteBareCalculation(AddParameter(element, kXMLEngine_find_Attribute), StepSlot::FindReplace::kFind);
    const int32_t operation = number(Slot::kOperation);
    const unistring operationName = StepForms::LabelOf(kOperationLabels, operation);
    addList(kXMLEngine_perform_Attribute, operation,
            operationName.empty() ? Label(L(StringId::kStepFindNext)) : operationName);
    return element;
}

// Parameters are matched by type without regard to case, so their order in the document doesn't
// matter. An option whose parameter is absent keeps the value the step already holds.
void V2_ScriptStepXML::DeserializePerformFindReplace(Node* element) {
    namespace Slot = FindReplaceSlot;
    if (!element || !mStep.IsStepIDValid()) return;
    // One unnamed struct serves three tables, because the tables differ only in how the value is
    // read: as a list number, a switch or a calculation.
    const struct {
        View type;
        int16_t slot;
    } kNumbers[] = {{kXMLEngine_perform_Attribute, Slot::kOperation},
                    {kXMLEngine_direction_Attribute, Slot::kDirection},
                    {kXMLEngine_across_Attribute, Slot::kAcrossRecords},
                    {kXMLEngine_within_Attribute, Slot::kWithinFields}},
      kSwitches[] = {{kXMLEngine_case_Attribute, Slot::kMatchCase}, {kXMLEngine_whole_Attribute, Slot::kWholeWords}},
      kCalculations[] = {{kXMLEngine_find_Attribute, StepSlot::FindReplace::kFind},
                         {kXMLEngine_replace_Attribute, StepSlot::FindReplace::kReplace}};
    StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
        for (const auto& item : kNumbers) {
            if (type.CaseInsensitiveEqual(item.type)) {
                mStep.SetNumericData<int32_t>(mList, StepForms::ListValueOf(*mXML, parameter), item.slot);
            }
        }
        for (const auto& item : kSwitches) {
            if (!type.CaseInsensitiveEqual(item.type)) continue;
            Node* value = mXML->GetNextChildByName(kXMLEngine_Boolean_Value, parameter);
            // A parameter that is present but has no Boolean element stores false, unlike an
            // absent parameter, which stores nothing.
            mStep.SetNumericData<bool>(mList, value && IsTrue(kXMLEngine_value_Attribute, value), item.slot);
        }
        for (const auto& item : kCalculations) {
            if (type.CaseInsensitiveEqual(item.type)) ReadBareCalculation(parameter, item.slot);
        }
    });
}

// Replace Field Contents

ScriptStepXML::Node* V2_ScriptStepXML::SerializeReplaceFieldContents(Node* element) {
    // Everything is nested in the list of a single replace parameter: the mode as its value, then
    // whichever switches, calculation or serial settings that mode needs.
    if (!element || !mXML) return nullptr;
    const auto number = [&](int16_t slot) { return mStep.GetNumericData<int32_t>(mList, slot); };
    const auto flag = [&](int16_t slot) { return mStep.GetNumericData<bool>(mList, slot); };
    const int32_t mode = number(ReplaceSlot::kKind);
    Node* list = mXML->AddChild(kXMLEngine_List_Value, {}, AddParameter(element, kXMLEngine_replace_Attribute));
    SetNumberAttribute(kXMLEngine_value_Attribute, mode, list);

    // The switch is written as the step holds it, with its restore switch on or off, which the step's options word
    // carries, so that a step without it comes back with the switch it had.
    Node* autoEnter = mXML->AddChild(kXMLEngine_Boolean_Value, {}, list);
    SetAttribute(kXMLEngine_type_Attribute, Label(L(StringId::kStepSkipAutoEnter)), autoEnter);
    // The sense is inverted: the document says whether auto-enter is skipped, the step whether it
    // is performed. A stored true is therefore written as false, and the reader inverts it again.
    SetAttribute(kXMLEngine_value_Attribute, TrueFalse(!flag(ReplaceSlot::kPerformAutoEnter)), autoEnter);

    if (mode == kCalculatedResult) WriteBareCalculation(list, ReplaceSlot::kCalculation);
    if (mode == kSerialNumbers) {
        // The reader takes the list's first Boolean element for this switch and, when no label
        // matches, the last one for auto-enter. The order in which the two are added must
        // therefore stay as it is.
        Node* update = mXML->AddChild(kXMLEngine_Boolean_Value, {}, list);
        SetAttribute(kXMLEngine_type_Attribute, Label(L(StringId::kStepUpdateEntryOptions)), update);
        SetAttribute(kXMLEngine_value_Attribute, TrueFalse(flag(ReplaceSlot::kUpdateNextSerial)), update);
        Node* serial = mXML->AddChild(kXMLEngine_List_Value, {}, list);
        // This inner list has a true or false value, not a number. True means the field's own
        // serial options apply, so no increment or start value is written.
        const bool entryOptions = flag(ReplaceSlot::kUseFieldSerialOptions);
        SetAttribute(kXMLEngine_name_Attribute, Label(L(StringId::kStepSerialEntryOptions)), serial);
        SetAttribute(kXMLEngine_value_Attribute, TrueFalse(entryOptions), serial);
        if (!entryOptions) {
            // An increment of 5 with a start of "A001" becomes two children of the serial list
            // with those values. The increment is a number, but the start is text, so its letters
            // and leading zeros survive.
            SetNumberAttribute(kXMLEngine_value_Attribute, number(ReplaceSlot::kIncrement),
                               mXML->AddChild(kXMLEngine_increment_Attribute, {}, serial));
            SetAttribute(kXMLEngine_value_Attribute, mStep.GetTextData(mList, ReplaceSlot::kStartValue),
                         mXML->AddChild(kXMLEngine_Initial_Tag, {}, serial));
        }
    }
    const ResourceId name = mode == kCalculatedResult ? StringId::kStepReplaceCalculated
                            : mode == kSerialNumbers  ? StringId::kStepSerialNumbersLabel
                                                      : StringId::kStepCurrentContents;
    SetAttribute(kXMLEngine_name_Attribute, Label(name.id), list);
    return element;
}

// Stores the mode first, since it decides which parts of the list are read; values belonging to
// the other modes stay as they were in the step.
void V2_ScriptStepXML::DeserializeReplaceFieldContents(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    const auto isTrue = [&](const Node* node) { return node && IsTrue(kXMLEngine_value_Attribute, node); };
    StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
        if (!type.CaseInsensitiveEqual(kXMLEngine_replace_Attribute)) return;
        Node* list = mXML->GetNextChildByName(kXMLEngine_List_Value, parameter);
        const int32_t mode = StepForms::ListValueOf(*mXML, parameter);
        mStep.SetNumericData<int32_t>(mList, mode, ReplaceSlot::kKind);
        // With no list there is nothing more to read: the mode has been stored, and the steps
        // below, including the restore flag and MarkModified, are passed over.
        if (!list) return;
        if (mode == kCalculatedResult) ReadBareCalculation(list, ReplaceSlot::kCalculation);
        if (mode == kSerialNumbers) {
            Node* serial = mXML->GetNextChildByName(kXMLEngine_List_Value, list);
            const bool entryOptions = isTrue(serial);
            mStep.SetNumericData<bool>(mList, entryOptions, ReplaceSlot::kUseFieldSerialOptions);
            // Increment and start value are read only when the field's own options are not used,
            // matching the writer, which leaves them out otherwise.
            if (!entryOptions) {
                mStep.SetTextData(
                    mList,
                    Attribute(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_Initial_Tag, serial)),
                    ReplaceSlot::kStartValue);
                mStep.SetNumericData<int32_t>(
                    mList,
                    static_cast<int32_t>(AttributeNumber(
                        kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_increment_Attribute, serial))),
                    ReplaceSlot::kIncrement);
            }
            // Looks only for the first Boolean element of the list, which is the update switch in
            // serial mode. In the other modes that position belongs to auto-enter, so this must
            // stay inside the serial branch.
            mStep.SetNumericData<bool>(mList, isTrue(mXML->GetNextChildByName(kXMLEngine_Boolean_Value, list)),
                                       ReplaceSlot::kUpdateNextSerial);
        }
        mStep.SetFlag(StepFlag::kRestore, true);
        MarkModified();

        // The auto-enter switch is found by its label; a document written in another language names it otherwise,
        // and its writer always puts it last among the list's switches.
        const unistring& label = Label(L(StringId::kStepSkipAutoEnter));
        Node* skip = nullptr;
        Node* last = nullptr;
        for (Node* child = mXML->GetFirstChild(list); child; child = child->next) {
            if (child->name.CaseInsensitiveEqual(kXMLEngine_Boolean_Value)) last = child;
            if (!skip && Attribute(kXMLEngine_type_Attribute, child).CaseInsensitiveEqual(label)) skip = child;
        }
        // In serial mode the list holds the update switch and then auto-enter, so the last one is
        // right; in the other modes auto-enter is the only one. A list with no switch at all
        // leaves the step's setting alone.
        if (!skip) skip = last;
        if (skip) mStep.SetNumericData<bool>(mList, !isTrue(skip), ReplaceSlot::kPerformAutoEnter);
    });
}

// Show Custom Dialog

ScriptStepXML::Node* V2_ScriptStepXML::SerializeShowCustomDialog(Node* element) {
    // Writes input fields, then buttons, then the texts, with fields and buttons counted
    // downwards. The names carry numbers from 1 while the slots count from 0, hence the many "- 1"
    // terms.
    if (!element || !mXML) return nullptr;
    if (!mStep.HasDataKey()) return element;
    for (int16_t i = DialogSlot::kButtonCount; i >= 1; --i) {
        const int16_t slot = DialogSlot::kFirstInputField + i - 1;
        const DBFieldSpec field = mStep.GetFieldSpec(mList, slot);
        // An input that has neither a field nor a variable is left out. The reader marks unused
        // inputs with KUnknown so that this test recognises them.
        if (field.GetFieldKey() == KUnknown && !ScriptStep::IsVariable(field)) continue;
        Node* parameter = AddParameter(element, unistring(kXMLEngine_Field_Tag) + unistring::NumToString(i));
        // The label calculation of input i is at i + 1, so Field1 uses 2 and Field3 uses 4. The
        // reader reaches the same numbers from its zero-based index with index + 2.
        SerializeCalculation(parameter, DBDataType::kText, static_cast<int16_t>(i + 1),
                             unistring(kXMLEngine_Label_Value));
        Node* password = mXML->AddChild(kXMLEngine_Boolean_Value, {}, parameter);
        SetAttribute(kXMLEngine_type_Attribute, Label(L(StringId::kStepOpenPassword)), password);
        // The password switch shares its slot number with the input's field; one is fetched as
        // numeric data and the other as a field spec.
        SetAttribute(kXMLEngine_value_Attribute, TrueFalse(mStep.GetNumericData<bool>(mList, slot)), password);
        SerializeSpecifyTarget(parameter, field, static_cast<int16_t>(i + ScriptStep::kTargetVariableSlot - 1));
    }
    // Unlike inputs, buttons are written even when they have no label, because each also carries
    // its commit switch.
    for (int16_t b = DialogSlot::kButtonCount; b >= 1; --b) {
        Node* parameter = mXML->AddChild(kXMLEngine_Parameter_Tag, {}, element);
        Node* commit = mXML->AddChild(kXMLEngine_Boolean_Value, {}, parameter);
        SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_Commit_Tag, commit);
        SetAttribute(kXMLEngine_value_Attribute,
                     TrueFalse(mStep.GetNumericData<bool>(mList, DialogSlot::kFirstButtonCommits + b - 1)), commit);
        const unistring label = mStep.GetTextData(mList, DialogSlot::kFirstButtonLabel + b - 1);
        // An empty label or a single space means the button's name comes from a calculation.
        // Otherwise the fixed text goes into the value attribute, and the presence of that text is
        // how the reader tells the two forms apart.
        if (label.empty() || label == u" ") {
            WriteBareCalculation(parameter, static_cast<int16_t>(DialogSlot::kFirstButton + b - 1));
        } else {
            SetAttribute(kXMLEngine_value_Attribute, label, parameter);
        }
        SetAttribute(kXMLEngine_type_Attribute, unistring(kXMLEngine_Button_Tag) + unistring::NumToString(b),
                     parameter);
    }
    const struct {
        View type;
        int16_t slot;
    } kTexts[] = {{kXMLEngine_left_Attribute, DialogSlot::kLeft},   {kXMLEngine_top_Attribute, DialogSlot::kTop},
                  {kXMLEngine_width_Attribute, DialogSlot::kWidth}, {kXMLEngine_height_Attribute, DialogSlot::kHeight},
                  {kXMLEngine_Message_Tag, DialogSlot::kMessage},   {kXMLEngine_Title_Tag, DialogSlot::kTitle}};
    for (const auto& text : kTexts) SerializeCalculation(element, DBDataType::kText, text.slot, unistring(text.type));
    return element;
}

// Walks the parameters once and sorts them by type into texts, buttons and inputs, then marks the
// inputs left unused. Types it doesn't know are passed over.
void V2_ScriptStepXML::DeserializeShowCustomDialog(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    // Six texts, plus the three buttons and three fields that ordinal can tell apart, make twelve.
    // Only recognised parameters count towards it, so unknown ones can't crowd out the rest.
    constexpr int kMostParameters = 12;
    const struct {
        View type;
        int16_t slot;
    } kTexts[] = {{kXMLEngine_Title_Tag, DialogSlot::kTitle},         {kXMLEngine_Message_Tag, DialogSlot::kMessage},
                  {kXMLEngine_height_Attribute, DialogSlot::kHeight}, {kXMLEngine_width_Attribute, DialogSlot::kWidth},
                  {kXMLEngine_top_Attribute, DialogSlot::kTop},       {kXMLEngine_left_Attribute, DialogSlot::kLeft}};
    // The number that follows "Button" or "Field"; any other text is the first.
    const auto ordinal = [](const unistring& type, View prefix) -> int16_t {
        // Callers test the prefix first, so cutting by its length is enough whatever the letter
        // case. "Button3" leaves "3" and gives index 2; plain "Button" leaves nothing and gives 0.
        const unistring rest = type.substr(prefix.size());
        if (rest == u"2") return 1;
        if (rest == u"3") return 2;
        return 0;
    };
    const auto firstSwitch = [&](Node* parameter) {
        Node* value = mXML->GetNextChildByName(kXMLEngine_Boolean_Value, parameter);
        return value && IsTrue(kXMLEngine_value_Attribute, value);
    };
    int recognised = 0;
    for (Node* parameter = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element);
         parameter && recognised < kMostParameters; parameter = parameter->next) {
        // The loop moves along plain siblings, so elements with other names can turn up and must
        // be skipped here.
        if (!parameter->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
        const unistring type = Attribute(kXMLEngine_type_Attribute, parameter);
        bool known = false;
        for (const auto& text : kTexts) {
            if (!type.CaseInsensitiveEqual(text.type)) continue;
            // The calculation is looked up from the step's element by type name, mirroring the
            // writer's call, whereas an input's label below is looked up within its own parameter.
            DeserializeCalculation(element, text.slot, unistring(text.type));
            known = true;
        }
        if (!known && type.CaseInsensitiveStartsWith(kXMLEngine_Button_Tag)) {
            const int16_t index = ordinal(type, kXMLEngine_Button_Tag);
            const unistring label = Attribute(kXMLEngine_value_Attribute, parameter);
            // A non-empty value attribute is the fixed label; without one the button's name is
            // read as a calculation.
            if (!label.empty()) {
                mStep.SetTextData(mList, label, DialogSlot::kFirstButtonLabel + index);
            } else {
                ReadBareCalculation(parameter, static_cast<int16_t>(DialogSlot::kFirstButton + index));
            }
            mStep.SetNumericData<bool>(mList, firstSwitch(parameter), DialogSlot::kFirstButtonCommits + index);
            known = true;
        } else if (!known && type.CaseInsensitiveStartsWith(kXMLEngine_Field_Tag)) {
            const int16_t index = ordinal(type, kXMLEngine_Field_Tag);
            // The step's own field is the first input; the others are kept beside it.
            const auto slot = static_cast<int16_t>(index + ScriptStep::kTargetVariableSlot);
            if (index == 0) {
                DeserializeSpecifyTarget(parameter, index, slot);
            } else {
                DeserializeTargetAside(parameter, index, slot);
            }
            mStep.SetNumericData<bool>(mList, firstSwitch(parameter), DialogSlot::kFirstInputField + index);
            DeserializeCalculation(parameter, static_cast<int16_t>(index + 2), unistring(kXMLEngine_Label_Value));
            known = true;
        }
        if (known) ++recognised;
    }
    if (!mStep.Has(StepFlag::kField)) return;
    // This must follow the loop, which may fill these slots. An input whose table and field keys
    // are both still KNull is changed to KUnknown; otherwise the writer, which tests for KUnknown,
    // would write a parameter for an input that was never set.
    for (int16_t slot = DialogSlot::kFirstInputField; slot <= DialogSlot::kLastInputField; ++slot) {
        DBFieldSpec field = mStep.GetFieldSpec(mList, slot);
        if (field.GetTableKey() != KNull || field.GetFieldKey() != KNull) continue;
        field.SetTableKey(KUnknown);
        field.SetFieldKey(KUnknown);
        mStep.SetFieldSpec(mList, field, slot);
    }
}

}  // namespace Zelto
