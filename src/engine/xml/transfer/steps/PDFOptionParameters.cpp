/*
 * Converts the settings of the Save Records as PDF and Create PDF File steps between the script
 * step's data and XML. Both steps share one writer and one reader for the option block, and a flag
 * adds the records choice and the page range for Save Records as PDF. Constant tables tie XML
 * elements to data slots, and both directions loop over the same tables, so a new row takes effect
 * in both. Numbered choices are read back from their numbers, not from the labels written beside
 * them. Save Records as PDF also stores a destination, which decides whether file names or a
 * target accompany it.
 */
#include "datacore/schema/DBFieldSpec.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStep.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/script/options/PDFSettings.h"
#include "engine/xml/transfer/steps/ModelStepForms.h"
#include "strings/scripts.h"
#include "strings/step_labels.h"

namespace Zelto {
namespace {

using PDF = PDFSettings;

constexpr int64_t L(ResourceId label) { return label.id; }

/// Where Save Records as PDF puts its document.
enum PDFDestination : int32_t { kToFile = 0, kToTarget = 1, kAppendToFile = 2 };
constexpr StepValueLabel kDestinationLabels[] = {{kToFile, L(StringId::kFrameFile)},
                                                 {kToTarget, L(StringId::kStepResultTarget)},
                                                 {kAppendToFile, L(StringId::kStepOpenPDF)}};

/// The labels of a numbered choice follow one another from `first`; a number outside [0, last] takes id 0, the
/// language's name.
struct LabelRun {
    // Label id for the value 0. In kEditingLabels the value 0 gives id 738, while -1 falls outside
    // the run and gives id 0.
    int64_t first;
    // Highest value with a label of its own, inclusive, so a run covers last + 1 ids.
    int32_t last;
    unistring Of(int32_t value) const { return ScriptStepXML::Label(value >= 0 && value <= last ? first + value : 0); }
};
// The first ids are literal resource numbers, so the labels of a run must stay consecutive and in
// the order of the PDFSettings values. A string inserted in the middle would shift the names
// written for all later values.
constexpr LabelRun kPrintingLabels{735, PDF::kHighResolution};
constexpr LabelRun kEditingLabels{738, PDF::kAnyButExtracting};
constexpr LabelRun kInitialViewLabels{743, PDF::kPagesAndPage};
constexpr LabelRun kPageLayoutLabels{746, PDF::kContinuousFacing};
constexpr LabelRun kMagnificationLabels{751, PDF::k800Percent};

/// The records that the step saves: the labels of choices 2 to 6 follow the one of the records being browsed.
unistring RecordsLabel(uint16_t choice) {
    constexpr uint16_t kFirstOther = 2;
    constexpr uint16_t kLastOther = 6;
    const int64_t browsed = L(StringId::kStepPrintBrowsedRecords);
    // The - 1 lines choice 2 up with the id right after the browsed one: 2 gives browsed + 1 and 6
    // gives browsed + 5. Choices such as 0, 1 and 7 get the browsed label itself.
    return ScriptStepXML::Label(choice >= kFirstOther && choice <= kLastOther ? browsed - 1 + choice : browsed);
}

/// A calculation of the option block in a "Parameter" of its type.
struct OptionCalculation {
    // Names the calculation when it is written, and is compared with the type of each "Parameter",
    // ignoring case, when it is read.
    std::u16string_view type;
    int16_t slot;
};
constexpr OptionCalculation kDocumentCalculations[] = {{kXMLEngine_Title_Tag, PDF::kTitleSlot},
                                                       {kXMLEngine_Subject_Tag, PDF::kSubjectSlot},
                                                       {kXMLEngine_Author_Tag, PDF::kAuthorSlot},
                                                       {kXMLEngine_Keywords_Tag, PDF::kKeywordsSlot}};
constexpr OptionCalculation kPageRange[] = {{kXMLEngine_Start_Tag, PDF::kFirstPageSlot},
                                            {kXMLEngine_End_Tag, PDF::kLastPageSlot}};

/// A numbered option: its element, its slot and its labels.
struct OptionChoice {
    std::u16string_view element;
    int16_t slot;
    LabelRun labels;
};
constexpr OptionChoice kPermissionChoices[] = {{kXMLEngine_Print_Tag, PDF::kPrintingSlot, kPrintingLabels},
                                               {kXMLEngine_Edit_Tag, PDF::kEditingSlot, kEditingLabels}};
constexpr OptionChoice kViewChoices[] = {{kXMLEngine_show_Attribute, PDF::kInitialViewSlot, kInitialViewLabels},
                                         {kXMLEngine_Layout_Tag, PDF::kPageLayoutSlot, kPageLayoutLabels},
                                         {kXMLEngine_Magnification_Tag, PDF::kMagnificationSlot, kMagnificationLabels}};

/// A switch of the option block, and the password that goes with it.
struct OptionSwitch {
    std::u16string_view element;
    int16_t slot;
    int16_t passwordSlot;  ///< -1 for none
};
// The sign of passwordSlot sorts these rows into two separate passes of the writer. The reader
// needs no such split and accepts the elements in any order.
constexpr OptionSwitch kSecuritySwitches[] = {
    {kXMLEngine_Open_Value, PDF::kRequireOpenPasswordSlot, PDF::kOpenPasswordSlot},
    {kXMLEngine_Control_Tag, PDF::kRequirePermissionsPasswordSlot, PDF::kPermissionsPasswordSlot},
    {kXMLEngine_EnableCopying_Tag, PDF::kEnableCopyingSlot, -1},
    {kXMLEngine_AllowScreenReader_Tag, PDF::kAllowScreenReaderSlot, -1},
};

const unistring kPasswordName{kXMLEngine_Password_Tag};

}  // namespace

// Save Records as PDF

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSaveRecordsAsPDF(Node* element) {
    if (!element || !mXML) return nullptr;
    const int32_t destination = mStep.GetListValueOr(mList, StepSlot::PDFFile::kSaveType, kToFile);
    SerializeListValueItem(element, kXMLEngine_SaveResult_Value, destination,
                           StepForms::LabelOf(kDestinationLabels, destination));
    // Appending goes to a file as saving does; the step's target is then not used.
    if (destination == kToFile || destination == kAppendToFile) {
        SerializeBoolean(element, L(StringId::kStepCreateFolders), StepFlag::kCreateDirectories);
        SerializeFileNames(element, 0);
        SerializeBoolean(element, L(StringId::kStepAppendToExistingPDF), StepFlag::SaveRecordsAsPDF::kAppendToExisting);
        SerializeBoolean(element, L(StringId::kStepWithDialog), StepFlag::kNoInteract);
    } else {
        // Reached for kToTarget and for any other number that is not one of the two file
        // destinations.
        SerializeSpecifyTarget(element, DBFieldSpec(), ScriptStep::kTargetVariableSlot);
    }
    SerializeSaveRecordsAsPDFOptions(element);
    SerializeRestore(element);
    return element;
}

void V2_ScriptStepXML::DeserializeSaveRecordsAsPDF(Node* element) {
    if (element && mStep.IsStepIDValid()) {
        // The destination has to be known first because it decides which of the other parameters
        // are read. The lambda skips every other type, then searches from the outer element rather
        // than from the parameter it was given, since the file names, switches and target are
        // siblings of that parameter. Without a destination parameter none of them is read.
        StepForms::ForEachParameter(*mXML, element, [&](Node* parameter, const unistring& type) {
            if (!type.CaseInsensitiveEqual(kXMLEngine_SaveResult_Value)) return;
            const int32_t destination = StepForms::ListValueOf(*mXML, parameter);
            mStep.SetListValue(mList, StepSlot::PDFFile::kSaveType, destination);
            if (destination == kToTarget) {
                DeserializeSpecifyTarget(element, 0, ScriptStep::kTargetVariableSlot);
            } else if (destination == kToFile || destination == kAppendToFile) {
                DeserializeBoolean(element, L(StringId::kStepAppendToExistingPDF),
                                   StepFlag::SaveRecordsAsPDF::kAppendToExisting);
                DeserializeFileNames(element, 0);
                DeserializeBoolean(element, L(StringId::kStepCreateFolders), StepFlag::kCreateDirectories);
                DeserializeBoolean(element, L(StringId::kStepWithDialog), StepFlag::kNoInteract);
            }
        });
    }
    // These two do not depend on the destination, so they stand outside the loop and run even when
    // no destination parameter was found.
    DeserializeRestore(element);
    DeserializeSaveRecordsAsPDFOptions(element);
}

ScriptStepXML::Node* V2_ScriptStepXML::SerializeSaveRecordsAsPDFOptions(Node* element) {
    return SerializePDFOptions(element, true);
}

void V2_ScriptStepXML::DeserializeSaveRecordsAsPDFOptions(Node* element) { DeserializePDFOptions(element, true); }

// Create PDF File

ScriptStepXML::Node* V2_ScriptStepXML::SerializeCreatePDFFileOptions(Node* element) {
    return SerializePDFOptions(element, false);
}

void V2_ScriptStepXML::DeserializeCreatePDFFileOptions(Node* element) { DeserializePDFOptions(element, false); }

// The option block that both share; only Save Records as PDF has the records and the pages.

ScriptStepXML::Node* V2_ScriptStepXML::SerializePDFOptions(Node* element, bool withRecordsAndPages) {
    if (!element || !mXML) return nullptr;
    // The block sits two levels deep: a parameter of type "Options" holds an "Options" element.
    // The reader goes down the same two steps, so both levels must stay.
    Node* options = mXML->AddChild(kXMLEngine_Options_Tag, {}, AddParameter(element, kXMLEngine_Options_Tag));
    // Without the restore flag the "Options" element stays empty, with no view, security, pages or
    // document inside. The call still returns element, so the caller cannot tell this case from a
    // full block.
    if (!mStep.Has(StepFlag::kRestore)) return element;
    const auto truth = [&](int16_t slot) { return TrueFalse(mStep.GetNumericData<bool>(mList, slot)); };
    const auto addChoice = [&](const OptionChoice& choice, Node* parent) {
        Node* node = mXML->AddChild(choice.element, {}, parent);
        // The slot is read as an unsigned 16-bit number and then widened, so value is never
        // negative here. A value beyond the labels is named with id 0 but keeps its own number,
        // which is what the reader restores.
        const int32_t value = mStep.GetNumericData<uint16_t>(mList, choice.slot);
        SetAttribute(kXMLEngine_name_Attribute, choice.labels.Of(value), node);
        SetNumberAttribute(kXMLEngine_value_Attribute, value, node);
    };
    const auto addCalculation = [&](const OptionCalculation& calculation, Node* parent) {
        SerializeCalculation(parent, DBDataType::kText, calculation.slot, unistring(calculation.type));
    };

    if (withRecordsAndPages) {
        // The records choice has no slot of its own: it is the external id of the step, and the
        // reader puts it back through SetExternalID.
        const auto choice = static_cast<uint16_t>(mStep.GetExternalID());
        SetAttribute(kXMLEngine_type_Attribute, RecordsLabel(choice), options);
        SetNumberAttribute(kXMLEngine_value_Attribute, choice, options);
    }

    Node* view = mXML->AddChild(kXMLEngine_View_Tag, {}, options);
    // The index is tested before it is decremented, so for three rows the body sees 2, 1 and 0 and
    // the unsigned index does not wrap inside it. The same countdown is used for every table
    // below; its direction sets the order in which sibling elements are added.
    for (size_t i = std::size(kViewChoices); i-- > 0;) addChoice(kViewChoices[i], view);

    Node* security = mXML->AddChild(kXMLEngine_Security_Tag, {}, options);
    // The security children are added in three passes: switches without a password, then the
    // permission choices, then the switches that have a password. Merging the passes would change
    // the order of the elements.
    for (size_t i = std::size(kSecuritySwitches); i-- > 0;) {
        const OptionSwitch& option = kSecuritySwitches[i];
        if (option.passwordSlot >= 0) continue;
        SetAttribute(kXMLEngine_value_Attribute, truth(option.slot), mXML->AddChild(option.element, {}, security));
    }
    for (size_t i = std::size(kPermissionChoices); i-- > 0;) addChoice(kPermissionChoices[i], security);
    for (size_t i = std::size(kSecuritySwitches); i-- > 0;) {
        const OptionSwitch& option = kSecuritySwitches[i];
        if (option.passwordSlot < 0) continue;
        Node* node = mXML->AddChild(option.element, {}, security);
        const bool on = mStep.GetNumericData<bool>(mList, option.slot);
        // A password goes out only with a switch that is on. With the switch off, the element
        // carries just its false value, even if the password slot still holds a calculation.
        if (on) SerializeCalculation(node, DBDataType::kText, option.passwordSlot, kPasswordName);
        SetAttribute(kXMLEngine_value_Attribute, TrueFalse(on), node);
    }

    if (withRecordsAndPages) {
        Node* pages = mXML->AddChild(kXMLEngine_Pages_Tag, {}, options);
        Node* include = mXML->AddChild(kXMLEngine_Include_Tag, {}, pages);
        const bool allPages = mStep.GetNumericData<bool>(mList, PDF::kAllPagesSlot);
        SetAttribute(kXMLEngine_All_Value, TrueFalse(allPages), include);
        // The first and last page matter only for a partial range, so with all pages chosen
        // "Include" has the attribute and no calculations. The number from which pages are counted
        // is independent of this and is written in both cases.
        if (!allPages) {
            for (size_t i = std::size(kPageRange); i-- > 0;) addCalculation(kPageRange[i], include);
        }
        addCalculation({kXMLEngine_from_Attribute, PDF::kNumberPagesFromSlot}, pages);
    }

    Node* document = mXML->AddChild(kXMLEngine_Document_Tag, {}, options);
    for (size_t i = std::size(kDocumentCalculations); i-- > 0;) addCalculation(kDocumentCalculations[i], document);
    return element;
}

void V2_ScriptStepXML::DeserializePDFOptions(Node* element, bool withRecordsAndPages) {
    if (!element || !mStep.IsStepIDValid()) return;
    InnerForm inner(*this);
    Node* parameter = FindParameter(element, kXMLEngine_Options_Tag);
    Node* options = parameter ? mXML->GetNextChildByName(kXMLEngine_Options_Tag, parameter) : nullptr;
    // Leaving here keeps the external id and all option slots as they were, so a missing block
    // does not reset the step.
    if (!options) return;
    if (withRecordsAndPages) {
        // The number is narrowed to 16 bits and becomes the external id, so for this step the
        // option block also changes which records it saves. Create PDF File must not come here,
        // because its id does not hold that choice in this block.
        mStep.SetExternalID(static_cast<int16_t>(AttributeNumber(kXMLEngine_value_Attribute, options)));
        MarkModified();
    }
    const auto isTrue = [&](const Node* node, View attribute) { return IsTrue(attribute, node); };
    const auto readCalculations = [&](Node* parent, std::span<const OptionCalculation> calculations) {
        StepForms::ForEachParameter(*mXML, parent, [&](Node* calculation, const unistring& type) {
            // Parameters whose type matches no row are ignored, and a row without a parameter
            // leaves its slot unchanged.
            for (const OptionCalculation& item : calculations) {
                if (type.CaseInsensitiveEqual(item.type)) ReadCalculationIn(calculation, item.slot);
            }
        });
    };
    const auto readChoices = [&](Node* child, std::span<const OptionChoice> choices) {
        for (const OptionChoice& choice : choices) {
            if (!child->name.CaseInsensitiveEqual(choice.element)) continue;
            // The number alone is stored. The name attribute is not looked at, so a label written
            // in another language makes no difference.
            mStep.SetNumericData<uint16_t>(
                mList, static_cast<uint16_t>(AttributeNumber(kXMLEngine_value_Attribute, child)), choice.slot);
        }
    };

    // Groups are recognised by name, ignoring case, so their order does not matter and unknown
    // ones are passed over. A group that is absent leaves its slots untouched.
    for (Node* group = mXML->GetFirstChild(options); group; group = group->next) {
        if (group->name.CaseInsensitiveEqual(kXMLEngine_Document_Tag)) {
            readCalculations(group, kDocumentCalculations);
        } else if (withRecordsAndPages && group->name.CaseInsensitiveEqual(kXMLEngine_Pages_Tag)) {
            // The one-row array is a temporary that lives until the end of this statement. The
            // span over it is therefore valid during the call, and readCalculations must not keep
            // it for later.
            readCalculations(group, std::span<const OptionCalculation>(
                                        {OptionCalculation{kXMLEngine_from_Attribute, PDF::kNumberPagesFromSlot}}));
            // The lookup finds the first "Include", and the loop then follows plain sibling links,
            // so it has to check the name again and skip other elements. With several of them, the
            // flag of the last one stays.
            for (Node* include = mXML->GetNextChildByName(kXMLEngine_Include_Tag, group); include;
                 include = include->next) {
                if (!include->name.CaseInsensitiveEqual(kXMLEngine_Include_Tag)) continue;
                const bool allPages = isTrue(include, kXMLEngine_All_Value);
                mStep.SetNumericData<bool>(mList, allPages, PDF::kAllPagesSlot);
                // With all pages chosen, the slots for the first and last page keep their earlier
                // contents.
                if (!allPages) readCalculations(include, kPageRange);
            }
        } else if (group->name.CaseInsensitiveEqual(kXMLEngine_Security_Tag)) {
            for (Node* child = mXML->GetFirstChild(group); child; child = child->next) {
                readChoices(child, kPermissionChoices);
                for (const OptionSwitch& option : kSecuritySwitches) {
                    if (!child->name.CaseInsensitiveEqual(option.element)) continue;
                    const bool on = isTrue(child, kXMLEngine_value_Attribute);
                    mStep.SetNumericData<bool>(mList, on, option.slot);
                    // The switch itself is already stored at this point. A switch that is off, or
                    // one without a password slot, needs nothing more, and an existing password
                    // calculation is not cleared.
                    if (!on || option.passwordSlot < 0) continue;
                    // The password is the first parameter inside, whatever its type.
                    if (Node* password = mXML->GetNextChildByName(kXMLEngine_Parameter_Tag, child)) {
                        ReadCalculationIn(password, option.passwordSlot);
                    }
                }
            }
        } else if (group->name.CaseInsensitiveEqual(kXMLEngine_View_Tag)) {
            for (Node* child = mXML->GetFirstChild(group); child; child = child->next) readChoices(child, kViewChoices);
        }
    }
}

}  // namespace Zelto
