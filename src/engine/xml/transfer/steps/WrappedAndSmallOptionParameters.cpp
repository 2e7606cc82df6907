/*
 * Moves the options of script steps between a step and its XML, as paired writers and readers that
 * must agree on tag names and step slots. The first group passes its work to the same-named method
 * of the older format and adds or removes a "Parameter" around the result. The later ones build
 * the "Parameter" here, keep a step's choice in its external ID and put texts, calculations or
 * numbers in its slots. Writers hand back the element they were given, and readers leave the step
 * alone when the expected "Parameter" is absent.
 */
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/steps/V2_ScriptStepXML.h"
#include "strings/step_labels.h"

namespace Zelto {
namespace {

// One name shared by the topic, pause and AppleScript calculations. Writer and reader both pass
// it, so a change here affects both directions at once.
const unistring kCalculationName{kXMLEngine_Calculation_Tag};

/// The choices that the small forms keep in the step's list value.
constexpr int16_t kDDEByCalculation = 1;
// Compared for equality when writing, so an external ID other than 1 is written as an indefinite
// pause, and reading that back stores 0.
constexpr int16_t kPauseForDuration = 1;
constexpr int16_t kAppleScriptAsText = 1;
// Zero means enabled, so this value runs opposite to the boolean in the XML: true is stored as 0
// and false as 1.
constexpr int16_t kAccountEnabled = 0;
constexpr int16_t kAccountDisabled = 1;

// Both voice slots and the wait flag go through the step's one list, so these numbers must stay
// distinct from each other and from the wait slot. The writer and the reader share them.
constexpr int16_t kSpeakVoiceSlot = 1;
constexpr int16_t kSpeakVoiceIDSlot = 2;
/// Wait and Voice: the speak reader stops once it has both.
constexpr int kSpeakParameters = 2;

}  // namespace

// Older forms, each in a "Parameter" of its own whatever it holds

void V2_ScriptStepXML::DeserializeGoToRecord(Node* element) {
    // The tag is the type of the wrapping "Parameter", and the lambda handles what is inside it.
    // The same tag has to appear in the matching writer, or a step written here would not be found
    // again on reading.
    UnwrapOlderAlways(element, kXMLEngine_Records_Tag, [&](Node* node) { Older().DeserializeGoToRecord(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeGoToRecord(Node* element) {
    // The older writer's returned node goes back through the wrapper, so the older format alone
    // decides the content and this method decides only the type around it.
    return WrapOlderAlways(element, kXMLEngine_Records_Tag,
                           [&](Node* node) { return Older().SerializeGoToRecord(node); });
}

void V2_ScriptStepXML::DeserializeGoToPortalRow(Node* element) {
    UnwrapOlderAlways(element, kXMLEngine_Portal_Tag, [&](Node* node) { Older().DeserializeGoToPortalRow(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeGoToPortalRow(Node* element) {
    return WrapOlderAlways(element, kXMLEngine_Portal_Tag,
                           [&](Node* node) { return Older().SerializeGoToPortalRow(node); });
}

void V2_ScriptStepXML::DeserializeGoToObject(Node* element) {
    UnwrapOlderAlways(element, kXMLEngine_Object_Tag, [&](Node* node) { Older().DeserializeGoToObject(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeGoToObject(Node* element) {
    return WrapOlderAlways(element, kXMLEngine_Object_Tag,
                           [&](Node* node) { return Older().SerializeGoToObject(node); });
}

void V2_ScriptStepXML::DeserializeSetVariable(Node* element) {
    UnwrapOlderAlways(element, kXMLEngine_Variable_Tag, [&](Node* node) { Older().DeserializeSetVariable(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSetVariable(Node* element) {
    return WrapOlderAlways(element, kXMLEngine_Variable_Tag,
                           [&](Node* node) { return Older().SerializeSetVariable(node); });
}

void V2_ScriptStepXML::DeserializeSendMail(Node* element) {
    UnwrapOlderAlways(element, kXMLEngine_Email_Tag, [&](Node* node) { Older().DeserializeSendMail(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSendMail(Node* element) {
    return WrapOlderAlways(element, kXMLEngine_Email_Tag, [&](Node* node) { return Older().SerializeSendMail(node); });
}

void V2_ScriptStepXML::DeserializeGoToRelatedRecord(Node* element) {
    // The type here comes from a value constant rather than a tag constant, unlike the
    // neighbouring steps. The writer below uses the same one.
    UnwrapOlderAlways(element, kXMLEngine_Related_Value,
                      [&](Node* node) { Older().DeserializeGoToRelatedRecord(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeGoToRelatedRecord(Node* element) {
    return WrapOlderAlways(element, kXMLEngine_Related_Value,
                           [&](Node* node) { return Older().SerializeGoToRelatedRecord(node); });
}

void V2_ScriptStepXML::DeserializeURL(Node* element) {
    UnwrapOlderAlways(element, kXMLEngine_URL_Tag, [&](Node* node) { Older().DeserializeURL(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeURL(Node* element) {
    return WrapOlderAlways(element, kXMLEngine_URL_Tag, [&](Node* node) { return Older().SerializeURL(node); });
}

void V2_ScriptStepXML::DeserializeSetSelection(Node* element) {
    UnwrapOlderAlways(element, kXMLEngine_Select_Tag, [&](Node* node) { Older().DeserializeSetSelection(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSetSelection(Node* element) {
    return WrapOlderAlways(element, kXMLEngine_Select_Tag,
                           [&](Node* node) { return Older().SerializeSetSelection(node); });
}

void V2_ScriptStepXML::DeserializeSetPersistentData(Node* element) {
    UnwrapOlderAlways(element, kXMLEngine_PersistentStore_Tag,
                      [&](Node* node) { Older().DeserializeSetPersistentData(node); });
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSetPersistentData(Node* element) {
    return WrapOlderAlways(element, kXMLEngine_PersistentStore_Tag,
                           [&](Node* node) { return Older().SerializeSetPersistentData(node); });
}

// Send DDE Execute: the topic is a calculation or a file

ScriptStepXML::Node* V2_ScriptStepXML::SerializeDDEExecuteTopic(Node* element) {
    // A null result means there was no element or no document to write to. A topic that yields
    // nothing still returns the element.
    if (!element || !mXML) return nullptr;
    Node* parameter = AddParameter(element, kXMLEngine_Topic_Tag);
    Node* written = nullptr;
    {
        // The inner form lasts only for this block, so it has ended before the "Parameter" may be
        // deleted below.
        InnerForm inner(*this);
        // Any nonzero external ID selects the calculation, not just the 1 that the reader stores.
        // Zero selects the file names.
        written = mStep.GetExternalID() != 0
                      ? SerializeCalculation(parameter, DBDataType::kText, StepSlot::DDE::kTopic, kCalculationName)
                      : SerializeFileNames(parameter, 0);
    }
    // The "Parameter" has to exist before its content can be written, so it is added first and
    // taken out again if nothing went in. No empty topic is left behind.
    if (!written) mXML->DeleteChild(element, parameter);
    return element;
}

void V2_ScriptStepXML::DeserializeDDEExecuteTopic(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* parameter = FindParameter(element, kXMLEngine_Topic_Tag);
    if (!parameter) return;
    InnerForm inner(*this);
    // The first child alone decides the kind of topic. With a "Calculation" first, the topic slot
    // is filled and the ID becomes 1, which the writer turns into a calculation again. With
    // another first child, or none, the content is read as file names and the ID becomes 0.
    Node* first = mXML->GetFirstChild(parameter);
    if (first && first->name.CaseInsensitiveEqual(kXMLEngine_Calculation_Tag)) {
        DeserializeCalculation(parameter, StepSlot::DDE::kTopic, kCalculationName);
        mStep.SetExternalID(kDDEByCalculation);
    } else {
        DeserializeFileNames(parameter, 0);
        mStep.SetExternalID(0);
    }
    MarkModified();
}

// Pause/Resume Script: indefinitely, or for a duration

ScriptStepXML::Node* V2_ScriptStepXML::SerializePauseResumeOptions(Node* element) {
    if (!element || !mXML) return nullptr;
    // The inner call runs first, giving a "Parameter" of type "Options" that holds an "Options"
    // element. The reader steps down through the same two levels.
    Node* options = mXML->AddChild(kXMLEngine_Options_Tag, {}, AddParameter(element, kXMLEngine_Options_Tag));
    // Starts out as the indefinite form. A duration replaces this type below and adds its
    // calculation.
    SetAttribute(kXMLEngine_type_Attribute, Label(StringId::kStepIndefinitely.id), options);
    if (mStep.GetExternalID() == kPauseForDuration) {
        SetAttribute(kXMLEngine_type_Attribute, Label(StringId::kStepDuration.id), options);
        InnerForm inner(*this);
        SerializeCalculation(options, DBDataType::kText, StepSlot::kMain, kCalculationName);
    }
    return element;
}

void V2_ScriptStepXML::DeserializePauseResumeOptions(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* parameter = FindParameter(element, kXMLEngine_Options_Tag);
    if (!parameter) return;
    Node* options = mXML->GetNextChildByName(kXMLEngine_Options_Tag, parameter);
    // The choice rests on whether a calculation is present, not on the type text, which is a
    // label. A "Parameter" without "Options" inside also counts as indefinite.
    if (options && mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, options)) {
        InnerForm inner(*this);
        DeserializeCalculation(options, StepSlot::kMain, kCalculationName);
        // The calculation and the ID go together: without the 1, the writer would skip the
        // duration held in the main slot.
        mStep.SetExternalID(kPauseForDuration);
    } else {
        mStep.SetExternalID(0);
    }
    MarkModified();
}

// Speak: wait for completion, and the voice

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSpeakOptions(Node* element) {
    if (!element || !mXML) return nullptr;
    // "Wait" is the type of both the "Parameter" and the "Boolean" inside it. The reader matches
    // on the outer one.
    Node* wait = mXML->AddChild(kXMLEngine_Boolean_Value, {}, AddParameter(element, kXMLEngine_Wait_Tag));
    SetAttribute(kXMLEngine_value_Attribute,
                 TrueFalse(mStep.GetNumericData<bool>(mList, StepSlot::Speak::kWaitForCompletion)), wait);
    SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_Wait_Tag, wait);

    Node* voice = mXML->AddChild(kXMLEngine_Voice_Tag, {}, AddParameter(element, kXMLEngine_Voice_Tag));
    // The id attribute comes from slot 2 and the value attribute from slot 1. The reader must keep
    // this pairing, or the two numbers would change places.
    SetNumberAttribute(kXMLEngine_id_Attribute, mStep.GetNumericData<int32_t>(mList, kSpeakVoiceIDSlot), voice);
    SetNumberAttribute(kXMLEngine_value_Attribute, mStep.GetNumericData<int32_t>(mList, kSpeakVoiceSlot), voice);
    return element;
}

void V2_ScriptStepXML::DeserializeSpeakOptions(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    int found = 0;
    // Starts at the first "Parameter" and then follows plain sibling links, so elements of other
    // names turn up on the way and are skipped. The two settings may come in either order, and one
    // that is absent leaves its slots unchanged.
    for (Node* node = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element); node && found < kSpeakParameters;
         node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) continue;
        const unistring type = Attribute(kXMLEngine_type_Attribute, node);
        if (type.CaseInsensitiveEqual(kXMLEngine_Wait_Tag)) {
            const Node* wait = mXML->GetNextChildByName(kXMLEngine_Boolean_Value, node);
            mStep.SetNumericData<bool>(mList, IsTrue(kXMLEngine_value_Attribute, wait),
                                       StepSlot::Speak::kWaitForCompletion);
            ++found;
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Voice_Tag)) {
            const Node* voice = mXML->GetNextChildByName(kXMLEngine_Voice_Tag, node);
            mStep.SetNumericData<int32_t>(
                mList, static_cast<int32_t>(AttributeNumber(kXMLEngine_value_Attribute, voice)), kSpeakVoiceSlot);
            mStep.SetNumericData<int32_t>(mList, static_cast<int32_t>(AttributeNumber(kXMLEngine_id_Attribute, voice)),
                                          kSpeakVoiceIDSlot);
            ++found;
        }
    }
}

// Perform AppleScript: a text, or a calculation

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSendAppleScriptOptions(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* options = mXML->AddChild(kXMLEngine_Options_Tag, {}, AddParameter(element, kXMLEngine_Options_Tag));
    // Only an ID of exactly 1 writes the text, which becomes the element's own value. Other IDs
    // write a calculation as a child of the element.
    if (mStep.GetExternalID() == kAppleScriptAsText) {
        options->value = mStep.GetTextData(mList, StepSlot::kMain);
        SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_Text_Tag, options);
    } else {
        SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_Calculation_Tag, options);
        InnerForm inner(*this);
        SerializeCalculation(options, DBDataType::kText, StepSlot::kMain, kCalculationName);
    }
    return element;
}

void V2_ScriptStepXML::DeserializeSendAppleScriptOptions(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    Node* parameter = FindParameter(element, kXMLEngine_Options_Tag);
    Node* options = parameter ? mXML->GetNextChildByName(kXMLEngine_Options_Tag, parameter) : nullptr;
    if (!options) return;
    // Only the type "Calculation" leads to a calculation. A missing or unknown type is read as
    // text.
    if (Attribute(kXMLEngine_type_Attribute, options).CaseInsensitiveEqual(kXMLEngine_Calculation_Tag)) {
        InnerForm inner(*this);
        DeserializeCalculation(options, StepSlot::kMain, kCalculationName);
        mStep.SetExternalID(0);
    } else {
        const unistring text = mXML->GetNodeValueWithoutCDATAIfPresent(options);
        // An empty text does not overwrite the slot, but the step still becomes a text step
        // through the ID set next.
        if (!text.empty()) mStep.SetTextData(mList, text, StepSlot::kMain);
        mStep.SetExternalID(kAppleScriptAsText);
    }
    MarkModified();
}

// Enable Account and Reset Account Password: a switch kept as the step's list value

namespace {

/// The "Parameter" of type "Boolean" whose first "Boolean" is of that type.
TF_XML_Result* FindTypedSwitch(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view type) {
    // Both account steps use a "Parameter" of type "Boolean", so the type on the inner "Boolean"
    // tells them apart. Only the first one in each "Parameter" is checked; if it does not match,
    // the search moves to the next sibling. The inner node is returned, or null when none matches.
    for (TF_XML_Result* node = xml.GetNextChildByName(kXMLEngine_Parameter_Tag, element); node; node = node->next) {
        if (!node->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag) ||
            !xml.GetAttribute(kXMLEngine_type_Attribute, node).CaseInsensitiveEqual(kXMLEngine_Boolean_Value)) {
            continue;
        }
        TF_XML_Result* value = xml.GetNextChildByName(kXMLEngine_Boolean_Value, node);
        if (value && xml.GetAttribute(kXMLEngine_type_Attribute, value).CaseInsensitiveEqual(type)) return value;
    }
    return nullptr;
}

}  // namespace

ScriptStepXML::Node* V2_ScriptStepXML::SerializeEnableAccountBoolean(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* value = mXML->AddChild(kXMLEngine_Boolean_Value, {}, AddParameter(element, kXMLEngine_Boolean_Value));
    // An external ID of 0 writes true with the activate label, and any other ID writes false with
    // the deactivate label. The reader uses the value and ignores the label.
    const bool enabled = mStep.GetExternalID() == kAccountEnabled;
    SetAttribute(kXMLEngine_value_Attribute, TrueFalse(enabled), value);
    SetAttribute(kXMLEngine_name_Attribute, Label(enabled ? StringId::kStepActivate.id : StringId::kStepDeactivate.id),
                 value);
    SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_enable_Attribute, value);
    return element;
}

void V2_ScriptStepXML::DeserializeEnableAccountBoolean(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    const Node* value = FindTypedSwitch(*mXML, element, kXMLEngine_enable_Attribute);
    if (!value) return;
    // A value that gives no boolean counts as true, so the account ends up enabled. For example,
    // false makes disabled true and stores 1, while a missing value stores 0.
    const bool disabled = !ReadBoolean(kXMLEngine_value_Attribute, value).value_or(true);
    mStep.SetExternalID(disabled ? kAccountDisabled : kAccountEnabled);
    MarkModified();
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeResetAccountBoolean(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* value = mXML->AddChild(kXMLEngine_Boolean_Value, {}, AddParameter(element, kXMLEngine_Boolean_Value));
    // Here nonzero means on, the reverse of the enable switch. An ID of 2 would be written as true
    // and come back as 1.
    SetAttribute(kXMLEngine_value_Attribute, TrueFalse(mStep.GetExternalID() != 0), value);
    SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_Password_Tag, value);
    return element;
}

void V2_ScriptStepXML::DeserializeResetAccountBoolean(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    const Node* value = FindTypedSwitch(*mXML, element, kXMLEngine_Password_Tag);
    if (!value) return;
    // A value that gives no boolean counts as on and stores 1; only an explicit false stores 0. If
    // the switch itself is missing, the method has already returned and the ID is kept.
    const bool off = !ReadBoolean(kXMLEngine_value_Attribute, value).value_or(true);
    mStep.SetExternalID(off ? 0 : 1);
    MarkModified();
}

}  // namespace Zelto
