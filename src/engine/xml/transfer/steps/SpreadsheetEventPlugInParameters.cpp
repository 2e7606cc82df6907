/*
 * Writes and reads, in the newer form, the parameters of steps that save records as a spreadsheet,
 * send an event, choose a data file's encoding or call a plug-in. Each writer takes values from
 * `mStep` and its data in `mList` and adds elements through `mXML`; its reader finds the same
 * nesting again and stores the values back. Where the content is a calculation, a file list or a
 * target, the work goes to shared helpers, often those of `Older()`, mostly under an `InnerForm`
 * so that they add no "Parameter" of their own. Numbers and "True"/"False" carry the data, while
 * labels and four-character texts are there for people and, except for a plug-in's "Source", are
 * not read back.
 */
#include "basekit/core/QuadChar.h"
#include "datacore/plugin/DBPlugIn.h"
#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Errors.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/steps/ModelStepForms.h"
#include "strings/common.h"
#include "strings/import.h"
#include "strings/step_labels.h"
#include "strings/step_text.h"

namespace Zelto {
namespace {

namespace ExcelSlot = StepSlot::SaveRecordsAsExcel;
namespace EventSlot = StepSlot::SendEvent;
namespace PlugInFlag = StepFlag::PlugIn;

// Gives the bare number of a label, so that the constant tables can hold it and `Label` can look
// it up when a step is written.
constexpr int64_t L(ResourceId label) { return label.id; }

// The name under which the older form writes a calculation inside an element that already says
// which slot it belongs to.
const unistring kCalculationName{kXMLEngine_Calculation_Tag};

/// The records that a spreadsheet holds; any other number is labelled with an id that names nothing.
constexpr StepValueLabel kExcelRecordsLabels[] = {{1, L(StringId::kStepBrowsedRecords)},
                                                  {2, L(StringId::kStepCurrentRecord)}};
// `Label` answers this id with the empty text, so an unlisted record choice keeps its number but
// gets no wording.
constexpr int64_t kNoLabel = -1;

/// What an event carries.
enum EventContent : uint16_t { kDocument = 0, kCalculation = 1, kText = 2 };

/// The events of the platform that have a name.
constexpr struct {
    // Compared with the event's ID alone; the event's class plays no part in the choice of a name.
    QuadChar code;
    int64_t label;
} kEventNames[] = {{QuadChar("dosc"), L(StringId::kStepEventDoScript)},
                   {QuadChar("oapp"), L(StringId::kStepEventOpenApplication)},
                   {QuadChar("odoc"), L(StringId::kStepEventOpenDocument)},
                   {QuadChar("pdoc"), L(StringId::kStepEventPrintDocument)}};

/// A four-character code as text, from its most significant byte down; a byte of 0x80 or more stands as 0xFF00 plus the
/// byte, as a sign-extended character would. A byte of 0, which no XML document can carry, is left out, so that the
/// code of a step that sends no event yet is the empty text: the numbers beside it keep the code whole.
unistring FourCharacters(uint32_t code) {
    unistring text;
    // `shift` must be signed: the loop ends when it reaches -8, which an unsigned counter would
    // never do. For 0x646F7363 the passes give 0x64, 0x6F, 0x73 and 0x63, hence "dosc".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto byte = static_cast<uint8_t>(code >> shift);
        if (byte == 0) continue;
        // For example, 0x41 is added as it is, while 0xA9 becomes 0xFFA9. Casting that character
        // back to a byte gives 0xA9 again.
        text.push_back(static_cast<char16_t>(byte < 0x80 ? byte : 0xFF00 + byte));
    }
    return text;
}

// The numbers are the step's external ID, which is where a data file step keeps its encoding.
constexpr StepValueLabel kEncodingLabels[] = {{1, L(StringId::kStepEncodingUTF16)},
                                              {2, L(StringId::kImportCharacterSetUTF8)},
                                              {3, L(StringId::kStepEncodingBytes)}};

/// The parameters of a plug-in step are numbered from 0; the flag of each is a bit above kFirstParameter.
constexpr int kPlugInParameterCount = 10;
// Index 0 gives `kFirstParameter` itself and index 9 the same value shifted nine places. The index
// must stay below `kPlugInParameterCount`, which the writer's loop and the reader's range check
// ensure.
uint32_t PlugInParameterFlag(int index) { return PlugInFlag::kFirstParameter << index; }

}  // namespace

// Save Records as Excel

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSaveRecordsAsExcelOptions(Node* element) {
    if (!element || !mXML) return nullptr;
    // The options sit two levels deep, an "Options" element within a "Parameter" of type
    // "Options", and the reader goes down the same two levels.
    Node* options = mXML->AddChild(kXMLEngine_Options_Tag, {}, AddParameter(element, kXMLEngine_Options_Tag));
    // Written whether or not the step restores its other options: one that names its file writes its workbook with
    // these, and one that names none keeps them for when it does.
    const struct {
        View type;
        int16_t slot;
    } kCalculations[] = {{kXMLEngine_Author_Tag, ExcelSlot::kAuthor},
                         {kXMLEngine_Subject_Tag, ExcelSlot::kSubject},
                         {kXMLEngine_Title_Tag, ExcelSlot::kTitle},
                         {kXMLEngine_Worksheet_Tag, ExcelSlot::kWorksheet}};
    // Runs from the last to the first, as `RunEntries` does, so that the document lists Worksheet,
    // Title, Subject and Author in that order. No `InnerForm` is used here: with the dispatcher
    // flag set each calculation gets its own "Parameter", and the reader tells the four apart by
    // the type of that element.
    for (const auto& calculation : kCalculations) {
        SerializeCalculation(options, DBDataType::kText, calculation.slot, unistring(calculation.type));
    }
    Node* save = mXML->AddChild(kXMLEngine_Save_Tag, {}, options);
    const int32_t records = mStep.GetNumericData<int16_t>(mList, ExcelSlot::kRecords);
    const unistring label = StepForms::LabelOf(kExcelRecordsLabels, records);
    // The slot holds the opposite of the attribute: a stored 0 is written as "True", any other
    // number as "False". The reader negates it again, so both ends must change together.
    SetAttribute(kXMLEngine_useFieldNames_Attribute,
                 TrueFalse(mStep.GetNumericData<uint16_t>(mList, ExcelSlot::kUseFieldNames) == 0), save);
    // This number is what the reader restores; the label in "type" only describes it.
    SetNumberAttribute(kXMLEngine_value_Attribute, records, save);
    SetAttribute(kXMLEngine_type_Attribute, label.empty() ? Label(kNoLabel) : label, save);
    return element;
}

void V2_ScriptStepXML::DeserializeSaveRecordsAsExcelOptions(Node* element) {
    if (!element || !mStep.IsStepIDValid()) return;
    // `FindParameter` searches whatever the dispatcher flag, but `FindParameterOrSelf` would look
    // for a further "Parameter" inside each child if the flag stayed set.
    InnerForm inner(*this);
    Node* parameter = FindParameter(element, kXMLEngine_Options_Tag);
    Node* options = parameter ? mXML->GetNextChildByName(kXMLEngine_Options_Tag, parameter) : nullptr;
    // Without the inner "Options" the step keeps all its spreadsheet settings as they were.
    if (!options) return;
    const struct {
        View type;
        int16_t slot;
    } kCalculations[] = {{kXMLEngine_Worksheet_Tag, ExcelSlot::kWorksheet},
                         {kXMLEngine_Title_Tag, ExcelSlot::kTitle},
                         {kXMLEngine_Subject_Tag, ExcelSlot::kSubject},
                         {kXMLEngine_Author_Tag, ExcelSlot::kAuthor}};
    // The children may come in any order. Unknown elements are passed over, and if "Save" is
    // repeated the last one decides.
    for (Node* child = mXML->GetFirstChild(options); child; child = child->next) {
        if (child->name.CaseInsensitiveEqual(kXMLEngine_Save_Tag)) {
            mStep.SetNumericData<int16_t>(
                mList, static_cast<int16_t>(AttributeNumber(kXMLEngine_value_Attribute, child)), ExcelSlot::kRecords);
            // A missing or unreadable attribute counts as not true, so it stores true in the slot,
            // the same as a written "False".
            mStep.SetNumericData<bool>(mList, !IsTrue(kXMLEngine_useFieldNames_Attribute, child),
                                       ExcelSlot::kUseFieldNames);
        } else if (child->name.CaseInsensitiveEqual(kXMLEngine_Parameter_Tag)) {
            // A "Parameter" whose type is none of the four is skipped without touching a slot.
            const unistring type = Attribute(kXMLEngine_type_Attribute, child);
            for (const auto& calculation : kCalculations) {
                if (type.CaseInsensitiveEqual(calculation.type)) ReadCalculationIn(child, calculation.slot);
            }
        }
    }
}

// Send Event

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSendEvent(Node* element) {
    namespace Slot = EventSlot;
    if (!element || !mXML) return nullptr;
    // A step without a data key adds nothing to the document, yet the caller gets its element back
    // and not null.
    if (!mStep.HasDataKey()) return element;
    const auto number = [&](int16_t slot) { return mStep.GetNumericData<uint32_t>(mList, slot); };
    const auto truth = [&](int16_t slot) { return TrueFalse(mStep.GetNumericData<bool>(mList, slot)); };
    const uint32_t eventClass = number(Slot::kEventClass);
    const uint32_t eventID = number(Slot::kEventID);
    const uint16_t content = mStep.GetNumericData<uint16_t>(mList, Slot::kContentKind);
    const uint32_t targetType = number(Slot::kTargetType);

    // This "Parameter" gets no type; the reader takes the first element of that name. The four
    // groups below are added last to first, but the reader accepts them in any order.
    Node* parameter = mXML->AddChild(kXMLEngine_Parameter_Tag, {}, element);
    Node* options = mXML->AddChild(kXMLEngine_Options_Tag, {}, parameter);
    SetAttribute(kXMLEngine_Copy_Tag, truth(Slot::kCopyResult), options);
    SetAttribute(kXMLEngine_Wait_Tag, truth(Slot::kWaitForCompletion), options);
    SetAttribute(kXMLEngine_Foreground_Tag, truth(Slot::kBringTargetToFront), options);

    Node* source = mXML->AddChild(kXMLEngine_Source_Tag, {}, parameter);
    // Stays "Document" for a content number outside the three known ones. A stored 3, say, writes
    // a "Source" of type "Document" with no child, which is read back as content 0.
    View sourceType = kXMLEngine_Document_Tag;
    {
        // Keeps the dispatcher flag clear while the calculation or file list is written, so that
        // it lands directly in the element made for it here.
        InnerForm inner(*this);
        if (content == kText) {
            mXML->AddChild(kXMLEngine_Text_Tag, mStep.GetTextData(mList, Slot::kText), source);
            sourceType = kXMLEngine_Text_Tag;
        } else if (content == kCalculation) {
            // The calculation goes inside a "Calculation" element made for it, and the reader
            // hands that outer element to `ReadCalculationIn`.
            Older().SerializeCalculation(mXML->AddChild(kXMLEngine_Calculation_Tag, {}, source), DBDataType::kText,
                                         Slot::kCalculation, kCalculationName);
            sourceType = kXMLEngine_Calculation_Tag;
        } else if (content == kDocument) {
            Older().SerializeFileNames(mXML->AddChild(kXMLEngine_Document_Tag, {}, source), 0);
        }
    }
    // The reader chooses the content by this type and not by which child it finds, so it has to
    // agree with the element added above.
    SetAttribute(kXMLEngine_type_Attribute, sourceType, source);

    Node* send = mXML->AddChild(kXMLEngine_Send_Tag, {}, parameter);
    // The numbers are what the reader restores. An ID of 1685025635, which is 0x646F7363, also
    // gets "dosc" as its "idString".
    SetNumberAttribute(kXMLEngine_id_Attribute, eventID, send);
    SetNumberAttribute(kXMLEngine_class_Attribute, eventClass, send);
    SetAttribute(kXMLEngine_idString_Attribute, FourCharacters(eventID), send);
    SetAttribute(kXMLEngine_classString_Attribute, FourCharacters(eventClass), send);
    // The codes in the table differ, so at most one entry matches; an event outside the table gets
    // no "name" at all.
    for (const auto& event : kEventNames) {
        if (event.code.AsUInt32() == eventID) SetAttribute(kXMLEngine_name_Attribute, Label(event.label), send);
    }

    Node* target = mXML->AddChild(kXMLEngine_Target_Value, {}, parameter);
    SetNumberAttribute(kXMLEngine_id_Attribute, targetType, target);
    // Here "type" is the readable text of the code; the reader takes the target type from "id" and
    // the target's name from "value".
    SetAttribute(kXMLEngine_type_Attribute, FourCharacters(targetType), target);
    SetAttribute(kXMLEngine_value_Attribute, mStep.GetTextData(mList, Slot::kTargetName), target);
    return element;
}

void V2_ScriptStepXML::DeserializeSendEvent(Node* element) {
    namespace Slot = EventSlot;
    if (!element || !mStep.IsStepIDValid()) return;
    Node* parameter = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, element);
    if (!parameter) return;
    // The attribute is read as a 64-bit number and then narrowed, so codes of 0x80000000 and
    // above, which a signed 32-bit number could not hold, keep all their bits.
    const auto setNumber = [&](Node* node, View attribute, int16_t slot) {
        mStep.SetNumericData<uint32_t>(mList, static_cast<uint32_t>(AttributeNumber(attribute, node)), slot);
    };
    // A switch whose attribute is missing is stored as off and does not keep its former value.
    const auto setSwitch = [&](Node* node, View attribute, int16_t slot) {
        mStep.SetNumericData<bool>(mList, IsTrue(attribute, node), slot);
    };
    for (Node* child = mXML->GetFirstChild(parameter); child; child = child->next) {
        if (child->name.CaseInsensitiveEqual(kXMLEngine_Target_Value)) {
            mStep.SetTextData(mList, Attribute(kXMLEngine_value_Attribute, child), Slot::kTargetName);
            setNumber(child, kXMLEngine_id_Attribute, Slot::kTargetType);
        } else if (child->name.CaseInsensitiveEqual(kXMLEngine_Send_Tag)) {
            setNumber(child, kXMLEngine_class_Attribute, Slot::kEventClass);
            setNumber(child, kXMLEngine_id_Attribute, Slot::kEventID);
        } else if (child->name.CaseInsensitiveEqual(kXMLEngine_Source_Tag)) {
            InnerForm inner(*this);
            // A type that is none of the three leaves both the content kind and its data as they
            // were.
            const unistring type = Attribute(kXMLEngine_type_Attribute, child);
            if (type.CaseInsensitiveEqual(kXMLEngine_Document_Tag)) {
                // The kind is stored even when the "Document" child is missing; only the file list
                // then stays as it was. The other two kinds work alike.
                mStep.SetNumericData<uint16_t>(mList, kDocument, Slot::kContentKind);
                if (Node* document = mXML->GetNextChildByName(kXMLEngine_Document_Tag, child)) {
                    Older().DeserializeFileNames(document, 0);
                }
            } else if (type.CaseInsensitiveEqual(kXMLEngine_Calculation_Tag)) {
                mStep.SetNumericData<uint16_t>(mList, kCalculation, Slot::kContentKind);
                if (Node* calculation = mXML->GetNextChildByName(kXMLEngine_Calculation_Tag, child)) {
                    ReadCalculationIn(calculation, Slot::kCalculation);
                }
            } else if (type.CaseInsensitiveEqual(kXMLEngine_Text_Tag)) {
                mStep.SetNumericData<uint16_t>(mList, kText, Slot::kContentKind);
                if (Node* text = mXML->GetNextChildByName(kXMLEngine_Text_Tag, child)) {
                    mStep.SetTextData(mList, text->value, Slot::kText);
                }
            }
        } else if (child->name.CaseInsensitiveEqual(kXMLEngine_Options_Tag)) {
            setSwitch(child, kXMLEngine_Foreground_Tag, Slot::kBringTargetToFront);
            setSwitch(child, kXMLEngine_Copy_Tag, Slot::kCopyResult);
            setSwitch(child, kXMLEngine_Wait_Tag, Slot::kWaitForCompletion);
        }
    }
}

// Write to and read from a data file

ScriptStepXML::Node* V2_ScriptStepXML::SerializeUserFileEncoding(Node* element) {
    if (!element || !mXML) return nullptr;
    Node* encoding = mXML->AddChild(kXMLEngine_Encoding_Tag, {}, element);
    // Going through `uint16_t` writes a negative ID as a positive number: -1 becomes 65535, and
    // the reader's cast to `int16_t` turns it back into -1.
    const int32_t choice = static_cast<uint16_t>(mStep.GetExternalID());
    const unistring label = StepForms::LabelOf(kEncodingLabels, choice);
    // An encoding outside the table is named with the label for a missing item, while its number
    // is still written in full in "type".
    SetAttribute(kXMLEngine_name_Attribute, label.empty() ? Label(L(StringId::kMissingItem)) : label, encoding);
    SetNumberAttribute(kXMLEngine_type_Attribute, choice, encoding);
    return encoding;
}

void V2_ScriptStepXML::DeserializeUserFileEncoding(Node* element) {
    // Also covers a null element, so the step is changed and marked only when an "Encoding" was
    // found.
    Node* encoding = element ? mXML->GetNextChildByName(kXMLEngine_Encoding_Tag, element) : nullptr;
    if (!encoding) return;
    mStep.SetExternalID(static_cast<int16_t>(AttributeNumber(kXMLEngine_type_Attribute, encoding)));
    MarkModified();
}

// Plug-in steps

namespace {

/// The first element of the description that a plug-in registered for its step, parsed into `tree`; null when there
/// is none or it does not parse.
TF_XML_Result* ParseStepDescription(const unistring& description, const RefCountedObjPtr<TF_XML_Results>& tree) {
    // The returned element belongs to `tree`, so the caller must keep the tree alive for as long
    // as it uses the result.
    TF_XML* support = ObjectTransferServicesBase::GetXMLSupport();
    if (description.empty() || !support) return nullptr;
    const RefCountedObjPtr<TF_XML_Parser> parser = support->GetParser(TF_XML_Parser::kDOM);
    if (!parser) return nullptr;
    RefCountedObjPtr<TF_XML_Settings> settings = parser->GetSettings();
    settings->SetOption(TF_XML_Settings::kNoDTDValidation, true);
    // `Initialize` gives a value that tests true on failure, the reverse of the `IsOK` test below.
    if (parser->Initialize(settings)) return nullptr;
    const TF_XML_Parser::Input input = parser->GetInputSource(description.data(), description.size());
    if (!input) return nullptr;
    const auto errors = MakeRefCounted<TF_XML_Errors>();
    // Both tests are needed: a parse that reports success but has collected an error is refused as
    // well.
    if (!parser->GetResults(input, tree, errors).IsOK() || !errors->IsEmpty()) return nullptr;
    return tree->GetNextPeer(nullptr);
}

}  // namespace

ScriptStepXML::Node* V2_ScriptStepXML::SerializeExternalPluginOptions(Node* element) {
    if (!element || !mXML) return nullptr;
    const ScriptStep::ExternalInfo info = mStep.GetExternalInfo(mList);
    // The plug-in's identity goes into an "External" element beside `element`, under the "Step".
    // With any other parent it is left out, though the parameters below are still written.
    if (element->parent && element->parent->name.CaseInsensitiveEqual(kXMLEngine_Step_Tag)) {
        Node* external = mXML->AddChild(kXMLEngine_External_Tag, {}, element->parent);
        SetAttribute(kXMLEngine_selectAll_Attribute, TrueFalse(mStep.Has(StepFlag::kSelectAll)), external);
        SetAttribute(kXMLEngine_Source_Tag, info.plugInID.GetQuadAsText(), external);
        SetNumberAttribute(kXMLEngine_index_Attribute, mStep.GetExternalID(), external);
        // The flag itself is not written; the reader infers it from a field reference or variable
        // inside "External".
        if (mStep.Has(PlugInFlag::kHasTarget)) {
            InnerForm inner(*this);
            Older().SerializeSpecifyTarget(external, mStep.GetFieldSpec(), ScriptStep::kTargetVariableSlot);
        }
        DBPlugIn::ScriptStepInfo registered;
        // When the plug-in has not registered this step, or its description does not parse, only
        // the description is missing. The identity and the parameters are written all the same,
        // and the reader does not use the description.
        if (DBPlugIn::GetRegisterScriptStep(info.plugInID, mStep.GetExternalID(), registered).IsOK()) {
            // Owns the parsed description and so has to live until `DuplicateNode` has copied it
            // into the document.
            const auto parsed = MakeRefCounted<TF_XML_Results>();
            if (const TF_XML_Result* description = ParseStepDescription(registered.definition, parsed)) {
                mXML->DuplicateNode(description, external);
            }
        }
    }

    InnerForm inner(*this);
    // Counts down so that the document lists the parameters from 0 up.
    for (int n = kPlugInParameterCount - 1; n >= 0; --n) {
        // Added before it is known whether there is a value, because the writers need an element
        // to write into. An empty `type` after the switch means that nothing was written, and the
        // element is removed again.
        Node* parameter = mXML->AddChild(kXMLEngine_Parameter_Tag, {}, element);
        View type;
        switch (info.parameterKinds[n]) {
            case ScriptStep::ExternalInfo::kCalculation:
                if (Older().SerializeCalculation(parameter, DBDataType::kText, static_cast<int16_t>(n),
                                                 kCalculationName)) {
                    type = kXMLEngine_Calculation_Tag;
                }
                break;
            case ScriptStep::ExternalInfo::kBoolean:
                SetAttribute(kXMLEngine_value_Attribute, TrueFalse(mStep.Has(PlugInParameterFlag(n))),
                             mXML->AddChild(kXMLEngine_Boolean_Value, {}, parameter));
                type = kXMLEngine_Boolean_Value;
                break;
            case ScriptStep::ExternalInfo::kList: {
                int32_t value = 0;
                // Leaves the switch with `type` still empty, so a list whose value cannot be had
                // is dropped like an unused parameter.
                if (!mStep.GetListValue(mList, static_cast<int16_t>(n), value).IsOK()) break;
                SetNumberAttribute(kXMLEngine_value_Attribute, value,
                                   mXML->AddChild(kXMLEngine_List_Value, {}, parameter));
                type = kXMLEngine_List_Value;
                break;
            }
            default: break;
        }
        if (type.empty()) {
            mXML->DeleteChild(element, parameter);
            continue;
        }
        SetAttribute(kXMLEngine_type_Attribute, type, parameter);
        // Empty parameters are dropped, so the place in the document does not give the number.
        // With only parameters 0 and 3 in use there are two elements, with the indexes 0 and 3.
        SetNumberAttribute(kXMLEngine_index_Attribute, n, parameter);
    }
    return element;
}

void V2_ScriptStepXML::DeserializeExternalPluginOptions(Node* element) {
    // The identity is looked for beside `element`, where the writer put it. Without it nothing is
    // read, as the parameters mean nothing without their plug-in.
    if (!element || !element->parent || !element->parent->name.CaseInsensitiveEqual(kXMLEngine_Step_Tag)) return;
    Node* external = mXML->GetNextChildByName(kXMLEngine_External_Tag, element->parent);
    if (!external) return;
    const unistring source = Attribute(kXMLEngine_Source_Tag, external);
    constexpr size_t kCodeLength = 4;
    // A source that is not exactly four characters long ends the read before the step is changed
    // in any way.
    if (source.size() != kCodeLength) return;
    // Each cast keeps the low byte of the character, so 0xFFA9 gives the byte 0xA9.
    const QuadChar plugInID(static_cast<char>(source[0]), static_cast<char>(source[1]), static_cast<char>(source[2]),
                            static_cast<char>(source[3]));
    mStep.SetPlugInID(plugInID);
    // Without an index the step keeps the external ID that it has.
    if (const unistring index = Attribute(kXMLEngine_index_Attribute, external); !index.empty()) {
        mStep.SetExternalID(static_cast<int16_t>(index.StringToNum()));
    }
    // Neither a missing attribute nor a word other than "True" or "False" touches the flag, unlike
    // `IsTrue`, which would turn both into off.
    if (const std::optional<bool> selectAll = ReadBoolean(kXMLEngine_selectAll_Attribute, external)) {
        mStep.SetFlag(StepFlag::kSelectAll, *selectAll);
    }

    InnerForm inner(*this);
    if (mXML->GetNextChildByName(kXMLEngine_FieldReference_Tag, external) ||
        mXML->GetNextChildByName(kXMLEngine_Variable_Tag, external)) {
        mStep.SetFlag(PlugInFlag::kHasTarget, true);
        Older().DeserializeSpecifyTarget(external, 0, ScriptStep::kTargetVariableSlot);
    }

    // Collects the kinds during the loop and is stored once after it. A parameter that the
    // document does not list keeps the kind that a new `ExternalInfo` starts with.
    ScriptStep::ExternalInfo info;
    info.plugInID = plugInID;
    bool sawSwitch = false;
    StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
        const int64_t n = AttributeNumber(kXMLEngine_index_Attribute, parameter);
        // The index comes from the document and is used both to address `parameterKinds` and to
        // shift a flag, so anything outside 0 to 9 is skipped. The return leaves only this
        // parameter; the others are still read.
        if (n < 0 || n >= kPlugInParameterCount) return;
        const auto index = static_cast<int16_t>(n);
        if (type.CaseInsensitiveEqual(kXMLEngine_Boolean_Value)) {
            info.parameterKinds[index] = ScriptStep::ExternalInfo::kBoolean;
            if (IsTrue(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_Boolean_Value, parameter))) {
                mStep.SetFlag(PlugInParameterFlag(index), true);
            }
            // Noted for a "False" as well, so `kDefaultsApplied` is set below even if no switch is
            // on.
            sawSwitch = true;
        } else if (type.CaseInsensitiveEqual(kXMLEngine_Calculation_Tag)) {
            info.parameterKinds[index] = ScriptStep::ExternalInfo::kCalculation;
            ReadCalculationIn(parameter, index);
        } else if (type.CaseInsensitiveEqual(kXMLEngine_List_Value)) {
            const unistring value =
                Attribute(kXMLEngine_value_Attribute, mXML->GetNextChildByName(kXMLEngine_List_Value, parameter));
            // A list without a value is passed over before its kind is noted, so neither its value
            // nor its flag changes.
            if (value.empty()) return;
            info.parameterKinds[index] = ScriptStep::ExternalInfo::kList;
            mStep.SetListValue(mList, index, static_cast<int32_t>(value.StringToNum()));
            // A list that was read also sets the flag bit of its parameter, the same bit that
            // holds the value of a switch.
            mStep.SetFlag(PlugInParameterFlag(index), true);
        }
    });
    if (sawSwitch) mStep.SetFlag(PlugInFlag::kDefaultsApplied, true);
    mStep.SetExternalInfo(mList, info);
    MarkModified();
}

}  // namespace Zelto
